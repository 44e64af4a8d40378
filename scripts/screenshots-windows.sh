#!/usr/bin/env bash
# Screenshots of the Win32 window under Wine, for docs/: on its own, and inside a host window in
# intake mode. Needs the Windows build (scripts/build-windows.sh). Uses a Wine prefix of its own
# in build-windows/wine-screenshots, in which Wine draws the windows' frames itself, as there is no
# window manager on the virtual X server.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${QUELVANE_WINDOWS_BUILD_DIR:-$root/build-windows}"
"$root/scripts/install-deps.sh" xvfb imagemagick xdotool

export WINEPREFIX="$build/wine-screenshots" WINEARCH=win64 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
work=$(mktemp -d)
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    wineserver -k 2>/dev/null || true
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
pids+=($!)
for _ in $(seq 100); do [[ -s $work/display ]] && break; sleep 0.1; done
export DISPLAY=":$(head -1 "$work/display")"
if [[ ! -f $WINEPREFIX/system.reg ]]; then
    wineboot -i >/dev/null 2>&1
    wine reg add 'HKCU\Software\Wine\X11 Driver' /v Decorated /d N /f >/dev/null 2>&1
    wineserver -w
fi

windows_path() { local p=$1; echo "Z:${p//\//\\}"; }
caption='Exportar e importar datos entre Vortimo y Pincel-eKade'

# On its own: the window with its frame.
wine "$build/bin/quelvane.exe" >/dev/null 2>&1 &
pids+=($!)
window=$(timeout 60 xdotool search --sync --onlyvisible --name "^$caption\$" | head -1)
sleep 1 # the window's first paint; nothing marks it from outside
import -window "$window" -frame "$root/docs/window-win32-standalone.png"
xdotool windowclose "$window" 2>/dev/null || true

# Inside the test host's window, in intake mode.
mkfifo "$work/hold"
wine "$build/bin/quelvane_win32_host.exe" show "$(windows_path "$build/bin/quelvane.exe")" exportar \
    <"$work/hold" >"$work/show.log" 2>&1 &
pids+=($!)
exec 7>"$work/hold"
for _ in $(seq 600); do grep -q READY "$work/show.log" && break; sleep 0.1; done
grep -q READY "$work/show.log" || { cat "$work/show.log"; exit 1; }
host=$(xdotool search --onlyvisible --name '^Vortimo' | head -1)
sleep 1
eval "$(xwininfo -id "$host" | awk '/Absolute upper-left X/{print "x="$4} /Absolute upper-left Y/{print "y="$4} /Width/{print "w="$2} /Height/{print "h="$2}')"
import -window root -crop "${w}x${h}+${x}+${y}" +repage "$root/docs/window-win32-embedded.png"
exec 7>&-
echo "docs/window-win32-standalone.png and docs/window-win32-embedded.png written"
