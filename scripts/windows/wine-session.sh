# Sourced by the scripts that run the Windows programs under wine: a private wine prefix in a
# temporary folder with Chinese fonts mapped, an Xvfb display of its own, and a program started,
# waited for by the lines it prints, and closed the way a user closes it.
#
#   wine_session_start        sets WINEPREFIX, DISPLAY and session_dir; cleans up at exit
#   wine_start_program DIR EXE LOG  starts DIR/EXE in DIR, its output in LOG; sets program_pid
#   wait_for_line LOG PATTERN SECONDS   waits until LOG has a line matching PATTERN
#   wine_close_program EXE SECONDS      asks EXE's windows to close, waits; returns its status
wine64=${VARNETH_WINE64:-/usr/lib/wine/wine64}
wineserver=${VARNETH_WINESERVER:-/usr/lib/wine/wineserver}

wine_session_cleanup() {
    [ -n "${program_pid:-}" ] && kill "$program_pid" 2>/dev/null
    [ -n "${WINEPREFIX:-}" ] && "$wineserver" -k 2>/dev/null  # this prefix's server only
    [ -n "${xvfb_pid:-}" ] && kill "$xvfb_pid" 2>/dev/null
    [ -n "${session_dir:-}" ] && [ -z "${VARNETH_KEEP_SESSION:-}" ] && rm -rf "$session_dir"
    return 0
}

wine_session_start() {
    session_dir=$(mktemp -d "${TMPDIR:-/tmp}/varneth-wine.XXXXXX")
    trap wine_session_cleanup EXIT
    export WINEPREFIX=$session_dir/prefix WINEARCH=win64 WINEDEBUG=-all
    export WINEDLLOVERRIDES="mscoree,mshtml="  # no Mono or Gecko prompt
    # A display number nobody holds: Xvfb picks it and writes it to the file descriptor.
    Xvfb -displayfd 3 -screen 0 1280x900x24 -nolisten tcp 3>"$session_dir/display" \
        >"$session_dir/xvfb.log" 2>&1 &
    xvfb_pid=$!
    wait_for_line "$session_dir/display" '^[0-9]' 30 || {
        echo "Xvfb did not start" >&2
        return 1
    }
    export DISPLAY=:$(head -1 "$session_dir/display")
    "$wine64" wineboot -i >"$session_dir/wineboot.log" 2>&1
    # Wine draws "MS Shell Dlg" and the other dialog fonts with what it finds; without a font that
    # has Chinese, the window's text would be boxes.
    printf '%s\r\n' 'REGEDIT4' '' \
        '[HKEY_LOCAL_MACHINE\Software\Microsoft\Windows NT\CurrentVersion\FontSubstitutes]' \
        '"MS Shell Dlg"="WenQuanYi Micro Hei"' '"MS Shell Dlg 2"="WenQuanYi Micro Hei"' \
        '"Tahoma"="WenQuanYi Micro Hei"' '"Segoe UI"="WenQuanYi Micro Hei"' \
        '"Microsoft YaHei"="WenQuanYi Micro Hei"' '"SimSun"="WenQuanYi Micro Hei"' \
        >"$session_dir/fonts.reg"
    "$wine64" regedit /S "$(winepath_of "$session_dir/fonts.reg")" >/dev/null 2>&1
    "$wineserver" -w 2>/dev/null || true
    "$wineserver" -p  # kept running: each program then starts as on a running system
}

winepath_of() { echo "Z:${1//\//\\}"; }

wine_start_program() {
    local dir=$1 exe=$2 log=$3
    (cd "$dir" && exec "$wine64" "./$exe" >"$log" 2>"$log.err") &
    program_pid=$!
}

# Polls the file for the line: the wait ends at the event itself, the seconds only bound it.
wait_for_line() {
    local file=$1 pattern=$2 seconds=$3
    local deadline=$((SECONDS + seconds))
    while [ $SECONDS -lt $deadline ]; do
        [ -f "$file" ] && tr -d '\r' <"$file" | grep -q -E "$pattern" && return 0
        # a program that has ended, or crashed into wine's debugger, prints nothing more
        [ -n "${program_pid:-}" ] && ! kill -0 "$program_pid" 2>/dev/null && return 1
        [ -f "$file.err" ] && grep -q -a '^wine: Unhandled' "$file.err" && return 1
        sleep 0.1
    done
    return 1
}

# taskkill without /f posts WM_CLOSE to the program's windows: the close a user makes.
wine_close_program() {
    local exe=$1 seconds=$2 status
    "$wine64" taskkill /im "$exe" >/dev/null 2>&1
    local deadline=$((SECONDS + seconds))
    while kill -0 "$program_pid" 2>/dev/null && [ $SECONDS -lt $deadline ]; do sleep 0.1; done
    if kill -0 "$program_pid" 2>/dev/null; then
        echo "$exe did not close in ${seconds}s" >&2
        return 1
    fi
    wait "$program_pid"
    status=$?
    program_pid=
    return $status
}
