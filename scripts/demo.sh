#!/usr/bin/env bash
# The main job, on an emulated Windows system: install the driver set into a fresh system with
# its setup program (unattended), load the driver the way an ASIO host does, and stream a sine
# through a simulated 2-in/2-out device that plays its outputs back into its inputs; open the
# driver's control panel with a script that changes the sample rate and the latency mode, and
# stream again at the new settings; then uninstall it again and show that the system is clean. The run passes when what came back
# equals what was played, bit for bit, and nothing of the driver is left.
set -euo pipefail
cd "$(dirname "$0")/.."

echo "== building (native preset)"
cmake --preset native >/dev/null
cmake --build --preset native --target corvanta regsvr32 corvanta-host setup package emu-restart
. scripts/emulated-setup.sh

build=build/native
demo=build/demo
root=$PWD/$demo/root
rm -rf "$demo"
mkdir -p "$root"
export KX_SYSTEM_ROOT="$root"
host="$build/tools/corvanta-host/corvanta-host"

echo
echo "== a fresh emulated system in $root, the setup package unzipped to C:\\corvanta-setup"
setup_unpack "$root" "$build/package"
"$build/tools/emu-restart" >/dev/null
before=$(system_listing "$root")
ls "$root/drive_c/corvanta-setup"

echo
echo "== setup.exe, unattended: accept the agreement, Install, OK, Exit"
setup_install "$root"

echo
echo "== a simulated 2-in/2-out loopback device plugged in (devsim.conf)"
echo "generic signal=loopback" >"$root/devsim.conf"
echo
echo "== corvanta-host list"
"$host" list

echo
echo "== corvanta-host info"
"$host" info

echo
# A run in which the machine stalled the streaming threads (exit 4: the device ran short) is
# tried again, up to three runs; any other failure ends the demo at once.
stream_checked() {
  local status=0
  for attempt in 1 2 3; do
    status=0
    "$host" stream "$@" --expect-loopback || status=$?
    [ "$status" -eq 4 ] || break
    echo
    echo "demo: run $attempt ran short because this machine stalled the streaming threads; running again"
    echo
  done
  echo
  if [ "$status" -ne 0 ]; then
    echo "demo: FAIL - see the loopback lines above"
    exit 1
  fi
}

echo "== corvanta-host stream --seconds 3 --record $demo/recording.wav --expect-loopback"
stream_checked --seconds 3 --record "$demo/recording.wav"
echo "demo: the driver streamed through the device and the recording equals what was played"

echo
echo "== the control panel, on a simulated Corvanta Orin M (Orin controls and a mixer) that plays"
echo "   its outputs back into its inputs (devsim.conf)"
echo "orin-mixer signal=loopback" >"$root/devsim.conf"
echo
echo "== corvanta-host panel --script scripts/demo-panel.script, run in $demo"
echo "   (48 kHz on the USB page, the latency mode \"Fast\" on the ASIO page, a picture of each page, OK)"
panel=$(cd "$demo" && "$OLDPWD/$host" panel --script "$OLDPWD/scripts/demo-panel.script") || {
  echo "$panel"
  echo "demo: FAIL - the control panel did not run as scripted"
  exit 1
}
echo "$panel"
rate=$(sed -n 's/^Device format .* -> \([0-9]*\) Hz.*/\1/p' <<<"$panel")
if [ "$rate" != 48000 ] || ! grep -q "PerformanceMode: .* -> 3" <<<"$panel" ||
  ! grep -q "^Reset request   yes" <<<"$panel"; then
  echo "demo: FAIL - the driver did not apply the rate and the latency mode, or did not ask for a reset"
  exit 1
fi
echo
echo "demo: the driver stored the latency mode, set the device to $rate Hz and asked the host to reload it"

echo
echo "== the host loads the driver again: corvanta-host stream --rate $rate --seconds 2 --expect-loopback"
# The latency mode comes from the registry, as the new driver object reads it; the simulated
# device lives in each host process, so the rate the panel set is asked for again.
stream_checked --rate "$rate" --seconds 2
echo "demo: streamed bit for bit at the new settings (the Stream and Latencies lines above)"
rm "$root/devsim.conf"

echo
echo "== the uninstaller from the uninstall entry: $(uninstall_string "$root")"
setup_uninstall "$root"
echo
echo "== the restart the uninstaller asks for"
"$build/tools/emu-restart"
echo
echo "== corvanta-host list"
"$host" list
echo
echo "== what differs from the system before the install"
if ! system_changes "$root" "$before"; then
  echo "demo: FAIL - the uninstaller left something behind"
  exit 1
fi
echo
echo "demo: PASS - installed with setup, streamed bit for bit, changed the settings in the control panel and"
echo "      streamed bit for bit at them, uninstalled, and the system is clean"
