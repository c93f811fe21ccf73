#!/usr/bin/env bash
# Prints the opening comment of the script named, without its comment marks: the scripts'
# answer to --help.
#   scripts/opening-comment.sh SCRIPT
set -euo pipefail
sed -n '2,/^set /{/^#/s/^# \{0,1\}//p}' "${1:?script}"
