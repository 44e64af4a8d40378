#!/usr/bin/env bash
# The Win32 window end to end under Wine: on a virtual X server of its own, in the build's Wine
# prefix, the Win32 test host plays the timetabling host and the user (see Win32Host.cpp).
#
# Usage: win32-e2e.sh WINE_PREFIX WIN32_HOST QUELVANE FILL_SOLUC CENTRO_XML [auto|child]
# Exit 77 (skipped) only when there is no Xvfb or no Wine at all.
set -uo pipefail

prefix=$1
win32_host=$2
quelvane=$3
fill_soluc=$4
centre=$5
embedding=${6:-auto}

for tool in Xvfb wine wineserver; do
    command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
done

export WINEPREFIX=$prefix WINEARCH=win64 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
work=$(mktemp -d)
xvfb_pid=
cleanup() {
    # The Wine server of this prefix served this X server only; nothing of it may outlive the test.
    wineserver -k 2>/dev/null
    [[ -n $xvfb_pid ]] && kill "$xvfb_pid" 2>/dev/null
    wait 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do
    [[ -s $work/display ]] && break
    sleep 0.1
done
[[ -s $work/display ]] || { cat "$work/xvfb.log"; echo "FAIL: Xvfb did not start"; exit 1; }
export DISPLAY=":$(head -1 "$work/display")"

# A Wine server left from before would still draw on another X server.
wineserver -k 2>/dev/null
wineserver -w 2>/dev/null
if [[ ! -f $prefix/system.reg ]]; then
    wineboot -i >/dev/null 2>&1
fi

# Linux paths as the Windows programs see them: the whole file system is drive Z:.
windows_path() { local p=$1; echo "Z:${p//\//\\}"; }

wine "$win32_host" run "$(windows_path "$quelvane")" "$(windows_path "$fill_soluc")" "$(windows_path "$centre")" \
    "$embedding"
