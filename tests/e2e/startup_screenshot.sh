#!/usr/bin/env bash
# A fresh user: Norv starts on defaults, shows the main window with its sidebar, saves a picture.
source "$(dirname "$0")/lib.bash"
start_xvfb
shot="$work/main.png"
"$norv_bin" --screenshot "$shot" >"$work/out.log" 2>"$work/err.log" || { cat "$work/err.log"; fail "norv exited with $?"; }
grep -q "Screenshot saved: $shot" "$work/out.log" || fail "no screenshot path printed"
size=$(identify -format '%w %h' "$shot")
read -r w h <<<"$size"
[ "$w" -ge 1080 ] && [ "$h" -ge 720 ] || fail "main window is ${w}x${h}, below 1080x720"
grep -q "Launch finished" "$work/err.log" || fail "the launch task did not run"
echo "startup_screenshot: ok (${w}x${h})"
