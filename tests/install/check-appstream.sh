#!/usr/bin/env bash
# Judges the metainfo file as software centres do, by both AppStream validators at their
# strictest, offline (the project's URLs do not resolve yet, see packaging/CMakeLists.txt),
# and checks that its screenshot is the checkout's picture at the size it states.
#
#   check-appstream.sh METAINFO SCREENSHOT_PNG
#
# Prints "ok - ..." or "not ok - ... (details)" per check; exits non-zero when one failed.
set -u -o pipefail

if [ $# -ne 2 ]; then
    echo "usage: $0 METAINFO SCREENSHOT_PNG" >&2
    exit 2
fi
metainfo=$1
png=$2
failed=0
ok() { echo "ok - $1"; }
not_ok() { echo "not ok - $1 ($2)"; failed=1; }

if out=$(appstream-util validate --nonet "$metainfo" 2>&1); then
    ok "appstream-util validate"
else
    not_ok "appstream-util validate" "$out"
fi
# appstreamcli reports each issue as "E:", "W:", "I:" or, pedantic, "P:".
if out=$(appstreamcli validate --pedantic --no-net "$metainfo" 2>&1) && ! grep -qE '^[EWIP]:' <<<"$out"; then
    ok "appstreamcli validate --pedantic"
else
    not_ok "appstreamcli validate --pedantic" "$out"
fi

image=$(grep -o '<image [^>]*>[^<]*</image>' "$metainfo")
size=$(file -b "$png" | grep -o '[0-9]* x [0-9]*')
if [[ $image == *"width=\"${size% x *}\" height=\"${size#* x }\""*">"*"/docs/$(basename "$png")</image>" ]]; then
    ok "the screenshot is docs/$(basename "$png"), $size"
else
    not_ok "the screenshot is docs/$(basename "$png"), $size" "${image:-no <image>}"
fi
exit $failed
