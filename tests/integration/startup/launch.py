"""Launching the real program and reading what it prints, with deadlines."""
import os
import signal
import subprocess
import tempfile
import time

READY_LINE = "🚀 Lumivane Desktop iniciado"


class Launch:
    """One running program, stdout and stderr captured into files."""

    def __init__(self, binary, args=(), env=None, stdout=None, workdir=None):
        self.workdir = workdir
        self.out_path = os.path.join(workdir, f"out-{time.monotonic_ns()}")
        self.err_path = self.out_path + ".err"
        self._out = open(self.out_path, "wb") if stdout is None else None
        self._err = open(self.err_path, "wb")
        self.proc = subprocess.Popen(
            [binary, *args],
            stdout=self._out if stdout is None else stdout,
            stderr=self._err,
            stdin=subprocess.DEVNULL,
            env=env,
        )

    def stdout_bytes(self):
        with open(self.out_path, "rb") as f:
            return f.read()

    def lines(self):
        # Only whole lines: a read may catch a line while it is being written.
        data = self.stdout_bytes()
        return data[: data.rfind(b"\n") + 1].decode("utf-8").splitlines()

    def stderr_text(self):
        with open(self.err_path, "rb") as f:
            return f.read().decode("utf-8", "replace")

    def wait_for_line(self, line, timeout=60):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            if line in self.lines():
                return True
            if self.proc.poll() is not None:
                return line in self.lines()
            time.sleep(0.02)
        return False

    def wait_exit(self, timeout=60):
        try:
            return self.proc.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            return None

    def stop(self):
        if self.proc.poll() is None:
            self.proc.send_signal(signal.SIGTERM)
            try:
                self.proc.wait(timeout=20)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait()
        for f in (self._out, self._err):
            if f:
                f.close()


def run_captured(argv, env, cwd=None, timeout=180):
    """Runs a program to its end (killed at the deadline): status, stdout lines, stderr."""
    with tempfile.TemporaryFile() as out, tempfile.TemporaryFile() as err:
        proc = subprocess.Popen(argv, stdout=out, stderr=err, stdin=subprocess.DEVNULL, env=env, cwd=cwd)
        try:
            rc = proc.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            proc.kill()
            rc = proc.wait()
        out.seek(0)
        err.seek(0)
        return rc, out.read().decode("utf-8", "replace").splitlines(), err.read().decode("utf-8", "replace")


def poll(predicate, timeout=30, interval=0.05):
    """The predicate's first truthy value within the deadline, else None."""
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        value = predicate()
        if value:
            return value
        time.sleep(interval)
    return None


def visible_windows(pid, name=None):
    """Ids of the visible X windows of process `pid`; `name`: a title pattern they must match."""
    command = ["xdotool", "search", "--all", "--onlyvisible", "--pid", str(pid)]
    if name:
        command += ["--name", name]
    return subprocess.run(command, capture_output=True, text=True).stdout.split()
