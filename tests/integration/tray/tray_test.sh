#!/usr/bin/env bash
# The desktop client's tray and close-to-tray, from outside: a real window
# manager's close requests, the indicator's menu over D-Bus, exit statuses,
# the icon's temporary folder.
# Usage: tray_test.sh SCENARIO PROGRAM [LATE_INDICATOR_BUS_LIBRARY]
set -euo pipefail
scenario=$1 program=$2 late_bus_library=${3:-}
here=$(dirname "$(readlink -f "$0")")
. "$here/tray_lib.sh"

MENU_PATH=/org/ayatana/NotificationItem/main_tray/Menu
ITEM_PATH=/org/ayatana/NotificationItem/main_tray
BANNER="🚀 Lumivane Desktop iniciado"
HIDDEN="[Tray] Ventana oculta, Lumivane sigue en el tray"
DETECTOR="[GameDetector] 🎮 Iniciado"

work=$(mktemp -d)
trap 'cleanup_started; rm -rf "$work"' EXIT

# launch NAME [ENV=VALUE...]: starts the program with private runtime and
# temporary folders; sets PID_<NAME>.
launch() {
  local name=$1; shift
  mkdir -p "$work/$name/tmp" "$work/$name/run"
  chmod 700 "$work/$name/run"
  env TMPDIR="$work/$name/tmp" XDG_RUNTIME_DIR="$work/$name/run" "$@" "$program" \
    >"$work/$name/out" 2>"$work/$name/err" &
  local pid=$!
  STARTED_PIDS+=("$pid")
  printf -v "PID_$name" '%s' "$pid"
}

show_logs() {
  for f in "$work"/*/out "$work"/*/err; do echo "--- $f"; tail -n 20 "$f"; done >&2
}

# expect_exit PID STATUS: the process ends (10 s limit) with STATUS.
expect_exit() {
  wait_until 10 dead "$1" || { show_logs; fail "process $1 did not end"; }
  local rc=0
  wait "$1" || rc=$?
  [ "$rc" = "$2" ] || { show_logs; fail "exit status $rc, expected $2"; }
}

folder_empty() { [ -z "$(ls -A "$1")" ]; }
# no_icon_folder_left NAME: neither the runtime nor the temporary folder of
# launch NAME holds anything.
no_icon_folder_left() {
  folder_empty "$work/$1/run" && folder_empty "$work/$1/tmp" \
    || fail "left behind: $(ls -A "$work/$1/run" "$work/$1/tmp")"
}
hidden_lines_are() { [ "$(count_lines "$work/a/out" "$HIDDEN")" = "$1" ]; }

expect_menu_layout() {
  local entries
  entries=$(menu_entries "$MENU_DEST" "$MENU_PATH" | cut -d'|' -f2-)
  local expected="Mostrar Lumivane|standard|true|true
Ocultar ventana|standard|true|true
|separator|true|true
Salir completamente|standard|true|true"
  [ "$entries" = "$expected" ] || fail "menu layout:
$entries"
  pass "menu: show, hide, separator, quit; all visible and enabled"
}

# The icon: one private folder in the runtime folder holding a 32x32 PNG,
# named as the indicator's icon.
expect_icon_file() {
  local parent=$1 dirs icon mode
  dirs=$(find "$parent" -mindepth 1 -maxdepth 1)
  [ "$(wc -l <<<"$dirs")" = 1 ] && [ -d "$dirs" ] || fail "expected one icon folder in $parent: $dirs"
  mode=$(stat -c %a "$dirs")
  [ "$mode" = 700 ] || fail "icon folder mode $mode"
  icon=$(gdbus call --session -d "$MENU_DEST" -o "$ITEM_PATH" -m org.freedesktop.DBus.Properties.Get \
           org.kde.StatusNotifierItem IconName | sed -n "s/^(<'\(.*\)'>,)$/\1/p")
  [ "$(dirname "$icon")" = "$dirs" ] || fail "icon name '$icon' is not in $dirs"
  # PNG signature, then IHDR: width 32, height 32, 8 bits, colour type 6 (RGBA).
  local header
  header=$(od -An -tx1 -N26 "$icon" | tr -d ' \n')
  [ "$header" = "89504e470d0a1a0a0000000d4948445200000020000000200806" ] \
    || fail "icon is not a 32x32 RGBA PNG: $header"
  pass "icon is a 32x32 RGBA PNG in a private folder"
}

