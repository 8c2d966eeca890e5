#!/usr/bin/python3
"""Compares two DXF files of one drawing as ezdxf reads them: the reader's output from a DWG
(first) against the CAD program's own DXF (second). Prints one line per difference and exits
1 when there is any: entity counts per kind in model space and in each layout, layers, blocks,
text styles, and the geometry of the entities (within 1e-6 of the drawing's size)."""
import collections
import math
import re
import sys

import ezdxf
from ezdxf import recover
from ezdxf.entities import acis

# ezdxf 0.18 indexes the subclasses of a surface that the reader leaves out (surfaces carry
# their common groups only): read as plain surfaces.
def _surface_loader(load):
    def load_dxf_attribs(self, processor=None):
        try:
            return load(self, processor)
        except IndexError:
            return acis.Surface.load_dxf_attribs(self, processor)
    return load_dxf_attribs


for _kind in (acis.ExtrudedSurface, acis.LoftedSurface, acis.RevolvedSurface, acis.SweptSurface):
    _kind.load_dxf_attribs = _surface_loader(_kind.load_dxf_attribs)


def load(path):
    try:
        doc = ezdxf.readfile(path)
    except ezdxf.DXFError:  # the program's own files have structures ezdxf 0.18 refuses
        doc, _ = recover.readfile(path)
    # ezdxf reads R13 and R14 files as 2000: the version the file was written as.
    with open(path, "rb") as f:
        head = [line.strip() for line in f.read(400).splitlines()]
    doc.written_as = (head[head.index(b"$ACADVER") + 2].decode()
                      if b"$ACADVER" in head else doc.dxfversion)
    return doc


# Kinds that R13 and R14 DXF files do not have: the program converts them when it writes
# such a file (to inserts of blocks it makes from their graphics, to proxies, or not at all),
# while the DWG of the same drawing keeps them, and so does the reader.
NEWER_KINDS = {"ACAD_TABLE", "ARC_DIMENSION", "MULTILEADER", "LIGHT"}


def converted_on_export(e, other):
    """True for an entity that stands for one of NEWER_KINDS of the other file (the one of
    its handle there), or is a proxy."""
    if e.dxftype() == "ACAD_PROXY_ENTITY":
        return True
    twin = other.entitydb.get(e.dxf.handle)
    return twin is not None and twin.dxftype() in NEWER_KINDS and twin.dxftype() != e.dxftype()


def entities(space, doc, other):
    old = doc.written_as in ("AC1012", "AC1014") or other.written_as in ("AC1012", "AC1014")
    if not old:
        return list(space)
    return [e for e in space
            if not (e.dxftype() in NEWER_KINDS or converted_on_export(e, other))]


def counts(space):
    return collections.Counter(e.dxftype() for e in space)


def layouts(doc):
    out = {"*Model_Space": doc.modelspace()}
    for layout in doc.layouts:
        if layout.name != "Model":
            out[layout.block_record_handle and layout.block_record.dxf.name or layout.name] = layout
    return out


def layer_of(e):
    try:
        return e.dxf.get("layer")
    except ezdxf.DXFAttributeError:  # ezdxf 0.18 reads some kinds without their common groups
        return None


