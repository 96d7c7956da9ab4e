# The two commands of a fresh machine: `make run` and `make test`.
BUILD      ?= build
ASAN_BUILD ?= build-asan
JOBS       ?= $(shell nproc)
CMAKE_ARGS ?=
PYTHON     ?= /usr/bin/python3

.PHONY: all deps assets configure build test test-asan run sim bench fuzz clean

all: build

deps:
	@bash tools/install-deps.sh

assets: deps
	@$(PYTHON) tools/assets/generate.py --out $(BUILD)/assets

configure: deps
	@cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DTORVANEL_ASSET_DIR=$(CURDIR)/$(BUILD)/assets $(CMAKE_ARGS) > /dev/null

build: configure assets
	@cmake --build $(BUILD) -j $(JOBS)

# Every test, then every test again under AddressSanitizer and UndefinedBehaviorSanitizer.
test: build
	@ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)
	@$(MAKE) --no-print-directory test-asan

test-asan: configure assets
	@cmake -S . -B $(ASAN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTORVANEL_SANITIZE=ON \
	  -DTORVANEL_ASSET_DIR=$(CURDIR)/$(BUILD)/assets $(CMAKE_ARGS) > /dev/null
	@cmake --build $(ASAN_BUILD) -j $(JOBS)
	@ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 UBSAN_OPTIONS=print_stacktrace=1 \
	  ctest --test-dir $(ASAN_BUILD) --output-on-failure -j $(JOBS) -LE noasan

run: build
	@if [ -x $(BUILD)/bin/torvanel ]; then $(BUILD)/bin/torvanel; \
	 else $(BUILD)/bin/torvanel-sim programs/torvanel-sim/demo.script; fi

sim: build
	@$(BUILD)/bin/torvanel-sim

bench: build
	@for b in $(BUILD)/bin/bench_*; do $$b; done

clean:
	rm -rf $(BUILD) $(ASAN_BUILD)
