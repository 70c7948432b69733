#!/usr/bin/env python3
"""Draws the program's compiled-in images and writes their resource list.

Every still image is a small SVG pictogram of scripts/pictograms.py. The three animations are a
GIF spinner and loader and an MNG processing movie, written here with the standard library only.

Run from anywhere: python3 scripts/make_icons.py  (writes src/resources/).
"""
import os
import struct
import sys
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import pictograms  # noqa: E402

FOLDERS = {
    "Menus": "New AzUp Edit Help Menu Open Save About Check UseVisibleRegion ResourceCenter "
             "OpenRecent ScrollRight CalendarDown AzDown Delete Export Import ScrollLeft ScrollDown "
             "DoubleUp Parameter DoubleDown DropDown RegionBorder ColorByRegion ScrollUp "
             "ExclamationMark CalendarUp RegionFilling",
    "Registration": "Pin FlipVertical FlipUpDown FlipHorizontal FlipLeftRight RotateLeft Grayscale "
                    "RotateRight",
    "TaskWidget": "Error Queue Cancelled Processing Success SuccessWithWarning ProcessingMovie",
    "StorageObjects": "Spot ProjectAdd SpectraGroup BookmarkAdd OpticalImageDiscard MzRangeDiscard "
                      "MzRange Labels Region Bookmark Spectrum ClassificationModel Project MzRangeAdd "
                      "LabelsAdd SpectraGroupDiscard ComponentAnalysis RegionDiscard SpotDiscard Unknown "
                      "SpectrumDiscard RegionAdd OpticalImage LabelsDiscard",
    "Importer": "FallbackSource PreferredSource",
    "Common": "Cog Run Logo Animation Close Mouse Cancel Loader Circles LogoWithText",
    "Toolbars": "Up Tag Auto Copy Down Left Plus Clear Minus Right Clipboard ZoomOut Filter Search "
                "Unselect ZoomIn ZoomReset ColorDialog ResetRotation ReportTable ClearText Screenshot "
                "Invisible Visible",
    "MzRangeTable": "FilledStarOld FilledStar EmptyStarOld EmptyStar",
    "Plotter": "BelowThreshold IntervalPrevious SelectionMinusPeaks SelectCursor NoCursor MzRangeData "
               "Locked Unlocked IntervalNext SelectionToSpatialView MzRangeToSpatialView CompareMode "
               "ThresholdToggle Variances SelectionIntersectPeaks AboveThreshold Skyline Discard "
               "SelectionToRange AutoZoom MeanSpectrum GelView IndicatorCross SelectionJoinPeaks",
    "TreeView": "VLine BranchMore BranchOpen BranchClosed BranchNoChild BranchEnd",
    "SpatialView": "Axes Clip Crop Link Undo TileView Movie Slice ParallelProjection Background "
                   "MiniMap SelectionToPlotter Invert Slices LinearTransparencyDisabled Colorbar "
                   "SaveOverlay ShowSpots Polygon ScaleBar MergeLabels BoundingBox HotSpotRemovalReset "
                   "Histogram HotSpotRemovalApply SwapAxes Warning Transparency ToggleText "
                   "LinearTransparencyEnabled ThreeDee AutoRotation",
}

# (folder, name) -> file extension of the animations; everything else is an SVG.
ANIMATIONS = {("Common", "Animation"): "gif", ("Common", "Loader"): "gif",
              ("TaskWidget", "ProcessingMovie"): "mng"}


# Spinner frames: eight dots, one of them highlighted, on a transparent 32 x 32 canvas.
SIZE = 32
PALETTE = [(255, 255, 255), (200, 200, 200), (52, 101, 164), (85, 87, 83)]


def spinner_frame(step, steps=8):
    import math
    pixels = bytearray(SIZE * SIZE)  # index 0: transparent background
    for dot in range(steps):
        angle = 2 * math.pi * dot / steps
        cx, cy = 16 + 10 * math.cos(angle), 16 + 10 * math.sin(angle)
        colour = 2 if dot == step else 1
        for y in range(SIZE):
            for x in range(SIZE):
                if (x + 0.5 - cx) ** 2 + (y + 0.5 - cy) ** 2 <= 9:
                    pixels[y * SIZE + x] = colour
    return pixels


def loader_frame(step, steps=8):
    pixels = bytearray(SIZE * SIZE)
    for y in range(12, 20):
        for x in range(2, 30):
            pixels[y * SIZE + x] = 3 if x < 2 + 28 * (step + 1) // steps else 1
    return pixels


