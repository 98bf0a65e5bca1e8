#!/usr/bin/env python3
"""Pixel checks on screenshots and pictures for the end-to-end cases.

Pictures are read through ImageMagick as binary PPM, so any format it knows
(PNG screenshots, the clock's BMPs) works.
"""
import subprocess
import sys

HEXAGON = [(47, 0), (142, 0), (189, 81), (141, 163), (48, 163), (0, 81)]


def load(path):
    data = subprocess.run(["convert", path, "-depth", "8", "ppm:-"], check=True,
                          capture_output=True).stdout
    fields, pos = [], 0
    while len(fields) < 4:
        while data[pos:pos + 1].isspace():
            pos += 1
        if data[pos:pos + 1] == b"#":
            pos = data.index(b"\n", pos)
            continue
        end = pos
        while not data[end:end + 1].isspace():
            end += 1
        fields.append(data[pos:end])
        pos = end
    width, height = int(fields[1]), int(fields[2])
    pixels = data[pos + 1:]
    return width, height, pixels


def at(img, x, y):
    w, _, p = img
    i = (y * w + x) * 3
    return p[i], p[i + 1], p[i + 2]


def inside_hexagon(x, y, margin=3):
    """Well inside the window's shape, away from its slanted edges."""
    cx, cy = x + 0.5, y + 0.5
    if cy < margin or cy > 163 - margin:
        return False
    n = len(HEXAGON)
    for i in range(n):
        (x1, y1), (x2, y2) = HEXAGON[i], HEXAGON[(i + 1) % n]
        cross = (x2 - x1) * (cy - y1) - (y2 - y1) * (cx - x1)
        length = ((x2 - x1) ** 2 + (y2 - y1) ** 2) ** 0.5
        if cross / length < margin:
            return False
    return True


def main():
    cmd = sys.argv[1]
    if cmd == "pixel":  # FILE X Y
        img = load(sys.argv[2])
        print("%d,%d,%d" % at(img, int(sys.argv[3]), int(sys.argv[4])))
    elif cmd == "count":  # FILE X Y W H R,G,B [TOLERANCE]
        img = load(sys.argv[2])
        x0, y0, w, h = map(int, sys.argv[3:7])
        want = tuple(map(int, sys.argv[7].split(",")))
        tol = int(sys.argv[8]) if len(sys.argv) > 8 else 0
        n = sum(1 for y in range(y0, y0 + h) for x in range(x0, x0 + w)
                if all(abs(a - b) <= tol for a, b in zip(at(img, x, y), want)))
        print(n)
    elif cmd == "changed":  # A B: how many pixels differ, and their bounding box
        a, b = load(sys.argv[2]), load(sys.argv[3])
        xs, ys = [], []
        for y in range(a[1]):
            for x in range(a[0]):
                if at(a, x, y) != at(b, x, y):
                    xs.append(x)
                    ys.append(y)
        if xs:
            print(len(xs), min(xs), min(ys), max(xs) + 1, max(ys) + 1)
        else:
            print(0, 0, 0, 0, 0)
    elif cmd == "match":  # SHOT WX WY PICTURE PX PY: share of hexagon pixels equal
        shot = load(sys.argv[2])
        wx, wy = int(sys.argv[3]), int(sys.argv[4])
        pic = load(sys.argv[5])
        px, py = int(sys.argv[6]), int(sys.argv[7])
        total = same = 0
        for y in range(163):
            for x in range(189):
                if inside_hexagon(x, y):
                    total += 1
                    same += at(shot, wx + x, wy + y) == at(pic, px + x, py + y)
        print("%.4f" % (same / total))
    elif cmd == "find-view":  # SHOT WX WY PICTURE PY XFROM XTO: the x where the view matches
        shot = load(sys.argv[2])
        wx, wy = int(sys.argv[3]), int(sys.argv[4])
        pic = load(sys.argv[5])
        py, x_from, x_to = map(int, sys.argv[6:9])
        points = [(x, y) for y in range(0, 163, 3) for x in range(0, 189, 3) if inside_hexagon(x, y)]
        best, best_x = -1.0, -1
        for px in range(x_from, x_to + 1):
            same = sum(at(shot, wx + x, wy + y) == at(pic, px + x, py + y) for x, y in points)
            if same > best:
                best, best_x = same, px
        print("%d %.4f" % (best_x, best / len(points)))
    elif cmd == "zoomed":  # SHOT WX WY ZOOM FRAME R,G,B: the window as the frame at the zoom
        # Prints three counts of faults: window pixels unlike the rest of
        # their block, blocks inside the hexagon unlike the frame's pixel,
        # blocks well outside it not showing what lies beneath (R,G,B).
        shot = load(sys.argv[2])
        wx, wy, z = map(int, sys.argv[3:6])
        frame = load(sys.argv[6])
        beneath = tuple(map(int, sys.argv[7].split(",")))
        uneven = unlike = covered = 0
        for fy in range(163):
            for fx in range(189):
                block = at(shot, wx + fx * z, wy + fy * z)
                uneven += sum(at(shot, wx + fx * z + dx, wy + fy * z + dy) != block
                              for dy in range(z) for dx in range(z))
                if inside_hexagon(fx, fy):
                    unlike += block != at(frame, fx, fy)
                elif not inside_hexagon(fx, fy, -3):
                    covered += block != beneath
                else:  # along the edge: either
                    unlike += block not in (at(frame, fx, fy), beneath)
        print(uneven, unlike, covered)
    else:
        sys.exit("unknown command " + cmd)


if __name__ == "__main__":
    main()
