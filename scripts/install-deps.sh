#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the demo need, when any is missing.
set -euo pipefail
packages=(
    build-essential cmake ninja-build pkg-config clang libclang-rt-14-dev
    qt6-base-dev libcurl4-openssl-dev libpcre2-dev
    googletest libgtest-dev libbenchmark-dev libssl-dev openssl curl
    fonts-wqy-microhei fonts-arphic-ukai fonts-arphic-uming
    xvfb xauth x11-utils xdotool imagemagick libxcb1-dev
    libarchive-dev libarchive-tools libuchardet-dev libicu-dev libopencc-dev libopencc-data opencc
    qt6-translations-l10n
    nlohmann-json3-dev
    libavformat-dev libavcodec-dev libswresample-dev libavutil-dev libkissfft-dev
    ffmpeg espeak-ng ccache python3
)
# The Windows stage's compilers and wine, only where the stage runs (a sysroot is cached on the
# machine, or can be started from one packed in ../shared/windows): they are large, and a machine without either never uses
# them.
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
if bash "$here/windows/build-sysroot.sh" usable; then
    packages+=(gcc-mingw-w64-x86-64-posix g++-mingw-w64-x86-64-posix wine64 wine zstd)
fi
missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
echo "installing: ${missing[*]}"
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
