#!/usr/bin/python3
"""Prints what ezdxf reads from a DXF drawing as JSON: the current layer, the layers, and each
model-space entity with its geometry (numbers exactly as read), its handle and whether it
has an extension dictionary, dimensions and inserts with the entities of their blocks; with
--audit, the errors ezdxf's audit finds."""
import json
import sys

import ezdxf


def xy(v):
    return [float(v[0]), float(v[1])]


def describe(e, doc):
    t = e.dxftype()
    # Kinds ezdxf keeps as bare tags (ACAD_TABLE) have no layer or colour of their own.
    graphic = e.dxf.is_supported("layer")
    d = {"type": t, "layer": e.dxf.layer if graphic else "",
         "color": e.dxf.get("color", 256) if graphic else 256}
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
    elif t in ("SOLID", "3DFACE"):
        d.update(points=[xy(e.dxf.get(n)) for n in ("vtx0", "vtx1", "vtx2", "vtx3")])
    elif t in ("XLINE", "RAY"):
        d.update(start=xy(e.dxf.start), direction=xy(e.dxf.unit_vector))
    elif t == "LEADER":
        d.update(vertices=[xy(v) for v in e.vertices])
    elif t == "MLINE":
        d.update(start=xy(e.dxf.start_location), vertices=[xy(v.location) for v in e.vertices],
                 miters=[xy(v.miter_direction) for v in e.vertices],
                 offsets=[[p[0] for p in v.line_params] for v in e.vertices])
    elif t == "WIPEOUT":
        d.update(insert=xy(e.dxf.insert), u_pixel=xy(e.dxf.u_pixel), v_pixel=xy(e.dxf.v_pixel),
                 outline=[xy(p) for p in e.boundary_path_wcs()])
    elif t == "TOLERANCE":
        d.update(insert=xy(e.dxf.insert), direction=xy(e.dxf.x_axis_vector))
    elif t == "MULTILEADER":
        c = e.context
        d.update(base_point=xy(c.base_point), plane_origin=xy(c.plane_origin), scale=c.scale,
                 text_height=c.char_height, arrow_size=c.arrow_head_size,
                 leaders=[{"landing": xy(l.last_leader_point), "dogleg": xy(l.dogleg_vector),
                           "lines": [[xy(v) for v in line.vertices] for line in l.lines]}
                          for l in c.leaders])
        if c.mtext is not None:
            d.update(text_insert=xy(c.mtext.insert), text_direction=xy(c.mtext.text_direction))
        if c.block is not None:
            d.update(block_insert=xy(c.block.insert), block_rotation=c.block.rotation)
    elif t == "ACAD_TABLE":
        reference = e.xtags.get_subclass("AcDbBlockReference")
        table = e.xtags.get_subclass("AcDbTable")
        d.update(insert=xy(reference.get_first_value(10)), direction=xy(table.get_first_value(11)),
                 geometry=reference.get_first_value(2, ""),
                 row_heights=[v for code, v in table if code == 141])
    if t == "INSERT":
        d.update(attribs=[{"tag": a.dxf.tag, "insert": xy(a.dxf.insert)} for a in e.attribs])
    if t == "HATCH" and e.pattern is not None:
        d.update(pattern_lines=[[l.angle, xy(l.base_point), xy(l.offset)] for l in e.pattern.lines])
    d.update(handle=e.dxf.handle, xdict=e.has_extension_dict)
    return d


def main():
    doc = ezdxf.readfile(sys.argv[1])
    out = {
        "current_layer": doc.header.get("$CLAYER", "0"),
        "layers": [{"name": l.dxf.name, "color": abs(l.dxf.color), "on": l.is_on()}
                   for l in doc.layers if l.dxf.name != "Defpoints"],
        "entities": [describe(e, doc) for e in doc.modelspace()],
    }
    if "--audit" in sys.argv:  # what ezdxf's audit finds wrong (it repairs as it goes)
        out["audit"] = [str(error.message) for error in doc.audit().errors]
    # An angular dimension measures as a vector: as a list like the points.
    json.dump(out, sys.stdout, ensure_ascii=False, default=lambda v: [float(c) for c in v])


if __name__ == "__main__":
    main()
