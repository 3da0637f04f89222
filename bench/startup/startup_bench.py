#!/usr/bin/env python3
"""Start-up time and idle memory of the program against a bare GTK window with
one web view loading the same page from a custom scheme, in the same run.

Run inside a display session, for example:
  tests/integration/in-session python3 bench/startup/startup_bench.py build/release [rounds]

Times are from just before exec to the moment the driver reads a line:
  program   the argument line and "🚀 Lumivane Desktop iniciado" (the real binary)
  probe     "setup" and "loaded": the product's start-up, assembled the same
            way from the shell library, reporting load-finished of "main"
  bare      "shown" and "loaded"; "bare dark" is the same window in the dark
            theme, as window "main" is configured: the like-for-like baseline
Memory: VmRSS of the UI process itself, 2 s after "loaded" (program: after
its ready line), without the web engine's helper processes.
"""
import os
import select
import signal
import statistics
import subprocess
import sys
import tempfile
import time

READY = "🚀 Lumivane Desktop iniciado"
ARGS = "🔍 [Boot] CLI args: "
IDLE_SECONDS = 2.0


def launch(cmd, wanted, env):
    """Runs cmd; returns ({line: seconds since exec}, rss_kib at idle)."""
    start = time.monotonic()
    proc = subprocess.Popen(cmd, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                            stdin=subprocess.DEVNULL, env=env)
    seen = {}
    buffer = b""
    deadline = start + 60
    try:
        while len(seen) < len(wanted) and time.monotonic() < deadline:
            ready, _, _ = select.select([proc.stdout], [], [], 0.5)
            if not ready:
                if proc.poll() is not None:
                    break
                continue
            chunk = os.read(proc.stdout.fileno(), 65536)
            now = time.monotonic()
            if not chunk:
                break
            buffer += chunk
            while b"\n" in buffer:
                line, buffer = buffer.split(b"\n", 1)
                text = line.decode("utf-8", "replace")
                for key in wanted:
                    if text.startswith(key) and key not in seen:
                        seen[key] = now - start
        if len(seen) < len(wanted):
            raise RuntimeError(f"{cmd[0]}: saw only {sorted(seen)}")
        time.sleep(IDLE_SECONDS)  # idle period before reading memory
        with open(f"/proc/{proc.pid}/status") as f:
            rss = next(int(l.split()[1]) for l in f if l.startswith("VmRSS:"))
        return seen, rss
    finally:
        proc.send_signal(signal.SIGTERM)
        try:
            proc.wait(timeout=10)
        except subprocess.TimeoutExpired:
            proc.kill()
            proc.wait()


def main():
    build = sys.argv[1] if len(sys.argv) > 1 else "build/release"
    rounds = int(sys.argv[2]) if len(sys.argv) > 2 else 7
    program = os.path.join(build, "src/app/lumivane")
    probe = os.path.join(build, "bench/startup/bench_startup_probe")
    bare = os.path.join(build, "bench/startup/bench_bare_webview")
    results = {k: [] for k in ("program args line", "program ready", "probe setup", "probe loaded", "bare shown",
                               "bare loaded", "bare dark shown", "bare dark loaded",
                               "program rss", "probe rss", "bare rss", "bare dark rss")}
    with tempfile.TemporaryDirectory() as home:
        # A private home so no run sees another's web-engine data.
        env = dict(os.environ, HOME=home, XDG_DATA_HOME=home + "/data", XDG_CACHE_HOME=home + "/cache",
                   XDG_CONFIG_HOME=home + "/config")
        for _ in range(rounds):
            # Alternate so drift in machine load touches both sides alike.
            seen, rss = launch([bare], {"shown", "loaded"}, env)
            results["bare shown"].append(seen["shown"])
            results["bare loaded"].append(seen["loaded"])
            results["bare rss"].append(rss)
            seen, rss = launch([bare, "--dark"], {"shown", "loaded"}, env)
            results["bare dark shown"].append(seen["shown"])
            results["bare dark loaded"].append(seen["loaded"])
            results["bare dark rss"].append(rss)
            seen, rss = launch([probe], {"setup", "loaded"}, env)
            results["probe setup"].append(seen["setup"])
            results["probe loaded"].append(seen["loaded"])
            results["probe rss"].append(rss)
            seen, rss = launch([program], {ARGS, READY}, env)
            results["program args line"].append(seen[ARGS])
            results["program ready"].append(seen[READY])
            results["program rss"].append(rss)

    med = {k: statistics.median(v) for k, v in results.items()}
    print(f"rounds: {rounds} (medians; min-max in brackets)")
    for key in ("bare shown", "bare loaded", "bare dark shown", "bare dark loaded", "probe setup", "probe loaded", "program args line", "program ready"):
        v = results[key]
        print(f"  exec -> {key:18s} {med[key] * 1000:7.1f} ms  [{min(v) * 1000:.1f}-{max(v) * 1000:.1f}]")
    for key in ("bare rss", "bare dark rss", "probe rss", "program rss"):
        v = results[key]
        print(f"  idle {key:16s} {med[key] / 1024:7.1f} MiB [{min(v) / 1024:.1f}-{max(v) / 1024:.1f}]")
    print(f"ratio load finished  (probe / bare dark):          {med['probe loaded'] / med['bare dark loaded']:.3f}"
          "  (goal <= 1.10)")
    print(f"ratio load finished  (probe / bare light):         {med['probe loaded'] / med['bare loaded']:.3f}")
    print(f"ratio ready vs shown (program / bare dark shown):  {med['program ready'] / med['bare dark shown']:.3f}")
    print(f"ratio idle RSS       (program / bare dark):        {med['program rss'] / med['bare dark rss']:.3f}")


if __name__ == "__main__":
    main()