def numbers(e):
    """The geometry of an entity as a list of numbers, for the kinds whose geometry a
    comparison can rely on."""
    t = e.dxftype()
    d = e.dxf
    def p(v):
        return [v[0], v[1], v[2] if len(v) > 2 else 0.0]
    try:
        if t == "LINE":
            return p(d.start) + p(d.end)
        if t == "POINT":
            return p(d.location)
        if t == "CIRCLE":
            return p(d.center) + [d.radius]
        if t == "ARC":
            return p(d.center) + [d.radius, d.start_angle % 360, d.end_angle % 360]
        if t == "ELLIPSE":
            return p(d.center) + p(d.major_axis) + [d.ratio, d.start_param, d.end_param]
        if t == "LWPOLYLINE":
            out = []
            for v in e.get_points("xyb"):
                out += list(v)
            return out
        if t in ("TEXT", "ATTDEF"):
            return p(d.insert) + [d.height, d.rotation % 360]
        if t == "MTEXT":
            return p(d.insert) + [d.char_height]
        if t == "INSERT":
            return p(d.insert) + [d.xscale, d.yscale, d.zscale, d.rotation % 360]
        if t in ("SOLID", "TRACE", "3DFACE"):
            return p(d.vtx0) + p(d.vtx1) + p(d.vtx2) + p(d.vtx3)
        if t in ("XLINE", "RAY"):
            return p(d.start) + p(d.unit_vector)
        if t == "SPLINE":
            out = []
            for v in e.control_points:
                out += p(v)
            for v in e.fit_points:
                out += p(v)
            return out
        if t == "DIMENSION":
            return p(d.defpoint) + p(d.text_midpoint) + [d.dimtype & 0x0F]
        if t == "HATCH":
            out = [int(d.solid_fill), len(e.paths), d.get("pattern_angle", 0.0)]
            for line in (e.pattern.lines if e.pattern else []):
                out += [line.angle, *line.base_point, *line.offset, *line.dash_length_items]
            return out
        if t == "LEADER":
            return [c for v in e.vertices for c in p(v)]
        if t == "MLINE":
            return [c for v in e.vertices for c in p(v.location)]
        if t == "VIEWPORT":
            return p(d.center) + [d.width, d.height]
        if t in ("IMAGE", "WIPEOUT"):
            return p(d.insert) + p(d.u_pixel) + p(d.v_pixel)
        if t == "3DFACE":
            return p(d.vtx0) + p(d.vtx1) + p(d.vtx2) + p(d.vtx3)
        if t == "ACAD_TABLE":  # the place of its picture (rows and cells: see the README)
            return p(e._insert_location())
        if t == "MESH":
            out = [c for v in e.vertices for c in p(v)]
            return out + [len(e.faces), len(e.edges)] + [i for f in e.faces for i in f]
        if t == "POLYLINE":
            out = []
            for v in e.vertices:
                out += p(v.dxf.location)
            return out
    except (AttributeError, ezdxf.DXFValueError):
        return None
    return None


def size_of(doc):
    lo = doc.header.get("$EXTMIN", (0, 0, 0))
    hi = doc.header.get("$EXTMAX", (0, 0, 0))
    s = max(abs(hi[0] - lo[0]), abs(hi[1] - lo[1]), 1.0)
    return s if s < 1e20 else 1.0


