#!/usr/bin/python3
"""The Python module beside cv2.resize (INTER_LINEAR, INTER_NEAREST) and NumPy's repeat on the
same arrays, on one thread and on all, and the Python call's cost over the engine's own time
(what bitmap-expand --repeat reports for the same picture).

    bench/python_module_bench.py BUILD_DIR [REPEATS]

Needs python3-opencv; the module is taken from BUILD_DIR/python.
"""

import os
import statistics
import subprocess
import sys
import tempfile
import time

SIZES = [(64, 64), (3000, 4000)]  # height, width


def best_and_median(call, repeats):
    times = []
    for _ in range(repeats):
        start = time.perf_counter()
        call()
        times.append((time.perf_counter() - start) * 1e6)
    return min(times), statistics.median(times)


def run_one_setting(build_dir, repeats, threads):
    """Runs in a process of its own, whose OMP_NUM_THREADS the engine's pool was made with."""
    sys.path.insert(0, os.path.join(build_dir, "python"))
    import cv2
    import numpy as np
    import bitmap_expansion

    cv2.setNumThreads(threads)
    random = np.random.default_rng(5)
    for height, width in SIZES:
        picture = random.integers(0, 256, (height, width, 3), dtype=np.uint8)
        runs = repeats if height * width < 1e6 else max(3, repeats // 10)
        for factor in (2, 3):
            size = (factor * width, factor * height)
            calls = {
                "bitmap_expansion.expand": lambda: bitmap_expansion.expand(picture, factor),
                "cv2.resize INTER_LINEAR": lambda: cv2.resize(picture, size,
                                                              interpolation=cv2.INTER_LINEAR),
                "cv2.resize INTER_NEAREST": lambda: cv2.resize(picture, size,
                                                               interpolation=cv2.INTER_NEAREST),
                "numpy repeat": lambda: picture.repeat(factor, 0).repeat(factor, 1),
            }
            for name, call in calls.items():
                call()  # first-use costs out of the figures
                best, median = best_and_median(call, runs)
                print(f"{threads}\t{width}x{height}\tx{factor}\t{name}\t{best:.1f}\t{median:.1f}")
            # The engine's own time for the same picture, as the batch tool measures it.
            with tempfile.TemporaryDirectory() as folder:
                source = os.path.join(folder, "source.png")
                bitmap_expansion.store(picture, source)
                line = subprocess.run(
                    [os.path.join(build_dir, "bitmap-expand"), "--factor", str(factor),
                     "--repeat", str(runs), source, os.path.join(folder, "result.bmp")],
                    check=True, capture_output=True, text=True).stdout.split()
                print(f"{threads}\t{width}x{height}\tx{factor}\tengine's own time "
                      f"(bitmap-expand --repeat)\t{line[0]}\t{line[1]}")


def main():
    build_dir = os.path.abspath(sys.argv[1])
    repeats = int(sys.argv[2]) if len(sys.argv) > 2 else 50
    if len(sys.argv) > 3:
        run_one_setting(build_dir, repeats, int(sys.argv[3]))
        return
    print("threads\tsource\tfactor\tcall\tbest µs\tmedian µs")
    sys.stdout.flush()
    for threads in (1, os.cpu_count()):
        environment = dict(os.environ, OMP_NUM_THREADS=str(threads))
        subprocess.run([sys.executable, __file__, build_dir, str(repeats), str(threads)],
                       env=environment, check=True)


if __name__ == "__main__":
    main()
