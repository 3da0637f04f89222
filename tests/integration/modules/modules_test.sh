#!/usr/bin/env bash
# Peers for the modules' session test, then the harness itself:
# - a notification service on the session bus that records its calls;
# - a stand-in browser: the default x-scheme-handler/https of this private
#   home, whose program writes the address it is given to a file;
# - openbox, so dialogs are managed and focused as on a desktop.
# Usage: modules_test.sh <modules_harness>
set -euo pipefail
harness=$1
work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

wait_for() {  # wait_for <seconds> <command...>
  local deadline=$(( $(date +%s) + $1 )); shift
  until "$@"; do
    [ "$(date +%s)" -lt "$deadline" ] || return 1
    sleep 0.05
  done
}

export MODULES_NOTIFY_LOG="$work/notifications.jsonl" MODULES_OPEN_LOG="$work/opened.txt"
: >"$MODULES_NOTIFY_LOG"

/usr/bin/python3 "$(dirname "$0")/notification_server.py" "$MODULES_NOTIFY_LOG" "$work/notify.ready" &
pids+=($!)
wait_for 30 test -s "$work/notify.ready" || { echo "notification service did not start" >&2; exit 1; }

apps="$XDG_DATA_HOME/applications"
mkdir -p "$apps" "$XDG_CONFIG_HOME"
cat >"$work/test-browser" <<SCRIPT
#!/bin/sh
printf '%s\n' "\$1" >>"$MODULES_OPEN_LOG"
SCRIPT
chmod +x "$work/test-browser"
cat >"$apps/test-browser.desktop" <<DESKTOP
[Desktop Entry]
Type=Application
Name=Test browser
Exec=$work/test-browser %u
MimeType=x-scheme-handler/http;x-scheme-handler/https;
NoDisplay=true
DESKTOP
cat >"$XDG_CONFIG_HOME/mimeapps.list" <<LIST
[Default Applications]
x-scheme-handler/https=test-browser.desktop
x-scheme-handler/http=test-browser.desktop
LIST

wm=$("$(dirname "$0")/../start-window-manager") || exit 1
pids+=("$wm")

"$harness"
