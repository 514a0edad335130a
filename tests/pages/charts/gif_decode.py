# Decodes a GIF file with Debian's Python imaging library, for the tests of our GIF writer:
# writes the width, height and transparent index on the first line of the output file, then the
# 768 bytes of the colour table and the palette index of every pixel.
import sys

from PIL import Image

with Image.open(sys.argv[1]) as image:
    image.load()
    if image.mode != "P":
        sys.exit("not a palette image: " + image.mode)
    transparency = image.info.get("transparency", -1)
    palette = bytes(image.getpalette()[:768])
    palette += bytes(768 - len(palette))
    with open(sys.argv[2], "wb") as out:
        out.write(("%d %d %d\n" % (image.width, image.height, transparency)).encode())
        out.write(palette)
        out.write(image.tobytes())
