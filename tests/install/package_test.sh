#!/bin/sh
# The Debian package as make deb builds it (scripts/build-deb: Debian's hardening flags,
# CPack from the install rules): its name, its control fields and Depends, its contents,
# the program hardened and stripped as Debian's are, lintian -EvIL +pedantic without a
# single tag, and the program unpacked from it running. No root is needed: the package is
# read with dpkg-deb.
#   package_test.sh SOURCE_DIR VERSION
set -eu
source=$1
version=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() { echo "$1"; exit 1; }

arch=$(dpkg --print-architecture)
if ! "$source/scripts/build-deb" "$source" "$work/build" "$work" >"$work/build.log" 2>&1; then
  cat "$work/build.log"
  fail "scripts/build-deb failed"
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
readelf -S "$work/root/usr/bin/zolt" | grep -Eq ' \.(comment|note) ' &&
  fail "the program keeps the compiler's .comment or .note"
readelf -d "$work/root/usr/bin/zolt" | grep -q 'BIND_NOW' || fail "the program is not linked with bindnow"
readelf -s --wide "$work/build/zolt" | grep -q '__[a-z]*_chk' ||
  fail "the program calls no fortified function"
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
lintian -EvIL +pedantic --tag-display-limit 0 "$deb" >"$work/lintian.log" 2>&1 || true
cat "$work/lintian.log"
grep -Eq '^[EWIPX]: ' "$work/lintian.log" && fail "lintian tagged the package"
echo "lintian -EvIL +pedantic: no tags"
