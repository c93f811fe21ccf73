#!/usr/bin/env bash
# The setup package end to end under wine64, in a fresh prefix of its own: setup.exe installs
# the CORVANTA edition through its real dialog, driven by mouse input (Wine's SetupAPI reads
# the INF files, Wine's regsvr32 registers the driver); the host then lists the driver; the
# uninstaller, started from the UninstallString the setup wrote, removes it again.
#   wine_setup_check.sh PACKAGE_DIR SETUP_DIALOG_DRIVER_EXE CORVANTA_HOST_EXE [PICTURE_DIR]
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
package=$1 driver=$2 host=$3 pictures=${4:-}
wine=/usr/lib/wine/wine64
export WINEPREFIX WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
WINEPREFIX=$(mktemp -d "${TMPDIR:-/tmp}/corvanta-setup-wine.XXXXXX")
cleanup() {
  /usr/lib/wine/wineserver -k 2>/dev/null || true
  rm -rf "$WINEPREFIX"
}
trap cleanup EXIT
"$wine" wineboot -i >/dev/null 2>&1
c="$WINEPREFIX/drive_c"
fail() {
  echo "wine setup check: FAILED: $*"
  exit 1
}
reg_value() { "$wine" reg query "$1" /v "$2" 2>/dev/null | tr -d '\r' | sed -n "s/^ *$2 *REG_SZ *//p"; }
uninstall_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\ferrowaveCORVANTA'
picture_arg=()
if [ -n "$pictures" ]; then
  mkdir -p "$pictures"
  picture_arg=("Z:$(echo "$pictures" | tr / '\\')")
fi

# The package as a user unzips it, and the tools beside it.
mkdir -p "$c/corvanta-setup" "$c/tools"
cp "$package"/* "$c/corvanta-setup/"
cp "$driver" "$host" "$c/tools/"
driver_exe='C:\tools\'"$(basename "$driver")"
host_exe='C:\tools\'"$(basename "$host")"

echo "== install through the setup dialog"
"$wine" 'C:\corvanta-setup\setup.exe' &
setup_pid=$!
status=0
"$wine" "$driver_exe" install "${picture_arg[@]}" | tr -d '\r' || status=$?
wait "$setup_pid" || true
[ "$status" -eq 0 ] || fail "the setup dialog did not behave"

driver_files=(windows/inf/corvanta.inf windows/inf/kxusbmm3.inf windows/system32/drivers/corvanta.sys
  windows/system32/drivers/kxusbmm3.sys windows/ferrowave/corvanta.dll)
for file in "${driver_files[@]}" windows/ferrowave/setup.exe; do
  [ -f "$c/$file" ] || fail "C:\\$file was not installed"
done
uninstall_string=$(reg_value "$uninstall_key" UninstallString)
echo "UninstallString: $uninstall_string"
[ "$uninstall_string" = 'C:\windows\ferrowave\setup.exe /u /iCORVANTA /rferrowaveCORVANTA' ] ||
  fail "unexpected uninstall string"
[ "$(reg_value "$uninstall_key" DisplayName)" = "Qel - Corvanta drivers" ] || fail "unexpected display name"

echo "== corvanta-host list"
listing=$("$wine" "$host_exe" list | tr -d '\r')
echo "$listing"
grep -q "Corvanta ASIO driver" <<<"$listing" || fail "the host does not list the driver"

echo "== uninstall from the uninstall string"
# The system starts the uninstall string as one command line, unquoted as it is written.
"$wine" cmd /c "$uninstall_string" &
uninstall_pid=$!
status=0
"$wine" "$driver_exe" uninstall "${picture_arg[@]}" | tr -d '\r' || status=$?
wait "$uninstall_pid" || true
[ "$status" -eq 0 ] || fail "the uninstaller did not behave"

for file in "${driver_files[@]}"; do
  [ ! -e "$c/$file" ] || fail "C:\\$file is still there"
done
"$wine" reg query "$uninstall_key" >/dev/null 2>&1 && fail "the uninstall entry is still there"
listing=$("$wine" "$host_exe" list | tr -d '\r')
grep -q "Corvanta ASIO driver" <<<"$listing" && fail "the host still lists the driver"
# The running uninstaller's own copy and the brand folder go at the next start.
pending=$("$wine" reg query 'HKLM\System\CurrentControlSet\Control\Session Manager' /v PendingFileRenameOperations |
  tr -d '\r')
grep -qi 'ferrowave\\setup.exe' <<<"$pending" || fail "the uninstaller's copy is not marked for deletion"
echo "left until the next start: C:\\windows\\ferrowave\\setup.exe and its folder (marked for deletion)"
echo "wine setup check: PASS"
