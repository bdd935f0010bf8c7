# The whole set-up: `make run` starts the program, `make test` runs every test.
BUILD_DIR ?= build
SANITIZE_DIR ?= build-sanitize
FUZZ_DIR ?= build-fuzz
# How long `make fuzz` runs each harness, in seconds.
FUZZ_SECONDS ?= 60
JOBS ?= $(shell nproc)
MAKEFLAGS += --no-print-directory

.PHONY: run test build bench packages test-packages pipewire-alsa unit-sanitize fuzz-build fuzz clean

# Building and running need only the compiler, the libraries and the terminal's files.
packages:
	@./scripts/ensure-packages run

# The tests need their tools and sound servers as well.
test-packages:
	@./scripts/ensure-packages test

run: packages
	@cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	@cmake --build $(BUILD_DIR) -j $(JOBS) --target zolt
	@./$(BUILD_DIR)/zolt

build: test-packages
	@cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	@cmake --build $(BUILD_DIR) -j $(JOBS)

unit-sanitize: test-packages
	@cmake -S . -B $(SANITIZE_DIR) -DCMAKE_BUILD_TYPE=Debug -DZOLT_SANITIZE=ON -DZOLT_UNIT_ONLY=ON >/dev/null
	@cmake --build $(SANITIZE_DIR) -j $(JOBS)

# The fuzz harnesses, built by clang with libFuzzer and the sanitizers in a folder of their own.
fuzz-build: test-packages
	@cmake -S . -B $(FUZZ_DIR) -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZOLT_FUZZ=ON >/dev/null
	@cmake --build $(FUZZ_DIR) -j $(JOBS)

# Every harness in turn for FUZZ_SECONDS; the tests run each for a few seconds only.
fuzz: fuzz-build
	@./scripts/run-fuzzers $(FUZZ_DIR) $(FUZZ_SECONDS)

# PipeWire's ALSA plugin, unpacked into the build folder beside the installed PipeWire.
pipewire-alsa: test-packages
	@./scripts/fetch-pipewire-alsa $(BUILD_DIR)/pipewire-alsa

test: build unit-sanitize fuzz-build pipewire-alsa
	@cd $(BUILD_DIR) && ctest --output-on-failure -j $(JOBS)
	@cd $(SANITIZE_DIR) && ctest --output-on-failure -j $(JOBS)
	@cd $(FUZZ_DIR) && ctest --output-on-failure -j $(JOBS)

bench: build pipewire-alsa
	@./scripts/run-benchmarks $(BUILD_DIR)

clean:
	rm -rf $(BUILD_DIR) $(SANITIZE_DIR) $(FUZZ_DIR)
