#!/usr/bin/env bash
# The manual pages' synopses as man shows them at 80 and at 60 columns: every option whole
# on one line, none hyphenated across two ("[‐" then "--format=..."), and each line's
# brackets closed on it.
#
#   check-man-synopsis.sh PAGE.1...
#
# Prints "ok - ..." or "not ok - ... (the line)" per page and width; exits non-zero when
# one failed.
set -u -o pipefail

if [ $# -lt 1 ]; then
    echo "usage: $0 PAGE.1..." >&2
    exit 2
fi
failed=0
for page in "$@"; do
    for width in 80 60; do
        synopsis=$(MANWIDTH=$width LC_ALL=C.UTF-8 MAN_KEEP_FORMATTING= man -l "$page" 2>&1 \
            | sed -n '/^SYNOPSIS$/,/^[A-Z]/{/^[A-Z]/!p}')
        broken=
        while IFS= read -r line; do
            opened=$(tr -cd '[' <<<"$line")
            closed=$(tr -cd ']' <<<"$line")
            if [[ $line == *- || $line == *‐ ]] || [ ${#opened} -ne ${#closed} ]; then
                broken=$line
                break
            fi
        done <<<"$synopsis"
        name=$(basename "$page")
        if ! grep -q '[a-z]' <<<"$synopsis"; then
            echo "not ok - $name at $width columns (no synopsis)"
            failed=1
        elif [ -n "$broken" ]; then
            echo "not ok - $name at $width columns (\"$broken\")"
            failed=1
        else
            echo "ok - $name at $width columns"
        fi
    done
done
exit $failed
