#!/bin/sh
# A packager's build: Release, warnings not made errors, GoogleTest absent. It builds, and
# its install puts every part in place (install_test.sh's checks).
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
sh "$source/tests/install/install_test.sh" "$build" "$source"
