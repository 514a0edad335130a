#!/usr/bin/python3
"""Times the Python imaging library's GIF encoder on the pixels of a GIF file (the chart that
ChartBench writes): decoded once, then saved as GIF again and again into memory."""
import io
import sys
import time
import timeit

from PIL import Image

with Image.open(sys.argv[1]) as source:
    source.load()
    image = source.copy()


def save():
    out = io.BytesIO()
    image.save(out, format="GIF", transparency=image.info.get("transparency", 0))
    return out.tell()


runs = 200
wall = min(timeit.repeat(save, number=runs, repeat=5)) / runs
cpu = min(timeit.repeat(save, number=runs, repeat=5, timer=time.process_time)) / runs
print("Pillow GIF save of %dx%d: %.1f us per image (%.1f us CPU), %d bytes"
      % (image.width, image.height, wall * 1e6, cpu * 1e6, save()))
