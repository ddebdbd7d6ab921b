#!/usr/bin/env python3
"""Expected answers of the six geometry built-ins, from a single-precision
transcription of their rules: every operation is rounded to a 32-bit float
as the runner computes it. Prints the C++ case tables that
GeometryBuiltinsTest.cpp pins; run it again only when a rule changes.

The rectangle overlap is transcribed from the corner rule (a corner of one
rectangle inside the other, or the two crossing), so the table also checks
the runner's interval form of it."""

import math
import random
import struct


def f(x):
    return struct.unpack("f", struct.pack("f", x))[0]


def sub(a, b):
    return f(f(a) - f(b))


def mul(a, b):
    return f(f(a) * f(b))


def add(a, b):
    return f(f(a) + f(b))


def point_in_rectangle(px, py, x1, y1, x2, y2):
    px, py, x1, y1, x2, y2 = map(f, (px, py, x1, y1, x2, y2))
    return int(x1 <= px <= x2 and y1 <= py <= y2)


def point_in_circle(px, py, cx, cy, r):
    dx, dy = sub(px, cx), sub(py, cy)
    return int(f(math.sqrt(add(mul(dx, dx), mul(dy, dy)))) <= f(r))


def point_in_triangle(px, py, x1, y1, x2, y2, x3, y3):
    e0x, e0y = sub(x2, x1), sub(y2, y1)
    e1x, e1y = sub(x3, x1), sub(y3, y1)
    qx, qy = sub(px, x1), sub(py, y1)
    a = add(mul(e0x, e0x), mul(e0y, e0y))
    b = add(mul(e0x, e1x), mul(e0y, e1y))
    c = add(mul(e0x, qx), mul(e0y, qy))
    d = add(mul(e1x, e1x), mul(e1y, e1y))
    e = add(mul(e1x, qx), mul(e1y, qy))
    den = sub(mul(a, d), mul(b, b))
    if den == 0.0:
        return 0  # 1/0 is infinite: the products are NaN or infinite and fail
    inv = f(1.0 / den)
    v = mul(sub(mul(a, e), mul(b, c)), inv)
    u = mul(sub(mul(d, c), mul(b, e)), inv)
    return int(v >= 0.0 and u >= 0.0 and add(u, v) < 1.0)


def rectangle_in_rectangle(sx1, sy1, sx2, sy2, dx1, dy1, dx2, dy2):
    sl, sr = sorted((f(sx1), f(sx2)))
    st, sb = sorted((f(sy1), f(sy2)))
    dl, dr = sorted((f(dx1), f(dx2)))
    dt, db = sorted((f(dy1), f(dy2)))

    def inside(x, y, l, t, r, b):
        return l <= x <= r and t <= y <= b

    scorners = [(sl, st), (sr, st), (sr, sb), (sl, sb)]
    dcorners = [(dl, dt), (dr, dt), (dr, db), (dl, db)]
    if all(inside(x, y, dl, dt, dr, db) for x, y in scorners):
        return 1
    if any(inside(x, y, dl, dt, dr, db) for x, y in scorners):
        return 2
    if any(inside(x, y, sl, st, sr, sb) for x, y in dcorners):
        return 2
    cross1 = dl <= sl and sr <= dr and st <= dt and db <= sb
    cross2 = sl <= dl and dr <= sr and dt <= st and sb <= db
    return 2 if cross1 or cross2 else 0


def rectangle_in_circle(sx1, sy1, sx2, sy2, cx, cy, r):
    sx1, sy1, sx2, sy2, cx, cy, r = map(f, (sx1, sy1, sx2, sy2, cx, cy, r))
    nx = sub(min(sx2, max(sx1, cx)), cx)
    ny = sub(min(sy2, max(sy1, cy)), cy)
    r2 = mul(r, r)
    if add(mul(nx, nx), mul(ny, ny)) > r2:
        return 0
    for x, y in ((sx1, sy1), (sx2, sy1), (sx2, sy2), (sx1, sy2)):
        dx, dy = sub(x, cx), sub(y, cy)
        if add(mul(dx, dx), mul(dy, dy)) > r2:
            return 2
    return 1


