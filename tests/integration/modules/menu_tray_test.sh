#!/usr/bin/env bash
# A window manager for the menu and tray session test, then the harness.
# Usage: menu_tray_test.sh <menu_tray_harness>
set -euo pipefail
pids=()
cleanup() { for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done; }
trap cleanup EXIT
openbox --sm-disable >/dev/null 2>&1 &
pids+=($!)
deadline=$(( $(date +%s) + 30 ))
until xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"; do
  [ "$(date +%s)" -lt "$deadline" ] || { echo "openbox did not start" >&2; exit 1; }
  sleep 0.05
done
"$1"
