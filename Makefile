# The set-up commands: `make run`, `make edit` and `make test`. Each installs the
# Debian packages the build needs when they are missing, then builds with CMake presets.

DEBIAN_PACKAGES := cmake ninja-build g++ libexpat1-dev googletest libgtest-dev libgmock-dev libbenchmark-dev clang-format \
                   libncurses-dev tmux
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

# Formats every C++ file of the tree as .clang-format says; make test checks it.
format:
	@git ls-files '*.cpp' '*.h' | xargs clang-format -i

clean:
	rm -rf build
