# The whole set-up: `make run` starts the program, `make test` runs every test.
BUILD_DIR ?= build
SANITIZE_DIR ?= build-sanitize
JOBS ?= $(shell nproc)
MAKEFLAGS += --no-print-directory

.PHONY: run test build bench packages test-packages pipewire-alsa unit-sanitize clean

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

# PipeWire's ALSA plugin, unpacked into the build folder beside the installed PipeWire.
pipewire-alsa: test-packages
	@./scripts/fetch-pipewire-alsa $(BUILD_DIR)/pipewire-alsa

test: build unit-sanitize pipewire-alsa
	@cd $(BUILD_DIR) && ctest --output-on-failure -j $(JOBS)
	@cd $(SANITIZE_DIR) && ctest --output-on-failure -j $(JOBS)

# BENCH_SECONDS=3600 makes the long runs an hour each (a short run by default).
bench: build pipewire-alsa
	@./scripts/run-benchmarks $(BUILD_DIR) $(BENCH_SECONDS)

clean:
	rm -rf $(BUILD_DIR) $(SANITIZE_DIR)
