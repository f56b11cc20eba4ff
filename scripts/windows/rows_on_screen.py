#!/usr/bin/env python3
"""Counts the lines of text in a rectangle of a screenshot: the smoke test's check that the list
shows its rows. usage: rows_on_screen.py SHOT.pgm X Y WIDTH HEIGHT  (prints the count)

A pixel row holds ink when some of its pixels are dark but not most of them (a filled bar, such
as a selection, is not text); a line of text is a run of such rows at least 5 pixels high."""
import sys


def read_pgm(path):
    data = open(path, "rb").read()
    fields, at = [], 0
    while len(fields) < 4:
        while data[at : at + 1].isspace():
            at += 1
        if data[at : at + 1] == b"#":
            at = data.index(b"\n", at)
            continue
        end = at
        while not data[end : end + 1].isspace():
            end += 1
        fields.append(data[at:end])
        at = end
    if fields[0] != b"P5" or int(fields[3]) > 255:
        sys.exit("rows_on_screen: not an 8-bit PGM")
    width, height = int(fields[1]), int(fields[2])
    return width, height, data[at + 1 : at + 1 + width * height]


def main():
    width, height, pixels = read_pgm(sys.argv[1])
    x, y, w, h = (int(v) for v in sys.argv[2:6])
    x, y = max(x, 0), max(y, 0)
    w, h = min(w, width - x), min(h, height - y)
    lines, run = 0, 0
    for row in range(y, y + h):
        line = pixels[row * width + x : row * width + x + w]
        dark = sum(1 for p in line if p < 128)
        if 0 < dark < w * 0.9:
            run += 1
        else:
            lines += run >= 5
            run = 0
    lines += run >= 5
    print(lines)


main()
