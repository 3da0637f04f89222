"""Window "main" as the X server sees it: title, size, placement, limits."""
import os
import re
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "startup"))
from launch import READY_LINE, Launch, poll, visible_windows  # noqa: E402

BINARY = None


def run(*cmd):
    return subprocess.run(cmd, capture_output=True, text=True, check=True).stdout


class MainWindow(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.TemporaryDirectory()
        cls.launch = Launch(BINARY, workdir=cls.tmp.name)
        assert cls.launch.wait_for_line(READY_LINE), cls.launch.stderr_text()
        ids = poll(lambda: visible_windows(cls.launch.proc.pid), timeout=60)
        assert ids and len(ids) == 1, f"expected one visible window, got {ids}"
        cls.window = ids[0]
        screen = run("xwininfo", "-root")
        cls.screen = (int(re.search(r"Width: (\d+)", screen)[1]), int(re.search(r"Height: (\d+)", screen)[1]))

    @classmethod
    def tearDownClass(cls):
        cls.launch.stop()
        cls.tmp.cleanup()

    def info(self):
        text = run("xwininfo", "-id", self.window)
        field = lambda name: int(re.search(rf"{name}:\s+(-?\d+)", text)[1])  # noqa: E731
        return {"x": field("Absolute upper-left X"), "y": field("Absolute upper-left Y"),
                "width": field("Width"), "height": field("Height"), "text": text}

    def test_title(self):
        self.assertIn('_NET_WM_NAME(UTF8_STRING) = "Lumivane"', run("xprop", "-id", self.window, "_NET_WM_NAME"))
        self.assertIn('"Lumivane"', run("xprop", "-id", self.window, "WM_NAME"))

    def test_size_placement_and_visibility(self):
        info = self.info()
        self.assertEqual((info["width"], info["height"]), (1280, 800))
        self.assertEqual(info["x"], (self.screen[0] - 1280) // 2)
        self.assertEqual(info["y"], (self.screen[1] - 800) // 2)
        self.assertIn("Map State: IsViewable", info["text"])

    def test_has_the_keyboard_focus(self):
        focused = poll(lambda: run("xdotool", "getwindowfocus").strip() == self.window, timeout=10)
        self.assertTrue(focused, "window main did not take the focus")

    def test_minimum_size_and_no_maximum(self):
        hints = run("xprop", "-id", self.window, "WM_NORMAL_HINTS")
        self.assertIn("program specified minimum size: 900 by 600", hints)
        self.assertNotIn("maximum size", hints)


if __name__ == "__main__":
    BINARY = sys.argv.pop(1)
    unittest.main(verbosity=2)
