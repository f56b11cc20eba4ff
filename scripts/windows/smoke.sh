#!/usr/bin/env bash
# The smoke test of the real thing: the deployed varneth-demo.exe under wine in Xvfb, started from
# a folder with a Chinese name, shows the main window with its rows; a screenshot is checked for
# the rows, and the window is closed as a user closes it, the program ending with status 0.
#   smoke.sh DEPLOYED_FOLDER [SHOT.png]     (the folder deploy.sh or package.sh made)
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
deployed=$(cd "${1:?the deployed folder}" && pwd)
shot=${2:-$PWD/varneth-demo-wine.png}
. "$here/wine-session.sh"

fail() {
    echo "smoke: $*" >&2
    for f in "$session_dir"/demo.log "$session_dir"/demo.log.err; do
        [ -f "$f" ] && tr -d '\r' <"$f" | tail -20 >&2
    done
    exit 1
}

wine_session_start
folder="$session_dir/试用 Varneth"
cp -r "$deployed" "$folder"
log=$session_dir/demo.log
wine_start_program "$folder" varneth-demo.exe "$log"
# The first start in a new prefix is slow under load; the bound is generous, the wait is not.
wait_for_line "$log" 'rows are listed' 300 || fail "the window showed no rows"
listed=$(tr -d '\r' <"$log" | grep 'rows are listed')
read -r rows x y w h < <(echo "$listed" | sed -E 's/.*: ([0-9]+) rows are listed in ([-0-9]+),([-0-9]+) ([0-9]+)x([0-9]+).*/\1 \2 \3 \4 \5/')
import -display "$DISPLAY" -window root "$shot"
convert "$shot" -colorspace Gray -depth 8 "$session_dir/shot.pgm"
lines=$(python3 "$here/rows_on_screen.py" "$session_dir/shot.pgm" "$x" "$y" "$w" "$h")
want=$((rows < 5 ? rows : 5))
echo "smoke: $rows rows listed; $lines lines of text in the list on the screenshot $shot"
[ "$lines" -ge "$want" ] || fail "the screenshot shows $lines lines of text in the list, not $want"
wine_close_program varneth-demo.exe 60 || fail "varneth-demo.exe did not end cleanly (status $?)"
echo "smoke: closed cleanly"
