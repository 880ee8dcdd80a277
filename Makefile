# Drives CMake. `make` builds the program and its tools, `make run` starts
# bausatz on the bundled example, `make test` builds and runs every test (a
# normal build and one with AddressSanitizer and UndefinedBehaviorSanitizer).
# `make run` and `make test` first install what is missing
# (tools/setup-deps, which holds the package lists).
BUILD ?= build
ASAN_BUILD ?= build-asan
FUZZ_BUILD ?= build-fuzz
PREFIX ?= /usr/local
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
FUZZ_SECONDS ?= 60

.PHONY: all build build-all run test test-normal test-asan fuzz bench install format clean

all: build

$(BUILD)/CMakeCache.txt:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo

# The program and its tools only; the tests are built by `make test`.
build: $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS) --target bausatz program_trailer

build-all: $(BUILD)/CMakeCache.txt
	cmake -S . -B $(BUILD)
	cmake --build $(BUILD) -j $(JOBS)

run:
	tools/setup-deps build
	$(MAKE) build
	cd examples && ../$(BUILD)/bausatz ./brief.dat

test:
	tools/setup-deps test
	$(MAKE) test-normal test-asan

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

install: build
	install -d $(DESTDIR)$(PREFIX)/bin $(DESTDIR)$(PREFIX)/share/man/man1
	install -m 0755 $(BUILD)/bausatz $(DESTDIR)$(PREFIX)/bin/bausatz
	$(BUILD)/program_trailer $(DESTDIR)$(PREFIX)/bin/bausatz
	install -m 0644 bausatz.1 $(DESTDIR)$(PREFIX)/share/man/man1/bausatz.1

format:
	clang-format -i $$(git ls-files '*.cpp' '*.h')

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(FUZZ_BUILD) build-bench
