# The whole set-up: `make run` starts the program, `make test` runs every test.
BUILD_DIR ?= build
SANITIZE_DIR ?= build-sanitize
JOBS ?= $(shell nproc)
MAKEFLAGS += --no-print-directory

.PHONY: run test build bench packages unit-sanitize clean

packages:
	@./scripts/ensure-packages

build: packages
	@cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	@cmake --build $(BUILD_DIR) -j $(JOBS)

run: build
	@./$(BUILD_DIR)/zolt

unit-sanitize: packages
	@cmake -S . -B $(SANITIZE_DIR) -DCMAKE_BUILD_TYPE=Debug -DZOLT_SANITIZE=ON -DZOLT_UNIT_ONLY=ON >/dev/null
	@cmake --build $(SANITIZE_DIR) -j $(JOBS)

test: build unit-sanitize
	@cd $(BUILD_DIR) && ctest --output-on-failure -j $(JOBS)
	@cd $(SANITIZE_DIR) && ctest --output-on-failure -j $(JOBS)

bench: build
	@./scripts/run-benchmarks $(BUILD_DIR)

clean:
	rm -rf $(BUILD_DIR) $(SANITIZE_DIR)
