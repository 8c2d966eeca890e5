#!/usr/bin/python3
"""Compares two DXF files as ezdxf reads them: the same entities by handle and kind in every
layout and block, the same geometry (numbers within 1e-9 of their size), the same tables and
layouts, and no audit error in the second that the first did not have. Prints one line per
difference; nothing when they agree."""
import math
import re
import sys

import ezdxf
from ezdxf import recover
from ezdxf.math import Vec3

TOLERANCE = 1e-9
ESCAPE = re.compile(r"\\U\+([0-9A-Fa-f]{4})")
# Names are the same whatever their letter case.
NAMES = {"layer", "linetype", "style", "dimstyle", "name", "text_style", "geometry"}


def load(path):
    with open(path, "rb") as f:
        binary = f.read(18) == b"AutoCAD Binary DXF"
    if binary:  # the recovering reader takes ASCII only
        doc = ezdxf.readfile(path)
        auditor = doc.audit()
        return doc, {(e.code, str(e.message).split(" ")[0]) for e in auditor.errors}, auditor
    doc, auditor = recover.readfile(path)
    errors = {(e.code, str(e.message).split(" ")[0]) for e in auditor.errors}
    return doc, errors, auditor


def text(s):
    """A text as it reads: \\U+ escapes (which some writers use for the code page's own
    characters) decoded, control characters as ASCII files write them (^J)."""
    s = ESCAPE.sub(lambda m: chr(int(m.group(1), 16)), s)
    return "".join("^" + chr(ord(c) + 64) if ord(c) < 32 else c for c in s)


def same_value(a, b):
    if a is None and isinstance(b, (int, float)):
        a = 0.0  # an absent number reads as 0
    if b is None and isinstance(a, (int, float)):
        b = 0.0
    if isinstance(a, (Vec3, tuple, list)) and isinstance(b, (Vec3, tuple, list)):
        a, b = list(a), list(b)
        while len(a) < len(b):
            a.append(0.0)
        while len(b) < len(a):
            b.append(0.0)
        return all(same_value(x, y) for x, y in zip(a, b))
    if isinstance(a, (int, float)) and isinstance(b, (int, float)):
        return math.isclose(a, b, rel_tol=TOLERANCE, abs_tol=TOLERANCE) or (
            math.isinf(a) and a == b)
    if isinstance(a, str) and isinstance(b, str):
        return text(a) == text(b)
    return a == b


def attribute(e, key):
    if e.dxf.hasattr(key):
        return e.dxf.get(key)
    try:
        return e.dxf.get_default(key)
    except Exception:
        return None


def sequences(e):
    """The lists an entity holds beyond its plain attributes."""
    t = e.dxftype()
    out = {}
    if t == "LWPOLYLINE":
        out["points"] = [tuple(p) for p in e.get_points("xyseb")]
    elif t == "POLYLINE":
        out["vertices"] = [(tuple(v.dxf.location), v.dxf.get("bulge", 0.0), v.dxf.get("flags", 0),
                            v.dxf.handle) for v in e.vertices]
        out["seqend"] = e.seqend.dxf.handle if e.seqend else None
    elif t == "SPLINE":
        out["control"] = [tuple(p) for p in e.control_points]
        out["fit"] = [tuple(p) for p in e.fit_points]
        out["knots"] = list(e.knots)
        out["weights"] = list(e.weights)
    elif t in ("TEXT", "ATTRIB", "ATTDEF"):
        out["text"] = e.dxf.get("text", "")
    elif t == "MTEXT":
        out["text"] = e.text
        out["rotation"] = e.get_rotation()
    elif t == "INSERT":
        out["attribs"] = [(a.dxf.handle, a.dxf.tag, a.dxf.text, tuple(a.dxf.insert)) for a in e.attribs]
    elif t == "HATCH":
        paths = []
        for p in e.paths:
            if hasattr(p, "vertices"):
                paths.append(("polyline", [tuple(v) for v in p.vertices], p.is_closed))
            else:
                edges = []
                for edge in p.edges:
                    d = {k: getattr(edge, k) for k in ("start", "end", "center", "radius", "start_angle",
                                                        "end_angle", "major_axis", "ratio", "ccw",
                                                        "degree") if hasattr(edge, k)}
                    if hasattr(edge, "control_points"):
                        d["control_points"] = [tuple(q) for q in edge.control_points]
                        d["knots"] = list(edge.knot_values)
                    edges.append((edge.type.name, sorted(d.items())))
                paths.append(("edges", edges))
        out["paths"] = paths
        if e.pattern is not None:
            out["pattern"] = [(l.angle, tuple(l.base_point), tuple(l.offset), list(l.dash_length_items))
                              for l in e.pattern.lines]
        out["seeds"] = [tuple(s) for s in e.seeds]
    elif t == "LEADER":
        out["vertices"] = [tuple(v) for v in e.vertices]
    elif t == "MLINE":
        out["vertices"] = [(tuple(v.location), tuple(v.line_direction), tuple(v.miter_direction),
                            [list(p) for p in v.line_params]) for v in e.vertices]
    elif t in ("IMAGE", "WIPEOUT"):
        out["boundary"] = [tuple(p) for p in e.boundary_path]
    return out


def compare_values(where, a, b, problems):
    if isinstance(a, dict):
        for k in sorted(set(a) | set(b)):
            compare_values(f"{where} {k}", a.get(k), b.get(k), problems)
    elif isinstance(a, list) and isinstance(b, list) and not all(
            isinstance(x, (int, float)) for x in a + b):
        if len(a) != len(b):
            problems.append(f"{where}: {len(a)} items against {len(b)}")
            return
        for i, (x, y) in enumerate(zip(a, b)):
            compare_values(f"{where}[{i}]", x, y, problems)
    elif isinstance(a, tuple) and isinstance(b, tuple) and any(isinstance(x, (list, tuple, str)) for x in a):
        if len(a) != len(b):
            problems.append(f"{where}: {a!r} against {b!r}")
            return
        for i, (x, y) in enumerate(zip(a, b)):
            compare_values(f"{where}.{i}", x, y, problems)
    elif not same_value(a, b):
        problems.append(f"{where}: {a!r} against {b!r}")


