# Helpers for the tray tests: a window manager, polling, and the indicator's
# menu reached over D-Bus with gdbus. Sourced by tray_test.sh; needs a
# display and a session bus (tests/integration/in-session).

STARTED_PIDS=()
cleanup_started() {
  for pid in "${STARTED_PIDS[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${STARTED_PIDS[@]}"; do wait "$pid" 2>/dev/null || true; done
}
trap cleanup_started EXIT

fail() { echo "FAIL: $*" >&2; exit 1; }
pass() { echo "ok: $*"; }

# Pipelines end in grep -q only through a captured value: with pipefail, a
# writer cut short by grep's early exit would fail the pipeline.

# wait_until SECONDS COMMAND...: polls COMMAND every 50 ms until it succeeds.
wait_until() {
  local limit=$1; shift
  local deadline=$(( $(date +%s%N) + limit * 1000000000 ))
  until "$@"; do
    [ "$(date +%s%N)" -lt "$deadline" ] || return 1
    sleep 0.05
  done
}

# A window manager, stopped with the other processes the test started.
start_window_manager() {
  local pid
  pid=$("$(dirname "${BASH_SOURCE[0]}")/../start-window-manager") || fail "openbox did not start"
  STARTED_PIDS+=("$pid")
}

# Unique bus names owned by process $1, newest first.
bus_names_of() {
  local pid=$1 name owner
  gdbus call --session -d org.freedesktop.DBus -o /org/freedesktop/DBus \
      -m org.freedesktop.DBus.ListNames | grep -o "':[0-9.]*'" | tr -d "'" | sort -t. -k2 -n -r |
  while read -r name; do
    owner=$(timeout 1.5 gdbus call --session -d org.freedesktop.DBus -o /org/freedesktop/DBus \
              -m org.freedesktop.DBus.GetConnectionUnixProcessID "$name" 2>/dev/null |
            grep -o '[0-9][0-9]*' | tail -n1)
    if [ "$owner" = "$pid" ]; then echo "$name"; fi
  done
}

# find_menu PID ITEM: sets MENU_DEST to the bus name of process PID that
# exports the indicator item ITEM (its object-path element).
find_menu_once() {
  local pid=$1 item=$2 name
  for name in $(bus_names_of "$pid"); do
    local nodes
    nodes=$(timeout 1.5 gdbus introspect --session -d "$name" -o /org/ayatana/NotificationItem \
              2>/dev/null) || continue
    if grep -q "node $item " <<<"$nodes"; then
      MENU_DEST=$name
      return 0
    fi
  done
  return 1
}
find_menu() { wait_until 20 find_menu_once "$1" "$2"; }

# The menu's entries, one line each: "id|label|type|visible|enabled".
menu_entries() {
  local dest=$1 path=$2
  gdbus call --session -d "$dest" -o "$path" -m com.canonical.dbusmenu.GetLayout \
      -- 0 -1 "['label','type','visible','enabled']" |
  grep -o "<([0-9]*, {[^}]*}" | while read -r entry; do
    local id label type visible enabled
    id=$(sed -n 's/^<(\([0-9]*\),.*/\1/p' <<<"$entry")
    label=$(sed -n "s/.*'label': <'\([^']*\)'>.*/\1/p" <<<"$entry")
    type=$(sed -n "s/.*'type': <'\([^']*\)'>.*/\1/p" <<<"$entry")
    visible=$(sed -n "s/.*'visible': <\([a-z]*\)>.*/\1/p" <<<"$entry")
    enabled=$(sed -n "s/.*'enabled': <\([a-z]*\)>.*/\1/p" <<<"$entry")
    echo "$id|$label|${type:-standard}|${visible:-true}|${enabled:-true}"
  done
}

# click DEST PATH LABEL: activates the entry labelled LABEL. A click that ends
# the process may lose its reply, so the call's own status is not judged.
click() {
  local dest=$1 path=$2 label=$3 id
  id=$(menu_entries "$dest" "$path" | awk -F'|' -v l="$label" '$2==l{print $1}')
  [ -n "$id" ] || fail "no menu entry labelled '$label'"
  timeout 5 gdbus call --session -d "$dest" -o "$path" -m com.canonical.dbusmenu.Event \
      -- "$id" clicked '<int32 0>' 0 >/dev/null 2>&1 || true
}

map_state() { xwininfo -id "$1" 2>&1 | sed -n 's/.*Map State: //p'; }
is_unmapped() { [ "$(map_state "$1")" = IsUnMapped ]; }
is_viewable() { [ "$(map_state "$1")" = IsViewable ]; }
is_active() { [ "$(xdotool getactivewindow 2>/dev/null)" = "$1" ]; }
alive() { kill -0 "$1" 2>/dev/null; }
dead() { ! kill -0 "$1" 2>/dev/null; }
# The shown main window of process $1 (not the tray's fallback window, which
# has the same title).
main_window_of() { xdotool search --onlyvisible --pid "$1" --name '^Lumivane$' 2>/dev/null | head -n1; }
has_main_window() { [ -n "$(main_window_of "$1")" ]; }
count_lines() { grep -cxF -- "$2" "$1" || true; }
