#!/usr/bin/env bash
# Side-by-side figures, Linux against wine, in one run (alternating, 5 rounds; take medians):
# varneth-pack list/extract of a 2,000-entry zip, the demo's start to its first paint ("the window
# is shown"; Linux under the same Xvfb with xcb), and what wine alone costs: starting
# `cmd /c exit`, cmd writing 2,000 small files against bash doing the same, and a minimal Qt
# window (minimal_window.cpp, built here against the sysroot's Qt) shown under wine.
#   figures.sh DEPLOYED_FOLDER LINUX_BUILD [SYSROOT]   prints "<what> <system> <seconds>" lines
set -uo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
win=$(cd "${1:?the deployed folder}" && pwd)
build=$(cd "${2:?the Linux build}" && pwd)
lin=$build/src/pack/tool/varneth-pack
sysroot=${3:-$(bash "$here/build-sysroot.sh" path)}
x86_64-w64-mingw32-g++-posix -std=c++20 -O2 -mwindows -w "$here/minimal_window.cpp" -o "$win/minimal-window.exe" \
    -I"$sysroot/include" -I"$sysroot/include/QtCore" -I"$sysroot/include/QtGui" \
    -I"$sysroot/include/QtWidgets" -L"$sysroot/lib" -lQt6Widgets -lQt6Gui -lQt6Core
. "$here/wine-env.sh"
# The yardstick sits beside the deployed DLLs while it runs, and goes with the run.
trap 'rm -f "$win/minimal-window.exe"; wine_env_stop' EXIT
wine_env_start
wine_env_display
T=$wine_env_dir
python3 - "$T/big.zip" <<'PY'
import sys, zipfile
with zipfile.ZipFile(sys.argv[1], "w", zipfile.ZIP_DEFLATED) as z:
    for i in range(2000):
        z.writestr(f"S01/Episode {i:04d}.srt", f"1\r\n00:00:01,000 --> 00:00:02,000\r\nline {i} 中文字幕\r\n\r\n" * 20)
PY
zw="Z:${T//\//\\}\\big.zip"
now() { date +%s.%N; }
t() { local s; s=$(now); "$@" >/dev/null 2>&1; echo "$(now) - $s" | bc; }
"$WINE64" cmd /c exit
(cd "$win" && "$WINE64" ./varneth-pack.exe list "$zw" >/dev/null) # a warm prefix
for r in 1 2 3 4 5; do
    echo "list linux $(t "$lin" list "$T/big.zip")"
    echo "list wine $(t bash -c "cd '$win' && '$WINE64' ./varneth-pack.exe list '$zw'")"
    rm -rf "$T/ol" "$T/ow" "$T/fl" "$T/fw"
    mkdir "$T/fl" "$T/fw"
    echo "extract linux $(t "$lin" extract "$T/big.zip" --to "$T/ol" --keep-folders)"
    echo "extract wine $(t bash -c "cd '$win' && '$WINE64' ./varneth-pack.exe extract '$zw' --to 'Z:${T//\//\\}\\ow' --keep-folders")"
    echo "start-only wine $(t "$WINE64" cmd /c exit)"
    echo "2000-files linux $(t bash -c "cd '$T/fl' && for i in \$(seq 2000); do echo x > f\$i.txt; done")"
    echo "2000-files wine $(t bash -c "cd '$T/fw' && '$WINE64' cmd /c 'for /L %i in (1,1,2000) do @echo x> f%i.txt'")"
done
shown() { # the seconds from the start to the line "the window is shown"
    local log=$T/demo.log s pid
    : >"$log"
    s=$(now)
    "$@" >"$log" 2>&1 &
    pid=$!
    until tr -d '\r' <"$log" | grep -q 'the window is shown'; do
        kill -0 $pid 2>/dev/null || { echo failed; return; }
        sleep 0.02
    done
    echo "$(now) - $s" | bc
    kill $pid 2>/dev/null
    "$WINE64" taskkill /f /im varneth-demo.exe >/dev/null 2>&1
    "$WINE64" taskkill /f /im minimal-window.exe >/dev/null 2>&1
    wait $pid 2>/dev/null
}
shown bash -c "cd '$win' && exec '$WINE64' ./varneth-demo.exe" >/dev/null
shown bash -c "cd '$win' && exec '$WINE64' ./minimal-window.exe" >/dev/null
for r in 1 2 3 4 5; do
    echo "start linux $(QT_QPA_PLATFORM=xcb shown "$build/demo/varneth-demo")"
    echo "start wine $(shown bash -c "cd '$win' && exec '$WINE64' ./varneth-demo.exe")"
    echo "start-minimal-window wine $(shown bash -c "cd '$win' && exec '$WINE64' ./minimal-window.exe")"
done
