#!/usr/bin/env bash
# The Debian package CPack makes of the install rules (what scripts/package runs): it installs
# under /usr the same files as `cmake --install`, carries the run-time dependencies dpkg-shlibdeps
# cannot see (the Qt X11 platform plugin, SVG support), strips the programs and names no path of
# the checkout or the build tree. It is not installed here: that needs root and changes the
# machine (scripts/package says how).
source "$(dirname "$0")/lib.bash"
src=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "$(dirname "$norv_bin")/../.." && pwd)
for tool in cpack dpkg-deb dpkg-shlibdeps; do
  command -v "$tool" >/dev/null || fail "$tool is missing (scripts/deps build)"
done
[ -f "$build/CPackConfig.cmake" ] || fail "no CPackConfig.cmake in $build"

(cd "$build" && cpack --config CPackConfig.cmake -B "$work/package") >"$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log" >&2; fail "cpack failed"; }
deb=$(ls "$work"/package/norv_*.deb) || fail "no package: $(cat "$work/cpack.log")"

info=$(dpkg-deb -I "$deb")
version=$("$norv_bin" --version | awk '{ print $2 }')
grep -q "^ Package: norv$" <<<"$info" || fail "package name: $info"
grep -q "^ Version: $version$" <<<"$info" || fail "package version is not $version: $info"
depends=$(sed -n 's/^ Depends: //p' <<<"$info")
for package in qt6-qpa-plugins libqt6svg6 libqt6widgets6 libqt6core6 libsqlite3-0; do
  grep -qE "(^|, )$package( |,|$)" <<<"$depends" || fail "the package does not depend on $package: $depends"
done

dpkg-deb -c "$deb" | awk '{ print $6 }' | sed 's|^\./|/|' >"$work/files"
for file in /usr/bin/norv /usr/libexec/norv/norv-reclaim /usr/libexec/norv/norv-fan-guard \
  /usr/libexec/norv/norv-media-adapter /usr/share/applications/org.norv.app.desktop \
  /usr/share/metainfo/org.norv.app.metainfo.xml /usr/share/icons/hicolor/256x256/apps/org.norv.app.png \
  /usr/share/man/man1/norv.1 /usr/share/doc/norv/permissions.md /usr/share/doc/norv/70-norv-input.rules \
  /usr/share/bash-completion/completions/norv; do
  grep -qx "$file" "$work/files" || fail "the package lacks $file"
done

mkdir "$work/root"
dpkg-deb -x "$deb" "$work/root"
kind=$(file "$work/root/usr/bin/norv")
grep -q ", stripped" <<<"$kind" || fail "norv is not stripped: $kind"
leaks=$(grep -rlaF -e "$src/" -e "$build/" "$work/root" || true)
[ -z "$leaks" ] || fail "packaged files name the checkout or the build tree: $leaks"
echo "install_package: ok"
