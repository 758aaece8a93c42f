#!/usr/bin/env bash
# `cmake --install` into a temporary prefix, then Norv run from that prefix with the checkout out
# of reach: every file the desktop expects is there (launcher, metainfo, icons, manual page,
# completions, documents, udev rules), no installed file names the checkout or the build tree,
# and the installed programs start, read the machine, find their helper in libexec/norv and show
# the main window, whose WM_CLASS is the launcher's StartupWMClass.
#
# The build tree cannot be renamed while CTest runs from it, so the prefix is moved after the
# install (nothing may depend on where it was installed) and each installed program runs in a
# private mount namespace with an empty tmpfs over the checkout and the build tree. Where no
# mount namespace can be made (not root, no user namespaces) the programs run with the checkout
# in place and the script says so; the search of the installed files for build paths still runs.
source "$(dirname "$0")/lib.bash"
src=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "$(dirname "$norv_bin")/../.." && pwd)
[ -f "$build/CMakeCache.txt" ] || fail "no build tree above $norv_bin"

cmake --install "$build" --prefix "$work/installed" >"$work/install.log" 2>&1 ||
  { cat "$work/install.log" >&2; fail "cmake --install failed"; }
prefix="$work/moved"
mv "$work/installed" "$prefix"

expected=(
  bin/norv
  libexec/norv/norv-reclaim libexec/norv/norv-fan-guard libexec/norv/norv-media-adapter
  share/applications/org.norv.app.desktop
  share/metainfo/org.norv.app.metainfo.xml
  share/icons/hicolor/scalable/apps/org.norv.app.svg
  share/icons/hicolor/48x48/apps/org.norv.app.png
  share/icons/hicolor/128x128/apps/org.norv.app.png
  share/icons/hicolor/256x256/apps/org.norv.app.png
  share/man/man1/norv.1
  share/doc/norv/permissions.md share/doc/norv/fans.md share/doc/norv/reclaim.md
  share/doc/norv/cleaner.md share/doc/norv/70-norv-input.rules share/doc/norv/90-norv-fans.rules
  share/bash-completion/completions/norv
  share/zsh/vendor-completions/_norv
  share/fish/vendor_completions.d/norv.fish
)
for file in "${expected[@]}"; do
  [ -s "$prefix/$file" ] || fail "not installed: $file"
done
for program in bin/norv libexec/norv/norv-reclaim libexec/norv/norv-fan-guard libexec/norv/norv-media-adapter; do
  [ -x "$prefix/$program" ] || fail "not executable: $program"
done
for size in 48 128 256; do
  got=$(identify -format '%wx%h' "$prefix/share/icons/hicolor/${size}x${size}/apps/org.norv.app.png")
  [ "$got" = "${size}x${size}" ] || fail "the ${size} px icon is $got"
done
desktop-file-validate "$prefix/share/applications/org.norv.app.desktop" ||
  fail "the installed launcher does not validate"
# The manual page renders without complaints and has the commands' help in it.
man_warnings=$(LC_ALL=C.UTF-8 MANWIDTH=100 groff -man -Tutf8 -ww -z "$prefix/share/man/man1/norv.1" 2>&1)
[ -z "$man_warnings" ] || fail "the manual page has roff problems: $man_warnings"
man_text=$(LC_ALL=C.UTF-8 groff -man -Tutf8 "$prefix/share/man/man1/norv.1" 2>/dev/null | col -b)
for word in "--hidden" "--open" "--quit" "usage: norv monitor --once" "Usage: norv clean --list"; do
  grep -qF -- "$word" <<<"$man_text" || fail "the manual page lacks \"$word\""
done

# No installed file names the checkout or the build tree: not as a compiled-in search path, not
# in debug information.
leaks=$(grep -rlaF -e "$src/" -e "$build/" "$prefix" || true)
[ -z "$leaks" ] || fail "installed files name the checkout or the build tree: $leaks
$(for f in $leaks; do grep -aoF -e "$src/" -e "$build/" "$f" | sort | uniq -c | head -3; done)"

