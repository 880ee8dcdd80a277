# Drives CMake. `make` builds the program and its tools, `make run` starts
# bausatz on the bundled example, `make test` builds and runs every test (a
# normal build, one with AddressSanitizer and UndefinedBehaviorSanitizer,
# and the Windows program's under wine).
# `make run` and `make test` first install what is missing
# (tools/setup-deps, which holds the package lists).
BUILD ?= build
ASAN_BUILD ?= build-asan
FUZZ_BUILD ?= build-fuzz
DEB_BUILD ?= build-deb
WIN_BUILD ?= build-win
# The wine tests start a wine process each: few at a time.
WINE_JOBS ?= 4
WIN_CONFIGURE = cmake -S . -B $(WIN_BUILD) -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake -DCMAKE_BUILD_TYPE=Release \
	  -DBAUSATZ_WIN_DEPS=$(CURDIR)/$(WIN_BUILD)/deps -DBAUSATZ_HOST_TOOLS=$(CURDIR)/$(BUILD)
PREFIX ?= /usr/local
MANDIR ?= $(PREFIX)/share/man
STRIP ?= strip
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
FUZZ_SECONDS ?= 60

.PHONY: all build build-all windows zip run test test-normal test-asan test-windows test-package fuzz bench install install-strip deb format clean

all: build

$(BUILD)/CMakeCache.txt:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo

# The program and its tools only; the tests are built by `make test`.
build: $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS) --target bausatz program_trailer

build-all: $(BUILD)/CMakeCache.txt
	cmake -S . -B $(BUILD)
	cmake --build $(BUILD) -j $(JOBS)

# The Windows program, cross-built with mingw-w64: $(WIN_BUILD)/bausatz.exe,
# static, stripped, with its trailer. The build-time tools come from the
# native build; utf8proc is built from Debian's source (tools/build-win-deps).
windows: build
	tools/setup-deps windows
	tools/build-win-deps $(WIN_BUILD)/deps
	$(WIN_CONFIGURE)
	cmake --build $(WIN_BUILD) -j $(JOBS) --target bausatz

# bausatz-<version>-win64.zip for Windows users: the program, README.txt
# and LICENSE.txt with CR LF line ends, the examples (tools/make-zip).
zip: windows
	tools/make-zip $(WIN_BUILD)

# The Windows program's unit tests and whole runs under wine, the wine
# prefix in $(WIN_BUILD)/wine-prefix (tests/wine/run-wine).
test-windows: build
	tools/build-win-deps $(WIN_BUILD)/deps
	$(WIN_CONFIGURE)
	cmake --build $(WIN_BUILD) -j $(JOBS)
	cd $(WIN_BUILD) && ctest --output-on-failure -j $(WINE_JOBS)

run:
	tools/setup-deps build
	$(MAKE) build
	cd examples && ../$(BUILD)/bausatz ./brief.dat

test:
	tools/setup-deps test
	$(MAKE) test-normal test-asan test-windows test-package

test-normal: build-all
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

# The sanitizer build uses clang++, so that both compilers see every file.
test-asan:
	CXX=clang++ cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DBAUSATZ_SANITIZE=ON
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	cd $(ASAN_BUILD) && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 ctest --output-on-failure -j $(JOBS)

fuzz:
	CXX=clang++ cmake -S . -B $(FUZZ_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBAUSATZ_FUZZ=ON -DBAUSATZ_TESTS=OFF
	cmake --build $(FUZZ_BUILD) -j $(JOBS)
	FUZZ_SECONDS=$(FUZZ_SECONDS) tests/fuzz/run_fuzzers.sh $(FUZZ_BUILD)

bench:
	cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DBAUSATZ_TESTS=OFF -DBAUSATZ_BENCH=ON
	cmake --build build-bench -j $(JOBS)
	bench/run_bench.sh build-bench/bausatz build-bench/bench/search_bench

# The program's trailer is written after every change to its file.
install: build
	install -d $(DESTDIR)$(PREFIX)/bin $(DESTDIR)$(MANDIR)/man1
	install -m 0755 $(BUILD)/bausatz $(DESTDIR)$(PREFIX)/bin/bausatz
	$(BUILD)/program_trailer $(DESTDIR)$(PREFIX)/bin/bausatz
	install -m 0755 $(BUILD)/program_trailer $(DESTDIR)$(PREFIX)/bin/bausatz-trailer
	install -m 0755 examples/mail/bausatz-editor $(DESTDIR)$(PREFIX)/bin/bausatz-editor
	install -m 0644 bausatz.1 $(DESTDIR)$(MANDIR)/man1/bausatz.1
	ln -sf bausatz.1 $(DESTDIR)$(MANDIR)/man1/bausatz-trailer.1
	ln -sf bausatz.1 $(DESTDIR)$(MANDIR)/man1/bausatz-editor.1

install-strip: install
	$(STRIP) --remove-section=.comment --remove-section=.note --strip-unneeded \
	  $(DESTDIR)$(PREFIX)/bin/bausatz $(DESTDIR)$(PREFIX)/bin/bausatz-trailer
	$(DESTDIR)$(PREFIX)/bin/bausatz-trailer $(DESTDIR)$(PREFIX)/bin/bausatz

# bausatz_<version>_<arch>.deb, built with Debian's compiler and linker
# flags, bind-now among the hardening ones (-Wl,-z,relro -Wl,-z,now), and
# checked by lintian. The flags are given to CMake at every configure, so a
# build directory from before never keeps old ones.
deb: export DEB_BUILD_MAINT_OPTIONS := hardening=+bindnow $(DEB_BUILD_MAINT_OPTIONS)
deb:
	tools/setup-deps deb
	cmake -S . -B $(DEB_BUILD) -DCMAKE_BUILD_TYPE=None -DBAUSATZ_TESTS=OFF \
	  -DCMAKE_CXX_FLAGS="$$(dpkg-buildflags --get CXXFLAGS) $$(dpkg-buildflags --get CPPFLAGS)" \
	  -DCMAKE_EXE_LINKER_FLAGS="$$(dpkg-buildflags --get LDFLAGS)"
	cmake --build $(DEB_BUILD) -j $(JOBS) --target bausatz program_trailer
	tools/make-deb $(DEB_BUILD) > $(DEB_BUILD)/deb-file
	lintian -I --fail-on error $$(cat $(DEB_BUILD)/deb-file)
	@echo "package: $$(cat $(DEB_BUILD)/deb-file)"

# Installs the package, tries it as a user and removes it again: only as
# root with dpkg, and it says so when it does not run. A bausatz installed
# already is left alone: the package test is skipped (exit code 77 of the
# script, which says why), the package is still built and checked.
test-package:
	@if [ "$$(id -u)" -ne 0 ] || ! command -v dpkg >/dev/null 2>&1; then \
	  echo "make test: the package test did NOT run: it installs the package with dpkg -i, which needs root and dpkg"; \
	else \
	  $(MAKE) deb && { tests/package/package_test.sh "$$(cat $(DEB_BUILD)/deb-file)" || \
	    { code=$$?; [ $$code -eq 77 ] && echo "make test: the package test was skipped (see the line above)" || exit $$code; }; }; \
	fi

format:
	clang-format -i $$(git ls-files '*.cpp' '*.h')

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(FUZZ_BUILD) $(DEB_BUILD) $(WIN_BUILD) build-bench
