"""The Python module against the batch tool, byte for byte.

Run with the module's folder on PYTHONPATH and BITMAP_EXPAND naming the batch tool.
"""

import os
import re
import struct
import subprocess
import tempfile
import threading
import time
import unittest
import zlib

import numpy as np

import bitmap_expansion

BATCH_TOOL = os.environ["BITMAP_EXPAND"]


def bmp_bytes(rgb):
    """A 24-bit BMP of an H x W x 3 array, rows bottom-up, each padded to 4 bytes."""
    height, width, _ = rgb.shape
    row_bytes = (3 * width + 3) // 4 * 4
    rows = bytearray()
    for row in rgb[::-1]:
        line = row[:, ::-1].tobytes()  # blue, green, red
        rows += line + b"\0" * (row_bytes - len(line))
    header = struct.pack("<2sIHHI", b"BM", 54 + len(rows), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(rows), 0, 0, 0, 0)
    return header + info + bytes(rows)


def png_bytes(rgba):
    """An 8-bit RGBA PNG of an H x W x 4 array."""
    height, width, _ = rgba.shape

    def chunk(kind, data):
        return (struct.pack(">I", len(data)) + kind + data +
                struct.pack(">I", zlib.crc32(kind + data)))

    raw = b"".join(b"\0" + row.tobytes() for row in rgba)
    return (b"\x89PNG\r\n\x1a\n" +
            chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b""))


def rgb_of_stored_bmp(data):
    """The red, green and blue of a 32-bit BMP as the batch tool stores it."""
    offset, = struct.unpack_from("<I", data, 10)
    width, height = struct.unpack_from("<ii", data, 18)
    words = np.frombuffer(data, np.uint8, 4 * width * height, offset)
    return words.reshape(height, width, 4)[::-1, :, 2::-1]


