#!/bin/sh
# A packager's build: Release, warnings not made errors, GoogleTest absent. It builds
# without a single warning from the compiler, and its install puts every part in place
# (install_test.sh's checks). CTest's BUILD_TESTING=OFF leaves the tests and the
# benchmarks out as well, GoogleTest installed or not.
#   plain_build_test.sh SOURCE_DIR
set -eu
source=$1
build=$(mktemp -d)
trap 'rm -rf "$build"' EXIT
log=$build/build.log
if ! { cmake -S "$source" -B "$build" -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON &&
  cmake --build "$build" -j "$(nproc)"; } >"$log" 2>&1; then
  cat "$log"
  echo "the Release build without GoogleTest failed"
  exit 1
fi
grep -q "GoogleTest is not installed: building the program only" "$log" ||
  { echo "the build found GoogleTest after all"; exit 1; }
# Every warning is the compiler's about our code: a packager's compiler sees it too.
if grep -q "warning:" "$log"; then
  grep -B2 -A6 "warning:" "$log"
  echo "the Release build warned"
  exit 1
fi
sh "$source/tests/install/install_test.sh" "$build" "$source"

unset_build=$build/without-tests
cmake -S "$source" -B "$unset_build" -DBUILD_TESTING=OFF >"$log" 2>&1 || { cat "$log"; exit 1; }
grep -q "BUILD_TESTING is off: building the program only" "$log" ||
  { cat "$log"; echo "BUILD_TESTING=OFF was not taken"; exit 1; }
targets=$(cmake --build "$unset_build" --target help)
for target in zolt_unit_tests zolt_e2e_tests bench_startup screen_probe; do
  echo "$targets" | grep -qw "$target" && { echo "BUILD_TESTING=OFF builds $target"; exit 1; }
done
echo "$targets" | grep -qw zolt || { echo "BUILD_TESTING=OFF builds no program"; exit 1; }
echo "BUILD_TESTING=OFF: the program only"
