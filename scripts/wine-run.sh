#!/usr/bin/env bash
# Runs one Windows program under wine64 for CTest. The prefix and the persistent
# wineserver come from scripts/wine-tests.sh; without one, a prefix beside the build is
# made on first use.
set -u
if [ -z "${WINEPREFIX:-}" ]; then
  WINEPREFIX="${KX_WINE_DEFAULT_PREFIX:-${TMPDIR:-/tmp}/corvanta-wineprefix-$(id -u)}"
  export WINEPREFIX
  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" "$(dirname "$0")/wine-prefix.sh"
  fi
fi
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="

# Every test program writes to its output as soon as it runs. Once in many hundred starts
# on a loaded machine, Wine has ended with a failure before the program wrote anything;
# such a start is made once more, and said so.
out=$(mktemp)
trap 'rm -f "$out"' EXIT
for attempt in 1 2; do
  /usr/lib/wine/wine64 "$@" | tee "$out"
  status=${PIPESTATUS[0]}
  if [ "$status" -eq 0 ] || [ -s "$out" ] || [ "$attempt" -eq 2 ]; then
    exit "$status"
  fi
  echo "wine-run: wine ended with $status before $1 wrote anything; starting it once more" >&2
done
