# The set-up commands `make run` and `make test`, and `make edit`. Each installs the
# Debian packages the build needs when they are missing, then builds with CMake presets.

DEBIAN_PACKAGES := cmake ninja-build g++ libexpat1-dev googletest libgtest-dev libgmock-dev libbenchmark-dev clang-format \
                   libncurses-dev tmux libcli11-dev nlohmann-json3-dev
# The fuzz targets (libFuzzer) and make memcheck
DEBIAN_PACKAGES += clang libclang-rt-14-dev valgrind
# Packaging and its checks: pkg-config consumers, the Debian source package
# (dpkg-buildpackage with debhelper, in a git clone), lintian.
DEBIAN_PACKAGES += pkgconf dpkg-dev debhelper fakeroot git lintian
# make tidy, make coverage
DEBIAN_PACKAGES += clang-tidy gcovr
# The case-folding comparison with ICU
DEBIAN_PACKAGES += libicu-dev
# The completion tests complete a command line in zsh and in fish
DEBIAN_PACKAGES += zsh fish
SUDO := $(shell [ "$$(id -u)" = 0 ] || echo sudo)

.PHONY: run edit test deps build-release build-asan build-fuzz bench bench-deps fuzz memcheck format tidy coverage clean install package

run: deps build-release
	./build/release/bin/tqfields show

# The terminal field editor on a sample field (make edit CODE='...' for another);
# on quit it prints the field's code.
CODE ?= Drawing <<\TqFileName \f "noext">>, printed <<\TqDate \f "M/d/yyyy">>
edit: deps build-release
	./build/release/bin/tqfields edit '$(CODE)'

test: deps build-release build-asan build-fuzz
	ctest --preset release
	ctest --preset asan
	ctest --preset fuzz

# Colours only on a terminal: piped into a file or a pager, the figures stay plain text.
# Each benchmark also writes its JSON into build/release/bench; from them
# bench/figures.py writes the README's table of figures and bench/figures.png.
# A benchmark that is no Google Benchmark program (it does not link the library)
# runs without its options. Every benchmark runs and the figures are written
# even when one of them fails; make bench then fails at the end.
bench: deps bench-deps build-release
	@mkdir -p build/release/bench && rm -f build/release/bench/*.json
	@color=$$([ -t 1 ] && echo true || echo false); status=0; \
	for b in build/release/bin/bench_*; do echo "== $$b"; \
	  if readelf -d $$b | grep -q libbenchmark; then \
	    $$b --benchmark_color=$$color --benchmark_out=build/release/bench/$$(basename $$b).json \
	      --benchmark_out_format=json || status=1; \
	  else $$b || status=1; fi; done; \
	python3 bench/figures.py build/release/bench --readme README.md --plot bench/figures.png || status=1; \
	exit $$status

# What only the benchmarks need: the yardsticks pugixml and libxml2, and the
# figures' script with gnuplot. Installs only what is missing.
BENCH_PACKAGES := libpugixml-dev libxml2-dev gnuplot-nox python3
bench-deps:
	@$(MAKE) --no-print-directory deps DEBIAN_PACKAGES="$(BENCH_PACKAGES)"

# Installs only what is missing, and prints nothing when everything is there.
# Without apt-get (or sudo, for a user other than root) it says what is missing
# and stops; without dpkg-query it cannot tell, says so and lets the build try.
deps:
	@if ! command -v dpkg-query >/dev/null 2>&1; then \
	  echo "make: dpkg-query is not available: the Debian packages cannot be checked; building with what is installed"; \
	  exit 0; \
	fi; \
	missing=""; \
	for p in $(DEBIAN_PACKAGES); do \
	  dpkg-query -W -f='$${Status}\n' $$p 2>/dev/null | grep -q '^install ok installed$$' || missing="$$missing $$p"; \
	done; \
	if [ -z "$$missing" ]; then exit 0; fi; \
	echo "make: these Debian packages are missing:$$missing"; \
	if ! command -v apt-get >/dev/null 2>&1; then \
	  echo "make: apt-get is not available to install them: install them, then run make again"; \
	  exit 1; \
	fi; \
	if [ -n "$(SUDO)" ] && ! command -v $(SUDO) >/dev/null 2>&1; then \
	  echo "make: installing them needs root, and $(SUDO) is not available: install them, then run make again"; \
	  exit 1; \
	fi; \
	echo "Installing them:$$missing"; \
	$(SUDO) apt-get update && $(SUDO) env DEBIAN_FRONTEND=noninteractive apt-get install -y $$missing

# Configuring again is quick and picks up folders that joined the tree since.
build-release:
	@cmake --preset release > /dev/null
	cmake --build --preset release

build-asan:
	@cmake --preset asan > /dev/null
	cmake --build --preset asan

build-fuzz:
	@cmake --preset fuzz > /dev/null
	cmake --build --preset fuzz

# Runs every fuzz target for FUZZ_SECONDS from its seeds in the tree. What the
# fuzzer adds to a corpus goes to build/fuzz/corpus/<target>/ (the tree's seed
# folders are only read), and an input that fails to build/fuzz/artifacts/.
FUZZ_SECONDS ?= 60
fuzz: deps build-fuzz
	@mkdir -p build/fuzz/artifacts build/fuzz/logs
	@while read -r target dict seeds; do \
	  corpus=build/fuzz/corpus/$${target#fuzz_}; log=build/fuzz/logs/$$target.log; mkdir -p $$corpus; \
	  echo "== $$target, $(FUZZ_SECONDS) s (log: $$log)"; \
	  if build/fuzz/bin/$$target -max_total_time=$(FUZZ_SECONDS) -dict=$$dict -print_final_stats=1 \
	       -artifact_prefix=build/fuzz/artifacts/$$target- $$corpus $$seeds > $$log 2>&1; then \
	    grep -E '^#[0-9]+[[:space:]]+DONE|^stat::(number_of_executed_units|peak_rss_mb)' $$log; \
	  else \
	    tail -40 $$log; echo "$$target failed: its input is in build/fuzz/artifacts/"; exit 1; \
	  fi; \
	done < build/fuzz/fuzz-targets.txt

# The release suite under valgrind; any error or leak fails its test, and each
# process's report is kept in build/release/memcheck/<pid>.log. Tests that only
# run cmake scripts (style, exports, packaging) are left out: they run no code of
# ours; so are the shells and tmux that tests start (tmux runs the terminal
# editor, which the sanitizer build checks), and the tests that fail allocations
# by replacing the program's allocator (label replaces-allocator), which valgrind
# replaces with its own, and those that hold programs to a peak of memory
# over gigabyte inputs (label peak-memory), which valgrind would take hours over. glibc's AVX2 wmemcmp compares 32
# bytes at a time and reads past the end of a short string's block, which
# valgrind 3.19 reports as invalid reads, so glibc is told to pick its SSE
# versions, which valgrind follows exactly. Nothing is suppressed.
MEMCHECK_LOGS := $(CURDIR)/build/release/memcheck
MEMCHECK_OPTIONS := --error-exitcode=86 --leak-check=full --errors-for-leak-kinds=definite,indirect \
                    --trace-children=yes --trace-children-skip=*/sh,*/bash,*/tmux --log-file=$(MEMCHECK_LOGS)/%p.log
