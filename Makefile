# The two everyday commands: `make run` starts the menus in a demo installation,
# `make test` builds the normal and the sanitizer configuration and runs every test.

PACKAGES := cmake ninja-build g++ clang pkg-config libvterm-dev libgtest-dev libgmock-dev tmux clang-format shellcheck libclang-rt-dev \
            libpulse-dev libasound2-dev
# The speaker tests and benchmark run a sound server of their own.
SOUND_PACKAGES := pulseaudio pulseaudio-utils
# Building the Debian package, and the tests of the package and of locked menus (lintian, a pager,
# the manual pages, new users and su).
PACKAGE_PACKAGES := dpkg-dev file
PACKAGE_TEST_PACKAGES := $(PACKAGE_PACKAGES) lintian man-db less passwd util-linux procps
# The tests in real terminals: a virtual display, keys and pointer for it, the terminals, their
# terminfo entries and fonts, and GNU screen.
TERMINAL_PACKAGES := xvfb xdotool xterm rxvt-unicode stterm ncurses-term xfonts-base screen
# Packages that ship desktop entries, for the generator's tests: terminal programs (htop, mc,
# vim-tiny) and one for the desktop (xterm), started detached on a display of Xvfb.
DESKTOP_PACKAGES := htop mc vim-tiny xterm xvfb
BENCH_PACKAGES := dialog whiptail fd-find time less $(SOUND_PACKAGES)
BUILD := build/release
ASAN := build/asan
CLANG := build/clang
TSAN := build/tsan
FUZZ := build/fuzz
FUZZ_SECONDS ?= 30
# The tests of the threaded read-ahead and of a large directory's stats, run under ThreadSanitizer.
TSAN_TESTS := DosAhead|DosWalk|DosView|GeneratorTest|GeneratorRobust
JOBS ?= $(shell nproc)
PREFIX ?= /usr/local

.PHONY: all deps bench-deps test-deps package-deps build build-asan build-clang build-tsan build-fuzz test fuzz run install package bench clean

all: build

deps:
	@missing=""; for p in $(PACKAGES) $(EXTRA_PACKAGES); do \
	  dpkg-query -W -f='$${Status}' $$p 2>/dev/null | grep -q 'install ok installed' || missing="$$missing $$p"; \
	done; \
	if [ -n "$$missing" ]; then \
	  if [ "$$(id -u)" = 0 ]; then \
	    echo "Installing:$$missing"; \
	    apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq $$missing >/dev/null; \
	  else \
	    echo "Missing Debian packages:$$missing"; echo "Install them with: sudo apt-get install$$missing"; exit 1; \
	  fi; \
	fi

bench-deps:
	@$(MAKE) --no-print-directory deps EXTRA_PACKAGES="$(BENCH_PACKAGES)"

# Installed when root; otherwise the tests that need them say so and are skipped. The terminals
# may be missing from a machine's package sources: then their tests are skipped too.
test-deps:
	@if [ "$$(id -u)" = 0 ]; then $(MAKE) --no-print-directory deps EXTRA_PACKAGES="$(SOUND_PACKAGES) $(PACKAGE_TEST_PACKAGES) $(DESKTOP_PACKAGES)"; fi
	@if [ "$$(id -u)" = 0 ]; then $(MAKE) --no-print-directory deps EXTRA_PACKAGES="$(TERMINAL_PACKAGES)" || \
	  echo "Could not install$(TERMINAL_PACKAGES): the tests in real terminals are skipped"; fi

package-deps:
	@$(MAKE) --no-print-directory deps EXTRA_PACKAGES="$(PACKAGE_PACKAGES)"

$(BUILD)/build.ninja: CMakeLists.txt | deps
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo

$(ASAN)/build.ninja: CMakeLists.txt | deps
	cmake -S . -B $(ASAN) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTAV_SANITIZE=ON

$(CLANG)/build.ninja: CMakeLists.txt | deps
	cmake -S . -B $(CLANG) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++

$(FUZZ)/build.ninja: CMakeLists.txt | deps
	cmake -S . -B $(FUZZ) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ -DTAV_FUZZ=ON -DTAV_TESTS=OFF

$(TSAN)/build.ninja: CMakeLists.txt | deps
	cmake -S . -B $(TSAN) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTAV_SANITIZE=thread

build: deps $(BUILD)/build.ninja
	cmake --build $(BUILD) -j $(JOBS)

build-asan: deps $(ASAN)/build.ninja
	cmake --build $(ASAN) -j $(JOBS)

build-clang: deps $(CLANG)/build.ninja
	cmake --build $(CLANG) -j $(JOBS)

build-tsan: deps $(TSAN)/build.ninja
	cmake --build $(TSAN) -j $(JOBS)

build-fuzz: deps $(FUZZ)/build.ninja
	cmake --build $(FUZZ) -j $(JOBS)

# Every fuzz target for FUZZ_SECONDS, all at once.
fuzz: build-fuzz
	bash tests/fuzz/run.sh $(FUZZ) $(FUZZ_SECONDS)

# GCC with the habit checks, GCC under AddressSanitizer and UndefinedBehaviorSanitizer, Clang, and
# the threaded code under ThreadSanitizer.
test: test-deps build build-asan build-clang build-tsan
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)
	cd $(ASAN) && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 ctest --output-on-failure -j $(JOBS)
	cd $(CLANG) && ctest --output-on-failure -j $(JOBS)
	cd $(TSAN) && TSAN_OPTIONS=halt_on_error=1 ctest --output-on-failure -j $(JOBS) -R '$(TSAN_TESTS)'

run: build
	@sh install/demo.sh $(BUILD)

install: build
	cmake --install $(BUILD) --prefix $(PREFIX)

# The Debian package of the normal build, in $(BUILD).
package: package-deps build
	cd $(BUILD) && cpack -G DEB

bench: bench-deps build
	@for b in bench/*.sh; do echo "== $$b"; sh $$b $(BUILD) || true; done

clean:
	rm -rf build
