#!/usr/bin/env bash
# A window manager for the menu and tray session test, then the harness with
# a private temporary folder, which must hold no tray icon files afterwards.
# Usage: menu_tray_test.sh <menu_tray_harness>
set -euo pipefail
pids=()
tmp=$(mktemp -d)
cleanup() { for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done; rm -rf "$tmp"; }
trap cleanup EXIT
wm=$("$(dirname "$0")/../start-window-manager") || exit 1
pids+=("$wm")
TMPDIR="$tmp" "$1"
left=$(find "$tmp" -maxdepth 1 -name 'tray-icon-*')
if [ -n "$left" ]; then
  echo "not ok - tray icon folders left behind: $left" >&2
  exit 1
fi
echo "ok - no tray icon folders left behind"
