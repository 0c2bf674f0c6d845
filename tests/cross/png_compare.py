#!/usr/bin/env python3
"""Compares two PNG pictures pixel by pixel and says how far they differ.

    png_compare.py [--channel N] [--share P] [--difference D.png] A.png B.png
        exit 0 when the sizes are equal and at most P percent of the pixels (default 0) differ by
        more than N in some channel (default 0: any difference counts); 1 when they differ more,
        2 when one is unreadable. D.png, written where any pixel differs, shows each differing
        pixel in white over a dimmed grey copy of A.
    png_compare.py --check A.png
        exit 0 when A is a readable picture of more than one colour

Reads 8-bit grey, RGB, grey with alpha and RGBA pictures without interlacing (what the client's
screenshots are), with nothing but the standard library.
"""
import argparse
import struct
import sys
import zlib

CHANNELS = {0: 1, 2: 3, 4: 2, 6: 4}


def paeth(a, b, c):
    p = a + b - c
    pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
    if pa <= pb and pa <= pc:
        return a
    return b if pb <= pc else c


def read(path):
    """Returns (width, height, rows of RGBA tuples)."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError(f"{path}: not a PNG file")
    at, idat, head = 8, [], None
    while at + 8 <= len(data):
        length, kind = struct.unpack(">I4s", data[at : at + 8])
        body = data[at + 8 : at + 8 + length]
        if kind == b"IHDR":
            head = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat.append(body)
        elif kind == b"IEND":
            break
        at += 12 + length
    if head is None:
        raise ValueError(f"{path}: no header")
    width, height, depth, colour, _, _, interlace = head
    if depth != 8 or colour not in CHANNELS or interlace:
        raise ValueError(f"{path}: depth {depth}, colour type {colour}, interlace {interlace} not read here")
    n = CHANNELS[colour]
    raw = zlib.decompress(b"".join(idat))
    stride = width * n
    if len(raw) != height * (stride + 1):
        raise ValueError(f"{path}: {len(raw)} bytes of pixels where {height * (stride + 1)} belong")
    rows, previous = [], bytearray(stride)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1 : (y + 1) * (stride + 1)])
        for i in range(stride):
            left = line[i - n] if i >= n else 0
            up = previous[i]
            corner = previous[i - n] if i >= n else 0
            if kind == 1:
                line[i] = (line[i] + left) & 255
            elif kind == 2:
                line[i] = (line[i] + up) & 255
            elif kind == 3:
                line[i] = (line[i] + (left + up) // 2) & 255
            elif kind == 4:
                line[i] = (line[i] + paeth(left, up, corner)) & 255
            elif kind != 0:
                raise ValueError(f"{path}: row {y} has filter {kind}")
        previous = line
        pixels = []
        for x in range(width):
            p = line[x * n : (x + 1) * n]
            if n == 1:
                pixels.append((p[0], p[0], p[0], 255))
            elif n == 2:
                pixels.append((p[0], p[0], p[0], p[1]))
            elif n == 3:
                pixels.append((p[0], p[1], p[2], 255))
            else:
                pixels.append(tuple(p))
        rows.append(pixels)
    return width, height, rows


def write(path, width, height, rows):
    """Writes RGB rows as a PNG file without filtering."""
    raw = b"".join(b"\0" + bytes(channel for pixel in row for channel in pixel) for row in rows)

    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))

    head = struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", head) + chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b""))


def compare(a, b, channel, share, difference):
    """Prints the measure of two read pictures; the exit status."""
    if a[:2] != b[:2]:
        print(f"sizes differ: {a[0]}x{a[1]} and {b[0]}x{b[1]}")
        return 1
    width, height = a[:2]
    count, beyond, largest, total, box = 0, 0, 0, 0, None
    marks = []
    for y in range(height):
        marked = []
        for x in range(width):
            p, q = a[2][y][x], b[2][y][x]
            grey = (p[0] * 3 + p[1] * 6 + p[2]) // 40
            if p == q:
                marked.append((grey, grey, grey))
                continue
            far = max(abs(i - j) for i, j in zip(p, q))
            count += 1
            beyond += far > channel
            largest = max(largest, far)
            total += sum(abs(i - j) for i, j in zip(p, q))
            box = (x, y, x, y) if box is None else (min(box[0], x), min(box[1], y), max(box[2], x), max(box[3], y))
            marked.append((255, 255, 255))
        marks.append(marked)
    pixels = width * height
    if count == 0:
        print(f"equal: {width}x{height}, every pixel")
        return 0
    if difference:
        write(difference, width, height, marks)
    allowed = pixels * share / 100
    print(
        f"{width}x{height}: {count} pixels differ ({100 * count / pixels:.3f}%), by at most {largest} in a "
        f"channel, {total / (pixels * 4):.4f} on average over every channel of every pixel, within x "
        f"{box[0]}-{box[2]}, y {box[1]}-{box[3]}; {beyond} by more than {channel} "
        f"({100 * beyond / pixels:.3f}%, at most {share}% allowed)"
    )
    return 0 if beyond <= allowed else 1


def main(args):
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--check", action="store_true")
    parser.add_argument("--channel", type=int, default=0)
    parser.add_argument("--share", type=float, default=0.0)
    parser.add_argument("--difference")
    parser.add_argument("pictures", nargs="+")
    options = parser.parse_args(args)
    try:
        if options.check and len(options.pictures) == 1:
            width, height, rows = read(options.pictures[0])
            colours = {pixel for row in rows for pixel in row}
            print(f"{options.pictures[0]}: {width}x{height}, {len(colours)} colours")
            return 0 if len(colours) > 1 else 1
        if options.check or len(options.pictures) != 2:
            parser.print_usage(sys.stderr)
            return 2
        a, b = read(options.pictures[0]), read(options.pictures[1])
    except (OSError, ValueError, zlib.error) as failure:
        print(failure, file=sys.stderr)
        return 2
    return compare(a, b, options.channel, options.share, options.difference)


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
