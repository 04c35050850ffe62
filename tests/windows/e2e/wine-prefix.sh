# Sourced by the Wine end-to-end test and the Wine benchmark: a fresh Wine prefix for a
# program with a window, on the display :$disp of the desktop that tests/e2e/desktop.py started.
#
#   make_wine_prefix    makes $WINEPREFIX with $wine64, and leaves $wineserver running
#
# A new prefix has no Windows fonts, and Qt would fall back to a serif face: the dialog
# font's names are pointed at DejaVu Sans, a sans face as Windows' own is.
# The screen is 96 DPI whatever Wine would take by default. The server stays up between
# the program's runs (-p), so that each start is quick, and ends by itself 30 s after the
# last one, should the caller be killed before it can end it.
make_wine_prefix() {
    local face
    mkdir "$WINEPREFIX" && "$wineserver" -p30 &&
        DISPLAY=":$disp" "$wine64" wineboot --init || return 1
    for face in "MS Shell Dlg" "MS Shell Dlg 2"; do
        "$wine64" reg add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\FontSubstitutes' \
            /v "$face" /d "DejaVu Sans" /f || return 1
    done
    "$wine64" reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d 96 /f
}
