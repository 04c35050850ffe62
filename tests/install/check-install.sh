#!/usr/bin/env bash
# Installs the build into a staging folder, as the .deb has it (prefix /usr), and checks
# the files that make it a desktop application with the tools that desktops and Debian
# judge them by.
#
#   check-install.sh BUILD_DIR STAGING_DIR
#
# Prints "ok - ..." or "not ok - ... (details)" per check; exits non-zero when one failed.
set -u -o pipefail

if [ $# -ne 2 ]; then
    echo "usage: $0 BUILD_DIR STAGING_DIR" >&2
    exit 2
fi
build=$1
stage=$2
failed=0
ok() { echo "ok - $1"; }
not_ok() { echo "not ok - $1 ($2)"; failed=1; }

rm -rf "$stage"
if ! log=$(DESTDIR=$stage cmake --install "$build" --prefix /usr 2>&1); then
    echo "not ok - cmake --install ($log)"
    exit 1
fi
usr=$stage/usr
share=$usr/share

for program in tembrel tembrel-bench; do
    if [ -x "$usr/bin/$program" ]; then ok "bin/$program"; else not_ok "bin/$program" "missing"; fi
done

# One desktop entry and one metainfo file, named by the same ID.
desktops=("$share"/applications/*.desktop)
metainfos=("$share"/metainfo/*.metainfo.xml)
if [ ${#desktops[@]} -ne 1 ] || [ ! -f "${desktops[0]}" ] || [ ${#metainfos[@]} -ne 1 ] || [ ! -f "${metainfos[0]}" ]; then
    echo "not ok - one desktop entry and one metainfo file (found: ${desktops[*]} ${metainfos[*]})"
    exit 1
fi
desktop=${desktops[0]}
metainfo=${metainfos[0]}
id=$(basename "$desktop" .desktop)
if [ "$(basename "$metainfo" .metainfo.xml)" = "$id" ]; then
    ok "desktop entry and metainfo share the ID $id"
else
    not_ok "desktop entry and metainfo share one ID" "$(basename "$desktop") and $(basename "$metainfo")"
fi

# desktop-file-validate passes with no message at all, hints included.
if out=$(desktop-file-validate "$desktop" 2>&1) && [ -z "$out" ]; then
    ok "desktop-file-validate"
else
    not_ok "desktop-file-validate" "$out"
fi
entry() { sed -n "s/^$1=//p" "$desktop"; }
exec_program=$(entry Exec | cut -d' ' -f1)
if [ -x "$usr/bin/$exec_program" ]; then ok "Exec runs an installed program"; else not_ok "Exec runs an installed program" "Exec=$(entry Exec)"; fi
if [ "$(entry Icon)" = "$id" ]; then ok "Icon is the ID"; else not_ok "Icon is the ID" "Icon=$(entry Icon)"; fi

# appstreamcli passes it, without asking the network (it reports problems as "E:", "W:" or "I:").
if out=$(appstreamcli validate --no-net "$metainfo" 2>&1) && ! grep -qE '^[EWI]:' <<<"$out"; then
    ok "appstreamcli validate"
else
    not_ok "appstreamcli validate" "$out"
fi
if grep -qF "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$metainfo"; then
    ok "the metainfo launches the desktop entry"
else
    not_ok "the metainfo launches the desktop entry" "no launchable $id.desktop"
fi
for program in tembrel tembrel-bench; do
    if grep -qF "<binary>$program</binary>" "$metainfo"; then ok "the metainfo provides $program"; else not_ok "the metainfo provides $program" "missing"; fi
done

# The icon in every size, as a PNG of exactly that size.
for size in 16 32 48 64 128 256; do
    png=$share/icons/hicolor/${size}x$size/apps/$id.png
    if [ ! -f "$png" ]; then
        not_ok "icon ${size}x$size" "no $png"
    elif file -b "$png" | grep -q "^PNG image data, $size x $size,"; then
        ok "icon ${size}x$size"
    else
        not_ok "icon ${size}x$size" "$(file -b "$png")"
    fi
done

# Manual pages that man formats without a warning.
for page in tembrel tembrel-bench; do
    gz=$share/man/man1/$page.1.gz
    if [ ! -f "$gz" ]; then
        not_ok "man page $page(1)" "no $gz"
        continue
    fi
    warnings=$(zcat "$gz" | LC_ALL=C.UTF-8 groff -man -ww -z -Tutf8 2>&1)
    if [ -z "$warnings" ]; then ok "man page $page(1)"; else not_ok "man page $page(1)" "$warnings"; fi
done
exit $failed
