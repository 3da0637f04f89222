#!/usr/bin/env bash
# The Debian package, end to end: built by CPack from this build tree, checked
# (fields, file list, lintian, desktop entry, RPM release and epoch), installed
# for real with apt, then a lumivane: link opened through the desktop must start
# the installed program with the build tree hidden, and purging must leave
# nothing behind.
# Usage (inside tests/integration/in-session, as root): package_test.sh <build dir>
set -euo pipefail

build_dir=$(cd "$1" && pwd)
source_dir=$(cd "$(dirname "$0")/../../.." && pwd)
package=lumivane-desktop
entry=/usr/share/applications/com.lumivane.desktop.desktop
link=lumivane://open/home.html
capture_line="🎯 [DeepLink/CLI] Capturado: $link"

# Every file the package may ship, and nothing else: no desktop or icon cache,
# nothing from the build tree.
expected_files=(
  /usr/bin/lumivane
  "$entry"
  /usr/share/doc/$package/changelog.gz
  /usr/share/doc/$package/copyright
  /usr/share/icons/hicolor/128x128/apps/lumivane.png
  /usr/share/icons/hicolor/128x128@2/apps/lumivane.png
  /usr/share/icons/hicolor/32x32/apps/lumivane.png
)

fail() { echo "package test: $*" >&2; exit 1; }

if [ "$(id -u)" -ne 0 ]; then
  echo "package test: installing a package needs root; skipped"
  exit 77
fi

# One installation at a time on this machine, whichever build tree runs it.
exec 9>/run/lock/lumivane-package-test.lock
flock -w 500 9 || fail "another package test held the lock too long"

# dpkg's state of the package: empty or "not-installed" when it is unknown.
package_state() { dpkg-query -W -f='${db:Status-Status}' $package 2>/dev/null || true; }
case "$(package_state)" in
  "" | not-installed) ;;
  *) fail "$package is already on this machine; purge it first (apt-get purge $package)" ;;
esac

work=$(mktemp -d)
# apt reads the local package as its unprivileged user.
chmod 755 "$work"
installed=""
program_pid=""
cleanup() {
  if [ -n "$program_pid" ]; then kill "$program_pid" 2>/dev/null || true; fi
  if [ -n "$installed" ]; then
    apt-get purge -y -q -o DPkg::Lock::Timeout=300 $package >/dev/null 2>&1 || dpkg --purge $package
  fi
  rm -rf "$work"
}
trap cleanup EXIT
# A timeout's signal must still purge what was installed.
trap 'exit 1' TERM INT HUP
export DEBIAN_FRONTEND=noninteractive

# -- Build ------------------------------------------------------------------
cpack --config "$build_dir/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1 \
  || { cat "$work/cpack.log" >&2; fail "cpack failed"; }
deb=$(echo "$work"/out/${package}_*.deb)
[ -f "$deb" ] || fail "no .deb produced: $(ls "$work/out")"

# -- Fields -----------------------------------------------------------------
for field_value in Package=$package Version=1.0.3 Architecture=amd64; do
  field=${field_value%%=*}
  actual=$(dpkg-deb -f "$deb" "$field")
  [ "$actual" = "${field_value#*=}" ] || fail "$field is '$actual', expected '${field_value#*=}'"
done
depends=$(dpkg-deb -f "$deb" Depends)
# Computed from the binary, plus the indicator library that is only dlopen'ed.
for dependency in "libgtk-3-0 (" "libwebkit2gtk-4.1-0 (" "libc6 (" \
                  "libayatana-appindicator3-1 | libappindicator3-1"; do
  [[ "$depends" == *"$dependency"* ]] || fail "Depends lacks '$dependency': $depends"
done

# -- File list --------------------------------------------------------------
dpkg-deb -c "$deb" | awk '$1 !~ /^d/ {sub(/^\./, "", $6); print $6}' | sort >"$work/files"
printf '%s\n' "${expected_files[@]}" | sort >"$work/expected-files"
diff -u "$work/expected-files" "$work/files" >&2 || fail "unexpected file list"

# -- Debian's checker and the desktop entry validator -----------------------
# No errors and no warnings; the one warning kept is the missing manual page.
# lintian leaves scratch files in its temporary folder; keep them in ours.
TMPDIR="$work" lintian --fail-on error,warning --suppress-tags no-manual-page "$deb" >"$work/lintian.log" 2>&1 \
  || { cat "$work/lintian.log" >&2; fail "lintian found errors or warnings"; }
dpkg-deb -x "$deb" "$work/tree"
validation=$(desktop-file-validate "$work/tree$entry" 2>&1) || true
[ -z "$validation" ] || fail "desktop-file-validate: $validation"

# -- The RPM, built whenever rpmbuild is there ------------------------------
if command -v rpmbuild >/dev/null; then
  rpm_file=$(echo "$work"/out/${package}-*.rpm)
  [ -f "$rpm_file" ] || fail "rpmbuild is installed but no .rpm was produced"
  identity=$(rpm -qp --qf '%{NAME} %{VERSION} %{RELEASE} %{EPOCH}' "$rpm_file")
  [ "$identity" = "$package 1.0.3 1 0" ] || fail "RPM is '$identity'"
  rpm -qpR "$rpm_file" | grep -qxF 'libayatana-appindicator3.so.1()(64bit)' \
    || fail "RPM does not require the indicator library"
