#!/usr/bin/python3
"""Prints a DXF drawing's layers and entities as ezdxf reads them, one tab-separated line
each, in the form the C++ tests print their own reading, so the two can be compared."""
import re
import sys

import ezdxf

ESCAPE = re.compile(r"\\U\+([0-9A-Fa-f]{4})")


def text(s):
    return ESCAPE.sub(lambda m: chr(int(m.group(1), 16)), s or "")


def num(v):
    return repr(float(v))


def entity_line(e):
    t = e.dxftype()
    head = [t, text(e.dxf.layer)]
    if t == "LINE":
        return head + [num(e.dxf.start.x), num(e.dxf.start.y), num(e.dxf.end.x), num(e.dxf.end.y)]
    if t == "POINT":
        return head + [num(e.dxf.location.x), num(e.dxf.location.y)]
    if t == "CIRCLE":
        return head + [num(e.dxf.center.x), num(e.dxf.center.y), num(e.dxf.radius)]
    if t == "ARC":
        return head + [num(e.dxf.center.x), num(e.dxf.center.y), num(e.dxf.radius),
                       num(e.dxf.start_angle), num(e.dxf.end_angle)]
    if t == "ELLIPSE":
        return head + [num(e.dxf.center.x), num(e.dxf.center.y), num(e.dxf.major_axis.x),
                       num(e.dxf.major_axis.y), num(e.dxf.ratio), num(e.dxf.start_param), num(e.dxf.end_param)]
    if t == "LWPOLYLINE":
        out = head + [str(int(e.closed)), str(len(e))]
        const = e.dxf.const_width if e.dxf.hasattr("const_width") else 0.0
        for x, y, sw, ew, b in e.get_points("xyseb"):
            if sw == 0 and ew == 0:
                sw = ew = const
            out += [num(x), num(y), num(b), num(sw), num(ew)]
        return out
    if t == "POLYLINE":
        vertices = list(e.vertices)
        out = head + [str(int(e.is_closed)), str(len(vertices))]
        for v in vertices:
            out += [num(v.dxf.location.x), num(v.dxf.location.y), num(v.dxf.get("bulge", 0.0)),
                    num(v.dxf.get("start_width", 0.0)), num(v.dxf.get("end_width", 0.0))]
        return out
    if t == "SPLINE":
        out = head + [str(e.dxf.degree), str(len(e.control_points))]
        for p in e.control_points:
            out += [num(p[0]), num(p[1])]
        out.append(str(len(e.fit_points)))
        for p in e.fit_points:
            out += [num(p[0]), num(p[1])]
        return out + [str(len(e.knots))]
    if t == "TEXT":
        return head + [num(e.dxf.insert.x), num(e.dxf.insert.y), num(e.dxf.height), num(e.dxf.rotation),
                       text(e.dxf.text)]
    if t == "MTEXT":
        return head + [num(e.dxf.insert.x), num(e.dxf.insert.y), num(e.dxf.char_height),
                       num(e.get_rotation()), text(e.text)]
    if t == "HATCH":
        return head + [str(int(e.dxf.solid_fill)), e.dxf.pattern_name.upper(), str(len(e.paths))]
    if t in ("SOLID", "TRACE"):
        out = head
        for name in ("vtx0", "vtx1", "vtx2", "vtx3"):
            v = e.dxf.get(name)
            out += [num(v.x), num(v.y)]
        return out
    if t == "INSERT":
        return head + [text(e.dxf.name), num(e.dxf.insert.x), num(e.dxf.insert.y), num(e.dxf.xscale),
                       num(e.dxf.yscale), num(e.dxf.rotation), str(e.dxf.column_count), str(e.dxf.row_count),
                       num(e.dxf.column_spacing), num(e.dxf.row_spacing)]
    if t == "DIMENSION":
        return head + [text(e.dxf.geometry), str(e.dxf.dimtype & 0x0F), num(e.dxf.defpoint.x), num(e.dxf.defpoint.y),
                       num(e.dxf.text_midpoint.x), num(e.dxf.text_midpoint.y)]
    if t == "IMAGE":
        path = e.image_def.dxf.filename if e.image_def is not None else ""
        return head + [num(e.dxf.insert.x), num(e.dxf.insert.y), num(e.dxf.u_pixel.x), num(e.dxf.u_pixel.y),
                       num(e.dxf.v_pixel.x), num(e.dxf.v_pixel.y), str(int(e.dxf.image_size.x)),
                       str(int(e.dxf.image_size.y)), text(path)]
    return head


def main():
    doc = ezdxf.readfile(sys.argv[1])
    lines = []
    for layer in sorted(doc.layers, key=lambda l: text(l.dxf.name)):
        if layer.dxf.name == "Defpoints":  # ezdxf adds it to every drawing it loads
            continue
        lines.append(["LAYER", text(layer.dxf.name), str(abs(layer.dxf.color)), str(int(layer.is_on())),
                      str(int(layer.is_frozen()))])
    for e in doc.modelspace():
        lines.append(entity_line(e))
    for block in sorted(doc.blocks, key=lambda b: text(b.name)):
        name = text(block.name)
        if name.upper().startswith("*MODEL_SPACE") or name.upper().startswith("*PAPER_SPACE"):
            continue
        lines.append(["BLOCK", name])
        for e in block:
            lines.append(entity_line(e))
    sys.stdout.write("".join("\t".join(l) + "\n" for l in lines))


if __name__ == "__main__":
    main()
