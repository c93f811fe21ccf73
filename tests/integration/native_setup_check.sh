#!/usr/bin/env bash
# The setup package end to end on Linux, in a fresh emulated system: the setup installs the
# CORVANTA edition unattended, the host lists the driver and streams through a simulated
# loopback device plugged in afterwards, the uninstaller started from the written
# UninstallString removes it, and after the restart it asks for the system holds nothing of
# it any more. What differs from the system before the install is listed with its reason.
#   native_setup_check.sh PACKAGE_DIR CORVANTA_HOST EMU_RESTART
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
package=$1 host=$2 restart=$3
. "$here/../../scripts/emulated-setup.sh"
. "$here/stream_attempts.sh"
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
export KX_SYSTEM_ROOT="$root"
fail() {
  echo "native setup check: FAILED: $*"
  exit 1
}

setup_unpack "$root" "$package"
"$restart" >/dev/null # the system's first start: its folders and registry exist
before=$(system_listing "$root")

echo "== install"
setup_install "$root" || fail "the setup did not finish"
for file in 'C:\WINDOWS\inf\corvanta.inf' 'C:\WINDOWS\inf\kxusbmm3.inf' 'C:\WINDOWS\System32\Drivers\corvanta.sys' \
  'C:\WINDOWS\System32\Drivers\kxusbmm3.sys' 'C:\WINDOWS\ferrowave\corvanta.dll' 'C:\WINDOWS\ferrowave\setup.exe'; do
  [ -f "$(emulated_host_path "$root" "$file")" ] || fail "$file was not installed"
done
[ "$(uninstall_string "$root")" = 'C:\WINDOWS\ferrowave\setup.exe /u /iCORVANTA /rferrowaveCORVANTA' ] ||
  fail "unexpected uninstall string: $(uninstall_string "$root")"

echo "== corvanta-host list"
"$host" list | tee "$root/list.txt"
grep -q "Corvanta ASIO driver" "$root/list.txt" || fail "the host does not list the driver"

echo "== a loopback device plugged in, then corvanta-host stream --expect-loopback"
echo "generic signal=loopback" >"$root/devsim.conf"
stream_attempts "$host" stream --seconds 2 --expect-loopback || fail "the stream check failed"
rm "$root/devsim.conf" "$root/list.txt"

echo "== uninstall from the uninstall string"
setup_uninstall "$root" || fail "the uninstaller did not finish"
"$host" list | grep -q "Corvanta ASIO driver" && fail "the host still lists the driver"
echo "== restart"
"$restart"

echo "== what differs from the system before the install"
system_changes "$root" "$before" || fail "the system is not clean"
echo "native setup check: PASS"
