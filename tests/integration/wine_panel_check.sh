#!/usr/bin/env bash
# The driver's control panel on Windows: corvanta-host opens it as a host does, on a
# simulated Orin device with a mixer (devsim.dll), and a user program pictures the real
# dialog and closes it with a click on OK; the host must then report that the driver
# applied nothing and did not ask for a reset.
#   wine_panel_check.sh CORVANTA_DLL DEVSIM_DLL CORVANTA_HOST_EXE PANEL_DIALOG_DRIVER_EXE [PICTURE.bmp]
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
wine="$here/../../scripts/wine-run.sh"
folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT
cp "$1" "$2" "$3" "$4" "$folder/"
picture=${5:-$folder/panel.bmp}
fail() {
  echo "wine panel check: FAILED: $*"
  exit 1
}
dll="Z:$(echo "$folder/$(basename "$1")" | tr / '\\')"
"$wine" regsvr32 /s "$dll"
unregister() { "$wine" regsvr32 /s /u "$dll" || true; rm -rf "$folder"; }
trap unregister EXIT

"$wine" "$folder/$(basename "$3")" panel --device orin-mixer >"$folder/host.out" 2>"$folder/host.err" &
host_pid=$!
status=0
"$wine" "$folder/$(basename "$4")" "Z:$(echo "$picture" | tr / '\\')" | tr -d '\r' || status=$?
host_status=0
wait "$host_pid" || host_status=$?
out=$(tr -d '\r' <"$folder/host.out")
echo "$out"
[ "$status" -eq 0 ] || fail "the dialog did not behave"
[ "$host_status" -eq 0 ] || fail "corvanta-host panel ended with $host_status: $(tr -d '\r' <"$folder/host.err")"
grep -q "^controlPanel    ASE_OK$" <<<"$out" || fail "controlPanel did not answer ASE_OK"
grep -q "^Settings        none written$" <<<"$out" || fail "OK with nothing changed wrote settings"
grep -q "^Device format   Corvanta Orin M: unchanged, " <<<"$out" || fail "the device's format changed"
grep -q "^Reset request   no$" <<<"$out" || fail "the driver asked for a reset"
[ -s "$picture" ] || fail "no picture"
echo "wine panel check: the dialog was shown, pictured ($picture) and closed with OK"
