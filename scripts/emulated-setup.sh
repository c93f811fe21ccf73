# Shell helpers for the setup package on the emulated system, shared by the demo and the
# Linux end-to-end check (source this file). Every function takes the system root first.

# The host file of an emulated path, its existing parts found ignoring case as Windows does:
# emulated_host_path ROOT 'C:\WINDOWS\System32\Drivers\x' -> ROOT/drive_c/WINDOWS/System32/drivers/x
emulated_host_path() {
  local root=$1 path=$2
  local drive=${path:0:1}
  local current="$root/drive_${drive,,}"
  local part match
  IFS='\' read -ra parts <<<"${path:3}"
  for part in "${parts[@]}"; do
    match=$(find "$current" -mindepth 1 -maxdepth 1 -iname "$part" -print -quit 2>/dev/null || true)
    current=${match:-$current/$part}
  done
  echo "$current"
}

# Puts the package where a user unzips it: C:\corvanta-setup.
setup_unpack() {
  local root=$1 package=$2
  mkdir -p "$root/drive_c/corvanta-setup"
  cp -p "$package"/* "$root/drive_c/corvanta-setup/"
}

# Runs the package's setup unattended: accept the agreement, install, answer the boxes, exit.
setup_install() {
  local root=$1
  KX_SYSTEM_ROOT="$root" KX_SETUP_INPUT="accept,install,exit" KX_MESSAGEBOX_ANSWERS="OK" \
    "$root/drive_c/corvanta-setup/setup.exe"
}

# A string value of a registry key as the emulated registry file holds it (backslashes and
# quotes unescaped): registry_value ROOT 'HKEY_LOCAL_MACHINE\...' NAME
registry_value() {
  local root=$1
  # Through the environment: awk -v would read the backslashes as escapes.
  KEY="[${2,,}]" NAME="\"$3\"=" awk '
    /^\[/ { inside = (tolower($0) == ENVIRON["KEY"]); next }
    inside && index($0, ENVIRON["NAME"]) == 1 {
      name = ENVIRON["NAME"]
      value = substr($0, length(name) + 2, length($0) - length(name) - 2)
      gsub(/\\\\/, "\\", value); gsub(/\\"/, "\"", value); print value; exit
    }' "$root/registry.reg"
}

# The uninstall string the setup wrote for the CORVANTA edition.
uninstall_string() {
  registry_value "$1" 'HKEY_LOCAL_MACHINE\SOFTWARE\Microsoft\Windows\CurrentVersion\Uninstall\ferrowaveCORVANTA' \
    UninstallString
}

# Starts the uninstall string as the system would (unquoted program path, then its switches),
# answers Yes to its question and leaves with Exit.
setup_uninstall() {
  local root=$1
  local line program
  line=$(uninstall_string "$root")
  [ -n "$line" ] || { echo "no uninstall string" >&2; return 1; }
  program=${line%% *}
  # shellcheck disable=SC2086 # the switches are words of the command line
  KX_SYSTEM_ROOT="$root" KX_SETUP_INPUT="exit" KX_MESSAGEBOX_ANSWERS="YES" \
    "$(emulated_host_path "$root" "$program")" ${line#* }
}

# Everything of the system as lines to compare: the files and folders of its drives and the
# registry (the registry file's lock and change counter left out).
system_listing() {
  local root=$1
  (cd "$root" && find drive_* -printf '%y %p %s\n' | sort)
  grep -v '^$' "$root/registry.reg" | sed 's/^/registry: /'
}

# Compares the system with an earlier listing of it, prints each difference with its reason,
# and returns 1 when one has no reason: system_changes ROOT EARLIER_LISTING
system_changes() {
  local root=$1 before=$2
  local changes line unexplained=0
  changes=$(diff <(echo "$before") <(system_listing "$root") | grep '^[<>]' || true)
  if [ -z "$changes" ]; then
    echo "nothing"
    return 0
  fi
  while IFS= read -r line; do
    case "$line" in
    '> registry: [HKEY_LOCAL_MACHINE\SOFTWARE\ASIO]')
      echo "$line   (the ASIO drivers' common key: the driver's own unregistration leaves it for the others)" ;;
    '> registry: [HKEY_LOCAL_MACHINE\SYSTEM\CurrentControlSet\Control\DeviceClasses\{6994ad04-93ef-11d0-a3cc-00a0c9223196}]')
      echo "$line   (the system's audio interface category, shared by every audio device; the uninstaller removes its own drivers' classes)" ;;
    '> registry: [HKEY_LOCAL_MACHINE\SYSTEM\CurrentControlSet\Enum\USB]' | \
      '> registry: [HKEY_LOCAL_MACHINE\SYSTEM\CurrentControlSet\Enum\USB\VID_'*)
      echo "$line   (where the system recorded the USB device plugged in after the install; the device itself went with the uninstall)" ;;
    *)
      echo "$line   (unexplained)"
      unexplained=1 ;;
    esac
  done <<<"$changes"
  return $unexplained
}
