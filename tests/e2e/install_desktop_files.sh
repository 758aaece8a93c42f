#!/usr/bin/env bash
# The launcher and the software-centre description validate with the desktop's own tools, the
# description names the program's version, and the launcher's actions carry the string tables'
# texts in both languages (the launcher is read outside Norv, so it keeps a copy).
source "$(dirname "$0")/lib.bash"
root="$(cd "$(dirname "$0")/../.." && pwd)"
desktop="$root/resources/org.norv.app.desktop"
metainfo="$root/resources/org.norv.app.metainfo.xml"
unset DISPLAY

command -v desktop-file-validate >/dev/null || fail "desktop-file-validate is missing (scripts/deps test)"
command -v appstreamcli >/dev/null || fail "appstreamcli is missing (scripts/deps test)"

out=$(desktop-file-validate "$desktop" 2>&1) || fail "desktop-file-validate: $out"
[ -z "$out" ] || fail "desktop-file-validate is not clean: $out"
out=$(appstreamcli validate --no-net --pedantic "$metainfo" 2>&1) || fail "appstreamcli validate: $out"
grep -qE '^(I|W|E|P):' <<<"$out" && fail "appstreamcli validate is not clean: $out"

version=$("$norv_bin" --version | awk '{ print $2 }')
grep -q "<release version=\"$version\"" "$metainfo" || fail "the metainfo has no release $version"
grep -q '<launchable type="desktop-id">org.norv.app.desktop</launchable>' "$metainfo" ||
  fail "the metainfo does not launch org.norv.app.desktop"
grep -q '<binary>norv</binary>' "$metainfo" || fail "the metainfo does not provide the norv binary"

# Each action's Name and Name[ru] against the string tables.
/usr/bin/python3 - "$desktop" "$root/resources/i18n" <<'PY' || fail "the launcher's actions do not match the string tables"
import configparser, json, sys
entry = configparser.RawConfigParser(strict=True, interpolation=None)
entry.optionxform = str
entry.read(sys.argv[1], encoding="utf-8")
tables = {lang: json.load(open(f"{sys.argv[2]}/{lang}.json", encoding="utf-8")) for lang in ("en", "ru")}
expected = {"open-system-monitor": ("shortcut.openSystemMonitor", "--open systemMonitor"),
            "quit": ("menubar.quit", "--quit")}
actions = [a for a in entry["Desktop Entry"]["Actions"].split(";") if a]
ok = sorted(actions) == sorted(expected)
for action, (key, argument) in expected.items():
    group = entry[f"Desktop Action {action}"]
    ok &= group["Name"] == tables["en"][key] and group["Name[ru]"] == tables["ru"][key]
    ok &= group["Exec"] == f"norv {argument}"
    if not ok:
        print(f"{action}: {dict(group)}", file=sys.stderr)
sys.exit(0 if ok else 1)
PY
echo "install_desktop_files: ok"