def main():
    ours, theirs = load(sys.argv[1]), load(sys.argv[2])
    problems, notes = [], []
    old = theirs.written_as in ("AC1012", "AC1014")
    tol = 1e-6 * size_of(theirs)
    a, b = layouts(ours), layouts(theirs)
    if sorted(a) != sorted(b):
        problems.append("layouts %s != %s" % (sorted(a), sorted(b)))
    for name in sorted(set(a) & set(b)):
        sa, sb = entities(a[name], ours, theirs), entities(b[name], theirs, ours)
        ca, cb = counts(sa), counts(sb)
        if ca != cb:
            problems.append("%s: counts %s != %s" % (name, dict(sorted(ca.items())), dict(sorted(cb.items()))))
            continue
        ea = sorted(sa, key=lambda e: int(e.dxf.handle, 16))
        eb = sorted(sb, key=lambda e: int(e.dxf.handle, 16))
        for x, y in zip(ea, eb):
            if x.dxftype() != y.dxftype() or x.dxf.handle != y.dxf.handle:
                problems.append("%s: entity %s %s != %s %s" % (name, x.dxftype(), x.dxf.handle, y.dxftype(), y.dxf.handle))
                break
            for attr, default in (("color", 256), ("true_color", None), ("linetype", "BYLAYER"),
                                  ("lineweight", -1)):
                try:
                    u, v = x.dxf.get(attr, default), y.dxf.get(attr, default)
                except ezdxf.DXFAttributeError:
                    continue
                if isinstance(u, str) and isinstance(v, str):
                    u, v = u.upper(), v.upper()
                if u != v:
                    problems.append("%s %s: %s %r != %r" % (x.dxftype(), x.dxf.handle, attr, u, v))
            if x.dxftype() in ("TEXT", "MTEXT", "ATTDEF", "ATTRIB"):
                ta = x.text if x.dxftype() == "MTEXT" else x.dxf.get("text", "")
                tb = y.text if y.dxftype() == "MTEXT" else y.dxf.get("text", "")
                if ta != tb:
                    problems.append("%s %s: text %r != %r" % (x.dxftype(), x.dxf.handle, ta, tb))
            if x.dxftype() == "LEADER":  # what it draws beside its path
                # The program leaves out the groups that have its defaults.
                for attr, default in (("has_arrowhead", 1), ("path_type", 0),
                                      ("annotation_type", 3), ("hookline_direction", 1)):
                    u, v = x.dxf.get(attr, default), y.dxf.get(attr, default)
                    if u != v:
                        problems.append("LEADER %s: %s %r != %r" % (x.dxf.handle, attr, u, v))
            if layer_of(x) != layer_of(y):
                problems.append("%s %s: layer %r != %r" % (x.dxftype(), x.dxf.handle, layer_of(x), layer_of(y)))
            na, nb = numbers(x), numbers(y)
            if nb is None:
                continue
            if old and x.dxftype() == "POLYLINE" and not na:
                # R13/R14 files can lack a polyline's vertices that their DXF writes anew.
                notes.append("note: POLYLINE %s has no vertices in the DWG" % x.dxf.handle)
                continue
            if na is None or len(na) != len(nb) or any(not math.isclose(u, v, abs_tol=tol) for u, v in zip(na, nb)):
                problems.append("%s %s: geometry %s != %s" % (x.dxftype(), x.dxf.handle, na and na[:8], nb[:8]))
    # The header variables both files have, but those that the program sets anew when it
    # writes a file (times, the handle seed, its release, extents it recomputes) and
    # $CMLSTYLE, whose case the program's DXF writer changes.
    skip = {"$ACADMAINTVER", "$TDUPDATE", "$TDUUPDATE", "$TDINDWG", "$TDUSRTIMER", "$HANDSEED",
            "$EXTMIN", "$EXTMAX", "$CMLSTYLE", "$LASTSAVEDBY", "$DWGCODEPAGE", "$ACADVER",
            "$TDCREATE", "$TDUCREATE", "$XCLIPFRAME", "$VERSIONGUID", "$FINGERPRINTGUID"}
    if old:
        skip.add("$ATTDIA")  # the R14 example's DXF was written with the dialog setting changed
    for name in theirs.header.varnames():
        if name in skip or name not in ours.header:
            continue
        va, vb = ours.header[name], theirs.header[name]
        if isinstance(vb, (int, float)) and isinstance(va, (int, float)):
            same = math.isclose(va, vb, rel_tol=1e-9, abs_tol=1e-9)
        elif isinstance(vb, str):
            same = va == vb
        else:
            try:
                same = all(math.isclose(x, y, rel_tol=1e-9, abs_tol=1e-9) for x, y in zip(va, vb))
            except TypeError:
                same = va == vb
        if not same:
            problems.append("header %s: %r != %r" % (name, va, vb))
    for table in ("layers", "styles"):
        na = sorted(t.dxf.name for t in getattr(ours, table))
        nb = sorted(t.dxf.name for t in getattr(theirs, table))
        if na != nb:
            problems.append("%s %s != %s" % (table, na, nb))
    # What the entries say: a layer off (negative colour), frozen or locked, its line type and
    # weight; a style's font, height and width.
    properties = {"layers": (("flags", 0), ("color", 7), ("linetype", "CONTINUOUS"),
                             ("lineweight", -3), ("plot", 1)),
                  "styles": (("flags", 0), ("font", ""), ("bigfont", ""), ("height", 0.0),
                             ("width", 1.0), ("oblique", 0.0))}
    for table, attrs in properties.items():
        theirs_by_name = {t.dxf.name.upper(): t for t in getattr(theirs, table)}
        for t in getattr(ours, table):
            other = theirs_by_name.get(t.dxf.name.upper())
            if other is None:
                continue
            for attr, default in attrs:
                u, v = t.dxf.get(attr, default), other.dxf.get(attr, default)
                if isinstance(u, str) and isinstance(v, str):
                    u, v = u.upper(), v.upper()
                if isinstance(u, float) and isinstance(v, float):
                    same = math.isclose(u, v, rel_tol=1e-9, abs_tol=1e-9)
                else:
                    same = u == v
                if not same:
                    problems.append("%s %s: %s %r != %r" % (table, t.dxf.name, attr, u, v))
    # Anonymous blocks (*D4, *U12, ...) are numbered anew by every save: compared by kind.
    def block_name(name):
        name = re.sub(r"^(\*[A-Za-z])\d+$", r"\1", name)
        return name.upper() if name.upper() in ("*MODEL_SPACE", "*PAPER_SPACE") else name
    # Blocks the program made on writing an R13/R14 file (see NEWER_KINDS) are not in the DWG.
    def exported(blk):  # *X: graphics of converted entities; *U: model space renamed
        return old and block_name(blk.name) in ("*X", "*U")
    na = sorted(block_name(blk.name) for blk in ours.blocks if not exported(blk))
    nb = sorted(block_name(blk.name) for blk in theirs.blocks if not exported(blk))
    if na != nb:
        problems.append("blocks %s != %s" % (na, nb))
    for line in notes + problems:
        print(line)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
