#!/bin/sh
# make-locale.sh FOLDER NAME: the locale NAME (such as de_DE.UTF-8) made by localedef into
# FOLDER/NAME, once: a later run finds it there and is done. It is made in a temporary
# folder beside it and renamed into place whole, so that a run cut short leaves no
# half-made locale that a later one would take for made.
set -eu
folder=$1 name=$2
[ -d "$folder/$name" ] && exit 0
part=$folder/.$name.$$  # this run's own: no other run alive has its number
rm -rf "$part"
mkdir -p "$part"
trap 'rm -rf "$part"' EXIT
trap 'exit 1' HUP INT TERM
# Status 1 is localedef's "made, with warnings" (-c): some sources warn about characters
# that the charset cannot hold, which our tests never use.
status=0
localedef -c -i "${name%%.*}" -f "${name#*.}" "$part" 2>/dev/null || status=$?
[ "$status" -le 1 ] || { echo "localedef could not make $name (status $status)" >&2; exit 1; }
# Another run of the tests may have made it meanwhile; then its folder stays.
mv -T "$part" "$folder/$name" 2>/dev/null || [ -d "$folder/$name" ]
