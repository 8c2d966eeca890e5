#!/usr/bin/python3
"""Prints what ezdxf reads from a DXF drawing as JSON: the current layer, the layers, and each
model-space entity with its geometry (numbers exactly as read), dimensions and inserts with
the entities of their blocks."""
import json
import sys

import ezdxf


def xy(v):
    return [float(v[0]), float(v[1])]


def describe(e, doc):
    t = e.dxftype()
    d = {"type": t, "layer": e.dxf.layer, "color": e.dxf.get("color", 256)}
    if t == "LINE":
        d.update(start=xy(e.dxf.start), end=xy(e.dxf.end))
    elif t == "POINT":
        d.update(location=xy(e.dxf.location))
    elif t == "CIRCLE":
        d.update(center=xy(e.dxf.center), radius=e.dxf.radius)
    elif t == "ARC":
        d.update(center=xy(e.dxf.center), radius=e.dxf.radius, start_angle=e.dxf.start_angle,
                 end_angle=e.dxf.end_angle)
    elif t == "ELLIPSE":
        d.update(center=xy(e.dxf.center), major_axis=xy(e.dxf.major_axis), ratio=e.dxf.ratio,
                 start_param=e.dxf.start_param, end_param=e.dxf.end_param)
    elif t == "LWPOLYLINE":
        d.update(closed=bool(e.closed), points=[[x, y, b] for x, y, b in e.get_points("xyb")])
    elif t == "SPLINE":
        d.update(degree=e.dxf.degree, control_points=[xy(p) for p in e.control_points],
                 fit_points=[xy(p) for p in e.fit_points], knots=list(e.knots))
    elif t == "TEXT":
        d.update(text=e.dxf.text, insert=xy(e.dxf.insert), align_point=xy(e.dxf.get("align_point", (0, 0))),
                 halign=e.dxf.get("halign", 0), valign=e.dxf.get("valign", 0),
                 rotation=e.dxf.get("rotation", 0.0), height=e.dxf.height)
    elif t == "MTEXT":
        d.update(text=e.text, insert=xy(e.dxf.insert), char_height=e.dxf.char_height,
                 attachment_point=e.dxf.get("attachment_point", 1), width=e.dxf.get("width", 0.0),
                 rotation=e.get_rotation())
    elif t == "HATCH":
        paths = []
        for p in e.paths:
            if p.type == ezdxf.entities.BoundaryPathType.POLYLINE:
                paths.append([[v[0], v[1], v[-1]] for v in p.vertices])
            else:
                paths.append([edge.type.name for edge in p.edges])
        d.update(pattern=e.dxf.pattern_name, solid=bool(e.dxf.solid_fill), paths=paths)
    elif t == "INSERT":
        d.update(name=e.dxf.name, insert=xy(e.dxf.insert), rotation=e.dxf.get("rotation", 0.0),
                 xscale=e.dxf.get("xscale", 1.0), yscale=e.dxf.get("yscale", 1.0),
                 block=[describe(b, doc) for b in doc.blocks.get(e.dxf.name)])
    elif t == "DIMENSION":
        block = doc.blocks.get(e.dxf.geometry)
        d.update(dimtype=e.dimtype, defpoint=xy(e.dxf.defpoint), defpoint2=xy(e.dxf.defpoint2),
                 defpoint3=xy(e.dxf.defpoint3), defpoint4=xy(e.dxf.get("defpoint4", (0, 0))),
                 text_midpoint=xy(e.dxf.text_midpoint), angle=e.dxf.get("angle", 0.0),
                 measurement=e.get_measurement(), geometry=e.dxf.geometry,
                 anonymous=bool(block.block.dxf.flags & 1) if block is not None else False,
                 block=[describe(b, doc) for b in block] if block is not None else None)
    elif t == "IMAGE":
        d.update(insert=xy(e.dxf.insert), u_pixel=xy(e.dxf.u_pixel), v_pixel=xy(e.dxf.v_pixel),
                 size=xy(e.dxf.image_size),
                 filename=e.image_def.dxf.filename if e.image_def is not None else "")
    elif t == "SOLID":
        d.update(points=[xy(e.dxf.get(n)) for n in ("vtx0", "vtx1", "vtx2", "vtx3")])
    return d


def main():
    doc = ezdxf.readfile(sys.argv[1])
    out = {
        "current_layer": doc.header.get("$CLAYER", "0"),
        "layers": [{"name": l.dxf.name, "color": abs(l.dxf.color), "on": l.is_on()}
                   for l in doc.layers if l.dxf.name != "Defpoints"],
        "entities": [describe(e, doc) for e in doc.modelspace()],
    }
    json.dump(out, sys.stdout, ensure_ascii=False)


if __name__ == "__main__":
    main()
