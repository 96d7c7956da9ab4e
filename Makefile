# The two commands of a fresh machine: `make run` and `make test`.
BUILD      ?= build
ASAN_BUILD ?= build-asan
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 60
JOBS       ?= $(shell nproc)
CMAKE_ARGS ?=
# Which Debian packages `deps` makes sure of (tools/install-deps.sh): `run` for building and
# running the game, `test` for everything; the test, lint, fuzz and bench targets ask for `test`,
# bench-peers for `peers` (that and the peer engine).
DEPS       ?= run
PYTHON     ?= /usr/bin/python3

.PHONY: web test-web web-serve all deps assets configure build test test-asan fuzz-build test-fuzz run sim bench bench-idle bench-peers fuzz format format-check lint clean

all: build

deps:
	@bash tools/install-deps.sh $(DEPS)

assets: deps
	@$(PYTHON) tools/assets/generate.py --out $(BUILD)/assets

configure: deps
	@cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DTORVANEL_ASSET_DIR=$(CURDIR)/$(BUILD)/assets $(CMAKE_ARGS) > /dev/null

build: configure assets
	@cmake --build $(BUILD) -j $(JOBS)

# Every test, then every test again under AddressSanitizer and UndefinedBehaviorSanitizer, then
# every libFuzzer program (when clang is there) over its seed corpus; one summary of all three.
test test-asan test-fuzz fuzz-build fuzz bench bench-idle format format-check lint: DEPS = test
bench-peers: DEPS = peers
test: build
	@BUILD=$(BUILD) FUZZ_BUILD=$(FUZZ_BUILD) JOBS=$(JOBS) MAKE="$(MAKE)" bash tools/run-tests.sh