fi

# -- Install ----------------------------------------------------------------
installed=yes
apt-get install -y -q -o DPkg::Lock::Timeout=300 "$deb" >"$work/apt.log" 2>&1 \
  || { cat "$work/apt.log" >&2; fail "apt-get install failed"; }
for path in "${expected_files[@]}"; do
  [ -f "$path" ] || fail "$path was not installed"
done

handler=$(xdg-mime query default x-scheme-handler/lumivane)
[ "$handler" = "${entry##*/}" ] || fail "xdg-mime names '$handler' for x-scheme-handler/lumivane"

# Each icon decodes and has the size of its folder (scale 2 doubles it).
/usr/bin/python3 - /usr/share/icons/hicolor/*/apps/lumivane.png <<'EOF' || fail "icon check failed"
import re, sys
import gi
gi.require_version("GdkPixbuf", "2.0")
from gi.repository import GdkPixbuf

for path in sys.argv[1:]:
    width, height, scale = re.search(r"/(\d+)x(\d+)(?:@(\d+))?/apps/", path).groups()
    scale = int(scale or 1)
    image = GdkPixbuf.Pixbuf.new_from_file(path)
    expected = (int(width) * scale, int(height) * scale)
    if (image.get_width(), image.get_height()) != expected:
        sys.exit(f"{path}: {image.get_width()}x{image.get_height()}, expected {expected}")
EOF
[ "$(ls /usr/share/icons/hicolor/*/apps/lumivane.png | wc -l)" -eq 3 ] || fail "not three icons"

# -- A link through the desktop ---------------------------------------------
# The source and build trees are covered by empty folders for the program, so
# it can only run on what was installed.
open_link=(gio open "$link")
hidden=""
if unshare --mount --propagation private true 2>/dev/null; then
  open_link=(unshare --mount --propagation private -- sh -c \
    'mount -t tmpfs none "$1" && mount -t tmpfs none "$2" && shift 2 && exec "$@"' \
    sh "$build_dir" "$source_dir" "${open_link[@]}")
  hidden=yes
else
  echo "package test: note: no mount namespace here; the build tree stays visible"
fi
"${open_link[@]}" >"$work/program.log" 2>"$work/program.err" || fail "gio open failed: $(cat "$work/program.err")"

window=""
for _ in $(seq 1 600); do
  window=$(xdotool search --onlyvisible --name '^Lumivane$' 2>/dev/null | head -n1) || true
  [ -n "$window" ] && grep -qxF "$capture_line" "$work/program.log" && break
  sleep 0.1
done
grep -qxF "$capture_line" "$work/program.log" \
  || fail "no capture line; log: $(cat "$work/program.log") $(cat "$work/program.err")"
[ -n "$window" ] || fail "no window appeared"
program_pid=$(xdotool getwindowpid "$window")
[ "$(readlink "/proc/$program_pid/exe")" = /usr/bin/lumivane ] \
  || fail "the window belongs to $(readlink "/proc/$program_pid/exe")"
if [ -n "$hidden" ]; then
  # Field 5 is the mount point; the file-system type follows the lone "-".
  source_fs=$(awk -v dir="$source_dir" '$5 == dir { for (i = 6; i < NF; i++) if ($i == "-") print $(i + 1) }' \
              "/proc/$program_pid/mountinfo")
  [[ "$source_fs" == *tmpfs* ]] || fail "the program ran with the source tree visible"
fi

# The desktop ties the window to the entry through its WM_CLASS class part.
wm_class=$(xprop -id "$window" WM_CLASS | sed -n 's/.*= "[^"]*", "\([^"]*\)"$/\1/p')
startup_class=$(sed -n 's/^StartupWMClass=//p' "$entry")
[ -n "$wm_class" ] && [ "$wm_class" = "$startup_class" ] \
  || fail "window class '$wm_class', desktop entry StartupWMClass '$startup_class'"

kill "$program_pid"
for _ in $(seq 1 200); do [ -d "/proc/$program_pid" ] || break; sleep 0.1; done
[ -d "/proc/$program_pid" ] && fail "the program did not end on SIGTERM"
program_pid=""

# -- Purge ------------------------------------------------------------------
apt-get purge -y -q -o DPkg::Lock::Timeout=300 $package >"$work/apt.log" 2>&1 \
  || { cat "$work/apt.log" >&2; fail "apt-get purge failed"; }
installed=""
case "$(package_state)" in
  "" | not-installed) ;;
  *) fail "dpkg still has $package as $(package_state)" ;;
esac
for path in "${expected_files[@]}" /usr/share/doc/$package; do
  [ ! -e "$path" ] || fail "$path remains after purge"
done
if grep -rl lumivane /usr/share/applications/mimeinfo.cache >/dev/null 2>&1; then
  fail "the desktop database still names the scheme"
fi
[ -z "$(xdg-mime query default x-scheme-handler/lumivane)" ] || fail "xdg-mime still has a handler"
echo "package test: built, checked, installed, opened a link, purged"
