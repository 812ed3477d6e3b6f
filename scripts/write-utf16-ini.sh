#!/bin/sh
# Writes an INI file as the program keeps it: UTF-16LE with a byte-order mark
# and CRLF line ends.   write-utf16-ini.sh SOURCE(UTF-8) TARGET
set -e
printf '\377\376' > "$2.tmp"
sed 's/$/\r/' "$1" | iconv -f UTF-8 -t UTF-16LE >> "$2.tmp"
mv "$2.tmp" "$2"
