#!/usr/bin/python3
"""Checks one entity of a DXF file (the reader's output from a DWG) against the CAD program's
own listing of its properties (<Entity>.txt beside the DWG): points, radii, angles, texts and
the layer, each within the precision the listing printed it with. Prints one line per
difference and exits 1 when there is any, 2 when the listing's entity is not in the file."""
import math
import re
import sys

import ezdxf
from ezdxf import recover

NUMBER = re.compile(r"[-+]?(?:\d+\.?\d*|\.\d+)(?:[eE][-+]?\d+)?")


def parse_listing(path):
    """The property blocks of a listing: one dict of name -> printed value per entity."""
    blocks, current = [], None
    for raw in open(path, encoding="latin-1"):
        line = raw.strip()
        if line.startswith("; IAcad"):
            current = {}
            blocks.append(current)
            continue
        m = re.match(r";\s+(\w+)(?: \(RO\))? = (.*)$", line)
        if m and current is not None:
            current[m.group(1)] = m.group(2)
    return blocks


def printed(value):
    """The numbers of a printed value and the tolerance of each (half its last digit)."""
    out = []
    for tok in NUMBER.findall(value):
        mantissa = tok.lower().split("e")[0]
        decimals = len(mantissa.split(".")[1]) if "." in mantissa else 0
        exponent = int(tok.lower().split("e")[1]) if "e" in tok.lower() else 0
        tol = 0.5 * 10 ** (exponent - decimals)
        # Six significant digits are printed: a large number loses its last places too.
        tol = max(tol, abs(float(tok)) * 5e-6)
        out.append((float(tok), tol * 1.01 + 1e-12))
    return out, value.rstrip().endswith("... )")


def load(path):
    try:
        return ezdxf.readfile(path)
    except ezdxf.DXFError:
        doc, _ = recover.readfile(path)
        return doc


def xyz(v):
    return [v[0], v[1], v[2] if len(v) > 2 else 0.0]


def actual(e, name):
    """Our value of a listing property, as a list of numbers (or a string), None if the
    property is not one that is checked."""
    t = e.dxftype()
    d = e.dxf
    if name == "Layer":
        try:
            return d.layer
        except ezdxf.DXFAttributeError:  # ezdxf 0.18 reads some kinds without their layer
            return None
    if name == "Center" and d.hasattr("center"):
        return xyz(d.center)
    if name == "Radius" and d.hasattr("radius"):
        return [d.radius]
    if t == "ARC" and name in ("StartAngle", "EndAngle"):
        return [math.radians((d.start_angle if name == "StartAngle" else d.end_angle) % 360)]
    if t == "LINE" and name in ("StartPoint", "EndPoint"):
        return xyz(d.start if name == "StartPoint" else d.end)
    if t == "ELLIPSE":
        if name == "MajorAxis":
            return xyz(d.major_axis)
        if name == "RadiusRatio":
            return [d.ratio]
        if name in ("StartParameter", "EndParameter"):
            return [d.start_param if name == "StartParameter" else d.end_param]
    if t == "POINT" and name == "Coordinates":
        return xyz(d.location)
    if t in ("XLINE", "RAY"):
        if name == "BasePoint":
            return xyz(d.start)
        if name == "DirectionVector":
            return xyz(d.unit_vector)
    if t == "LWPOLYLINE" and name == "Coordinates":
        return [c for p in e.get_points("xy") for c in p]
    if t == "POLYLINE" and name == "Coordinates":
        return [c for v in e.vertices for c in xyz(v.dxf.location)]
    if t == "MLINE" and name == "Coordinates":
        return [c for v in e.vertices for c in xyz(v.location)]
    if t in ("TEXT", "MTEXT", "ATTDEF", "INSERT") and name == "InsertionPoint":
        return xyz(d.insert)
    if t == "MTEXT" and name == "Height":
        return [d.char_height]
    if t == "TEXT" and name == "Height":
        return [d.height]
    if t in ("TEXT", "MTEXT") and name == "TextString":
        return e.text if t == "MTEXT" else d.text
    if t == "SPLINE":
        if name == "ControlPoints":
            return [c for p in e.control_points for c in xyz(p)]
        if name == "FitPoints":
            return [c for p in e.fit_points for c in xyz(p)]
        if name == "Knots":
            return list(e.knots)
        if name == "Degree":
            return [d.degree]
    if t == "CIRCLE" and name == "Thickness":
        return [d.thickness]
    return None


def main():
    doc = load(sys.argv[1])
    problems, checked = [], 0
    for block in parse_listing(sys.argv[2]):
        handle = block.get("Handle", "").strip('"')
        if not handle:
            continue
        e = doc.entitydb.get(handle)
        if e is None:
            print("entity %s (%s) is not in the file" % (handle, block.get("ObjectName")))
            return 2
        for name, value in block.items():
            ours = actual(e, name)
            if ours is None:
                continue
            checked += 1
            if isinstance(ours, str):
                if ours != value.strip('"'):
                    problems.append("%s %s: %r != %s" % (handle, name, ours, value))
                continue
            want, truncated = printed(value)
            if (len(ours) < len(want)) or (not truncated and len(ours) != len(want)):
                problems.append("%s %s: %d numbers != %s" % (handle, name, len(ours), value))
                continue
            for got, (expected, tol) in zip(ours, want):
                if not math.isclose(got, expected, abs_tol=tol):
                    problems.append("%s %s: %r != %s" % (handle, name, ours[: len(want)], value))
                    break
    if not checked:
        print("nothing of the listing was checked")
        return 2
    for line in problems:
        print(line)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
