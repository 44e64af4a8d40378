#!/usr/bin/env bash
# The Win32 end-to-end test once more, with quelvane.exe from the unpacked zip
# (scripts/package-windows.sh) in a fresh Wine prefix: what a school installs, on a machine that
# has never run it. Needs the test host and the SOLUC filler of build-windows/.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${QUELVANE_WINDOWS_BUILD_DIR:-$root/build-windows}"
version="$(sed -n 's/^project(Quelvane VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")"
zip_file="$root/dist/Quelvane-$version-win64.zip"
[ -f "$zip_file" ] || { echo "$zip_file is missing: run scripts/package-windows.sh first" >&2; exit 1; }
"$root/scripts/install-deps.sh" unzip

scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
unzip -q "$zip_file" -d "$scratch"
bash "$root/tests/app/e2e/win32-e2e.sh" "$scratch/wine" "$build/bin/quelvane_win32_host.exe" \
    "$scratch/Quelvane-$version-win64/quelvane.exe" "$build/bin/quelvane-test-host.exe" \
    "$root/tests/data/app/e2e/centro.xml" auto
echo "The zip's quelvane.exe passed the end-to-end test in a fresh Wine prefix."
