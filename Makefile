# make run | make test | make bench     (SANITIZE=1 for an ASan/UBSan build)
SHELL := /bin/bash
JOBS ?= $(shell nproc)
# Let ccache share results between clones in other folders (CI clones afresh).
export CCACHE_BASEDIR := $(CURDIR)
export CCACHE_NOHASHDIR := 1
ifeq ($(SANITIZE),1)
  BUILD_DIR ?= build-asan
  CMAKE_FLAGS += -DZEVO_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug
else ifeq ($(TSAN),1)
  BUILD_DIR ?= build-tsan
  CMAKE_FLAGS += -DZEVO_TSAN=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo
else
  BUILD_DIR ?= build
  CMAKE_FLAGS += -DCMAKE_BUILD_TYPE=$(or $(BUILD_TYPE),RelWithDebInfo)
endif

.PHONY: deps configure build run test bench fuzz clean

deps:
	@scripts/install-deps

$(BUILD_DIR)/build.ninja:
	cmake -S . -B $(BUILD_DIR) -G Ninja $(CMAKE_FLAGS)

configure: deps $(BUILD_DIR)/build.ninja

build: configure
	cmake --build $(BUILD_DIR) -j $(JOBS)

# The tree `make test` builds and tests (optimised, light debug info): the
# two commands compile the tree once between them.
run: build
	$(BUILD_DIR)/bin/zevo_music

# Display tests share one Xvfb server and one private session bus; tests that
# need a bus of their own start it themselves.
test: build
	scripts/run-tests $(BUILD_DIR) $(JOBS) $(CTEST_ARGS)

bench:
	@scripts/install-deps --bench
	@$(MAKE) --no-print-directory build BUILD_DIR=build-release BUILD_TYPE=Release
	scripts/run-bench build-release

# libFuzzer targets (clang 16), built into build-fuzz/fuzz/; run one with
# build-fuzz/fuzz/NAME -max_total_time=60 CORPUS_DIR
fuzz: deps
	CC=clang-16 CXX=clang++-16 cmake -S . -B build-fuzz -G Ninja -DZEVO_FUZZ=ON -DZEVO_TESTS=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build build-fuzz -j $(JOBS) --target fuzz_targets

clean:
	rm -rf build build-asan build-tsan build-release build-fuzz
