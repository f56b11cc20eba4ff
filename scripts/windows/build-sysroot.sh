#!/usr/bin/env bash
# Builds every library the Windows program needs into a sysroot, cross-compiled with mingw-w64 from
# Debian's own source packages (pinned below), so the Windows build uses the same library versions
# as the Linux one and needs no other download.
#
#   build-sysroot.sh              build what is missing, print the sysroot's path
#   build-sysroot.sh key          print the sysroot's key
#   build-sysroot.sh keys         print each step's key
#   build-sysroot.sh path         print the sysroot's folder (complete or not)
#   build-sysroot.sh usable       succeed when a complete sysroot can be had without the long steps
#   build-sysroot.sh step NAME    run one step again, whatever its stamp says
#   build-sysroot.sh pack OUT_DIR pack the complete sysroot as OUT_DIR/sysroot-<key>.tar.zst, with
#                                 its steps' keys beside it in sysroot-<key>.steps
#
# Each step has a key of its own, a hash of its inputs: its commands and the helpers they use, its
# pinned package versions, its patches (named after the step), the toolchain file, and the keys of
# the steps it builds on. The sysroot's key is a hash of all of them. A step whose key changed, or a
# new step, is built again on top of the nearest sysroot there is (a cached one, or one packed in
# ../shared/windows), and only that step: changing FFmpeg's configuration costs FFmpeg's build, not
# Qt's. A step built again over an earlier build of itself may leave files that the new build no
# longer installs; nothing links them unless asked to.
#
# The sysroot lives in ${VARNETH_WINDOWS_CACHE:-/var/cache/varneth-windows}/sysroot-<key>. Each step
# leaves a stamp in <sysroot>/.stamps holding its key; the sysroot is whole once the stamp
# `complete` is there. Sources, build trees and logs live beside it in work/ and can be removed.
# Environment: VARNETH_WINDOWS_JOBS (default 2), VARNETH_WINDOWS_SHARED (default ../shared/windows).
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
top=$(cd "$here/../.." && pwd)
toolchain=$top/cmake/mingw64-posix.cmake
patches=$here/patches
known=$here/known-sysroots
cache=${VARNETH_WINDOWS_CACHE:-/var/cache/varneth-windows}
shared=${VARNETH_WINDOWS_SHARED:-$top/../shared/windows}
jobs=${VARNETH_WINDOWS_JOBS:-2}
triple=x86_64-w64-mingw32

# Debian bookworm's source packages, pinned: the newest of each that the archive serves (some
# security updates are listed but answer 404).
declare -A source_version=(
    [zlib]=1:1.2.13.dfsg-1
    [bzip2]=1.0.8-5
    [xz-utils]=5.4.1-1+deb12u2
    [libzstd]=1.5.4+dfsg2-5
    [pcre2]=10.42-1
    [curl]=7.88.1-10+deb12u15
    [libarchive]=3.6.2-1+deb12u5
    [uchardet]=0.0.7-1
    [googletest]=1.12.1-0.2
    [openssl]=3.0.20-1~deb12u2
    [icu]=72.1-3+deb12u1
    [qt6-base]=6.4.2+dfsg-10
    [kissfft]=131.1.0-4.1~deb12u1
    [ffmpeg]=7:5.1.9-0+deb12u1
)
# Platform-independent data, taken from Debian's binary packages (their sources are not fetchable).
declare -A binary_version=(
    [qt6-translations-l10n]=6.4.2-1
    [libopencc-data]=1.1.6+ds1-1
    [libopencc1.1]=1.1.6+ds1-1
)
# Small libraries first, then OpenSSL, ICU, and Qt: a long build gives early results. Steps added
# later go last, so that a packed sysroot stays a prefix of the list.
steps=(zlib bzip2 xz zstd pcre2 curl libarchive uchardet googletest qt-translations opencc-data
    openssl icu-host icu qt6-base kissfft ffmpeg)
