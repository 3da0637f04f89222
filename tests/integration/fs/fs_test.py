"""What a page of the real program can reach through the fs module.

Runs fs_harness (the program's real composition) against a local web server:
the web engine's data stays out of reach, a folder swapped for a link never
leads outside the scope, and for a table of environments the program starts
with the scope's folders where the XDG rules put them. The program itself
shows the same start-up and the failure when no home exists at all.
"""
import concurrent.futures
import http.server
import json
import os
import pwd
import signal
import subprocess
import sys
import tempfile
import threading

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "startup"))
from launch import READY_LINE, Launch, poll, run_captured  # noqa: E402

HARNESS, PROGRAM = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
IDENTIFIER = "com.lumivane.desktop"
failures = 0


def check(name, ok, detail=""):
    global failures
    print(("ok - " if ok else "not ok - ") + name + ("" if ok else "\n    " + str(detail)), flush=True)
    if not ok:
        failures += 1


# The framed page fills its own origin's storage, registers a service worker
# and tells the start page what worked.
FRAMED = b"""<!doctype html><title>framed</title><script>
(async () => {
  const done = [];
  localStorage.setItem('k', 'v'); sessionStorage.setItem('s', 'v'); done.push('web storage');
  await new Promise((resolve, reject) => {
    const open = indexedDB.open('db', 1);
    open.onupgradeneeded = () => open.result.createObjectStore('st');
    open.onerror = () => reject(open.error);
    open.onsuccess = () => { const t = open.result.transaction('st', 'readwrite');
      t.objectStore('st').put('x', 'y'); t.oncomplete = resolve; t.onerror = () => reject(t.error); };
  });
  done.push('indexeddb');
  await (await caches.open('c')).put('/kept', new Response('kept')); done.push('cache storage');
  await navigator.serviceWorker.register('/sw.js'); await navigator.serviceWorker.ready; done.push('service worker');
  done.push((await (await fetch('/data.json')).json()).secret);
  parent.postMessage('framed: ' + done.join(','), '*');
})().catch(e => parent.postMessage('framed failed: ' + e, '*'));
</script>"""

ROUTES = {
    "/data.json": ("application/json", b'{"secret":"cached response body"}'),
    "/opaque.json": ("application/json", b'{"secret":"opaque body"}'),
    "/page.html": ("text/html", FRAMED),
    "/sw.js": ("text/javascript", b"self.addEventListener('fetch', () => {});"),
}


class Server(http.server.BaseHTTPRequestHandler):
    def do_GET(self):
        content_type, body = ROUTES.get(self.path.split("?")[0], ("text/plain", b"none"))
        self.send_response(200)
        self.send_header("Content-Type", content_type)
        self.send_header("Content-Length", str(len(body)))
        # Cacheable, readable from the app's origin, and with a cookie.
        self.send_header("Cache-Control", "max-age=3600")
        self.send_header("Access-Control-Allow-Origin", "*")
        self.send_header("Set-Cookie", "session=1; Max-Age=3600; Path=/")
        self.end_headers()
        self.wfile.write(body)

    def log_message(self, *args):
        pass


def run(args, env, cwd=None):
    return run_captured([HARNESS, *args], env, cwd=cwd, timeout=240)


def harness_checks(label, args, env):
    rc, lines, err = run(args, env)
    for line in lines:
        if line.startswith(("ok - ", "not ok - ", "    ", "race: ", "engine files")):
            print(f"  [{label}] {line}")
    check(f"{label}: every check passes, status 0", rc == 0, f"status {rc}\n{err[-3000:]}")
    return lines