memcheck: deps build-release
	@rm -rf $(MEMCHECK_LOGS) && mkdir -p $(MEMCHECK_LOGS)
	@touch build/release/DartConfiguration.tcl
	@cd build/release && GLIBC_TUNABLES=glibc.cpu.hwcaps=-AVX2 ctest -j4 -T memcheck -E '^check_' -LE 'replaces-allocator|peak-memory' --output-on-failure \
	  --overwrite MemoryCheckCommand=$$(command -v valgrind) \
	  --overwrite "MemoryCheckCommandOptions=$(MEMCHECK_OPTIONS)"; \
	status=$$?; \
	echo "valgrind's report of each process: $(MEMCHECK_LOGS)/<pid>.log"; \
	if grep -l 'ERROR SUMMARY: [1-9]' $(MEMCHECK_LOGS)/*.log; then echo "valgrind reports errors in the logs above"; exit 1; fi; \
	exit $$status

# Installs the release build under PREFIX (the testing face only with
# `cmake --install build/release --prefix PREFIX --component testing`).
PREFIX ?= /usr/local
install: deps build-release
	cmake --install build/release --prefix $(PREFIX)

# Debian packages in build/packages, built as a distribution builds them: debian/
# with dpkg-buildpackage (the distribution's hardening flags, bind-now included)
# in a clean clone of the last commit under build/package; then checked: lintian
# with every tag shown, the packages unpacked and used by the README's example
# and both consumers (tests/packaging/CheckDebian.cmake, also the test check_debian).
package: deps
	@git diff --quiet HEAD 2>/dev/null || echo "make package: uncommitted changes are not in the packages (they build from the last commit)"
	cmake -DSOURCE_DIR=$(CURDIR) -DWORK_DIR=$(CURDIR)/build/package -DOUTPUT_DIR=$(CURDIR)/build/packages \
	  -DCONSUMER_DIR=$(CURDIR)/tests/packaging/consumer -DCXX=g++ -P tests/packaging/CheckDebian.cmake
	@ls -1 build/packages/*.deb

# Formats every C++ file of the tree as .clang-format says; make test checks it.
format:
	@git ls-files '*.cpp' '*.h' | xargs clang-format -i

# clang-tidy with the checks of .clang-tidy over the libraries, the resource
# module and the program (the release build's compile commands); quiet and
# successful when nothing is found.
TIDY_JOBS ?= 4
tidy: deps
	@cmake --preset release > /dev/null
	@tidy=$$(command -v run-clang-tidy-14 || command -v run-clang-tidy); \
	  $$tidy -p build/release -quiet -j $(TIDY_JOBS) '$(CURDIR)/(src|host|tools|resources)/' > build/tidy.log 2>&1; \
	  status=$$?; grep -E '(warning|error):' -A3 build/tidy.log; exit $$status

# Line coverage of the libraries, the resource module, the host's modules and the
# program by every test (the packaging checks aside, which test the build, not
# the code): an HTML report in build/coverage/coverage/index.html and the figures.
coverage: deps
	@cmake --preset coverage > /dev/null
	cmake --build --preset coverage
	@find build/coverage -name '*.gcda' -delete
	ctest --preset coverage -LE packaging
	@mkdir -p build/coverage/coverage
	gcovr --root . --object-directory build/coverage --filter 'src/' --filter 'include/' --filter 'host/' \
	  --filter 'resources/' --filter 'tools/' --exclude-directories 'build/coverage/CMakeFiles' -j 4 --html-details build/coverage/coverage/index.html --print-summary

clean:
	rm -rf build