# The steps that take an hour between them: a sysroot that must build any of them is not had in
# the time of a test run.
long_steps=(openssl icu-host icu qt6-base)
# Which packages each step takes, and which steps' output it builds against (both go into its key).
declare -A step_packages=(
    [zlib]=zlib [bzip2]=bzip2 [xz]=xz-utils [zstd]=libzstd [pcre2]=pcre2 [curl]=curl
    [libarchive]=libarchive [uchardet]=uchardet [googletest]=googletest
    [qt-translations]=qt6-translations-l10n [opencc-data]="libopencc-data libopencc1.1"
    [openssl]=openssl [icu-host]=icu [icu]=icu [qt6-base]=qt6-base [kissfft]=kissfft
    [ffmpeg]=ffmpeg
)
declare -A step_needs=(
    [curl]=zlib [libarchive]="zlib bzip2 xz zstd" [icu]=icu-host [ffmpeg]=zlib
)
# The helpers a step may call: a change to one changes every step's key.
step_helpers=(fetch_source fetch_binary cmake_build fresh_build_dir)

toolchain_packages=(mingw-w64 g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix wine64 wine nsis
    dpkg-dev cmake ninja-build pkg-config make perl python3 zstd patch qt6-base-dev
    qt6-base-dev-tools opencc)

log() { echo "[$(date +%T)] $*" >&2; }
die() {
    echo "build-sysroot: $*" >&2
    exit 1
}

# --- the build machine -----------------------------------------------------------------------------