test-asan: configure assets
	@cmake -S . -B $(ASAN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTORVANEL_SANITIZE=ON \
	  -DTORVANEL_ASSET_DIR=$(CURDIR)/$(BUILD)/assets $(CMAKE_ARGS) > /dev/null
	@cmake --build $(ASAN_BUILD) -j $(JOBS)
	@ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 UBSAN_OPTIONS=print_stacktrace=1 \
	  ctest --test-dir $(ASAN_BUILD) --output-on-failure -j $(JOBS) -LE noasan

# libFuzzer needs clang; without it the corpora still replay in the plain and sanitizer runs. The
# fuzz build instruments every library (coverage, ASan, UBSan), so each program sees the game.
FUZZERS = $(patsubst fuzz/%.cpp,%,$(wildcard fuzz/*_fuzzer.cpp))

fuzz-build: deps assets
	@if command -v clang++ > /dev/null; then \
	  CC=clang CXX=clang++ cmake -S . -B $(FUZZ_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTORVANEL_FUZZ=ON \
	    -DTORVANEL_BUILD_SDL=OFF -DTORVANEL_BUILD_JNI=OFF -DTORVANEL_ASSET_DIR=$(CURDIR)/$(BUILD)/assets \
	    $(CMAKE_ARGS) > /dev/null && \
	  cmake --build $(FUZZ_BUILD) -j $(JOBS) --target $(FUZZERS); \
	else echo "no clang++: the libFuzzer programs are not built"; fi

test-fuzz: fuzz-build
	@for f in $(FUZZERS); do \
	  if [ -x $(FUZZ_BUILD)/bin/$$f ]; then \
	    $(FUZZ_BUILD)/bin/$$f -runs=0 tests/fuzz/corpus/$${f%_fuzzer} || exit 1; \
	  fi; \
	done

# Every libFuzzer program for FUZZ_SECONDS on a scratch copy of its corpus; findings land in
# $(FUZZ_BUILD)/findings. Only what is worth keeping goes into tests/fuzz/corpus by hand.
fuzz: fuzz-build
	@for f in $(FUZZ_BUILD)/bin/*_fuzzer; do \
	  name=$$(basename $$f _fuzzer); work=$(FUZZ_BUILD)/work/$$name; \
	  mkdir -p $$work $(FUZZ_BUILD)/findings && cp -r tests/fuzz/corpus/$$name/. $$work/ 2>/dev/null; \
	  $$f -max_total_time=$(FUZZ_SECONDS) -print_final_stats=1 \
	    -artifact_prefix=$(FUZZ_BUILD)/findings/$$name- $$work || exit 1; \
	done

# The game in a browser: build/web/ (the page, torvanel.js, torvanel.wasm and torvanel.data),
# built by Debian's emscripten on the libraries tools/web/build-deps.sh compiles from Debian's
# source packages (cached in build/web-deps). `make web-serve` serves it on 127.0.0.1:8080.
WEB_BUILD ?= $(BUILD)/web-cmake
web: assets
	@bash tools/install-deps.sh web
	@JOBS=$(JOBS) bash tools/web/build-deps.sh $(BUILD)/web-deps
	@bash tools/web/bundle-client.sh $(BUILD)/web-client $(BUILD)/web/nats-client.js
	@/usr/bin/python3 tools/web/pack-assets.py $(BUILD)/assets $(BUILD)/web-assets
	@NODE_PATH=/usr/share/nodejs PKG_CONFIG_LIBDIR=$(CURDIR)/$(BUILD)/web-deps/prefix/lib/pkgconfig \
	  emcmake cmake -S . -B $(WEB_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release \
	  -DCMAKE_PREFIX_PATH=$(CURDIR)/$(BUILD)/web-deps/prefix -DCMAKE_FIND_ROOT_PATH=$(CURDIR)/$(BUILD)/web-deps/prefix \
	  -DTORVANEL_ASSET_DIR=$(CURDIR)/$(BUILD)/web-assets -DTORVANEL_WEB_OUT=$(CURDIR)/$(BUILD)/web \
	  -DTORVANEL_ICU_DATA=$(CURDIR)/$(BUILD)/web-deps/prefix/share/icu > /dev/null
	@NODE_PATH=/usr/share/nodejs cmake --build $(WEB_BUILD) -j $(JOBS) --target torvanel-web
	@echo "web: $(BUILD)/web/index.html"

# The page's tests in headless Chromium (make test runs them too once the page is built).
test-web: web
	@BUILD=$(BUILD) bash tools/web/run-tests.sh

web-serve:
	@$(PYTHON) -m http.server 8080 --bind 127.0.0.1 --directory $(BUILD)/web

# Only what it runs: the desktop game (its libraries and the assets), or without SDL the simulator.
run: configure assets
	@if ninja -C $(BUILD) -t targets all 2>/dev/null | grep -q '^torvanel:'; then \
	  cmake --build $(BUILD) -j $(JOBS) --target torvanel && $(BUILD)/bin/torvanel; \
	 else cmake --build $(BUILD) -j $(JOBS) --target torvanel-sim && \
	  $(BUILD)/bin/torvanel-sim programs/torvanel-sim/demo.script; fi

sim: build
	@$(BUILD)/bin/torvanel-sim

bench: build
	@for b in $(BUILD)/bin/bench_*; do $$b; done

# What the desktop game costs in a real window under Xvfb: a still menu, a paused match and a
# moving one, with each renderer (share of a core, threads, memory, frames run and drawn).
bench-idle: configure assets
	@cmake --build $(BUILD) -j $(JOBS) --target torvanel && \
	  $(PYTHON) bench/idle/measure_idle.py $(BUILD)/bin/torvanel

# The engine beside Godot 3 on the same scene (bench/peers): installs Debian's godot3-server, runs
# the two in turn on one processor and prints the table (the peers purpose of install-deps.sh).
bench-peers: build
	@$(PYTHON) bench/peers/compare.py $(BUILD)/bin/bench_peer_scene $$(command -v godot3-server)

# The project's own C++ files: what `format` rewrites and `lint` checks.
CXX_FILES   = $(shell git ls-files '*.cpp' '*.h' | grep -v '^tools/')
# Every source of ours in the compile database (the sanitizer-free build's).
TIDY_FILES  = '^$(CURDIR)/(engine|host|app|state|ui|hud|board|consent|more|menu|programs|services|tests|bench|fuzz)/.*\.cpp$$'

format: deps
	@clang-format -i $(CXX_FILES)

format-check: deps
	@clang-format --dry-run --Werror $(CXX_FILES) && echo "format: every file as .clang-format says"

# The format check, then clang-tidy (.clang-tidy) over every source of ours; both fail on a finding.
lint: configure assets format-check
	@run-clang-tidy -p $(BUILD) -j $(JOBS) -quiet $(TIDY_FILES) > $(BUILD)/tidy.log 2>&1 \
	  && echo "tidy: no finding" || { grep -E 'error:|warning:' $(BUILD)/tidy.log | sort -u; exit 1; }

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(FUZZ_BUILD)
