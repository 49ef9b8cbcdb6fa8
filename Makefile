# The set-up commands: `make run`, `make edit` and `make test`. Each installs the
# Debian packages the build needs when they are missing, then builds with CMake presets.

DEBIAN_PACKAGES := cmake ninja-build g++ libexpat1-dev googletest libgtest-dev libgmock-dev libbenchmark-dev clang-format \
                   libncurses-dev tmux clang libclang-rt-14-dev valgrind
SUDO := $(shell [ "$$(id -u)" = 0 ] || echo sudo)

.PHONY: run edit test deps build-release build-asan build-fuzz bench fuzz memcheck format clean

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

bench: deps build-release
	@for b in build/release/bin/bench_*; do echo "== $$b"; $$b; done

# Installs only what is missing; prints nothing when everything is there.
deps:
	@missing=""; \
	for p in $(DEBIAN_PACKAGES); do \
	  dpkg-query -W -f='$${Status}\n' $$p 2>/dev/null | grep -q '^install ok installed$$' || missing="$$missing $$p"; \
	done; \
	if [ -n "$$missing" ]; then \
	  echo "Installing missing packages:$$missing"; \
	  $(SUDO) apt-get update && $(SUDO) env DEBIAN_FRONTEND=noninteractive apt-get install -y $$missing; \
	fi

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
# editor, which the sanitizer build checks). glibc's AVX2 wmemcmp compares 32
# bytes at a time and reads past the end of a short string's block, which
# valgrind 3.19 reports as invalid reads, so glibc is told to pick its SSE
# versions, which valgrind follows exactly. Nothing is suppressed.
MEMCHECK_LOGS := $(CURDIR)/build/release/memcheck
MEMCHECK_OPTIONS := --error-exitcode=86 --leak-check=full --errors-for-leak-kinds=definite,indirect \
                    --trace-children=yes --trace-children-skip=*/sh,*/bash,*/tmux --log-file=$(MEMCHECK_LOGS)/%p.log
memcheck: deps build-release
	@rm -rf $(MEMCHECK_LOGS) && mkdir -p $(MEMCHECK_LOGS)
	@touch build/release/DartConfiguration.tcl
	@cd build/release && GLIBC_TUNABLES=glibc.cpu.hwcaps=-AVX2 ctest -j4 -T memcheck -E '^check_' --output-on-failure \
	  --overwrite MemoryCheckCommand=$$(command -v valgrind) \
	  --overwrite "MemoryCheckCommandOptions=$(MEMCHECK_OPTIONS)"; \
	status=$$?; \
	echo "valgrind's report of each process: $(MEMCHECK_LOGS)/<pid>.log"; \
	if grep -l 'ERROR SUMMARY: [1-9]' $(MEMCHECK_LOGS)/*.log; then echo "valgrind reports errors in the logs above"; exit 1; fi; \
	exit $$status

# Formats every C++ file of the tree as .clang-format says; make test checks it.
format:
	@git ls-files '*.cpp' '*.h' | xargs clang-format -i

clean:
	rm -rf build
