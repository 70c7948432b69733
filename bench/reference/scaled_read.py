#!/usr/bin/python3
"""Reference timing for bench/imageformats/ScaledReadBench.cpp.

Writes the same 50000 x 50000 tiled deflate BigTIFF (red along x, green along y, blue 128) when
it is missing, then lets libvips shrink it to 8000 x 8000 with its own thumbnail operation
(sequential, no Qt) into memory, through libvips's C interface by ctypes (no pyvips in Debian's
Python here). Prints name,side,target,threads,seconds,peakMB; removes the file it wrote.

    /usr/bin/python3 bench/reference/scaled_read.py
    build/bench/tavri_imageformats_bench
"""
import ctypes
import os
import resource
import sys
import tempfile
import time

SIDE = int(os.environ.get("TAVRI_BENCH_TIFF_SIDE", "50000"))
TARGET = 8000
FOLDER = os.environ.get("TAVRI_BENCH_FOLDER", tempfile.gettempdir())
FILE = os.path.join(FOLDER, "tavri_scaled_read_%d.tif" % SIDE).encode()

vips = ctypes.CDLL("libvips.so.42")
vips.vips_error_buffer.restype = ctypes.c_char_p
vips.vips_image_write_to_memory.restype = ctypes.c_void_p
vips.vips_concurrency_get.restype = ctypes.c_int


def check(result, what):
    if result != 0:
        sys.exit("%s failed: %s" % (what, vips.vips_error_buffer().decode()))


def write(path):
    image = ctypes.c_void_p()
    check(vips.vips_xyz(ctypes.byref(image), SIDE, SIDE, None), "vips_xyz")
    step = 256.0 / SIDE
    factors = (ctypes.c_double * 2)(step, step)
    offsets = (ctypes.c_double * 2)(0, 0)
    scaled = ctypes.c_void_p()
    check(vips.vips_linear(image, ctypes.byref(scaled), factors, offsets, 2, None), "vips_linear")
    rgb = ctypes.c_void_p()
    check(vips.vips_bandjoin_const1(scaled, ctypes.byref(rgb), ctypes.c_double(128.0), None), "bandjoin")
    uchar = ctypes.c_void_p()
    check(vips.vips_cast_uchar(rgb, ctypes.byref(uchar), None), "cast")
    srgb = ctypes.c_void_p()
    check(vips.vips_copy(uchar, ctypes.byref(srgb), b"interpretation", 22, None), "copy")  # VIPS_INTERPRETATION_sRGB
    check(vips.vips_tiffsave(srgb, path, b"compression", 2, b"tile", 1, b"tile_width", 256,  # DEFLATE
                             b"tile_height", 256, b"bigtiff", 1, None), "tiffsave")


def main():
    check(vips.vips_init(sys.argv[0].encode()), "vips_init")
    wrote = not os.path.exists(FILE)
    if wrote:
        write(FILE)
    start = time.perf_counter()
    thumbnail = ctypes.c_void_p()
    check(vips.vips_thumbnail(FILE, ctypes.byref(thumbnail), TARGET, b"height", TARGET, b"size", 3, None),
          "vips_thumbnail")  # VIPS_SIZE_FORCE: both sides exactly
    length = ctypes.c_size_t()
    memory = vips.vips_image_write_to_memory(thumbnail, ctypes.byref(length))
    seconds = time.perf_counter() - start
    if not memory:
        sys.exit("write_to_memory failed: %s" % vips.vips_error_buffer().decode())
    peak = resource.getrusage(resource.RUSAGE_SELF).ru_maxrss / 1024.0
    print("scaled_read_vips_thumbnail,%d,%d,%d,%.3f,%.0f" % (SIDE, TARGET, vips.vips_concurrency_get(), seconds, peak))
    if wrote:
        os.remove(FILE)


if __name__ == "__main__":
    main()
