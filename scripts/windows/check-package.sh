#!/usr/bin/env bash
# Checks the Windows downloads package.sh made, under wine in a private prefix:
#   - the portable zip, unpacked into a folder with a Chinese name and a space, lists and extracts
#     a pack with GB18030 names exactly as the Linux varneth-pack does (LINUX_PACK_TOOL), script
#     conversion included (the dictionaries in opencc\ beside the program);
#   - the installer, run silently for the user, puts the programs and the Start menu entries in
#     place; the uninstaller, run silently, takes away everything the installer put there.
#
#   check-package.sh DIST_DIR LINUX_PACK_TOOL
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
dist=$(cd "${1:?the folder package.sh wrote}" && pwd)
linux_tool=$(realpath "${2:?the Linux varneth-pack}")
zip=$(ls "$dist"/Varneth-*-windows-x64.zip)
setup=$(ls "$dist"/Varneth-*-setup-x64.exe)

. "$here/wine-env.sh"
trap wine_env_stop EXIT
wine_env_start
wine_env_display
fail() {
    echo "check-package: $*" >&2
    exit 1
}
# Waits for a condition (a shell command) to hold, bounded by SECONDS: the installer's uninstaller
# copies itself away and ends before its copy has done the work.
wait_until() {
    local seconds=$1 deadline
    shift
    deadline=$((SECONDS + seconds))
    until "$@"; do
        [ $SECONDS -lt $deadline ] || return 1
        sleep 0.2
    done
}

# The portable zip, in a folder such as a user makes.
folder="$wine_env_dir/试用 Varneth"
mkdir -p "$wine_env_dir/unzip"
unzip -q "$zip" -d "$wine_env_dir/unzip"
mv "$wine_env_dir/unzip"/Varneth-*-windows-x64 "$folder"
work="$wine_env_dir/字幕包"
mkdir -p "$work"
python3 "$here/gb18030_pack.py" "$work/旧字幕.zip"
pack_tool() { (cd "$folder" && "$WINE64" ./varneth-pack.exe "$@") | tr -d '\r'; }
windows_path() { echo "Z:${1//\//\\}"; }

pack_tool list "$(windows_path "$work/旧字幕.zip")" >"$work/wine-list.txt"
"$linux_tool" list "$work/旧字幕.zip" >"$work/linux-list.txt"
diff -u "$work/linux-list.txt" "$work/wine-list.txt" || fail "the listings differ"
grep -q '字幕/第02集 简体中文.srt' "$work/wine-list.txt" || fail "the GB18030 names were not read"
echo "check-package: list from \"$(basename "$folder")\" matches Linux:"
sed 's/^/    /' "$work/wine-list.txt"

conversion=(--script traditional --encoding utf8)
pack_tool extract "$(windows_path "$work/旧字幕.zip")" --to "$(windows_path "$work/wine-out")" \
    --keep-folders "${conversion[@]}" >/dev/null
"$linux_tool" extract "$work/旧字幕.zip" --to "$work/linux-out" --keep-folders "${conversion[@]}" \
    >/dev/null
diff -r "$work/linux-out" "$work/wine-out" || fail "the extracted files differ"
grep -q '這是簡體中文的字幕' "$work/wine-out/第01集 简体中文.srt" ||
    fail "the subtitle was not converted to traditional script"
echo "check-package: extract with ${conversion[*]} matches Linux:"
(cd "$work/wine-out" && find . -type f | sort | sed 's/^/    /')

# The installer, silently, for this user; its Start menu shortcuts stay inside the prefix (no
# menu entries written into the machine's own desktop).
export WINEDLLOVERRIDES="$WINEDLLOVERRIDES;winemenubuilder.exe="
user_dir=$(echo "$WINEPREFIX"/drive_c/users/*/AppData | xargs dirname)
[ -d "$user_dir" ] || user_dir=$(ls -d "$WINEPREFIX"/drive_c/users/* | grep -v Public | head -1)
before=$wine_env_dir/before.txt after=$wine_env_dir/after.txt
# Left out: the temporary folder (the uninstaller runs from a copy there, which Windows removes
# later) and the user's programs folder itself, which Windows keeps.
snapshot() {
    (cd "$user_dir" && find . -path ./AppData/Local/Temp -prune -o -path ./Temp -prune -o \
        -path ./AppData/Local/Programs -prune -o -print | sort)
}
snapshot >"$before"
installed="$user_dir/AppData/Local/Programs/Varneth"
menu="$user_dir/AppData/Roaming/Microsoft/Windows/Start Menu/Programs"
"$WINE64" "$setup" /S
wait_until 120 test -f "$installed/uninstall.exe" || fail "nothing was installed in $installed"
for f in varneth.exe varneth-pack.exe varneth-demo.exe opencc/STPhrases.txt qt.conf; do
    [ -f "$installed/$f" ] || fail "the installer left out $f"
done
differences=$(diff -r -q "$folder" "$installed" | grep -v 'Only in .*: uninstall.exe' || true)
[ -z "$differences" ] || fail "the installed files differ from the zip's: $differences"
[ -f "$menu/Varneth.lnk" ] || fail "no Start menu entry Varneth.lnk"
[ -f "$menu/Varneth demo.lnk" ] || fail "no Start menu entry \"Varneth demo.lnk\""
"$WINE64" reg query 'HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Varneth' /v DisplayName \
    >/dev/null 2>&1 || fail "no uninstall entry for Varneth"
echo "check-package: installed $(find "$installed" -type f | wc -l) files into" \
    "$(windows_path "$installed" | sed 's|.*\\users\\[^\\]*|%USERPROFILE%|'), with the Start menu entries"

"$WINE64" "$installed/uninstall.exe" /S
wait_until 120 test ! -e "$installed" || fail "the uninstaller left $installed: $(find "$installed" | head)"
gone() { [ ! -e "$menu/Varneth.lnk" ] && [ ! -e "$menu/Varneth demo.lnk" ]; }
wait_until 30 gone || fail "the Start menu entries are still there"
"$WINE64" reg query 'HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Varneth' >/dev/null 2>&1 &&
    fail "the uninstall entry is still there"
"$WINE64" reg query 'HKCU\Software\Varneth' >/dev/null 2>&1 && fail "HKCU\\Software\\Varneth is still there"
snapshot >"$after"
left=$(diff "$before" "$after" | grep '^> ' || true)
[ -z "$left" ] || fail "the uninstaller left these behind: $left"
echo "check-package: uninstalled; the user's folders are as before the installation"
