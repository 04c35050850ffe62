#!/usr/bin/env bash
# What one of the README's commands costs on a fresh Debian 12: its time, and the Debian
# packages it adds, their number, download size and installed size. Run as root, first
# thing on a fresh system, from the checkout's top folder, for example in a minimal Debian
# 12 root made with mmdebstrap --variant=minbase:
#
#   bash tools/measure-setup.sh tools/run.sh
#   CI=true bash tools/measure-setup.sh tools/test.sh
#
# The download is the .deb files that apt fetched (apt keeps them in its cache); the disk
# size is the sum of the added packages' Installed-Size, as apt's "additional disk space"
# reports it. Neither counts apt's package lists or the build folders.
set -uo pipefail
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
command=${1:?usage: measure-setup.sh tools/COMMAND.sh}
cd "$(dirname "$0")/.." || exit
installed() { dpkg-query -W -f='${Status}\t${Package}:${Architecture}\t${Installed-Size}\n' | grep '^install ok installed' | cut -f2,3 | sort; }
apt-get clean
installed >"$work/before"
start=$SECONDS
bash "$command"
status=$?
seconds=$((SECONDS - start))
installed >"$work/after"
added=$(comm -13 "$work/before" "$work/after")
packages=$(printf '%s\n' "$added" | grep -c .)
disk_kb=$(printf '%s\n' "$added" | awk -F'\t' '{ s += $2 } END { print s + 0 }')
download_bytes=$(find /var/cache/apt/archives -name '*.deb' -printf '%s\n' | awk '{ s += $1 } END { print s + 0 }')
echo "measure-setup: $command exited with status $status after ${seconds} s"
awk -v p="$packages" -v d="$download_bytes" -v k="$disk_kb" -v c="$command" 'BEGIN {
    printf "measure-setup: %s added %d packages: %.2f GB to download, %.2f GB on disk\n", c, p, d / 1e9, k * 1024 / 1e9 }'