# start_watcher NAME: a status-notifier watcher logging to $work/NAME.watcher;
# sets WATCHER_PID.
start_watcher() {
  /usr/bin/python3 "$here/sni_watcher.py" >"$work/$1.watcher" 2>&1 &
  WATCHER_PID=$!
  STARTED_PIDS+=("$WATCHER_PID")
  gdbus wait --session --timeout 10 org.kde.StatusNotifierWatcher || fail "watcher $1 did not start"
}
watcher_gone() {
  local owned
  owned=$(gdbus call --session -d org.freedesktop.DBus -o /org/freedesktop/DBus \
            -m org.freedesktop.DBus.NameHasOwner org.kde.StatusNotifierWatcher)
  [ "$owned" = "(false,)" ]
}

# expect_registered NAME: the program's item registers with watcher NAME and
# its menu, reached through the registering connection, is whole.
expect_registered() {
  local log="$work/$1.watcher" sender item names
  wait_until 20 grep -q "^REGISTERED " "$log" \
    || { show_logs; cat "$log" >&2; fail "item never registered with watcher $1"; }
  read -r _ sender item <"$log"
  [ "$item" = "$ITEM_PATH" ] || fail "registered item $item"
  names=$(bus_names_of "$PID_a")
  grep -qxF "$sender" <<<"$names" || fail "registered by $sender, not by the program ($names)"
  MENU_DEST=$sender
  expect_menu_layout
}

# Quits through the menu: exit status 0, no icon folder left, and no
# critical warning but the one the indicator library prints itself when it
# misses the watcher (the case the program repairs).
quit_and_expect_clean() {
  click "$MENU_DEST" "$MENU_PATH" "Salir completamente"
  expect_exit "$PID_a" 0
  no_icon_folder_left a
  local criticals
  criticals=$(grep -F CRITICAL "$work/a/err" | grep -vF "g_dbus_proxy_new: assertion 'G_IS_DBUS_CONNECTION" || true)
  [ -z "$criticals" ] || fail "critical warnings: $criticals"
}

case "$scenario" in
close-show-hide-quit)
  start_window_manager
  launch a
  find_menu "$PID_a" main_tray || { show_logs; fail "menu not exported"; }
  expect_menu_layout
  expect_icon_file "$work/a/run"
  wait_until 20 has_main_window "$PID_a" || { show_logs; fail "main window never shown"; }
  W=$(main_window_of "$PID_a")
  [ "$(count_lines "$work/a/out" "$BANNER")" = 1 ] || fail "banner line"
  wait_until 10 grep -qxF "$DETECTOR" "$work/a/out" || fail "detector not started"

  for round in 1 2; do
    wmctrl -c Lumivane || fail "wmctrl found no window to close"
    wait_until 10 is_unmapped "$W" || fail "close request $round: window $(map_state "$W")"
    wait_until 10 hidden_lines_are "$round" \
      || fail "close request $round: hidden line count $(count_lines "$work/a/out" "$HIDDEN")"
    alive "$PID_a" || fail "process ended on close request $round"
    pass "close request $round hides the window, prints the line, keeps running"

    click "$MENU_DEST" "$MENU_PATH" "Mostrar Lumivane"
    wait_until 10 is_viewable "$W" || fail "show: window $(map_state "$W")"
    wait_until 10 is_active "$W" || fail "show: window not focused"
    pass "'Mostrar Lumivane' shows the same window and focuses it"
  done

  # Show on a shown window: still shown and focused; nothing printed.
  click "$MENU_DEST" "$MENU_PATH" "Mostrar Lumivane"
  wait_until 10 is_active "$W" || fail "show again: not focused"
  is_viewable "$W" || fail "show again: not viewable"

  click "$MENU_DEST" "$MENU_PATH" "Ocultar ventana"
  wait_until 10 is_unmapped "$W" || fail "hide: window $(map_state "$W")"
  click "$MENU_DEST" "$MENU_PATH" "Ocultar ventana"
  menu_entries "$MENU_DEST" "$MENU_PATH" >/dev/null || fail "menu gone after hide"
  is_unmapped "$W" || fail "hide twice: window $(map_state "$W")"
  [ "$(count_lines "$work/a/out" "$HIDDEN")" = 2 ] || fail "hiding from the menu printed a line"
  alive "$PID_a" || fail "process ended on hide"
  pass "'Ocultar ventana' hides the window, silently, also when hidden"

  click "$MENU_DEST" "$MENU_PATH" "Salir completamente"
  expect_exit "$PID_a" 0
  no_icon_folder_left a
  pass "'Salir completamente' while hidden exits 0 and removes the icon folder"
  ;;

