#!/usr/bin/env bash
# The smoke test of the real thing: the deployed varneth-demo.exe under wine in Xvfb, started from
# a folder with a Chinese name, shows the main window with its rows; a screenshot is checked for
# the rows, and the window is closed as a user closes it, the program ending with status 0.
#   smoke.sh DEPLOYED_FOLDER [SHOT.png]     (the folder deploy.sh or package.sh made)
# Environment: VARNETH_SMOKE_FOLDER, the name of the folder the program runs from;
# VARNETH_SMOKE_DPI, the screen's DPI (default 96; 144 is Windows' 150% scale), and
# VARNETH_SMOKE_SCREEN, its size (default 1280x1024; at 150% a 1920x1080 screen is the usual one).
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
deployed=$(cd "${1:?the deployed folder}" && pwd)
shot=${2:-$PWD/varneth-demo-wine.png}
. "$here/wine-env.sh"

program_pid=""
cleanup() {
    [ -n "$program_pid" ] && kill "$program_pid" 2>/dev/null
    wine_env_stop
}
trap cleanup EXIT

# Polls the log for the line: the wait ends at the event itself, the seconds only bound it.
wait_for_line() {
    local file=$1 pattern=$2 seconds=$3
    local deadline=$((SECONDS + seconds))
    while [ $SECONDS -lt $deadline ]; do
        [ -f "$file" ] && tr -d '\r' <"$file" | grep -q -E "$pattern" && return 0
        # a program that has ended, or crashed into wine's debugger, prints nothing more
        ! kill -0 "$program_pid" 2>/dev/null && return 1
        [ -f "$file.err" ] && grep -q -a '^wine: Unhandled' "$file.err" && return 1
        sleep 0.1
    done
    return 1
}

# taskkill without /f posts WM_CLOSE to the program's windows: the close a user makes.
close_program() {
    local exe=$1 seconds=$2 status=0
    "$WINE64" taskkill /im "$exe" >/dev/null 2>&1
    local deadline=$((SECONDS + seconds))
    while kill -0 "$program_pid" 2>/dev/null && [ $SECONDS -lt $deadline ]; do sleep 0.1; done
    if kill -0 "$program_pid" 2>/dev/null; then
        echo "$exe did not close in ${seconds}s" >&2
        return 1
    fi
    wait "$program_pid" || status=$?
    program_pid=""
    return $status
}

fail() {
    echo "smoke: $*" >&2
    for f in "$log" "$log.err"; do
        [ -f "$f" ] && tr -d '\r' <"$f" | tail -20 >&2
    done
    exit 1
}

wine_env_start
wine_env_display "${VARNETH_SMOKE_SCREEN:-1280x1024}"
[ -n "${VARNETH_SMOKE_DPI:-}" ] && wine_env_dpi "$VARNETH_SMOKE_DPI"
# A Chinese name with a space: the folder a user's download lands in.
folder="$wine_env_dir/${VARNETH_SMOKE_FOLDER:-试用 Varneth}"
cp -r "$deployed" "$folder"
log=$wine_env_dir/demo.log
(cd "$folder" && exec "$WINE64" ./varneth-demo.exe >"$log" 2>"$log.err") &
program_pid=$!
# The first start in a new prefix is slow under load; the bound is generous, the wait is not.
wait_for_line "$log" 'rows are listed' 300 || fail "the window showed no rows"
listed=$(tr -d '\r' <"$log" | grep 'rows are listed')
read -r rows x y w h < <(echo "$listed" | sed -E 's/.*: ([0-9]+) rows are listed in ([-0-9]+),([-0-9]+) ([0-9]+)x([0-9]+).*/\1 \2 \3 \4 \5/')
want=$((rows < 5 ? rows : 5))
# The line is printed when Qt paints the list, which is before wine has carried the pixels to the
# X server; under load that takes a while. The screen is read again until the rows are on it: the
# wait ends at the event itself, the seconds only bound it.
lines=0 looks=0
deadline=$((SECONDS + 60))
while :; do
    looks=$((looks + 1))
    import -display "$DISPLAY" -window root "$shot"
    convert "$shot" -colorspace Gray -depth 8 "$wine_env_dir/shot.pgm"
    lines=$(python3 "$here/rows_on_screen.py" "$wine_env_dir/shot.pgm" "$x" "$y" "$w" "$h")
    [ "$lines" -ge "$want" ] || [ $SECONDS -ge $deadline ] && break
    kill -0 "$program_pid" 2>/dev/null || break
    sleep 0.2
done
echo "smoke: $rows rows listed; $lines lines of text in the list on the screenshot $shot" \
    "(screen read $looks times)"
if [ "$lines" -lt "$want" ]; then
    # What the rectangle held instead, for a run whose screenshot is gone with its machine.
    echo "smoke: the list's rectangle: $(convert "$shot" -crop "${w}x${h}+${x}+${y}" -colorspace Gray \
        -format 'mean gray %[fx:round(mean*255)], %k distinct grays' info:)" >&2
    fail "the screenshot shows $lines lines of text in the list, not $want"
fi
close_program varneth-demo.exe 60 || fail "varneth-demo.exe did not end cleanly (status $?)"
echo "smoke: closed cleanly"
