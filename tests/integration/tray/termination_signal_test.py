"""Termination signals: the clean-up runs, then the program dies by the signal.

What a session does at logout (SIGTERM), a terminal on Ctrl+C (SIGINT) or when
it closes (SIGHUP): the tray icon's folder must not outlive the program, and
the sender must see the death it asked for, whether the window is shown or
hidden in the tray.
"""
import os
import signal
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "startup"))
from launch import READY_LINE, Launch, poll, visible_windows  # noqa: E402

BINARY = None
HIDDEN_LINE = "[Tray] Ventana oculta, Lumivane sigue en el tray"
HERE = os.path.dirname(os.path.abspath(__file__))


def map_state(window):
    info = subprocess.run(["xwininfo", "-id", window], capture_output=True, text=True).stdout
    return next((line.split(":", 1)[1].strip() for line in info.splitlines() if "Map State:" in line), None)


def managed_windows():
    listing = subprocess.run(["wmctrl", "-l"], capture_output=True, text=True).stdout
    return [int(line.split()[0], 16) for line in listing.splitlines() if line]


class TerminationSignals(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.wm = int(subprocess.run([os.path.join(HERE, "..", "start-window-manager")], capture_output=True,
                                    text=True, check=True).stdout)

    @classmethod
    def tearDownClass(cls):
        os.kill(cls.wm, signal.SIGTERM)

    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory()
        self.addCleanup(self.tmp.cleanup)

    def launch(self, signal_handling):
        """Starts the program with private runtime and temporary folders and
        waits until its tray icon's folder exists and its window is shown."""
        runtime = tempfile.mkdtemp(dir=self.tmp.name)
        tmpdir = tempfile.mkdtemp(dir=self.tmp.name)
        env = dict(os.environ, XDG_RUNTIME_DIR=runtime, TMPDIR=tmpdir)
        launch = Launch("env", [signal_handling, BINARY], env=env, workdir=self.tmp.name)
        self.addCleanup(launch.stop)
        self.assertTrue(launch.wait_for_line(READY_LINE), launch.stderr_text())
        folders = poll(lambda: [n for n in os.listdir(runtime) if n.startswith("tray-icon-")], timeout=20)
        self.assertEqual(len(folders or []), 1, f"no icon folder in the runtime folder: {os.listdir(runtime)}")
        windows = poll(lambda: visible_windows(launch.proc.pid, "^Lumivane$"), timeout=30)
        self.assertTrue(windows, "main window never shown")
        return launch, runtime, tmpdir, windows[0]

    def hide(self, launch, window):
        # A close request reaches only a window the window manager manages.
        self.assertTrue(poll(lambda: int(window) in managed_windows(), timeout=10), "window never managed")
        subprocess.run(["wmctrl", "-i", "-c", window], check=True)
        self.assertTrue(poll(lambda: map_state(window) == "IsUnMapped", timeout=10), map_state(window))
        self.assertTrue(launch.wait_for_line(HIDDEN_LINE, timeout=10))

    def expect_ended_by(self, launch, sent, folders):
        status = launch.wait_exit(timeout=30)
        self.assertEqual(status, -sent, f"status {status}; stderr:\n{launch.stderr_text()}")
        for folder in folders:
            self.assertEqual(os.listdir(folder), [], f"left behind in {folder}")

    def test_each_signal_cleans_up_and_ends_the_program_by_that_signal(self):
        for sent in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP):
            for hidden in (False, True):
                with self.subTest(signal=sent.name, window="hidden" if hidden else "shown"):
                    launch, runtime, tmpdir, window = self.launch("--default-signal=HUP,INT,TERM")
                    if hidden:
                        self.hide(launch, window)
                    launch.proc.send_signal(sent)
                    self.expect_ended_by(launch, sent, [runtime, tmpdir])

    def test_a_signal_ignored_at_launch_stays_ignored(self):
        # As under nohup: the hang-up passes unnoticed (the program still
        # answers a close request after it); a later SIGTERM still ends the
        # program, by SIGTERM.
        launch, runtime, tmpdir, window = self.launch("--ignore-signal=HUP")
        launch.proc.send_signal(signal.SIGHUP)
        self.hide(launch, window)
        self.assertIsNone(launch.proc.poll())
        launch.proc.send_signal(signal.SIGTERM)
        self.expect_ended_by(launch, signal.SIGTERM, [runtime, tmpdir])


if __name__ == "__main__":
    BINARY = sys.argv.pop(1)
    unittest.main(verbosity=2)
