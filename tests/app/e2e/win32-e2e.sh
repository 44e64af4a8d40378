#!/usr/bin/env bash
# The Win32 window end to end under Wine: on a virtual X server of its own, in the build's Wine
# prefix, the Win32 test host plays the timetabling host and the user (see Win32Host.cpp).
#
# Usage: win32-e2e.sh WINE_PREFIX WIN32_HOST QUELVANE FILL_SOLUC CENTRO_XML [auto|child]
# Makes the help files that the test puts beside the program with chmcmd (Debian's fp-utils).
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

# Two help files of our own, compiled with Free Pascal's chmcmd: one with a topic for the
# window's context number (3), as the help file installed with the host has, and one without.
make_help() {
    local folder=$1 map=$2
    mkdir -p "$folder"
    printf '<html><head><title>%s</title></head><body><p>%s</p></body></html>\n' Contenido Contenido \
        >"$folder/contenido.htm"
    printf '<html><head><title>%s</title></head><body><p>%s</p></body></html>\n' Ventana "La ventana" \
        >"$folder/ventana.htm"
    cat >"$folder/ayuda.hhp" <<PROJECT
[OPTIONS]
Compiled file=EKADE.chm
Default topic=contenido.htm
Language=0xc0a
Title=Ayuda de prueba

[FILES]
contenido.htm
ventana.htm

[ALIAS]
IDH_VENTANA=ventana.htm

[MAP]
#define IDH_VENTANA $map
PROJECT
    (cd "$folder" && chmcmd ayuda.hhp >"$folder/chmcmd.log" 2>&1) && [[ -s $folder/EKADE.chm ]] \
        || { cat "$folder/chmcmd.log"; echo "FAIL: chmcmd could not make a help file"; exit 1; }
}
command -v chmcmd >/dev/null || { echo "FAIL: chmcmd (Debian's fp-utils) is not installed"; exit 1; }
make_help "$work/help" 3
make_help "$work/help-without-topic" 4

wine "$win32_host" run "$(windows_path "$quelvane")" "$(windows_path "$fill_soluc")" "$(windows_path "$centre")" \
    "$embedding" "$(windows_path "$work/help/EKADE.chm")" "$(windows_path "$work/help-without-topic/EKADE.chm")"