def xdg_cases(root):
    """(name, changes to the environment, expected base folders) for each case."""
    home = os.path.join(root, "home")
    password_home = pwd.getpwuid(os.getuid()).pw_dir
    base = {"HOME": home, "XDG_CONFIG_HOME": os.path.join(root, "xdg", "config"),
            "XDG_DATA_HOME": os.path.join(root, "xdg", "data"), "XDG_CACHE_HOME": os.path.join(root, "xdg", "cache")}
    expected = {"home": home, "config": base["XDG_CONFIG_HOME"], "data": base["XDG_DATA_HOME"],
                "cache": base["XDG_CACHE_HOME"]}
    defaults = {"XDG_CONFIG_HOME": ("config", ".config"), "XDG_DATA_HOME": ("data", ".local/share"),
                "XDG_CACHE_HOME": ("cache", ".cache")}
    cases = [("all absolute", {}, expected)]
    for variable, (key, default) in defaults.items():
        for kind, value in (("empty", ""), ("relative", "relative/folder"), ("unset", None)):
            cases.append((f"{variable} {kind}", {variable: value}, {**expected, key: os.path.join(home, default)}))
    # The home only matters where nothing else is set; the folders stay put.
    for kind, value in (("empty", ""), ("unset", None), ("relative", "home")):
        cases.append((f"HOME {kind}", {"HOME": value}, {**expected, "home": password_home}))
    return base, cases


def environment(base, changes):
    env = {**os.environ, **base}
    for name, value in changes.items():
        if value is None:
            env.pop(name, None)
        else:
            env[name] = value
    return env


def check_xdg_case(root, base, case):
    name, changes, expected = case
    workdir = tempfile.mkdtemp(dir=root)  # where a relative folder would land
    rc, lines, err = run(["dirs"], environment(base, changes), cwd=workdir)
    got = next((json.loads(line[len("dirs: "):]) for line in lines if line.startswith("dirs: ")), None)
    app = {key: os.path.join(expected[key], IDENTIFIER) for key in ("config", "data", "cache")}
    want = {"config": app["config"], "data": app["data"], "localData": app["data"], "cache": app["cache"],
            "log": os.path.join(app["data"], "logs"), "home": expected["home"],
            "madeByPage": True, "engine": os.path.join(app["data"], "storage"), "engineExists": True}
    failed = [line for line in lines if line.startswith(("not ok - ", "    "))]
    detail = f"status {rc}; got {got}; wanted {want}\n" + "\n".join(failed) + f"\n{err[-1500:]}"
    return [(f"{name}: starts and the scope's folders are where the XDG rules put them", rc == 0 and got == want,
             detail),
            (f"{name}: nothing made in the working folder", not os.listdir(workdir), os.listdir(workdir))]


def check_program(root, base):
    # The fault as it was first seen: a relative data folder stopped start-up.
    env = environment(base, {"XDG_DATA_HOME": "relative/data"})
    app = Launch(PROGRAM, env=env, workdir=tempfile.mkdtemp(dir=root))
    try:
        started = app.wait_for_line(READY_LINE, timeout=60)
        check("the program starts with a relative XDG_DATA_HOME", started, app.stderr_text()[-2000:])
        engine = os.path.join(base["HOME"], ".local/share", IDENTIFIER, "storage")
        check("its web engine keeps its data under the default data folder",
              poll(lambda: os.path.isdir(engine), timeout=30), engine)
    finally:
        app.stop()

    if os.getuid() != 0:
        print("ok - # SKIP no home at all: needs root to run as a user the password database does not know")
        return
    stranger = 54321
    try:
        pwd.getpwuid(stranger)
        print(f"ok - # SKIP no home at all: user {stranger} exists here")
        return
    except KeyError:
        pass
    env = environment(base, {"HOME": None})
    proc = subprocess.run([PROGRAM], env=env, user=stranger, cwd="/", stdin=subprocess.DEVNULL,
                          capture_output=True, timeout=120)
    err = proc.stderr.decode("utf-8", "replace")
    check("with no absolute home anywhere start-up fails, saying so",
          proc.returncode == -signal.SIGABRT and "Error al iniciar Lumivane: the user's home folder is unknown" in err,
          f"status {proc.returncode}\n{err[-2000:]}")


def main():
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Server)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    env = {**os.environ, "FS_TEST_HTTP": f"http://127.0.0.1:{server.server_address[1]}"}
    harness_checks("engine data", ["engine-data"], env)
    harness_checks("race", ["race"], os.environ.copy())
    server.shutdown()

    with tempfile.TemporaryDirectory(prefix="fs-xdg-") as root:
        base, cases = xdg_cases(root)
        with concurrent.futures.ThreadPoolExecutor(max_workers=2) as pool:
            for results in pool.map(lambda case: check_xdg_case(root, base, case), cases):
                for name, ok, detail in results:
                    check(name, ok, detail)
        check_program(root, base)
    print(f"{failures} failure(s)")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
