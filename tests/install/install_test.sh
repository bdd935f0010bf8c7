#!/bin/sh
# An install into a staging folder (DESTDIR) under a chosen prefix puts the program, its
# manual page and the example sets in their places there, and nothing outside it.
set -eu
build=$1
source=$2
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
prefix=/opt/zolt-test

DESTDIR="$stage" cmake --install "$build" --prefix "$prefix" >/dev/null
root=$stage$prefix

fail() { echo "$1"; exit 1; }
[ -x "$root/bin/zolt" ] || fail "no program at $prefix/bin/zolt"
cmp -s "$root/share/man/man1/zolt.1" "$source/doc/zolt.1" || fail "no manual page at $prefix/share/man/man1/zolt.1"
[ -d "$prefix" ] && fail "the install wrote outside DESTDIR"
shipped=$(cd "$source/examples" && ls *.ZLT)
installed=$(cd "$root/share/zolt/examples" && ls)
[ "$shipped" = "$installed" ] || fail "examples installed: $installed; shipped: $shipped"
for set in $shipped; do
  cmp -s "$source/examples/$set" "$root/share/zolt/examples/$set" || fail "$set differs"
done
# The installed program is the one built.
cmp -s "$root/bin/zolt" "$build/zolt" || fail "the installed program is not the one built"
echo "install: program, manual page and $(echo $shipped | wc -w) example sets in place"
