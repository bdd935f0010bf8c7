#!/bin/sh
# An install into a staging folder (DESTDIR) under a chosen prefix puts the program, its
# manual page, the example sets and the documentation in their places there, and nothing
# outside it; an install with --strip strips the program; scripts/uninstall removes it all
# with the same prefix and DESTDIR, and nothing with others.
#   install_test.sh BUILD_DIR SOURCE_DIR
set -eu
build=$1
source=$2
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
prefix=/opt/zolt-test

fail() { echo "$1"; exit 1; }

# Installs into DESTDIR=$1 (more options after it) and keeps the list of what it
# installed beside it, as make install does.
install_into() {
  destdir=$1
  shift
  DESTDIR="$destdir" cmake --install "$build" --prefix "$prefix" "$@" >/dev/null
  "$source/scripts/installed-files" "$build/install_manifest.txt" "$prefix" "$destdir" \
    "$destdir.manifest"
}

install_into "$stage/plain"
root=$stage/plain$prefix
[ -x "$root/bin/zolt" ] || fail "no program at $prefix/bin/zolt"
gzip -dc "$root/share/man/man1/zolt.1.gz" | cmp -s - "$source/doc/zolt.1" ||
  fail "no manual page at $prefix/share/man/man1/zolt.1.gz"
[ -d "$prefix" ] && fail "the install wrote outside DESTDIR"
shipped=$(cd "$source/examples" && ls *.ZLT)
installed=$(cd "$root/share/zolt/examples" && ls)
[ "$shipped" = "$installed" ] || fail "examples installed: $installed; shipped: $shipped"
for set in $shipped; do
  cmp -s "$source/examples/$set" "$root/share/zolt/examples/$set" || fail "$set differs"
done
for doc in README.md spectrogram.png copyright; do
  [ -f "$source/$doc" ] && original=$source/$doc || original=$source/doc/$doc
  cmp -s "$original" "$root/share/doc/zolt/$doc" || fail "no $doc in $prefix/share/doc/zolt"
done
gzip -dc "$root/share/doc/zolt/changelog.gz" | grep -q "^zolt (" || fail "no changelog"
# The installed program is the one built, unstripped; --strip strips it.
cmp -s "$root/bin/zolt" "$build/zolt" || fail "the installed program is not the one built"
install_into "$stage/stripped" --strip
readelf -S "$stage/stripped$prefix/bin/zolt" | grep -q '\.symtab' &&
  fail "the program installed with --strip has its symbols still"
readelf -S "$stage/stripped$prefix/bin/zolt" | grep -Eq ' \.(comment|note) ' &&
  fail "the program installed with --strip keeps the compiler's .comment or .note"
"$stage/stripped$prefix/bin/zolt" --version >/dev/null || fail "the stripped program does not run"

# An uninstall given another DESTDIR or prefix says which install it would undo and
# removes nothing, the list included.
for other in "$prefix|" "/usr/local|$stage/plain" "$prefix|$stage/elsewhere"; do
  if "$source/scripts/uninstall" "$stage/plain.manifest" "${other%%|*}" "${other#*|}" \
    >"$stage/out" 2>&1; then
    fail "an uninstall with PREFIX and DESTDIR ${other} went ahead"
  fi
  grep -q "lists the install with PREFIX=$prefix DESTDIR=$stage/plain, not" "$stage/out" ||
    fail "an uninstall with ${other} did not say which install it would undo: $(cat "$stage/out")"
  [ -x "$root/bin/zolt" ] && [ -f "$stage/plain.manifest" ] ||
    fail "an uninstall with ${other} removed something"
done

# Uninstalling leaves nothing behind but the prefix's common folders.
"$source/scripts/uninstall" "$stage/plain.manifest" "$prefix" "$stage/plain" >/dev/null
left=$(cd "$stage/plain" && find . -type f)
[ -z "$left" ] || fail "left after uninstalling: $left"
[ -d "$root/share/zolt" ] && fail "uninstalling left $prefix/share/zolt"
[ -d "$root/share/doc/zolt" ] && fail "uninstalling left $prefix/share/doc/zolt"
echo "install: program, manual page, $(echo $shipped | wc -w) example sets and documentation in place; stripped and uninstalled"
