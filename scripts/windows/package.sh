#!/usr/bin/env bash
# The whole chain to the Windows downloads: the sysroot (built or found by build-sysroot.sh), the
# Windows build, the deployed folder, the portable zip and the NSIS installer.
#   package.sh     makes dist/Varneth-<version>-windows-x64.zip and dist/Varneth-<version>-setup-x64.exe
# Environment: VARNETH_WINDOWS_BUILD (the build folder, default build-win-package),
# VARNETH_WINDOWS_DIST (the output folder, default dist).
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
top=$(cd "$here/../.." && pwd)
build=${VARNETH_WINDOWS_BUILD:-$top/build-win-package}
dist=${VARNETH_WINDOWS_DIST:-$top/dist}
version=$(sed -n 's/^project(Varneth VERSION \([0-9.]*\).*/\1/p' "$top/CMakeLists.txt")
name=Varneth-$version-windows-x64

sysroot=$(bash "$here/build-sysroot.sh" | tail -1)
[ -f "$sysroot/.stamps/complete" ] || { echo "package: no complete sysroot" >&2; exit 1; }
# The optimisation the tests run under (-O2): mingw's GCC 12 at -O3 warns falsely about
# std::string's operator+ (-Wrestrict, GCC bug 105329), and warnings are errors. deploy.sh strips
# the shipped files, so the debug information stays in the build.
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
cmake -S "$top" -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$top/cmake/mingw64-posix.cmake" \
    -DVARNETH_WINDOWS_SYSROOT="$sysroot" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVARNETH_BUILD_TESTS=OFF \
    "${launcher[@]}"
# The programs and the script conversion's dictionaries (text the build writes from OpenCC's).
cmake --build "$build" -j"${VARNETH_WINDOWS_JOBS:-2}" \
    --target varneth varneth-pack varneth-demo varneth_script_dictionary_texts

mkdir -p "$dist"
bash "$here/deploy.sh" "$build" "$sysroot" "$dist/$name"
rm -f "$dist/$name.zip"
(cd "$dist" && zip -q -r -9 "$name.zip" "$name")
# The uninstaller deletes exactly the files it installed, then the folders once empty: never
# what the user put there.
(cd "$dist/$name" && find . -type f | sed 's|^\./||; s|/|\\|g; s|.*|    Delete "$INSTDIR\\&"|' &&
    find . -mindepth 1 -type d | sort -r | sed 's|^\./||; s|/|\\|g; s|.*|    RMDir "$INSTDIR\\&"|') \
    >"$dist/$name.uninstall.nsh"
makensis -V2 -DVERSION="$version" -DSOURCE="$dist/$name" \
    -DICON="$top/src/app/windows/varneth.ico" -DOUTFILE="$dist/Varneth-$version-setup-x64.exe" "$here/installer.nsi"
ls -l "$dist/$name.zip" "$dist/Varneth-$version-setup-x64.exe"
