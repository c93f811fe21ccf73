# Shell helpers for the setup package on the emulated system, shared by the demo and the
# Linux end-to-end check (source this file). Every function takes the system root first.

# The host file of an emulated path: emulated_host_path ROOT 'C:\WINDOWS\x' -> ROOT/drive_c/WINDOWS/x
emulated_host_path() {
  local root=$1 path=$2
  local drive=${path:0:1}
  local rest=${path:2}
  echo "$root/drive_${drive,,}${rest//\\//}"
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
  local root=$1 key=$2 name=$3
  awk -v key="[${key,,}]" -v name="\"${name}\"=" '
    /^\[/ { inside = (tolower($0) == key); next }
    inside && index($0, name) == 1 {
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
  sed 's/^/registry: /' "$root/registry.reg"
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
    *)
      echo "$line   (unexplained)"
      unexplained=1 ;;
    esac
  done <<<"$changes"
  return $unexplained
}