quit-while-shown)
  start_window_manager
  launch a
  find_menu "$PID_a" main_tray || { show_logs; fail "menu not exported"; }
  wait_until 20 has_main_window "$PID_a" || fail "main window never shown"
  click "$MENU_DEST" "$MENU_PATH" "Salir completamente"
  expect_exit "$PID_a" 0
  no_icon_folder_left a
  pass "'Salir completamente' while shown exits 0 and removes the icon folder"
  ;;

second-launch)
  launch a
  launch b
  find_menu "$PID_a" main_tray || { show_logs; fail "first menu not exported"; }
  dest_a=$MENU_DEST
  find_menu "$PID_b" main_tray || { show_logs; fail "second menu not exported"; }
  dest_b=$MENU_DEST
  [ "$dest_a" != "$dest_b" ] || fail "both launches share one bus name"
  wait_until 10 grep -qxF "$DETECTOR" "$work/b/out" || fail "second launch started no detector"
  click "$dest_b" "$MENU_PATH" "Salir completamente"
  expect_exit "$PID_b" 0
  alive "$PID_a" || fail "quitting the second launch ended the first"
  entries=$(menu_entries "$dest_a" "$MENU_PATH")
  grep -q "Salir completamente" <<<"$entries" || fail "first tray gone"
  pass "each launch has its own tray; quitting one leaves the other"
  click "$dest_a" "$MENU_PATH" "Salir completamente"
  expect_exit "$PID_a" 0
  ;;

no-indicator-library)
  # Empty files under every name, first on the search path: dlopen finds them
  # and refuses them, and never reaches the system's copy.
  libraries=(libayatana-appindicator3.so.1 libappindicator3.so.1 libayatana-appindicator3.so libappindicator3.so)
  mkdir -p "$work/libs"
  for name in "${libraries[@]}"; do : >"$work/libs/$name"; done
  launch a LD_LIBRARY_PATH="$work/libs${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH}"
  expect_exit "$PID_a" 134
  grep -qF "Failed to setup app: no application indicator library could be loaded" "$work/a/err" \
    || { show_logs; fail "no fatal set-up report"; }
  for name in "${libraries[@]}"; do
    grep -qF "$work/libs/$name" "$work/a/err" || grep -qF "$name: " "$work/a/err" \
      || fail "report does not name $name"
  done
  grep -qxF "$BANNER" "$work/a/out" || fail "no banner before the failure"
  ! grep -qF "[GameDetector]" "$work/a/out" || fail "a detector was started"
  no_icon_folder_left a
  pass "without an indicator library start-up fails, no detector"
  ;;

with-watcher)
  # The desktop's path: the item registers with a watcher, which names it.
  start_watcher first
  launch a
  expect_registered first
  quit_and_expect_clean
  pass "with a watcher the tray registers itself and its menu works"
  ;;

late-indicator-connection)
  # The indicator library's own bus connection arrives after it has learnt
  # that the watcher exists: the item must register all the same.
  [ -f "$late_bus_library" ] || fail "no interposer library given"
  start_watcher first
  launch a LD_PRELOAD="$late_bus_library"
  expect_registered first
  quit_and_expect_clean
  pass "a late indicator connection still registers the item"
  ;;

watcher-starts-later)
  launch a
  find_menu "$PID_a" main_tray || { show_logs; fail "menu not exported"; }
  sleep 2
  start_watcher first
  expect_registered first
  quit_and_expect_clean
  pass "a watcher that starts after the program gets the item"
  ;;

watcher-restarts)
  # What a panel does when it restarts: the watcher goes and a new one comes.
  start_watcher first
  launch a
  expect_registered first
  kill "$WATCHER_PID"
  wait "$WATCHER_PID" 2>/dev/null || true
  wait_until 10 watcher_gone || fail "the first watcher did not go"
  start_watcher second
  expect_registered second
  quit_and_expect_clean
  pass "the item registers again with a restarted watcher"
  ;;

*) fail "unknown scenario $scenario" ;;
esac
