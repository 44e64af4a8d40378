#!/usr/bin/env bash
# Retakes the screenshots of the Qt window in docs/: the window on its own, the result box of an
# intake that left something out, "Revisar cambios…" and "Deshacer la última carga". Runs the
# window under a virtual X server of its own on a scratch working folder; xdotool plays the user.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build_dir="${QUELVANE_BUILD_DIR:-$root/build}"
"$root/scripts/install-deps.sh" imagemagick
cmake --build "$build_dir" --target quelvane quelvane-cli >/dev/null

scratch="$(mktemp -d "${TMPDIR:-/tmp}/quelvane-capturas-XXXXXX")"
pids=()
trap 'for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done; rm -rf "$scratch"' EXIT

exec {displayfd}<> <(:)
Xvfb -displayfd "$displayfd" -screen 0 1100x760x24 -nolisten tcp >"$scratch/xvfb.log" 2>&1 &
pids+=($!)
read -r -t 20 number <&"$displayfd"
export DISPLAY=":$number" QT_QPA_PLATFORM=xcb
export QUELVANE_WORKDIR="$scratch/VTEMP" QUELVANE_BACKUP_DIR="$scratch/copias" QUELVANE_INI_DIR="$scratch"
mkdir -p "$QUELVANE_WORKDIR"

# A working folder after an intake of the example, and the next year's document.
cp "$root/examples/centro-ejemplo.xml" "$scratch/centro-2025.xml"
"$build_dir/bin/quelvane-cli" intake "$scratch/centro-2025.xml" >/dev/null
sed -e 's/Denominacion="Matemáticas"/Denominacion="Matemáticas II"/' \
    -e 's/<Aula Codigo="A201"[^>]*>//' "$root/examples/centro-ejemplo.xml" >"$scratch/centro-2026.xml"

"$build_dir/bin/quelvane" >"$scratch/quelvane.log" 2>&1 &
pids+=($!)
window=$(timeout 30 xdotool search --sync --onlyvisible --name 'Exportar e importar' | head -1)

shot() { sleep 1.5; import -window root -crop "$2" +repage "$root/docs/$1"; echo "docs/$1"; }
dialog() { timeout 20 xdotool search --sync --onlyvisible --name "$1" | head -1; }
choose() { # the open dialog: type the path and accept
    local id
    id=$(dialog 'Archivo XML')
    xdotool windowfocus --sync "$id"
    xdotool key --clearmodifiers ctrl+a
    xdotool type --clearmodifiers --delay 2 "$1"
    xdotool key --clearmodifiers Return
}
click() { xdotool mousemove --window "$window" "$1" "$2" click 1; }
close_box() { xdotool key --clearmodifiers "${1:-Return}"; sleep 0.5; }

shot window-standalone.png 640x300+190+160

# Revisar cambios…: the dry run of next year's document.
click 520 198
choose "$scratch/centro-2026.xml"
dialog 'Revisar cambios' >/dev/null
shot window-review.png 1100x760+0+0
close_box Escape

# The intake itself: its result box.
click 140 132
choose "$scratch/centro-2026.xml"
dialog '^Quelvane$' >/dev/null
shot window-result-warning.png 1100x760+0+0
close_box

# Deshacer la última carga: the confirmation.
click 520 230
dialog '^Quelvane$' >/dev/null
shot window-undo.png 1100x760+0+0
close_box Escape
