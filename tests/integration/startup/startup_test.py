"""The real program's start-up: log lines, their order, and its failures."""
import os
import signal
import subprocess
import sys
import tempfile
import unittest

from launch import READY_LINE, Launch, poll, visible_windows

BINARY = None
FAIL_ALLOCATION_LIBRARY = None
ARGS_PREFIX = "🔍 [Boot] CLI args: "
CAPTURE_PREFIX = "🎯 [DeepLink/CLI] Capturado: "


def read_text(path):
    # Polled while the program writes: a line caught half-written must not
    # raise; once the program has ended the text is whole.
    with open(path, encoding="utf-8", errors="replace") as f:
        return f.read()


def quoted(*elements):
    return ARGS_PREFIX + "[" + ", ".join(elements) + "]"


class StartupLog(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory()
        self.launches = []

    def tearDown(self):
        for launch in self.launches:
            launch.stop()
        self.tmp.cleanup()

    def launch(self, *args, **kwargs):
        launch = Launch(BINARY, args, workdir=self.tmp.name, **kwargs)
        self.launches.append(launch)
        return launch

    def test_lines_and_their_order(self):
        q = f'"{BINARY}"'
        cases = [
            ("no argument", [], [quoted(q), READY_LINE]),
            ("one deep link", ["lumivane://open/home.html"],
             [quoted(q, '"lumivane://open/home.html"'), CAPTURE_PREFIX + "lumivane://open/home.html",
              READY_LINE]),
            ("two deep links, the first wins", ["lumivane://a", "lumivane://b"],
             [quoted(q, '"lumivane://a"', '"lumivane://b"'), CAPTURE_PREFIX + "lumivane://a", READY_LINE]),
            ("after another argument", ["--x", "lumivane://a"],
             [quoted(q, '"--x"', '"lumivane://a"'), CAPTURE_PREFIX + "lumivane://a", READY_LINE]),
            ("the prefix alone", ["lumivane://"],
             [quoted(q, '"lumivane://"'), CAPTURE_PREFIX + "lumivane://", READY_LINE]),
            ("not a deep link", ["LUMIVANE://a", "lumivane:/a", " lumivane://a"],
             [quoted(q, '"LUMIVANE://a"', '"lumivane:/a"', '" lumivane://a"'), READY_LINE]),
            ("escaped in the list, raw in the capture", ['lumivane://a"b\\c\td'],
             [quoted(q, '"lumivane://a\\"b\\\\c\\td"'), CAPTURE_PREFIX + 'lumivane://a"b\\c\td', READY_LINE]),
        ]
        for name, args, expected in cases:
            with self.subTest(name):
                launch = self.launch(*args)
                self.assertTrue(launch.wait_for_line(READY_LINE), launch.stderr_text())
                self.assertEqual(launch.lines()[: len(expected)], expected)
                self.assertEqual(sum(l.startswith(CAPTURE_PREFIX) for l in launch.lines()),
                                 sum(e.startswith(CAPTURE_PREFIX) for e in expected))
                launch.stop()

    def test_argument_zero_is_scanned(self):
        env = dict(os.environ)
        proc_out = os.path.join(self.tmp.name, "argv0")
        with open(proc_out, "wb") as out:
            proc = subprocess.Popen(["lumivane://self", "lumivane://a"], executable=BINARY,
                                    stdout=out, stderr=subprocess.DEVNULL, env=env)
            try:
                self.assertTrue(poll(lambda: READY_LINE in read_text(proc_out)))
            finally:
                proc.terminate()
                proc.wait()
        lines = read_text(proc_out).splitlines()
        self.assertEqual(lines[:2], [quoted('"lumivane://self"', '"lumivane://a"'),
                                     CAPTURE_PREFIX + "lumivane://self"])

    def test_lines_reach_a_pipe_while_running(self):
        # Nothing is held back in a buffer: each line is readable from the
        # pipe as soon as it is written, long before the process ends.
        proc = subprocess.Popen([BINARY, "lumivane://p"], stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                                stdin=subprocess.DEVNULL)
        try:
            got = []
            while READY_LINE not in got:
                line = proc.stdout.readline()
                if not line:
                    break
                got.append(line.decode("utf-8").rstrip("\n"))
            self.assertEqual(got[:3], [quoted(f'"{BINARY}"', '"lumivane://p"'), CAPTURE_PREFIX + "lumivane://p",
                                       READY_LINE])
            self.assertIsNone(proc.poll())
        finally:
            proc.terminate()
            proc.wait()
            proc.stdout.close()

    def test_non_utf8_argument_aborts_before_any_output(self):
        launch = Launch(BINARY, [b"ok", b"lumivane://\xff"], workdir=self.tmp.name)
        self.launches.append(launch)
        self.assertEqual(launch.wait_exit(), -signal.SIGABRT)
        self.assertEqual(launch.stdout_bytes(), b"")
        self.assertIn("not valid UTF-8", launch.stderr_text())
        self.assertIn("\\xff", launch.stderr_text())

    def test_pipe_whose_reader_has_gone_aborts(self):
        read_end, write_end = os.pipe()
        os.close(read_end)
        try:
            launch = self.launch(stdout=write_end)
        finally:
            os.close(write_end)
        self.assertEqual(launch.wait_exit(), -signal.SIGABRT)
        self.assertIn("stdout", launch.stderr_text())

    def test_stdout_closed_at_launch_runs(self):
        out = os.path.join(self.tmp.name, "closed")
        err = open(out + ".err", "wb")
        proc = subprocess.Popen([BINARY, "lumivane://a"], stdin=subprocess.DEVNULL, stderr=err,
                                preexec_fn=lambda: os.close(1), close_fds=True)
        try:
            window = poll(lambda: visible_windows(proc.pid, "^Lumivane$"), timeout=60)
            self.assertTrue(window, "no window appeared")
            self.assertIsNone(proc.poll())
        finally:
            proc.terminate()
            self.assertEqual(proc.wait(), -signal.SIGTERM)
            err.close()

    def test_no_display(self):
        env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
        launch = self.launch("lumivane://x", env=env)
        self.assertEqual(launch.wait_exit(), -signal.SIGABRT)
        self.assertEqual(launch.lines(), [quoted(f'"{BINARY}"', '"lumivane://x"'),
                                          CAPTURE_PREFIX + "lumivane://x"])
        self.assertIn("Failed to initialize gtk backend!: ", launch.stderr_text())

    def test_context_thread_refused(self):
        # An address-space limit that leaves room for the program but not for
        # an 8 MiB stack; found by bisection, as library sizes vary.
        import resource

        env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}

        def attempt(kib):
            limit = kib * 1024
            proc = subprocess.run(
                [BINARY], capture_output=True, env=env, timeout=60,
                preexec_fn=lambda: resource.setrlimit(resource.RLIMIT_AS, (limit, limit)))
            return proc

        low, high = 100_000, 4_000_000  # KiB: too small to load / enough to reach the toolkit
        found = None
        for _ in range(24):
            mid = (low + high) // 2
            proc = attempt(mid)
            err = proc.stderr.decode("utf-8", "replace")
            if "unable to create thread with 8MiB stack: " in err:
                found = proc
                break
            if "Failed to initialize gtk backend!" in err:
                high = mid
            else:
                low = mid
        self.assertIsNotNone(found, "no limit made thread creation fail")
        self.assertEqual(found.returncode, -signal.SIGABRT)
        self.assertEqual(found.stdout.decode("utf-8").splitlines(), [quoted(f'"{BINARY}"')])
        self.assertIn("thread 'main'", found.stderr.decode("utf-8", "replace"))

    def test_allocation_failure_on_the_context_thread(self):
        env = dict(os.environ, LD_PRELOAD=FAIL_ALLOCATION_LIBRARY, FAIL_ALLOCATION_ON_THREAD="gen-app-context")
        launch = self.launch(env=env)
        self.assertEqual(launch.wait_exit(), -signal.SIGABRT)
        self.assertEqual(launch.lines(), [quoted(f'"{BINARY}"')])
        self.assertRegex(launch.stderr_text(),
                         r"^thread 'gen-app-context' failed at [^\n]+:[0-9]+:\n"
                         r"uncaught exception of type std::bad_alloc: std::bad_alloc\n$")

    def test_two_launches_are_two_processes(self):
        first = self.launch("lumivane://one")
        second = self.launch("lumivane://two")
        for launch in (first, second):
            self.assertTrue(launch.wait_for_line(READY_LINE), launch.stderr_text())
        self.assertIsNone(first.proc.poll())
        self.assertIsNone(second.proc.poll())
        for launch in (first, second):
            windows = poll(lambda: visible_windows(launch.proc.pid, "^Lumivane$"))
            self.assertEqual(len(windows or []), 1)


if __name__ == "__main__":
    BINARY = sys.argv.pop(1)
    FAIL_ALLOCATION_LIBRARY = sys.argv.pop(1)
    unittest.main(verbosity=2)