class ModuleAgainstBatchTool(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.TemporaryDirectory()
        self.addCleanup(self.folder.cleanup)
        self.random = np.random.default_rng(39)

    def path(self, name):
        return os.path.join(self.folder.name, name)

    def batch_tool(self, source_bytes, name, factor):
        """The batch tool's result for a source file of these bytes, as an RGB array."""
        with open(self.path(name), "wb") as source:
            source.write(source_bytes)
        output = self.path(f"tool-{factor}-{name}.bmp")
        subprocess.run([BATCH_TOOL, "--factor", str(factor), self.path(name), output],
                       check=True, stdout=subprocess.DEVNULL)
        with open(output, "rb") as result:
            return rgb_of_stored_bmp(result.read())

    def pixels(self, height, width, channels):
        return self.random.integers(0, 256, (height, width, channels), dtype=np.uint8)

    def test_arrays_of_any_strides_give_the_batch_tools_result(self):
        base = self.pixels(31, 44, 3)
        views = {
            "contiguous": base[:17, :23],
            "every other row, columns reversed": base[::2, ::-2],
            "channels reversed": base[:9, :7, ::-1],
            "column-major": np.asfortranarray(base[:12, :19]),
            "rows of a wider array": self.pixels(6, 9, 4)[:, :, :3],
            # Enlarged in several bands on one thread (a few megabytes each).
            "tall": self.pixels(701, 257, 3),
        }
        for factor in (2, 3):
            for name, view in views.items():
                with self.subTest(factor=factor, view=name):
                    expected = self.batch_tool(bmp_bytes(np.ascontiguousarray(view)),
                                               "source.bmp", factor)
                    result = bitmap_expansion.expand(view, factor)
                    self.assertEqual(result.dtype, np.uint8)
                    self.assertEqual(result.shape, (factor * view.shape[0],
                                                    factor * view.shape[1], 3))
                    self.assertTrue(result.flags.c_contiguous)
                    self.assertEqual(result.tobytes(), expected.tobytes())

    def test_alpha_goes_over_white_as_the_batch_tool_reads_a_png(self):
        rgba = self.pixels(11, 14, 4)
        rgba[0, :, 3] = 0
        rgba[1, :, 3] = 255
        for factor in (2, 3):
            with self.subTest(factor=factor):
                expected = self.batch_tool(png_bytes(rgba), "source.png", factor)
                self.assertEqual(bitmap_expansion.expand(rgba, factor).tobytes(),
                                 expected.tobytes())
        opaque = rgba.copy()
        opaque[..., 3] = 255
        self.assertEqual(bitmap_expansion.expand(opaque, 3).tobytes(),
                         bitmap_expansion.expand(opaque[..., :3], 3).tobytes())

    def test_load_store_and_expand_file_mirror_the_batch_tool(self):
        rgb = self.pixels(10, 13, 3)
        bitmap_expansion.store(rgb, self.path("stored.png"))
        self.assertEqual(bitmap_expansion.load(self.path("stored.png")).tobytes(), rgb.tobytes())
        bitmap_expansion.store(rgb, self.path("stored"))  # a bare name becomes a BMP file
        with open(self.path("stored.bmp"), "rb") as stored:
            self.assertEqual(rgb_of_stored_bmp(stored.read()).tobytes(), rgb.tobytes())

        time_line = bitmap_expansion.expand_file(self.path("stored.png"), self.path("x3.jpg"),
                                                 3, quality=75)
        self.assertRegex(time_line, r"^[0-9]+[.,][0-9]{1,4}$")
        subprocess.run([BATCH_TOOL, "--factor", "3", "--quality", "75", self.path("stored.png"),
                        self.path("tool-x3.jpg")], check=True, stdout=subprocess.DEVNULL)
        with open(self.path("x3.jpg"), "rb") as ours, open(self.path("tool-x3.jpg"), "rb") as its:
            self.assertEqual(ours.read(), its.read())

    def test_bad_arrays_and_files_are_clear_errors(self):
        with self.assertRaisesRegex(TypeError, "dtype is float32, not uint8"):
            bitmap_expansion.expand(np.zeros((4, 4, 3), np.float32), 2)
        with self.assertRaisesRegex(TypeError, "not uint8"):
            bitmap_expansion.store(np.zeros((4, 4, 3), np.uint16), self.path("x.bmp"))
        for shape in [(4, 4), (4, 4, 2), (4, 4, 5), (2, 4, 4, 3)]:
            with self.subTest(shape=shape), self.assertRaisesRegex(ValueError, "shape"):
                bitmap_expansion.expand(np.zeros(shape, np.uint8), 2)
        errors = [
            (lambda: bitmap_expansion.expand(self.pixels(4, 4, 3), 4),
             "the factor must be 2 or 3"),
            (lambda: bitmap_expansion.expand(self.pixels(1, 5, 3), 2),
             "Scan line index out of range."),
            (lambda: bitmap_expansion.expand(self.pixels(5, 1, 3), 3),
             "Source bitmap is less than 2 pixels wide."),
            (lambda: bitmap_expansion.load(self.path("missing.png")),
             f'Cannot open file "{self.path("missing.png")}". No such file or directory.'),
            (lambda: bitmap_expansion.store(self.pixels(2, 2, 3), self.path("x.gif")), None),
        ]
        for call, text in errors:
            with self.assertRaises(bitmap_expansion.Error) as raised:
                call()
            if text is not None:
                self.assertEqual(str(raised.exception), text)
        self.assertFalse(os.path.exists(self.path("x.gif")))

    def test_other_threads_run_while_the_engine_works(self):
        # While a call holds the GIL no other Python thread runs a line; this one's clock
        # readings would then all fall before or after the call.
        source = self.pixels(1500, 1500, 3)
        call = []

        def enlarge():
            start = time.perf_counter()
            bitmap_expansion.expand(source, 3)
            call.extend([start, time.perf_counter()])

        worker = threading.Thread(target=enlarge)
        readings = []
        worker.start()
        while worker.is_alive():
            readings.append(time.perf_counter())
        worker.join()
        start, end = call
        margin = (end - start) / 10
        self.assertTrue(any(start + margin < t < end - margin for t in readings))

if __name__ == "__main__":
    unittest.main()
