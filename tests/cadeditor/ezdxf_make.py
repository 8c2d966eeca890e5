#!/usr/bin/python3
"""Makes a drawing with ezdxf: every entity kind the version has, tables, layouts, XDATA and
extension dictionaries, 3D points; Korean names and texts when asked.
Usage: ezdxf_make.py VERSION (R12, R2000, R2018) CODEPAGE (ANSI_1252, ANSI_949) OUT [korean]"""
import sys

import ezdxf
from ezdxf.math import Vec2, Vec3

version, codepage, out = sys.argv[1], sys.argv[2], sys.argv[3]
korean = len(sys.argv) > 4
doc = ezdxf.new(version, setup=version != "R12")
if version != "R2018":
    doc.header["$DWGCODEPAGE"] = codepage
name = "벽" if korean else "Walls"
label = "도면 제목 한글" if korean else "Title of the drawing"
doc.layers.add(name, color=1, linetype="DASHED" if version != "R12" else "CONTINUOUS")
doc.layers.add("Hidden", color=5)
if version != "R12":
    doc.linetypes.add("DOTS2", pattern=[0.5, 0.0, -0.25], description="Dots . . .")
    doc.linetypes.add("GASLINE2", pattern='A,.5,-.2,["GAS",STANDARD,S=.1,U=0.0,X=-0.1,Y=-.05],-.25',
                      description="Gas line ----GAS----")
    for i in range(12):
        doc.dimstyles.new(f"DIM{i}", dxfattribs={"dimasz": 0.1 + i, "dimtxt": 0.2 + i})
msp = doc.modelspace()
common = {"layer": name}
msp.add_line((0, 0, 0), (10, 5, 2.5), dxfattribs=common)
msp.add_point((3, 4, 5))
msp.add_circle((5, 5), 2.5, dxfattribs={"color": 3})
msp.add_arc((1, 2), 3, 350, 45.5)
msp.add_text(label, dxfattribs={"insert": (1, 1), "height": 0.5, "rotation": 90, "style": "STANDARD"})
msp.add_solid([(0, 0), (1, 0), (0, 1), (1, 1)])
msp.add_trace([(2, 0), (3, 0), (2, 1), (3, 1)])
msp.add_3dface([(0, 0, 0), (1, 0, 1), (1, 1, 2), (0, 1, 3)], dxfattribs={"invisible": 2})
msp.add_polyline2d([(0, 0), (5, 0), (5, 5)], dxfattribs={"flags": 1})
msp.add_polyline3d([(0, 0, 0), (1, 2, 3), (4, 5, 6)])
mesh = msp.add_polymesh((2, 2))
for m in range(2):
    for n in range(2):
        mesh.set_mesh_vertex((m, n), (m, n, m * n))
face = msp.add_polyface()
face.append_face([(0, 0, 0), (1, 0, 0), (1, 1, 1)])
block = doc.blocks.new("DOOR")
block.add_line((0, 0), (1, 1))
block.add_attdef("NUMBER", (0.5, 0.5), dxfattribs={"height": 0.25})
ref = msp.add_blockref("DOOR", (20, 20, 1), dxfattribs={"xscale": 2, "rotation": 30})
ref.add_attrib("NUMBER", "12A", (20.5, 20.5))
if version != "R12":
    msp.add_ellipse((0, 0), major_axis=(4, 3), ratio=0.25, start_param=0.5, end_param=2.5)
    msp.add_lwpolyline([(0, 20, 0.5, 1.5, 0.41), (10, 20, 0, 0, 0), (10, 30, 0, 0, -1)],
                       format="xyseb", dxfattribs={"closed": True})
    msp.add_spline([(0, 0, 0), (2, 5, 1), (6, -3, 2), (9, 2, 0)])
    msp.add_mtext(label + "\\P" + "second line", dxfattribs={"insert": (5, 5), "char_height": 0.7,
                                                              "rotation": 30, "width": 10})
    hatch = msp.add_hatch(color=2)
    hatch.paths.add_polyline_path([(0, 0), (10, 0), (10, 10), (0, 10)], is_closed=True)
    hatch.set_pattern_fill("ANSI31", scale=0.5, angle=15)
    solid = msp.add_hatch(color=4)
    path = solid.paths.add_edge_path()
    path.add_line((0, 0), (4, 0))
    path.add_arc((4, 2), 2, -90, 90)
    path.add_ellipse((2, 4), major_axis=(2, 0), ratio=0.5, start_angle=0, end_angle=180)
    path.add_spline(control_points=[(0, 4), (-1, 2), (0, 0)], knot_values=[0, 0, 0, 1, 1, 1], degree=2)
    if version >= "R2004":
        gradient = msp.add_hatch()
        gradient.paths.add_polyline_path([(20, 0), (30, 0), (30, 10)], is_closed=True)
        gradient.set_gradient((255, 0, 0), (0, 0, 255), rotation=30)
    msp.add_xline((1, 1), (1, 2))
    msp.add_ray((2, 2), (1, 0))
    msp.add_leader([(0, 0), (5, 5), (8, 5)], dimstyle="DIM3")
    msp.add_mline([(0, 40), (10, 40), (10, 50)])
    msp.add_wipeout([(40, 0), (50, 0), (50, 10), (40, 8)])
    image_def = doc.add_image_def("site plan.png", size_in_pixel=(640, 480))
    msp.add_image(image_def, insert=(60, 0), size_in_units=(6.4, 4.8))
    dim = msp.add_linear_dim(base=(0, -3), p1=(0, -1), p2=(10, -1), dimstyle="DIM5")
    dim.render()
    dim = msp.add_radius_dim(center=(5, 5), radius=2.5, angle=45, dimstyle="DIM7")
    dim.render()
    msp.new_entity("TOLERANCE", {"dimstyle": "DIM1", "insert": (70, 0),
                                 "content": "{\\Fgdt;j}%%v0.1%%vA"})
    if hasattr(msp, "add_multileader_mtext"):
        ml = msp.add_multileader_mtext("Standard")
        ml.set_content("Note")
        ml.add_leader_line(ezdxf.render.mleader.ConnectionSide.left, [Vec3(-5, 5)])
        ml.build(insert=Vec2(0, 10))
    line = msp.add_line((100, 100), (110, 110))
    doc.appids.new("ORVELLE")
    line.set_xdata("ORVELLE", [(1000, label), (1040, 3.25), (1070, 7)])
    line.new_extension_dict().add_xrecord("NOTE").reset([(1, "kept")])
    sheet = doc.layouts.new("Sheet A")
    sheet.add_line((0, 0), (100, 100))
    sheet.add_viewport(center=(100, 100), size=(150, 100), view_center_point=(5, 5), view_height=40)
    doc.layouts.new("Plan B").add_circle((10, 10), 5)
else:
    msp.add_aligned_dim(p1=(0, 0), p2=(10, 0), distance=2).render()
doc.saveas(out)
