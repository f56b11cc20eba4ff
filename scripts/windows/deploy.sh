#!/usr/bin/env bash
# Gathers the Windows programs and everything they load into one folder that runs from anywhere:
#   deploy.sh BUILD_DIR SYSROOT OUT_DIR
# Everything lands where the programs look for it: varneth-pack.exe beside varneth.exe (the window
# runs it as a child from its own folder), the script conversion's dictionaries in opencc\ beside
# the programs (the text the build wrote from OpenCC's dictionaries: the pack library reads those,
# not OpenCC's own data), Qt's plugins and translation as qt.conf says.
# The DLLs are found by walking the import tables (objdump -p) from the programs and the Qt
# plugins, so the list follows the build instead of being kept by hand. A DLL found neither in
# the sysroot nor beside the compiler must be one Windows itself has; any other is an error.
set -euo pipefail
build=${1:?build folder}
sysroot=${2:?sysroot}
out=${3:?output folder}
triple=x86_64-w64-mingw32
gcc_dlls=$(dirname "$($triple-gcc-posix -print-libgcc-file-name)")
search=("$sysroot/bin" "$gcc_dlls" "/usr/$triple/lib" "/usr/$triple/bin")

rm -rf "$out"
mkdir -p "$out/platforms" "$out/styles" "$out/translations" "$out/opencc"
for program in src/app/varneth.exe src/pack/tool/varneth-pack.exe demo/varneth-demo.exe; do
    [ -f "$build/$program" ] || { echo "deploy: $build/$program is not built" >&2; exit 1; }
    cp "$build/$program" "$out/"
done
# Qt finds its plugins in folders beside the program (the program's folder is always on Qt's
# plugin path): the windows platform, and the style that draws like the system.
cp "$sysroot/plugins/platforms/qwindows.dll" "$out/platforms/"
cp "$sysroot/plugins/styles/qwindowsvistastyle.dll" "$out/styles/"
cp "$sysroot/translations/qtbase_zh_CN.qm" "$out/translations/"
for dictionary in STPhrases STCharacters TSPhrases TSCharacters; do
    [ -f "$build/opencc/$dictionary.txt" ] ||
        { echo "deploy: $build/opencc/$dictionary.txt is not built (target varneth_script_dictionary_texts)" >&2; exit 1; }
    cp "$build/opencc/$dictionary.txt" "$out/opencc/"
done
# Qt's other paths (its translations) are taken relative to the program by this file.
printf '[Paths]\nPrefix = .\nPlugins = .\nTranslations = translations\n' >"$out/qt.conf"

imports() { $triple-objdump -p "$1" | sed -n 's/^\s*DLL Name: //p'; }
find_dll() {
    local dir
    for dir in "${search[@]}"; do
        [ -f "$dir/$1" ] && { echo "$dir/$1"; return 0; }
    done
    return 1
}
# Windows' own: a name of the system's (upper case as the linker writes them, or api-ms-win-*).
is_system_dll() {
    case "$1" in
    api-ms-win-* | ext-ms-* | [A-Z]*.dll | msvcrt.dll | ucrtbase.dll | d3d*.dll | dwmapi.dll | \
        dxgi.dll | uxtheme.dll | imm32.dll | ws2_32.dll | bcrypt.dll | crypt32.dll | \
        secur32.dll | wldap32.dll | normaliz.dll | advapi32.dll | user32.dll | gdi32.dll | \
        shell32.dll | ole32.dll | oleaut32.dll | winmm.dll | version.dll | netapi32.dll | \
        userenv.dll | mpr.dll | authz.dll | setupapi.dll | comdlg32.dll | shlwapi.dll | \
        dwrite.dll | d2d1.dll | iphlpapi.dll | kernel32.dll | wtsapi32.dll | ntdll.dll) return 0 ;;
    esac
    return 1
}

declare -A seen=()
queue=("$out"/*.exe "$out"/platforms/*.dll "$out"/styles/*.dll)
while [ ${#queue[@]} -gt 0 ]; do
    file=${queue[0]}
    queue=("${queue[@]:1}")
    for dll in $(imports "$file"); do
        key=${dll,,}
        [ -n "${seen[$key]:-}" ] && continue
        seen[$key]=1
        if found=$(find_dll "$dll"); then
            cp "$found" "$out/"
            queue+=("$out/$dll")
        elif ! is_system_dll "$dll"; then
            echo "deploy: $file needs $dll, found nowhere" >&2
            exit 1
        fi
    done
done
# The pack library reads text through ICU: its data DLL comes in through icuuc's imports.
for dll in icuuc72.dll icudt72.dll; do
    [ -f "$out/$dll" ] || { echo "deploy: $dll was not found among the imports" >&2; exit 1; }
done
# Debug information stays in the build; the shipped files are stripped.
find "$out" -name '*.exe' -o -name '*.dll' | xargs $triple-strip --strip-unneeded
echo "$out"
