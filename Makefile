# The set-up commands: `make run`, `make edit` and `make test`. Each installs the
# Debian packages the build needs when they are missing, then builds with CMake presets.

DEBIAN_PACKAGES := cmake ninja-build g++ libexpat1-dev googletest libgtest-dev libgmock-dev libbenchmark-dev clang-format \
                   libncurses-dev tmux libcli11-dev nlohmann-json3-dev
SUDO := $(shell [ "$$(id -u)" = 0 ] || echo sudo)

.PHONY: run edit test deps build-release build-asan bench format clean

run: deps build-release
	./build/release/bin/tqfields show

# The terminal field editor on a sample field (make edit CODE='...' for another);
# on quit it prints the field's code.
CODE ?= Drawing <<\TqFileName \f "noext">>, printed <<\TqDate \f "M/d/yyyy">>
edit: deps build-release
	./build/release/bin/tqfields edit '$(CODE)'

test: deps build-release build-asan
	ctest --preset release
	ctest --preset asan

bench: deps build-release
	@for b in build/release/bin/bench_*; do echo "== $$b"; $$b; done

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

# Formats every C++ file of the tree as .clang-format says; make test checks it.
format:
	@git ls-files '*.cpp' '*.h' | xargs clang-format -i

clean:
	rm -rf build