# Runs a command with the checkout (and the build tree, when elsewhere) hidden behind empty
# folders; the X socket, the temporary folder and the moved prefix stay reachable.
hidden_mounts=("$src")
case "$build/" in "$src"/*) ;; *) hidden_mounts+=("$build") ;; esac
if unshare -m true 2>/dev/null; then
  hide=(unshare -m)
elif unshare -rm true 2>/dev/null; then
  hide=(unshare -rm)
else
  hide=()
  echo "install_prefix: no mount namespace here; running with the checkout in place" >&2
fi
# hidden COMMAND...: sets `run` to the command line that runs COMMAND so. Run in the background,
# "${run[@]}" & gives COMMAND's own pid in $! (unshare and sh exec it).
hidden() {
  if [ ${#hide[@]} -eq 0 ]; then
    run=("$@")
  else
    run=("${hide[@]}" sh -c 'for dir in $HIDE; do mount -t tmpfs -o ro tmpfs "$dir" || exit 97; done; exec "$@"' hidden "$@")
  fi
}
in_hidden() { hidden "$@"; "${run[@]}"; }
export HIDE="${hidden_mounts[*]}"
if [ ${#hide[@]} -gt 0 ]; then
  in_hidden sh -c '[ -z "$(ls -A "$0")" ]' "$src" || fail "the checkout is still visible inside the namespace"
fi

unset NORV_FAN_GUARD NORV_RECLAIM_HELPER NORV_MEDIA_ADAPTER NORV_DOCS_DIR
grep -Eq '^norv [0-9]+\.[0-9]+\.[0-9]+$' <<<"$(in_hidden "$prefix/bin/norv" --version)" ||
  fail "norv --version from the prefix"
in_hidden "$prefix/bin/norv" monitor --once >"$work/monitor.out" 2>&1 ||
  { cat "$work/monitor.out" >&2; fail "norv monitor --once from the prefix"; }
grep -qi "cpu" "$work/monitor.out" || fail "norv monitor --once printed no CPU line"

# The fan guard comes from libexec/norv: a fan taken on a copy of a fixture tree is watched by
# the installed helper.
cp -r "$src/tests/data/monitor/hwmon-macbook" "$work/hwmon"
hidden "$prefix/bin/norv" fans --root "$work/hwmon" --manual 0 --rpm 4000 --hold
"${run[@]}" >"$work/fans.out" 2>&1 &
fans=$!
pids+=($fans)
wait_for_line "$work/fans.out" "holding"
guard_of_fans() {
  local child
  for child in $(pgrep -P "$fans"); do readlink "/proc/$child/exe"; done | grep -x "$prefix/libexec/norv/norv-fan-guard"
}
wait_until guard_of_fans >/dev/null || fail "no fan guard from $prefix/libexec/norv: $(cat "$work/fans.out")"
kill -INT "$fans"
wait "$fans" || fail "norv fans --hold did not end cleanly on Ctrl+C"
[ "$(cat "$work/hwmon/sys/class/hwmon/hwmon1/fan1_manual")" = 0 ] ||
  fail "the fan was not given back"

# The main window from the prefix, and its WM_CLASS against the launcher's StartupWMClass.
start_xvfb
hidden "$prefix/bin/norv"
"${run[@]}" 2>"$work/norv.log" &
norv=$!
pids+=($norv)
wait_for_line "$work/norv.log" "Launch finished"
window=$(xdotool search --onlyvisible --name '^Norv$' | sed -n 1p)
[ -n "$window" ] || fail "no main window"
class=$(xprop -id "$window" WM_CLASS | sed -n 's/.*= "\([^"]*\)", "\([^"]*\)".*/\2/p')
wanted=$(sed -n 's/^StartupWMClass=//p' "$prefix/share/applications/org.norv.app.desktop")
[ -n "$class" ] && [ "$class" = "$wanted" ] || fail "WM_CLASS class \"$class\", StartupWMClass \"$wanted\""
import -window "$window" "$work/window.png"
colours=$(convert "$work/window.png" -format '%k' info:)
[ "$colours" -gt 50 ] || fail "the main window from the prefix looks blank ($colours colours)"
echo "install_prefix: ok"
