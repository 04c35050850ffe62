#!/usr/bin/env bash
# 32-bit Wine for the i686 test of the Windows cross build. It needs the i386 architecture
# in dpkg, a change to the whole system: made only in CI (CI=true, as root), never on a
# user's machine unasked. Elsewhere the i686 test is skipped and says how to add it.
set -euo pipefail
[ "${CI:-}" = true ] && [ "$(id -u)" -eq 0 ] || exit 0
dpkg-query -W -f='${Status}' wine32:i386 2>/dev/null | grep -q 'install ok installed' && exit 0
cd "$(dirname "$0")/.."
. tools/packages.sh
echo "Adding the i386 architecture and installing wine32:i386"
dpkg --add-architecture i386
apt_get_quietly update
apt_get_quietly install -y --no-install-recommends wine32:i386