ensure_toolchain() {
    local missing=() p
    for p in "${toolchain_packages[@]}"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' ||
            missing+=("$p")
    done
    if ! grep -rqs '^Types:.*deb-src' /etc/apt/sources.list.d/ &&
        ! grep -qs '^deb-src' /etc/apt/sources.list; then
        log "enabling Debian's source packages"
        if [ -f /etc/apt/sources.list.d/debian.sources ]; then
            sed -e 's/^Types: deb$/Types: deb-src/' /etc/apt/sources.list.d/debian.sources \
                >/etc/apt/sources.list.d/varneth-deb-src.sources
        elif [ -f /etc/apt/sources.list ]; then
            sed -n 's/^deb /deb-src /p' /etc/apt/sources.list \
                >/etc/apt/sources.list.d/varneth-deb-src.list
        else
            die "no Debian sources list to take the source packages' addresses from"
        fi
        apt-get update -qq
    fi
    if ((${#missing[@]})); then
        log "installing ${missing[*]}"
        apt-get update -qq
        DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
    fi
}

# Unpacks Debian's source package $1 (its patches applied) into $work/src/$2, fresh each time.
fetch_source() {
    local pkg=$1 dir=$work/src/$2 ver=${source_version[$1]}
    mkdir -p "$work/dl"
    local dsc=$work/dl/${pkg}_${ver#*:}.dsc
    [ -f "$dsc" ] || (cd "$work/dl" && apt-get source --download-only -qq "$pkg=$ver")
    rm -rf "$dir"
    dpkg-source --no-check -x "$dsc" "$dir" >/dev/null
    local p
    for p in "$patches/$2"-*.patch; do
        [ -f "$p" ] || continue
        log "patch $(basename "$p")"
        patch -d "$dir" -p1 --forward <"$p"
    done
}

# Unpacks Debian's binary package $1 into $work/deb/$1.
fetch_binary() {
    local pkg=$1 ver=${binary_version[$1]}
    mkdir -p "$work/dl"
    ls "$work/dl/${pkg}_${ver#*:}"_*.deb >/dev/null 2>&1 ||
        (cd "$work/dl" && apt-get download -qq "$pkg=$ver")
    rm -rf "$work/deb/$pkg"
    mkdir -p "$work/deb"
    dpkg-deb -x "$work/dl/${pkg}_${ver#*:}"_*.deb "$work/deb/$pkg"
}

# cmake_build NAME SOURCE_DIR [cmake args...]: configure, build and install one CMake project.
cmake_build() {
    local name=$1 src=$2
    shift 2
    rm -rf "$work/build/$name"
    # A step run again (after a fix, or on a machine with a warm cache) recompiles from ccache.
    local launcher=()
    command -v ccache >/dev/null &&
        launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
    cmake -G Ninja -S "$src" -B "$work/build/$name" -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
        "${launcher[@]}" \
        -DVARNETH_WINDOWS_SYSROOT="$sysroot" -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_INSTALL_PREFIX="$sysroot" "$@"
    ninja -C "$work/build/$name" -j"$jobs"
    ninja -C "$work/build/$name" install
}

fresh_build_dir() {
    rm -rf "$work/build/$1"
    mkdir -p "$work/build/$1"
    cd "$work/build/$1"
}

# --- the steps -------------------------------------------------------------------------------------

step_zlib() {
    fetch_source zlib zlib
    # Debian's dfsg tarball drops win32/, whose version resource zlib's CMake compiles into the DLL.
    local src=$work/src/zlib
    mkdir -p "$src/win32"
    printf '#include <winver.h>\n1 VERSIONINFO\nFILEVERSION 1,2,13,0\nPRODUCTVERSION 1,2,13,0\nBEGIN\nEND\n' \
        >"$src/win32/zlib1.rc"
    cmake_build zlib "$src" -DBUILD_SHARED_LIBS=ON
    # zlib's CMake names the import library libzlib.dll.a and puts zlib.pc in share/: give both
    # the names other build systems look for.
    cp -f "$sysroot/lib/libzlib.dll.a" "$sysroot/lib/libz.dll.a"
    mkdir -p "$sysroot/lib/pkgconfig"
    cp -f "$sysroot/share/pkgconfig/zlib.pc" "$sysroot/lib/pkgconfig/"
}

step_bzip2() {
    # bzip2 1.0.8 has no build system for mingw: the seven library files, compiled by hand.
    fetch_source bzip2 bzip2
    fresh_build_dir bzip2
    local f
    for f in blocksort huffman crctable randtable compress decompress bzlib; do
        $triple-gcc-posix -O2 -D_FILE_OFFSET_BITS=64 -c "$work/src/bzip2/$f.c" -o $f.o
    done
    $triple-gcc-ar-posix rcs libbz2.a ./*.o
    mkdir -p "$sysroot/lib/pkgconfig" "$sysroot/include"
    cp libbz2.a "$sysroot/lib/"
    cp "$work/src/bzip2/bzlib.h" "$sysroot/include/"
    printf 'prefix=%s\nlibdir=${prefix}/lib\nincludedir=${prefix}/include\nName: bzip2\nDescription: bzip2\nVersion: 1.0.8\nLibs: -L${libdir} -lbz2\nCflags: -I${includedir}\n' \
        "$sysroot" >"$sysroot/lib/pkgconfig/bzip2.pc"
}

step_xz() { # liblzma only
    fetch_source xz-utils xz
    fresh_build_dir xz
    "$work/src/xz/configure" --host=$triple --prefix="$sysroot" --disable-xz --disable-xzdec \
        --disable-lzmadec --disable-lzmainfo --disable-lzma-links --disable-scripts --disable-doc \
        --disable-nls --enable-shared --disable-static CC=$triple-gcc-posix
    make -j"$jobs"
    make install
}

step_zstd() {
    fetch_source libzstd zstd
    cmake_build zstd "$work/src/zstd/build/cmake" -DZSTD_BUILD_PROGRAMS=OFF -DZSTD_BUILD_TESTS=OFF \
        -DZSTD_BUILD_SHARED=ON -DZSTD_BUILD_STATIC=OFF
}

step_pcre2() { # the 16-bit library is the one Varneth's matcher uses; JIT as on Linux
    fetch_source pcre2 pcre2
    cmake_build pcre2 "$work/src/pcre2" -DBUILD_SHARED_LIBS=ON -DBUILD_STATIC_LIBS=OFF \
        -DPCRE2_BUILD_PCRE2_8=ON -DPCRE2_BUILD_PCRE2_16=ON -DPCRE2_SUPPORT_JIT=ON \
        -DPCRE2_SUPPORT_UNICODE=ON -DPCRE2_BUILD_PCRE2GREP=OFF -DPCRE2_BUILD_TESTS=OFF
}

step_curl() { # TLS through Windows' own Schannel and certificate store: no OpenSSL in the program
    fetch_source curl curl
    cmake_build curl "$work/src/curl" -DBUILD_SHARED_LIBS=ON -DBUILD_CURL_EXE=OFF -DBUILD_TESTING=OFF \
        -DCURL_USE_SCHANNEL=ON -DCURL_USE_OPENSSL=OFF -DCURL_USE_LIBSSH2=OFF -DCURL_BROTLI=OFF \
        -DCURL_ZSTD=OFF -DUSE_NGHTTP2=OFF -DCURL_USE_LIBPSL=OFF -DUSE_LIBIDN2=OFF -DUSE_WIN32_IDN=ON \
        -DCURL_ZLIB=ON -DENABLE_MANUAL=OFF -DCURL_DISABLE_LDAP=ON -DCURL_CA_PATH=none \
        -DCURL_CA_BUNDLE=none
}

step_libarchive() {
    fetch_source libarchive libarchive
    cmake_build libarchive "$work/src/libarchive" -DBUILD_SHARED_LIBS=ON -DENABLE_TEST=OFF \
        -DENABLE_TAR=OFF -DENABLE_CPIO=OFF -DENABLE_CAT=OFF -DENABLE_OPENSSL=OFF \
        -DENABLE_MBEDTLS=OFF -DENABLE_NETTLE=OFF -DENABLE_LIBXML2=OFF -DENABLE_EXPAT=OFF \
        -DENABLE_LZ4=OFF -DENABLE_LZO=OFF -DENABLE_LIBB2=OFF -DENABLE_ICONV=OFF -DENABLE_ACL=OFF \
        -DENABLE_XATTR=OFF -DENABLE_CNG=ON -DENABLE_ZLIB=ON -DENABLE_BZip2=ON -DENABLE_LZMA=ON \
        -DENABLE_ZSTD=ON
}

step_uchardet() {
    fetch_source uchardet uchardet
    cmake_build uchardet "$work/src/uchardet" -DBUILD_SHARED_LIBS=ON -DBUILD_BINARY=OFF \
        -DBUILD_STATIC=OFF
}

step_googletest() {
    fetch_source googletest googletest
    cmake_build googletest "$work/src/googletest" -DBUILD_SHARED_LIBS=OFF -DBUILD_GMOCK=ON \
        -Dgtest_disable_pthreads=OFF
}

step_qt-translations() { # a .qm is the same file on every platform
    fetch_binary qt6-translations-l10n
    mkdir -p "$sysroot/translations"
    cp "$work/deb/qt6-translations-l10n/usr/share/qt6/translations/qtbase_zh_CN.qm" \
        "$sysroot/translations/"
}

step_opencc-data() {
    # OpenCC's configurations (libopencc-data) and dictionaries (libopencc1.1 ships the .ocd2
    # files beside the library) are platform-independent data. Each dictionary is also written
    # out as text by the build machine's opencc_dict, for a converter that reads no .ocd2.
    fetch_binary libopencc-data
    fetch_binary libopencc1.1
    local out=$sysroot/share/opencc
    rm -rf "$out"
    mkdir -p "$out"
    cp "$work/deb/libopencc-data/usr/share/opencc/"*.json "$out/"
    cp "$work/deb/libopencc1.1/usr/share/opencc/"*.ocd2 "$out/"
    local dict
    for dict in "$out"/*.ocd2; do
        opencc_dict -i "$dict" -o "${dict%.ocd2}.txt" -f ocd2 -t text
    done
}

step_openssl() { # only for the loopback TLS server of the tests and the demo
    fetch_source openssl openssl
    fresh_build_dir openssl
    "$work/src/openssl/Configure" mingw64 --cross-compile-prefix=$triple- --prefix="$sysroot" \
        --libdir=lib no-tests shared CC=gcc-posix CXX=g++-posix
    make -j"$jobs" build_libs
    make install_dev install_runtime_libs
}

step_icu-host() { # ICU's cross build runs its own tools, built for this machine first
    fetch_source icu icu
    fresh_build_dir icu-host
    "$work/src/icu/source/configure" --disable-tests --disable-samples --disable-extras \
        --disable-icuio --disable-layoutex
    make -j"$jobs"
}

step_icu() { # the converters and transliterators need only common, i18n and the data
    [ -f "$stamps/icu-host" ] || die "the step icu-host must come first"
    fresh_build_dir icu
    "$work/src/icu/source/configure" --host=$triple --prefix="$sysroot" \
        --with-cross-build="$work/build/icu-host" --with-data-packaging=library --disable-tests \
        --disable-samples --disable-extras --disable-icuio --disable-layoutex --disable-tools \
        CC=$triple-gcc-posix CXX=$triple-g++-posix
    make -j"$jobs"
    make install
}

step_qt6-base() {
    fetch_source qt6-base qt6-base
    # Qt's host tools (moc, rcc, uic) are Debian's own, of the same version.
    # Only what the program uses: no network, SQL, XML, D-Bus, printing or OpenGL.
    # INPUT_opengl=no: FEATURE_opengl=OFF alone leaves the dynamic GL loader on, and the windows
    #   plugin then fails to link.
    # direct2d off: that platform plugin is unused (the patch keeps the windows plugin linking).
    # The bundled freetype stays on: Qt builds the offscreen plugin (the window tests) only with it.
    # No ICU in Qt: on Windows it does without, and Qt stays independent of the ICU step.
    cmake_build qt6-base "$work/src/qt6-base" -DQT_HOST_PATH=/usr \
        -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake -DBUILD_SHARED_LIBS=ON \
        -DQT_BUILD_TESTS=OFF -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_BENCHMARKS=OFF \
        -DQT_BUILD_TOOLS_WHEN_CROSSCOMPILING=OFF -DFEATURE_androiddeployqt=OFF \
        -DFEATURE_network=OFF -DFEATURE_sql=OFF -DFEATURE_xml=OFF -DFEATURE_dbus=OFF \
        -DFEATURE_concurrent=OFF -DFEATURE_printsupport=OFF -DFEATURE_testlib=ON \
        -DFEATURE_widgets=ON -DFEATURE_gui=ON -DFEATURE_icu=OFF \
        -DINPUT_opengl=no -DFEATURE_opengl=OFF -DFEATURE_vulkan=OFF \
        -DFEATURE_direct2d=OFF -DFEATURE_direct2d1_1=OFF \
        -DFEATURE_freetype=ON -DFEATURE_system_freetype=OFF \
        -DFEATURE_zstd=OFF -DFEATURE_jpeg=OFF -DFEATURE_sql_sqlite=OFF -DFEATURE_openssl=OFF \
        -DFEATURE_system_zlib=OFF -DFEATURE_system_pcre2=OFF -DFEATURE_system_harfbuzz=OFF \
        -DFEATURE_system_png=OFF -DFEATURE_system_jpeg=OFF -DFEATURE_system_doubleconversion=OFF \
        -DINPUT_optimize_size=OFF
    # The offscreen plugin carries the window tests; a sysroot without it is not whole.
    [ -f "$sysroot/plugins/platforms/qoffscreen.dll" ] || die "Qt built without the offscreen plugin"
    [ -f "$sysroot/plugins/platforms/qwindows.dll" ] || die "Qt built without the windows plugin"
}

step_kissfft() { # the real FFT of the subtitle synchronisation, in single precision as on Linux
    fetch_source kissfft kissfft
    # Its CMake sets the GNU install folders only on Unix: named here, or it installs into /.
    cmake_build kissfft "$work/src/kissfft" -DKISSFFT_DATATYPE=float -DKISSFFT_STATIC=OFF \
        -DKISSFFT_TEST=OFF -DKISSFFT_TOOLS=OFF -DKISSFFT_OPENMP=OFF -DKISSFFT_PKGCONFIG=ON \
        -DCMAKE_INSTALL_INCLUDEDIR=include -DCMAKE_INSTALL_LIBDIR=lib -DCMAKE_INSTALL_BINDIR=bin
    [ -f "$sysroot/lib/pkgconfig/kissfft-float.pc" ] || die "kissfft installed no kissfft-float.pc"
}

step_ffmpeg() {
    # Audio and text-subtitle tracks only, LGPL, as DLLs: the demuxers of the videos users have,
    # the decoders of their audio and text subtitles, the parsers those need; no programs, no
    # protocols (the program reads through its own I/O context), no devices, filters or video
    # scaling. No assembler: nasm is not needed, and decoding audio is cheap beside the rest.
    fetch_source ffmpeg ffmpeg
    fresh_build_dir ffmpeg
    local demuxers=matroska,mov,avi,mpegts,flv,mp3,aac,ac3,eac3,dts,flac,ogg,wav,w64,truehd,srt,ass,webvtt
    local decoders=aac,aac_fixed,aac_latm,ac3,ac3_fixed,eac3,dca,mp1,mp2,mp3,mp3float,flac,opus,vorbis
    decoders+=,truehd,mlp,alac,pcm_s16le,pcm_s16be,pcm_s24le,pcm_s24be,pcm_s32le,pcm_f32le,pcm_f64le
    decoders+=,pcm_u8,pcm_alaw,pcm_mulaw,pcm_dvd,pcm_bluray
    # configure names mov_text's decoder "movtext" (ff_movtext_decoder); "mov_text" enables nothing.
    decoders+=,subrip,srt,ass,ssa,movtext,webvtt,text
    local parsers=aac,aac_latm,ac3,dca,mpegaudio,flac,opus,vorbis,mlp
    "$work/src/ffmpeg/configure" --prefix="$sysroot" --target-os=mingw32 --arch=x86_64 \
        --cross-prefix=$triple- --cc=$triple-gcc-posix --cxx=$triple-g++-posix \
        --pkg-config=pkg-config --enable-shared --disable-static --disable-programs --disable-doc \
        --disable-debug --disable-autodetect --disable-everything --disable-network \
        --disable-avdevice --disable-avfilter --disable-swscale --disable-postproc \
        --enable-avformat --enable-avcodec --enable-swresample --disable-x86asm --enable-zlib \
        --enable-demuxer=$demuxers --enable-decoder=$decoders --enable-parser=$parsers
    make -j"$jobs"
    make install
}

# --- keys ----------------------------------------------------------------------------------------

declare -A step_key_memo=()
step_key() {
    local name=$1
    if [ -z "${step_key_memo[$name]:-}" ]; then
        local needed key
        key=$(
            {
                echo "$triple"
                declare -f "step_$name" "${step_helpers[@]}"
                for p in ${step_packages[$name]}; do
                    echo "$p=${source_version[$p]:-}${binary_version[$p]:-}"
                done
                cat "$toolchain"
                find "$patches" -type f -name "$name-*.patch" -print0 2>/dev/null |
                    LC_ALL=C sort -z | xargs -0r cat
                for needed in ${step_needs[$name]:-}; do
                    echo "needs $needed $(step_key "$needed")"
                done
            } | sha256sum | cut -c1-16
        )
        step_key_memo[$name]=$key
    fi
    echo "${step_key_memo[$name]}"
}

step_keys() {
    local name
    for name in "${steps[@]}"; do
        [ -z "${step_key_memo[$name]:-}" ] && step_key_memo[$name]=$(step_key "$name")
        echo "$name ${step_key_memo[$name]}"
    done
}

key=$(step_keys | sha256sum | cut -c1-16)
sysroot=$cache/sysroot-$key
# Sources, build trees and logs: shared by every key (sources are unpacked afresh for each step).
work=$cache/work
stamps=$sysroot/.stamps

# The key a sysroot's stamp holds for a step (empty when the step is not there).
stamp_key() { [ -f "$1/.stamps/$2" ] && awk 'NR == 1 { print $1 }' "$1/.stamps/$2" || true; }
step_done() { [ "$(stamp_key "$sysroot" "$1")" = "$(step_key "$1")" ]; }

# How many of the current steps a list of "name key" lines holds, and whether it holds the long ones.
matching_steps() {
    local wanted
    wanted=$(step_keys)
    grep -Fxc -f <(echo "$wanted") "$1" || true
}
holds_long_steps() {
    local name
    for name in "${long_steps[@]}"; do
        grep -Fxq "$name $(step_key "$name")" "$1" || return 1
    done
}

# The steps a packed sysroot holds: the list packed beside it, or for a sysroot packed before steps
# had keys, the list kept in known-sysroots/.
packed_steps() {
    local tarball=$1 base
    base=$(basename "$tarball" .tar.zst)
    if [ -f "${tarball%.tar.zst}.steps" ]; then
        cat "${tarball%.tar.zst}.steps"
    elif [ -f "$known/${base#sysroot-}.steps" ]; then
        cat "$known/${base#sysroot-}.steps"
    fi
}

# Prints the best place to start from: "cached DIR" or "packed TARBALL", the one holding the most
# current steps, the long ones among them; nothing when there is none.
best_seed() {
    local best="" best_count=0 candidate count list
    list=$(mktemp)
    for candidate in "$cache"/sysroot-*; do
        [ -d "$candidate/.stamps" ] && [ "$candidate" != "$sysroot" ] || continue
        local name
        for name in "${steps[@]}"; do
            echo "$name $(stamp_key "$candidate" "$name")"
        done >"$list"
        holds_long_steps "$list" || continue
        count=$(matching_steps "$list")
        ((count > best_count)) && best="cached $candidate" best_count=$count
    done
    for candidate in "$shared"/sysroot-*.tar.zst; do
        [ -f "$candidate" ] || continue
        packed_steps "$candidate" >"$list"
        holds_long_steps "$list" || continue
        count=$(matching_steps "$list")
        # A cached sysroot wins a tie: copying it is quicker than unpacking.
        ((count > best_count)) && best="packed $candidate" best_count=$count
    done
    rm -f "$list"
    [ -n "$best" ] && echo "$best"
    return 0
}

# Text files that name the sysroot's folder (pkg-config, CMake, libtool, ICU's scripts).
rewrite_prefix() {
    local old=$1 new=$2
    [ "$old" = "$new" ] && return 0
    { grep -rlIF --null "$old" "$sysroot" || true; } | xargs -0r sed -i "s|$old|$new|g"
}

# Starts this key's sysroot from the seed that best_seed chose: a copy of a cached one, or the
# packed one unpacked. The steps it holds keep their stamps; the others are built on top.
seed() {
    local kind=$1 from=$2 staging=$cache/.seeding-$key
    rm -rf "$staging"
    mkdir -p "$staging"
    if [ "$kind" = cached ]; then
        log "starting from the cached $from"
        cp -a "$from" "$staging/sysroot"
    else
        log "starting from the packed $from"
        tar -C "$staging" -I zstd -xf "$from"
        mv "$staging"/sysroot-* "$staging/sysroot"
        # A sysroot packed before steps had keys has dates in its stamps: give them their keys.
        local name step_key_packed
        while read -r name step_key_packed; do
            [ -f "$staging/sysroot/.stamps/$name" ] || continue
            [ -n "$(stamp_key "$staging/sysroot" "$name" | grep -E '^[0-9a-f]{16}$')" ] && continue
            echo "$step_key_packed $(cat "$staging/sysroot/.stamps/$name")" \
                >"$staging/sysroot/.stamps/$name"
        done < <(packed_steps "$from")
    fi
    rm -f "$staging/sysroot/.stamps/complete"
    mv "$staging/sysroot" "$sysroot"
    rmdir "$staging"
    rewrite_prefix "$(cat "$stamps/prefix")" "$sysroot"
    echo "$sysroot" >"$stamps/prefix"
}

# --- running steps ---------------------------------------------------------------------------------

run_step() {
    local name=$1 started
    declare -F "step_$name" >/dev/null || die "no step named $name (steps: ${steps[*]})"
    mkdir -p "$stamps" "$work/logs" "$work/src" "$work/build"
    echo "$sysroot" >"$stamps/prefix"
    started=$(date +%s)
    log "step $name: started (log: $work/logs/$name.log)"
    # Not inside `if`: bash would ignore set -e in the step's subshell there.
    local status=0
    set +e
    (
        set -euo pipefail
        export PKG_CONFIG_LIBDIR=$sysroot/lib/pkgconfig PKG_CONFIG_PATH=
        # cmake's try_run may start wine: keep its prefix private and quiet.
        export WINEPREFIX=$work/wine WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
        "step_$name"
    ) >"$work/logs/$name.log" 2>&1
    status=$?
    set -e
    if ((status != 0)); then
        tail -n 40 "$work/logs/$name.log" >&2
        die "step $name failed after $(($(date +%s) - started))s; fix it, then: $0 step $name"
    fi
    local took=$(($(date +%s) - started))
    echo "$name ${took}s $(date -u +%FT%TZ)" >>"$stamps/times.log"
    echo "$(step_key "$name") $(date -u +%FT%TZ)" >"$stamps/$name"
    log "step $name: done in ${took}s ($(du -sm "$sysroot" | cut -f1) MB so far)"
}

build_all() {
    [ -f "$stamps/complete" ] && return 0
    if [ ! -d "$stamps" ]; then
        local found
        found=$(best_seed)
        [ -n "$found" ] && seed $found
    fi
    ensure_toolchain
    local name
    for name in "${steps[@]}"; do
        step_done "$name" || run_step "$name"
    done
    date -u +%FT%TZ >"$stamps/complete"
    log "sysroot complete: $sysroot ($(du -sm "$sysroot" | cut -f1) MB)"
}

# Whether the test run can have a complete sysroot: this key's, or a seed holding the long steps.
usable() {
    [ -f "$stamps/complete" ] && return 0
    [ -d "$stamps" ] && {
        local name
        for name in "${long_steps[@]}"; do step_done "$name" || return 1; done
        return 0
    }
    [ -n "$(best_seed)" ]
}

with_lock() { # one build at a time per cache: the work folder is shared
    mkdir -p "$cache"
    exec 9>"$cache/build.lock"
    flock -n 9 || die "another build is running in $cache"
    "$@"
}

pack() {
    local out=${1:?pack needs an output folder}
    [ -f "$stamps/complete" ] || die "sysroot-$key is not complete"
    mkdir -p "$out"
    tar -C "$cache" -I 'zstd -10 -T2' -cf "$out/sysroot-$key.tar.zst.part" "sysroot-$key"
    step_keys >"$out/sysroot-$key.steps"
    mv "$out/sysroot-$key.tar.zst.part" "$out/sysroot-$key.tar.zst"
    echo "$out/sysroot-$key.tar.zst"
}

renice -n 19 -p $$ >/dev/null 2>&1 || true
case "${1:-build}" in
key) echo "$key" ;;
keys) step_keys ;;
path) echo "$sysroot" ;;
usable) usable ;;
build)
    with_lock build_all
    echo "$sysroot"
    ;;
step)
    [ -n "${2:-}" ] || die "step needs a name (steps: ${steps[*]})"
    ensure_toolchain
    with_lock run_step "$2"
    ;;
pack) pack "${2:-}" ;;
*) die "unknown command $1 (build, key, keys, path, usable, step NAME, pack OUT_DIR)" ;;
esac
