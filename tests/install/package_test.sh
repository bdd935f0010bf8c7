#!/bin/sh
# The Debian package as make deb builds it (CPack, from the build folder's install rules):
# its name, its control fields and Depends, its contents, lintian without errors, and the
# program unpacked from it running. No root is needed: the package is read with dpkg-deb.
#   package_test.sh BUILD_DIR SOURCE_DIR VERSION
set -eu
build=$1
source=$2
version=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() { echo "$1"; exit 1; }

arch=$(dpkg --print-architecture)
if ! (cd "$build" && cpack -G DEB -B "$work" >"$work/cpack.log" 2>&1); then
  cat "$work/cpack.log"
  fail "cpack failed"
fi
deb=$work/zolt_${version}_${arch}.deb
[ -f "$deb" ] || fail "no $(basename "$deb"); made: $(ls "$work")"

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = zolt ] || fail "Package: $(field Package)"
[ "$(field Version)" = "$version" ] || fail "Version: $(field Version)"
[ "$(field Section)" = sound ] || fail "Section: $(field Section)"
[ "$(field Architecture)" = "$arch" ] || fail "Architecture: $(field Architecture)"
depends=$(field Depends)
for library in libasound2 libncursesw6 libtinfo6 libsystemd0 libc6 libstdc++6; do
  echo "$depends" | grep -q "$library" || fail "Depends lacks $library: $depends"
done
dpkg-deb -I "$deb" | grep -q "^ .*square-wave tones" || fail "no long description"

contents=$(dpkg-deb -c "$deb" | awk '{print $6}')
for path in ./usr/bin/zolt ./usr/share/man/man1/zolt.1.gz ./usr/share/doc/zolt/copyright \
  ./usr/share/doc/zolt/changelog.gz ./usr/share/doc/zolt/README.md \
  ./usr/share/doc/zolt/spectrogram.png ./usr/share/zolt/examples/OCTAVES.ZLT; do
  echo "$contents" | grep -qx "$path" || fail "the package lacks $path"
done
dpkg-deb -c "$deb" | awk '$2 != "root/root" { print; bad = 1 } END { exit bad }' ||
  fail "files not owned by root"

dpkg-deb -x "$deb" "$work/root"
readelf -S "$work/root/usr/bin/zolt" | grep -q '\.symtab' && fail "the program is not stripped"
size=$(stat -c %s "$work/root/usr/bin/zolt")
[ "$("$work/root/usr/bin/zolt" --version)" = "zolt $version" ] ||
  fail "the unpacked program does not say its version"
gzip -dc "$work/root/usr/share/man/man1/zolt.1.gz" | cmp -s - "$source/doc/zolt.1" ||
  fail "the manual page differs"
echo "package: $(basename "$deb"), $(stat -c %s "$deb") bytes, program $size bytes; Depends: $depends"

if ! command -v lintian >/dev/null 2>&1; then
  echo "SKIPPED: lintian is not installed (scripts/ensure-packages test installs it)"
  exit 77
fi
lintian --tag-display-limit 0 "$deb" >"$work/lintian.log" 2>&1 || true
cat "$work/lintian.log"
grep -q '^E: ' "$work/lintian.log" && fail "lintian found errors"
echo "lintian: no errors"
