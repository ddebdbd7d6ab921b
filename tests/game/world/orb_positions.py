#!/usr/bin/env python3
"""Prints the expected orb positions of FireOrbChainTest.cpp's table.

Single precision throughout, as positions and the ray's trigonometry are
kept: the angle goes to radians in float32, the cosine and sine are taken
in double and rounded to float32, times the orb's distance in float32, a
fraction below 1e-4 snapped away, then added to the pivot in float32.
"""
import numpy as np

F = np.float32
PIVOTS = [(137.5, 85.25), (90.0, 200.0)]
ANGLES = [0.0, 45.0, 90.0, 180.0, 30.5, -170.0, 123.456, 1000.25]
ORBS = 4


def snap(v):
    whole = np.floor(v) if v >= 0 else np.ceil(v)
    fraction = np.float64(v) - np.float64(whole)
    return F(whole) if abs(F(fraction)) < F(9.99999975e-05) else v


def ray(length, angle):
    r = F(angle) * F(3.14159274) / F(180)
    x = snap(F(np.cos(np.float64(r))) * F(length))
    y = snap(-(F(np.sin(np.float64(r))) * F(length)))
    return x, y


def literal(v):
    text = "%.9g" % v
    return text + ("f" if "." in text or "e" in text else ".0f")


for px, py in PIVOTS:
    for a in ANGLES:
        cells = []
        for i in range(ORBS):
            dx, dy = ray(12 * (i + 1), a)
            cells.append("{%s, %s}" % (literal(F(px) + dx), literal(F(py) + dy)))
        print("    {%s, %s, %s, {%s}}," % (repr(px), repr(py), repr(a), ", ".join(cells)))
