#!/usr/bin/env bash
# A window manager for the menu and tray session test, then the harness with
# a private temporary folder, which must hold no tray icon files afterwards.
# Usage: menu_tray_test.sh <menu_tray_harness>
set -euo pipefail
pids=()
tmp=$(mktemp -d)
cleanup() { for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done; rm -rf "$tmp"; }
trap cleanup EXIT
openbox --sm-disable >/dev/null 2>&1 &
pids+=($!)
deadline=$(( $(date +%s) + 30 ))
until xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"; do
  [ "$(date +%s)" -lt "$deadline" ] || { echo "openbox did not start" >&2; exit 1; }
  sleep 0.05
done
TMPDIR="$tmp" "$1"
left=$(find "$tmp" -maxdepth 1 -name 'tray-icon-*')
if [ -n "$left" ]; then
  echo "not ok - tray icon folders left behind: $left" >&2
  exit 1
fi
echo "ok - no tray icon folders left behind"
