#!/usr/bin/env bash
# Makes dist/Quelvane-<version>-win64.zip, what a school copies to the machine where Vortimo runs:
# quelvane.exe, quelvane-cli.exe, the example centre document and LEEME.txt. Builds for Windows
# first (scripts/build-windows.sh, which installs what is missing); the programs are static, and
# this script refuses to pack one that needs a DLL other than Windows' own. With --werror, warnings
# are errors (CI).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${QUELVANE_WINDOWS_BUILD_DIR:-$root/build-windows}"
"$root/scripts/install-deps.sh" zip
werror=OFF
if [ "${1:-}" = "--werror" ]; then werror=ON; fi
"$root/scripts/build-windows.sh" -DQUELVANE_WERROR=$werror -DQUELVANE_BUILD_APP=ON

version="$(sed -n 's/^project(Quelvane VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")"
name="Quelvane-$version-win64"

# The DLLs that every Windows has; anything else would have to travel beside the programs.
windows_own='^(kernel32|user32|gdi32|comdlg32|shell32|ole32|advapi32|msvcrt|ws2_32|comctl32|shlwapi|uxtheme|api-ms-win-.*)\.dll$'
for exe in quelvane.exe quelvane-cli.exe; do
    foreign="$(x86_64-w64-mingw32-objdump -p "$build/bin/$exe" | sed -n 's/^\s*DLL Name: //p' \
        | tr 'A-Z' 'a-z' | grep -Ev "$windows_own" || true)"
    if [ -n "$foreign" ]; then
        echo "$exe needs DLLs that Windows does not have: $foreign" >&2
        exit 1
    fi
done

stage="$build/package/$name"
rm -rf "$build/package"
mkdir -p "$stage/ejemplo" "$root/dist"
cp "$build/bin/quelvane.exe" "$build/bin/quelvane-cli.exe" "$stage/"
x86_64-w64-mingw32-strip "$stage/quelvane.exe" "$stage/quelvane-cli.exe"
cp "$root/examples/centro-ejemplo.xml" "$stage/ejemplo/"
# For Notepad: a byte order mark that says UTF-8, and Windows line ends.
{
    printf '\xEF\xBB\xBF'
    sed -e "s/@VERSION@/$version/" -e 's/$/\r/' "$root/packaging/LEEME.txt"
} > "$stage/LEEME.txt"

zip_file="$root/dist/$name.zip"
rm -f "$zip_file"
(cd "$build/package" && zip -qr -X "$zip_file" "$name")
echo "$zip_file"
