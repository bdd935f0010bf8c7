#!/bin/sh
# The manual page formats without a single warning of groff's (all of them enabled).
set -eu
page=$1
warnings=$(groff -man -ww -z "$page" 2>&1)
if [ -n "$warnings" ]; then
  echo "$warnings"
  exit 1
fi
# And it says what it must: the sections a user looks for.
for section in MENU "LINE EDITOR" "SET FILES" "SOUND DEVICE" "RECORDING A SESSION" ERRORS \
  "EXIT STATUS" COPYRIGHT; do
  grep -q "^\.SH \"\{0,1\}$section\"\{0,1\}\$" "$page" || { echo "no section $section"; exit 1; }
done
echo "man page: no warnings"
