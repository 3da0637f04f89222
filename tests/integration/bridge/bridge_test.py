"""The bridge and the native commands end to end, in the real web view.

Runs bridge_harness (the program's real composition) and checks what it
prints and how it ends: the page-side checks with and without a start-up deep
link, a page from a local web server, the detector's lines, and exit_app with
the window shown or hidden.
"""
import http.server
import os
import sys
import tempfile
import threading
import time

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "startup"))
from launch import READY_LINE, Launch, run_captured  # noqa: E402

HARNESS = sys.argv[1]
PROGRAM = sys.argv[2] if len(sys.argv) > 2 else None
STARTED = "[GameDetector] 🎮 Iniciado"
STOPPED = "[GameDetector] Detenido"
failures = 0


def check(name, ok, detail=""):
    global failures
    print(("ok - " if ok else "not ok - ") + name + ("" if ok else "\n    " + detail), flush=True)
    if not ok:
        failures += 1


# Framed in the shell's own page, this reports what it could reach.
FRAME = b"""<!doctype html><title>frame</title><script>
const seen = [typeof window.webkit, typeof window.shellBridge, typeof window.shellInternals];
try {
  parent.document.dispatchEvent(new CustomEvent('shell:invoke-request', {detail: '1\\n{"command":"exit_app"}'}));
  seen.push('reached the top document');
} catch (e) { seen.push(e.name); }
parent.postMessage(JSON.stringify(seen), '*');
</script>"""


# A remote page that floods the shell with calls a local page could make, and
# follows a link once the shell has refused a few hundred of them, flooding on
# until it is gone.
FLOOD = b"""<!doctype html><title>flood</title><script>
function startFlood(appdata, target) {
  let refused = 0, n = 0, leaving = false;
  const slice = () => {
    const t = performance.now();
    while (performance.now() - t < 4) {
      const i = n++;
      shellBridge.core.invoke('plugin:fs|mkdir', {path: appdata + '/remote-' + i, options: {recursive: true}})
        .catch(() => refused++);
      shellBridge.core.invoke('get_app_info', {probe: 'remote'}).catch(() => refused++);
    }
    if (refused >= 300 && !leaving) {
      leaving = true;
      location.href = target;
    }
    setTimeout(slice, 0);
  };
  slice();
}
</script><p>flood</p>"""


class RemotePage(http.server.BaseHTTPRequestHandler):
    def do_GET(self):
        if self.path.startswith("/redirect"):
            self.send_response(302)
            self.send_header("Location", "app://localhost/index.html")
            self.send_header("Content-Length", "0")
            self.end_headers()
            return
        if self.path.startswith("/frame"):
            body = FRAME
        elif self.path.startswith("/flood"):
            body = FLOOD
        else:
            body = b"<!doctype html><title>remote</title><p>remote</p>"
        self.send_response(200)
        self.send_header("Content-Type", "text/html")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        if self.path.startswith("/slow"):
            # The answer has begun but its page comes late: the navigation is
            # under way while the page that started it is still on screen.
            self.wfile.flush()
            time.sleep(1.5)
        self.wfile.write(body)

    def log_message(self, *args):
        pass


def run(args, env=None, timeout=180):
    return run_captured([HARNESS, *args], {**os.environ, **(env or {})}, timeout=timeout)


def page_checks(label, args, env=None):
    rc, lines, err = run(["checks", *args], env)
    for line in lines:
        if line.startswith(("ok - ", "not ok - ", "    ")):
            print(f"  [{label}] {line}")
    check(f"{label}: every page check passes, status 0", rc == 0, f"status {rc}\n{err[-3000:]}")
    check(f"{label}: no WebKit critical warnings", "CRITICAL" not in err, err[-2000:])
    # The detector runs from the set-up hook; the page stops it, and it prints
    # its stop line at its next check.
    check(f"{label}: detector started at launch", STARTED in lines, "\n".join(lines[-20:]))
    if STARTED in lines:
        started = lines.index(STARTED)
        stop_request = next((i for i, l in enumerate(lines) if l.startswith("ok - stop_game_detector")), None)
        check(f"{label}: one start line", lines.count(STARTED) == 1, "\n".join(lines))
        check(f"{label}: stop line after the page's stop",
              stop_request is not None and STOPPED in lines[stop_request:] and lines.count(STOPPED) == 1
              and started < stop_request, "\n".join(lines))


def real_program_starts_the_detector():
    """The real program runs the detector from its set-up hook at every launch."""
    with tempfile.TemporaryDirectory() as tmp:
        launch = Launch(PROGRAM, workdir=tmp)
        launch.wait_for_line(STARTED)
        lines = launch.lines()
        launch.stop()
    check("real program: detector start line after the banner",
          STARTED in lines and READY_LINE in lines and lines.index(READY_LINE) < lines.index(STARTED),
          "\n".join(lines))


def main():
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), RemotePage)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    remote = f"http://127.0.0.1:{server.server_address[1]}/page.html"

    page_checks("with link", ["lumivane://join/abc?x=1"],
                {"BRIDGE_REMOTE_URL": remote, "COMPUTERNAME": "caja-\"7\""})
    page_checks("without link", [], {})

    for mode in ("exit-shown", "exit-hidden"):
        rc, lines, err = run([mode], timeout=120)
        check(f"{mode}: exit_app ends the process with status 0", rc == 0 and "exit requested from the page" in lines,
              f"status {rc}\n" + "\n".join(lines[-10:]) + "\n" + err[-2000:])
    if PROGRAM:
        real_program_starts_the_detector()
    server.shutdown()
    print(f"{failures} failure(s)")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
