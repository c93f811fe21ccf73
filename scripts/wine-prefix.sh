#!/usr/bin/env bash
# Makes the Wine prefix named by WINEPREFIX ready for the Windows programs: created, and its
# windows left to Wine rather than to a window manager. Xvfb runs none, and Wine waits up to
# two seconds for one to confirm every managed window it hides (a dialog closed, a message box
# answered); the windows of an unmanaged prefix are hidden at once.
set -u
wine=/usr/lib/wine/wine64
"$wine" wineboot -i >/dev/null 2>&1 || true
"$wine" reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1 || true
