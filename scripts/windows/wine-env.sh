# Source me: a private wine prefix in a temporary folder, for the Windows tests and the smoke test.
#
#   . scripts/windows/wine-env.sh
#   wine_env_start                 make the prefix (fonts mapped), export WINEPREFIX and friends
#   wine_env_path DIR...           let the programs find their DLLs in DIR... (WINEPATH)
#   wine_env_set NAME VALUE        a variable every program in the prefix sees (see below)
#   wine_env_offscreen             Qt's offscreen platform for every program, with the machine's fonts
#   wine_env_dpi DPI               the screen's dots per inch, as Windows' display scale sets them
#                                  (96 is 100%, 144 is 150%)
#   wine_env_display [WxH]         start an Xvfb of our own on a free display (1280x1024 unless
#                                  given), export DISPLAY
#                                  (wine needs one for any window, even Qt's hidden ones offscreen);
#                                  it is a child of the calling shell: wait for your own jobs by pid
#   wine_env_stop                  stop this prefix's wineserver and Xvfb, remove the folder
#
# The run never touches anything outside its own folder: not ~/.wine, not another job's wineserver
# (wineserver -k acts on WINEPREFIX's server only). Call wine_env_stop from an EXIT trap.

WINE64=/usr/lib/wine/wine64
WINESERVER=/usr/lib/wine/wineserver
wine_env_here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
wine_env_dir=""
wine_env_xvfb_pid=""

wine_env_start() {
    wine_env_dir=$(mktemp -d "${TMPDIR:-/tmp}/varneth-wine.XXXXXX")
    export WINEPREFIX=$wine_env_dir/prefix
    export WINEARCH=win64
    export WINEDEBUG=-all
    # No Mono or Gecko: nothing here uses .NET or the HTML engine, and their installers would ask.
    export WINEDLLOVERRIDES="mscoree,mshtml="
    # A prefix of its own for every run: no state leaks in from an earlier run.
    "$WINE64" wineboot --init >"$wine_env_dir/wineboot.log" 2>&1
    # The dialog fonts have no Chinese glyphs under wine: map them to WenQuanYi Micro Hei.
    "$WINE64" regedit /S "Z:${wine_env_here//\//\\}\\wine-fonts.reg" >>"$wine_env_dir/wineboot.log" 2>&1
    "$WINESERVER" -w
    # One server for the whole run: left to itself it ends a few seconds after its last program,
    # and a program starting just then loses its connection ("recvmsg: Connection reset").
    "$WINESERVER" -p
}

# Unix folders as Windows ones on the Z: drive, ';'-separated, for WINEPATH.
wine_env_path() {
    local dirs=() d
    for d in "$@"; do
        dirs+=("Z:${d//\//\\}")
    done
    local IFS=';'
    export WINEPATH="${dirs[*]}"
}

# Wine hands no QT_* variable of the Unix environment on to Windows programs (QT_QPA_PLATFORM
# included): the prefix's user environment in the registry does.
wine_env_set() {
    "$WINE64" reg add 'HKCU\Environment' /v "$1" /d "$2" /f >>"$wine_env_dir/wineboot.log" 2>&1
}

# Qt's offscreen platform on Windows reads fonts from one folder (QT_QPA_FONTDIR): the design's
# fonts and a Latin one, linked into a folder of the run's own.
wine_env_offscreen() {
    local fonts=$wine_env_dir/fonts f
    mkdir -p "$fonts"
    for f in /usr/share/fonts/truetype/wqy/wqy-microhei.ttc /usr/share/fonts/truetype/arphic/*.tt[fc] \
        /usr/share/fonts/truetype/dejavu/DejaVuSans*.ttf; do
        [ -e "$f" ] && ln -sf "$f" "$fonts/"
    done
    wine_env_set QT_QPA_PLATFORM offscreen
    wine_env_set QT_QPA_FONTDIR "Z:${fonts//\//\\}"
}

# Both places Windows keeps the display's scale; wine reads them for the screen's DPI.
wine_env_dpi() {
    local key
    for key in 'HKCU\Control Panel\Desktop' \
        'HKLM\System\CurrentControlSet\Hardware Profiles\Current\Software\Fonts'; do
        "$WINE64" reg add "$key" /v LogPixels /t REG_DWORD /d "$1" /f >>"$wine_env_dir/wineboot.log" 2>&1
    done
}

wine_env_display() {
    local n
    for n in $(seq 90 140); do
        [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ] || break
    done
    Xvfb ":$n" -screen 0 "${1:-1280x1024}x24" -nolisten tcp >"$wine_env_dir/xvfb.log" 2>&1 &
    wine_env_xvfb_pid=$!
    export DISPLAY=":$n"
    local i
    for i in $(seq 50); do
        [ -e "/tmp/.X11-unix/X$n" ] && return 0
        sleep 0.1
    done
    echo "wine-env: Xvfb did not start on :$n" >&2
    return 1
}

wine_env_stop() {
    if [ -n "${WINEPREFIX:-}" ] && [ -d "${WINEPREFIX:-}" ]; then
        "$WINESERVER" -k 2>/dev/null || true
        "$WINESERVER" -w 2>/dev/null || true
    fi
    if [ -n "$wine_env_xvfb_pid" ]; then
        kill "$wine_env_xvfb_pid" 2>/dev/null || true
        wait "$wine_env_xvfb_pid" 2>/dev/null || true
        wine_env_xvfb_pid=""
    fi
    [ -n "$wine_env_dir" ] && rm -rf "$wine_env_dir"
    wine_env_dir=""
}