def lzw_uncompressed(pixels, min_code_size=7):
    """GIF image data with literal codes only: a clear code before the table would grow."""
    clear, end = 1 << min_code_size, (1 << min_code_size) + 1
    width = min_code_size + 1
    codes = []
    for start in range(0, len(pixels), 100):
        codes.append(clear)
        codes.extend(pixels[start:start + 100])
    codes.append(end)
    bits, count, out = 0, 0, bytearray()
    for code in codes:
        bits |= code << count
        count += width
        while count >= 8:
            out.append(bits & 0xFF)
            bits >>= 8
            count -= 8
    if count:
        out.append(bits & 0xFF)
    blocks = bytearray([min_code_size])
    for start in range(0, len(out), 255):
        chunk = out[start:start + 255]
        blocks += bytes([len(chunk)]) + chunk
    return bytes(blocks + b"\x00")


def gif(frames, delay_cs=10):
    table = bytearray()
    for index in range(128):
        table += bytes(PALETTE[index] if index < len(PALETTE) else (0, 0, 0))
    data = bytearray(b"GIF89a" + struct.pack("<HHBBB", SIZE, SIZE, 0xF6, 0, 0) + table)
    data += b"\x21\xFF\x0BNETSCAPE2.0\x03\x01\x00\x00\x00"  # loop for ever
    for pixels in frames:
        # Graphic control: restore to background, transparent index 0.
        data += b"\x21\xF9\x04" + struct.pack("<BHB", 0x09, delay_cs, 0) + b"\x00"
        data += b"\x2C" + struct.pack("<HHHHB", 0, 0, SIZE, SIZE, 0)
        data += lzw_uncompressed(pixels)
    return bytes(data + b"\x3B")


def chunk(kind, body):
    return struct.pack(">I", len(body)) + kind + body + struct.pack(
        ">I", zlib.crc32(kind + body) & 0xFFFFFFFF)


def png_chunks(pixels):
    """One RGBA image as PNG chunks (IHDR .. IEND), without the PNG signature."""
    raw = bytearray()
    for y in range(SIZE):
        raw.append(0)
        for x in range(SIZE):
            index = pixels[y * SIZE + x]
            raw += bytes(PALETTE[index]) + bytes([0 if index == 0 else 255])
    return (chunk(b"IHDR", struct.pack(">IIBBBBB", SIZE, SIZE, 8, 6, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + chunk(b"IEND", b""))


def mng(frames, ticks_per_second=10):
    data = b"\x8aMNG\r\n\x1a\n"
    data += chunk(b"MHDR", struct.pack(">IIIIIII", SIZE, SIZE, ticks_per_second, 0,
                                       len(frames), len(frames), 0))
    # Repeat the frames without end.
    data += chunk(b"TERM", struct.pack(">BBII", 3, 0, 1, 0x7FFFFFFF))
    for pixels in frames:
        data += png_chunks(pixels)
    return data + chunk(b"MEND", b"")


def main():
    top = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "src", "resources")
    drawings = pictograms.drawings()
    wanted = {folder + "/" + name for folder, names in FOLDERS.items() for name in names.split()}
    unknown = sorted(set(drawings) - wanted)
    if unknown:
        raise SystemExit("drawings without a resource name: " + ", ".join(unknown))
    entries = []
    for folder, names in FOLDERS.items():
        os.makedirs(os.path.join(top, folder), exist_ok=True)
        for name in names.split():
            kind = ANIMATIONS.get((folder, name), "svg")
            path = os.path.join(top, folder, name + "." + kind)
            if kind == "svg":
                content = drawings[folder + "/" + name].encode("ascii")
            elif name == "Loader":
                content = gif([loader_frame(step) for step in range(8)])
            elif kind == "gif":
                content = gif([spinner_frame(step) for step in range(8)])
            else:
                content = mng([spinner_frame(step) for step in range(8)])
            with open(path, "wb") as out:
                out.write(content)
            entries.append('    <file alias="%s/%s">%s/%s.%s</file>' % (folder, name, folder, name, kind))
    with open(os.path.join(top, "tavrilab.qrc"), "w", encoding="ascii") as out:
        out.write('<!DOCTYPE RCC><RCC version="1.0">\n  <qresource prefix="/">\n')
        out.write("\n".join(entries) + "\n  </qresource>\n</RCC>\n")
    print(len(entries), "files in", len(FOLDERS), "folders")


if __name__ == "__main__":
    main()
