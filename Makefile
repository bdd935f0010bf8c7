# The whole set-up: `make run` starts the program, `make test` runs every test.
BUILD_DIR ?= build
SANITIZE_DIR ?= build-sanitize
FUZZ_DIR ?= build-fuzz
# How long `make fuzz` runs each harness, in seconds.
FUZZ_SECONDS ?= 60
JOBS ?= $(shell nproc)
MAKEFLAGS += --no-print-directory

PREFIX ?= /usr/local
# The folder `make run` starts the program in: the sets a user saves stay out of the
# sources. It starts with copies of the example sets.
RUN_DIR ?= sets

# The project's own builds make warnings errors; a plain cmake build does not.
CMAKE_OPTIONS = -DZOLT_WERROR=ON
# Where make install keeps the list of what it installed, with its PREFIX and DESTDIR, for
# make uninstall: cmake's own install_manifest.txt is overwritten by every install, the
# tests' staged ones included.
INSTALLED_FILES = $(BUILD_DIR)/installed-files.txt

.PHONY: program run install install-strip uninstall deb test build bench packages test-packages package-packages pipewire-alsa sanitize fuzz-build fuzz clean

# Building and running need only the compiler, the libraries and the terminal's files.
packages:
	@./scripts/ensure-packages run

# The tests need their tools and sound servers as well.
test-packages:
	@./scripts/ensure-packages test

# The package needs dpkg's tools besides.
package-packages:
	@./scripts/ensure-packages package

program: packages
	@cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_OPTIONS) >/dev/null
	@cmake --build $(BUILD_DIR) -j $(JOBS) --target zolt zolt_docs

run: program
	@[ -d $(RUN_DIR) ] || { mkdir -p $(RUN_DIR) && cp examples/*.ZLT $(RUN_DIR)/; }
	@cd $(RUN_DIR) && $(abspath $(BUILD_DIR))/zolt

# The program, its manual page, the example sets and the documentation under PREFIX,
# staged under DESTDIR; install-strip installs the program stripped.
install: program
	@DESTDIR="$(DESTDIR)" cmake --install $(BUILD_DIR) --prefix "$(PREFIX)"
	@./scripts/installed-files $(BUILD_DIR)/install_manifest.txt "$(PREFIX)" "$(DESTDIR)" $(INSTALLED_FILES)

install-strip: program
	@DESTDIR="$(DESTDIR)" cmake --install $(BUILD_DIR) --prefix "$(PREFIX)" --strip
	@./scripts/installed-files $(BUILD_DIR)/install_manifest.txt "$(PREFIX)" "$(DESTDIR)" $(INSTALLED_FILES)

# Removes what the last make install or install-strip put in place, given the same PREFIX
# and DESTDIR; with others it says which install it would undo and removes nothing.
uninstall:
	@./scripts/uninstall $(INSTALLED_FILES) "$(PREFIX)" "$(DESTDIR)"

# The Debian package zolt_VERSION_ARCH.deb in BUILD_DIR, built in DEB_DIR with Debian's
# hardening flags (scripts/build-deb): apt install ./build/zolt_*.deb
DEB_DIR ?= build-deb
deb: package-packages
	@JOBS=$(JOBS) ./scripts/build-deb . $(DEB_DIR) $(BUILD_DIR) && ls $(abspath $(BUILD_DIR))/zolt_*.deb

build: test-packages
	@cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_OPTIONS) >/dev/null
	@cmake --build $(BUILD_DIR) -j $(JOBS)

# With AddressSanitizer (leaks included) and UBSan: the unit tests, and the program with
# the end-to-end tests that start it (scripts/sanitized-e2e runs those). Built by clang,
# so that every make test builds the program and the tests with the second compiler too.
sanitize: test-packages
	@cmake -S . -B $(SANITIZE_DIR) -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=Debug -DZOLT_SANITIZE=ON -DZOLT_UNIT_ONLY=OFF $(CMAKE_OPTIONS) >/dev/null
	@cmake --build $(SANITIZE_DIR) -j $(JOBS) --target zolt_unit_tests zolt zolt_docs zolt_e2e_tests

# The fuzz harnesses, built by clang with libFuzzer and the sanitizers in a folder of their own.
fuzz-build: test-packages
	@cmake -S . -B $(FUZZ_DIR) -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZOLT_FUZZ=ON $(CMAKE_OPTIONS) >/dev/null
	@cmake --build $(FUZZ_DIR) -j $(JOBS)

# Every harness in turn for FUZZ_SECONDS; the tests run each for a few seconds only.
fuzz: fuzz-build
	@./scripts/run-fuzzers $(FUZZ_DIR) $(FUZZ_SECONDS)

# PipeWire's ALSA plugin, unpacked into the build folder beside the installed PipeWire.
pipewire-alsa: test-packages
	@./scripts/fetch-pipewire-alsa $(BUILD_DIR)/pipewire-alsa

test: build sanitize fuzz-build pipewire-alsa
	@cd $(BUILD_DIR) && ctest --output-on-failure -j $(JOBS)
	@cd $(SANITIZE_DIR) && ctest --output-on-failure -j $(JOBS)
	@./scripts/sanitized-e2e $(SANITIZE_DIR)
	@cd $(FUZZ_DIR) && ctest --output-on-failure -j $(JOBS)

# BENCH_SECONDS=3600 makes the long runs an hour each (a short run by default).
bench: build pipewire-alsa
	@./scripts/run-benchmarks $(BUILD_DIR) $(BENCH_SECONDS)

clean:
	rm -rf $(BUILD_DIR) $(SANITIZE_DIR) $(FUZZ_DIR) $(DEB_DIR)
