#!/usr/bin/env bash
# Fails when a program carries an RPATH or RUNPATH: Norv's programs find every library in the
# system's search path, and a run path with an empty entry makes the loader look in the current
# directory first, which for a helper run as root is a way in.
set -euo pipefail
status=0
for program in "$@"; do
  if paths=$(readelf -d "$program" | grep -E '\((RPATH|RUNPATH)\)'); then
    echo "$program has a run path: $paths" >&2
    status=1
  fi
done
[ "$status" = 0 ] && echo "no run path in $# programs"
exit "$status"
