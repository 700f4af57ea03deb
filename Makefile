# The two commands of the README: `make run` runs the saver, `make test`
# runs every test (a plain build, an AddressSanitizer + UBSan build, then the
# fuzz targets under libFuzzer).
# Each installs what is missing first.

JOBS ?= $(shell nproc 2>/dev/null || echo 2)
BUILD ?= build
ASAN_BUILD ?= build-asan
BENCH_BUILD ?= build-bench
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 60
PREFIX ?= /usr/local

.PHONY: all deps build build-asan build-fuzz test test-plain test-asan \
	test-fuzz fuzz run bench format clean build-run install uninstall

all: build

deps:
	@bash tools/install-deps.sh

build: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build $(BUILD) -j $(JOBS)

build-asan: deps
	cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DQUIB_SANITIZE=ON
	cmake --build $(ASAN_BUILD) -j $(JOBS)

test-plain: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

test-asan: build-asan
	cd $(ASAN_BUILD) && ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
	  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	  ctest --output-on-failure -j $(JOBS)

# The fuzz targets under libFuzzer (clang): seeds, regressions and a short
# fixed run of each.
build-fuzz: deps
	CC=clang CXX=clang++ cmake -S . -B $(FUZZ_BUILD) \
	  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUIB_FUZZ=ON
	cmake --build $(FUZZ_BUILD) -j $(JOBS)

test-fuzz: build-fuzz
	cd $(FUZZ_BUILD) && ctest --output-on-failure -j $(JOBS) -L fuzz

test: test-plain test-asan test-fuzz

# Each target for FUZZ_SECONDS, all at once: corpus in $(FUZZ_BUILD)/corpus,
# findings in $(FUZZ_BUILD)/crashes; fails when a target found one.
fuzz: build-fuzz
	@bash fuzz/run.sh $(FUZZ_BUILD) $(FUZZ_SECONDS)

# Only the programs themselves (and the icon files): no tests.
build-run: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build $(BUILD) -j $(JOBS) --target quib quib_icons
	@if cmake --build $(BUILD) --target help | grep -qw quibdib; then \
	  cmake --build $(BUILD) -j $(JOBS) --target quibdib; fi

run: build-run
	@bash tools/run.sh $(BUILD)/quib

# PREFIX (default /usr/local) and DESTDIR as usual; INSTALL_PREBUILT=1
# installs what $(BUILD) holds without building.
install: $(if $(INSTALL_PREBUILT),,build-run)
	@DESTDIR="$(DESTDIR)" bash tools/install.sh install $(BUILD) $(PREFIX)

uninstall:
	@DESTDIR="$(DESTDIR)" bash tools/install.sh uninstall $(BUILD) $(PREFIX)

bench: deps
	cmake -S . -B $(BENCH_BUILD) -DCMAKE_BUILD_TYPE=Release -DQUIB_BENCH=ON
	cmake --build $(BENCH_BUILD) -j $(JOBS)
	@bash tools/bench.sh $(BENCH_BUILD)

format:
	git ls-files '*.cpp' '*.h' | xargs clang-format -i

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(BENCH_BUILD) $(FUZZ_BUILD) out