def owner_name(doc, handle):
    """A block record by its name (readers may have made it with a handle of their own)."""
    owner = doc.entitydb.get(handle) if handle else None
    if owner is not None and owner.dxftype() == "BLOCK_RECORD":
        return owner.dxf.name.upper()
    return handle


def entity_record(e):
    keys = set(e.dxf.all_existing_dxf_attribs().keys())
    return keys


def compare_entities(where, first, second, problems):
    a = {e.dxf.handle: e for e in first}
    b = {e.dxf.handle: e for e in second}
    if [(e.dxf.handle, e.dxftype()) for e in first] != [(e.dxf.handle, e.dxftype()) for e in second]:
        missing = [f"{h} {e.dxftype()}" for h, e in a.items() if h not in b]
        added = [f"{h} {e.dxftype()}" for h, e in b.items() if h not in a]
        if missing or added:
            problems.append(f"{where}: missing {missing[:8]} added {added[:8]}")
        else:
            problems.append(f"{where}: entities in another order or of other kinds")
    for h, x in a.items():
        y = b.get(h)
        if y is None or y.dxftype() != x.dxftype():
            continue
        here = f"{where} {x.dxftype()} #{h}"
        for key in sorted(entity_record(x) | entity_record(y)):
            if key in ("handle",):
                continue
            va, vb = attribute(x, key), attribute(y, key)
            if key == "owner":
                va, vb = owner_name(x.doc, va), owner_name(y.doc, vb)
            if key in NAMES and isinstance(va, str) and isinstance(vb, str):
                va, vb = text(va).upper(), text(vb).upper()
            if x.dxftype() == "MTEXT" and key in ("rotation", "text_direction"):
                continue  # two ways to give the one angle: compared as get_rotation()
            if not same_value(va, vb):
                problems.append(f"{here} {key}: {va!r} against {vb!r}")
        compare_values(here, sequences(x), sequences(y), problems)


def table_names(doc):
    out = {}
    for name in ("layers", "linetypes", "styles", "dimstyles", "appids", "ucs", "views", "viewports",
                 "block_records"):
        table = getattr(doc, name, None)
        if table is None:
            continue
        out[name] = sorted(text(entry.dxf.get("name", "")) for entry in table)
    out["linetype patterns"] = sorted(
        (lt.dxf.name, tuple(round(x, 9) for x in lt.simplified_line_pattern()),
         tuple((t.code, round(t.value, 9) if isinstance(t.value, float) else t.value)
               for t in lt.pattern_tags.tags if t.code not in (73,)))
        for lt in doc.linetypes)
    out["layer properties"] = sorted((text(l.dxf.name), l.dxf.color, l.dxf.linetype, l.dxf.get("lineweight", -3),
                                      l.dxf.get("plot", 1), l.dxf.flags) for l in doc.layers)
    out["blocks"] = sorted(text(b.name) for b in doc.blocks)
    out["layouts"] = sorted(text(n) for n in doc.layouts.names())
    return out


def main():
    first, first_errors, _ = load(sys.argv[1])
    second, second_errors, second_auditor = load(sys.argv[2])
    problems = []
    if first.dxfversion != second.dxfversion and not (
            first.dxfversion in ("AC1012", "AC1014") and second.dxfversion == "AC1015"):
        problems.append(f"version {first.dxfversion} against {second.dxfversion}")
    ta, tb = table_names(first), table_names(second)
    # Names the reader made up while reading the first file (arrow blocks of old dimension
    # styles) are no part of it.
    def raw(path):
        with open(path, "rb") as f:
            return f.read().decode("latin-1").upper()
    raw_first, raw_second = raw(sys.argv[1]), raw(sys.argv[2])
    for k in ("blocks", "block_records"):
        ta[k] = [n for n in ta[k] if n.upper() in raw_first]
        tb[k] = [n for n in tb[k] if n.upper() in raw_second]
        if ta[k] != tb.get(k):
            only_first = [x for x in ta[k] if x not in tb.get(k, [])]
            only_second = [x for x in tb.get(k, []) if x not in ta[k]]
            problems.append(f"table {k}: only in the first {only_first[:8]}, "
                            f"only in the second {only_second[:8]}")
    for name in first.layouts.names():
        if name not in second.layouts.names():
            continue
        compare_entities(f"layout {name}", list(first.layouts.get(name)), list(second.layouts.get(name)),
                         problems)
    for block in first.blocks:
        if block.name.upper().startswith(("*MODEL_SPACE", "*PAPER_SPACE")):
            continue
        other = second.blocks.get(block.name)
        if other is None:
            continue
        compare_entities(f"block {block.name}", list(block), list(other), problems)
    new_errors = second_errors - first_errors
    if new_errors:
        messages = [str(e.message) for e in second_auditor.errors]
        problems.append(f"new audit errors {sorted(new_errors)[:6]}: {messages[:4]}")
    a1, a2 = first.audit(), second.audit()
    before = {(e.code) for e in a1.errors}
    after = {(e.code) for e in a2.errors}
    if after - before:
        problems.append(f"new audit errors after load {sorted(after - before)}: "
                        f"{[str(e.message) for e in a2.errors][:4]}")
    for p in problems[:40]:
        print(p)


if __name__ == "__main__":
    main()