def rectangle_in_triangle(sx1, sy1, sx2, sy2, x1, y1, x2, y2, x3, y3):
    corners = [(sx1, sy1), (sx2, sy1), (sx2, sy2), (sx1, sy2)]
    inside = sum(point_in_triangle(x, y, x1, y1, x2, y2, x3, y3) for x, y in corners)
    if inside == 4:
        return 1
    if inside > 0:
        return 2
    tri = [(x1, y1), (x2, y2), (x3, y3)]
    axes = [(0.0, 1.0), (1.0, 0.0), (f(-sub(y2, y1)), sub(x2, x1)), (f(-sub(y3, y2)), sub(x3, x2)),
            (f(-sub(y1, y3)), sub(x1, x3))]
    for ax, ay in axes:
        rp = [add(mul(x, ax), mul(y, ay)) for x, y in corners]
        tp = [add(mul(x, ax), mul(y, ay)) for x, y in tri]
        if max(rp) <= min(tp) or min(rp) >= max(tp):
            return 0
    return 2


def number(x):
    text = repr(float(x))
    return text[:-2] if text.endswith(".0") else text


def table(name, fn, cases):
    print(f"const GeometryCase k{name}Cases[] = {{")
    for case in cases:
        print("    {{{}}}, {}}},".format("{" + ", ".join(number(c) for c in case), fn(*case)))
    print("};")


def main():
    rng = random.Random(21)

    def rand_points(n, count):
        return [tuple(round(rng.uniform(-20, 20), rng.choice((0, 1, 3))) for _ in range(n)) for _ in range(count)]

    table("PointInRectangle", point_in_rectangle, [
        (0, 0, 0, 0, 10, 10), (10, 10, 0, 0, 10, 10), (10.000001, 5, 0, 0, 10, 10), (5, 5, 10, 10, 0, 0),
        (-0.0, 0, 0, 0, 1, 1), (0.1, 0.2, 0.1, 0.2, 0.3, 0.4),
    ] + rand_points(6, 8))
    table("PointInCircle", point_in_circle, [
        (3, 4, 0, 0, 5), (3, 4.000001, 0, 0, 5), (0, 0, 0, 0, 0), (0.1, 0, 0, 0, 0.1), (1, 1, 0, 0, -1),
        (0.7, 0.7, 0, 0, 0.98994949),
    ] + rand_points(5, 8))
    table("PointInTriangle", point_in_triangle, [
        (0, 0, 0, 0, 10, 0, 0, 10), (5, 5, 0, 0, 10, 0, 0, 10), (4.9, 4.9, 0, 0, 10, 0, 0, 10),
        (5, 0, 0, 0, 10, 0, 0, 10), (0, 5, 0, 0, 10, 0, 0, 10), (1, 1, 2, 2, 2, 2, 2, 2),
        (1, 1, 0, 0, 1, 1, 2, 2), (-1, 1, 0, 0, 10, 0, 0, 10), (1, 1, 0, 0, 0, 10, 10, 0),
    ] + rand_points(8, 8))
    table("RectangleInRectangle", rectangle_in_rectangle, [
        (0, 0, 10, 10, 0, 0, 10, 10), (2, 2, 8, 8, 0, 0, 10, 10), (0, 0, 10, 10, 2, 2, 8, 8),
        (10, 0, 20, 10, 0, 0, 10, 10), (11, 0, 20, 10, 0, 0, 10, 10), (-5, 4, 15, 6, 4, -5, 6, 15),
        (10, 10, 0, 0, 10, 10, 0, 0), (10, 10, 12, 12, 0, 0, 10, 10), (0.1, 0.1, 0.3, 0.3, 0.3, 0.3, 0.5, 0.5),
    ] + rand_points(8, 8))
    table("RectangleInCircle", rectangle_in_circle, [
        (0, 0, 10, 10, 0, 0, 0), (0, 0, 10, 10, 5, 5, 100), (0, 0, 10, 10, 5, 5, 7.0710678), (0, 0, 10, 10, 5, 5, 1),
        (0, 0, 10, 10, 15, 5, 5), (0, 0, 10, 10, 15, 5, 4.999), (0, 0, 10, 10, 20, 20, 14.142136),
        (10, 10, 0, 0, 5, 5, 1),
    ] + rand_points(7, 8))
    table("RectangleInTriangle", rectangle_in_triangle, [
        (1, 1, 2, 2, 0, 0, 10, 0, 0, 10), (-1, -1, 2, 2, 0, 0, 10, 0, 0, 10), (20, 20, 30, 30, 0, 0, 10, 0, 0, 10),
        (6, 6, 9, 9, 0, 0, 10, 0, 0, 10), (-5, 2, 15, 3, 0, 0, 10, 0, 0, 10), (-5, -5, 15, 15, 0, 0, 10, 0, 0, 10),
        (5, 5, 6, 6, 0, 0, 10, 0, 0, 10), (0, 10, 1, 11, 0, 0, 10, 0, 0, 10), (0, 0, 1, 1, 3, 3, 3, 3, 3, 3),
    ] + rand_points(10, 8))


if __name__ == "__main__":
    main()
