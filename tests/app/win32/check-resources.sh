#!/usr/bin/env bash
# Reads the resources back from a built Windows program, as Windows and Explorer will read them,
# and checks them: the manifest (common controls 6, DPI-unaware, the supported Windows versions,
# never elevated), the version (numbers and strings from the project's version, under the
# program's own name) and the icon (the one built from our drawing, at every size).
#
# Usage: check-resources.sh PROGRAM.exe NAME VERSION ICON.ico
set -uo pipefail
exe=$1
name=$2
version=$3
icon=$4

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
expect() {
    local what=$1 actual=$2 wanted=$3
    if [[ $actual == "$wanted" ]]; then
        echo "ok: $what"
    else
        echo "FAIL: $what: \"$actual\", expected \"$wanted\""
        failures=$((failures + 1))
    fi
}

# ---- the manifest, resource type 24, id 1: the one Windows reads when the program starts
wrestool -x --raw --type=24 --name=1 "$exe" >"$work/manifest.xml" 2>/dev/null
manifest_ok=yes
xmllint --noout "$work/manifest.xml" 2>"$work/xmllint.log" || manifest_ok="no: $(head -1 "$work/xmllint.log")"
expect "the manifest is there and well-formed" "$manifest_ok" yes
xpath() { xmllint --xpath "string($1)" "$work/manifest.xml" 2>/dev/null; }
element() { echo "//*[local-name()='$1']"; }
controls="$(element dependentAssembly)/*[local-name()='assemblyIdentity']"
expect "common controls" "$(xpath "$controls/@name")" Microsoft.Windows.Common-Controls
expect "common controls' version" "$(xpath "$controls/@version")" 6.0.0.0
expect "execution level" "$(xpath "$(element requestedExecutionLevel)/@level")" asInvoker
expect "no access to other programs' windows" "$(xpath "$(element requestedExecutionLevel)/@uiAccess")" false
expect "DPI awareness (Windows 10 and later)" "$(xpath "$(element dpiAwareness)")" unaware
expect "DPI awareness (before)" "$(xpath "$(element dpiAware)")" false
expect "the program's identity" "$(xpath "$(element assembly)/*[local-name()='assemblyIdentity']/@name")" \
    "Quelvane.$name"
expect "the manifest's version" "$(xpath "$(element assembly)/*[local-name()='assemblyIdentity']/@version")" \
    "$version.0"
supported=$(xmllint --xpath "$(element supportedOS)/@Id" "$work/manifest.xml" 2>/dev/null \
    | sed 's/ *Id="\([^"]*\)"/\1\n/g' | sed '/^$/d' | sort | tr '\n' ' ')
# Windows 7, 8, 8.1, and 10 with 11.
expect "supported Windows versions" "$supported" \
    "{1f676c76-80e1-4239-95bb-83d0f6d0da78} {35138b9a-5d96-4fbd-8e2d-a2440225f93a} {4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38} {8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a} "

# ---- the version, resource type 16
wrestool -x --raw --type=16 --name=1 "$exe" >"$work/version.bin" 2>/dev/null
IFS=. read -r major minor patch <<<"$version"
packed() { printf '%08x %08x' $((($1 << 16) | $2)) $(($3 << 16)); }
# VS_FIXEDFILEINFO: after its signature and structure version, the file's and the product's
# versions, each as two 32-bit words.
fixed=$(od -An -v -tx4 -w4 "$work/version.bin" | tr -d ' ' | sed -n '/^feef04bd$/,$p' | sed -n '3,6p' | tr '\n' ' ')
expect "FILEVERSION and PRODUCTVERSION" "$fixed" "$(packed "$major" "$minor" "$patch") $(packed "$major" "$minor" "$patch") "
# The strings are UTF-16, each key and value ending in a NUL; a key's line starts with the bytes
# of its header, so keys are matched at the line's end and the value is the next non-empty line.
iconv -c -f UTF-16LE -t UTF-8 <"$work/version.bin" | tr '\0' '\n' >"$work/version.txt"
string_value() { awk -v key="$1" 'found && length($0) { print; exit } substr($0, length($0) - length(key) + 1) == key { found = 1 }' "$work/version.txt"; }
expect "the strings' language (Spanish, UTF-16)" "$(grep -c '0C0A04B0$' "$work/version.txt")" 1
expect "FileVersion" "$(string_value FileVersion)" "$version"
expect "ProductVersion" "$(string_value ProductVersion)" "$version"
expect "ProductName" "$(string_value ProductName)" Quelvane
expect "OriginalFilename" "$(string_value OriginalFilename)" "$name.exe"
expect "InternalName" "$(string_value InternalName)" "$name"
description=$(string_value FileDescription)
expect "FileDescription names the program and says what it does in Spanish" \
    "$([[ $description == "Quelvane: carga y entrega de los datos del centro para Vortimo"* ]] && echo yes)" yes

# ---- the icon: the group Explorer shows (id 1), put together again as an .ico file
wrestool -x --type=14 --name=1 "$exe" >"$work/icon.ico" 2>/dev/null
expect "the icon's sizes" "$(icotool -l "$work/icon.ico" 2>/dev/null | sed -n 's/.*--width=\([0-9]*\).*/\1/p' | tr '\n' ' ')" \
    "16 24 32 48 256 "
# Each image as icotool writes it out, from the program's icon and from the one the build drew.
mkdir "$work/program" "$work/drawn"
icotool -x -o "$work/program" "$work/icon.ico" 2>/dev/null
icotool -x -o "$work/drawn" "$icon" 2>/dev/null
same=$( (cd "$work/program" && ls) | while read -r image; do
    cmp -s "$work/program/$image" "$work/drawn/${image/icon/$(basename "$icon" .ico)}" && echo "$image"
done | wc -l)
expect "the icon's images are the ones drawn for the programs" "$same" 5

if ((failures)); then
    echo "$failures of the resources of $exe are wrong"
    exit 1
fi
echo "The resources of $exe are as they should be."
