#!/usr/bin/python3
"""Makes a drawing of layouts with ezdxf: "Sheet", an A4 paper turned to landscape (plot
rotation 90°) with margins of 10 mm, at 1:1, holding a line 100 mm long 30 mm above its
origin and a title; "Empty", with nothing but its own viewport; the model space a square.
Usage: ezdxf_layouts.py OUT"""
import sys

import ezdxf

doc = ezdxf.new("R2010")
msp = doc.modelspace()
msp.add_lwpolyline([(0, 0), (50, 0), (50, 50), (0, 50)], close=True)
sheet = doc.layouts.new("Sheet")
sheet.page_setup(size=(210, 297), margins=(10, 10, 10, 10), units="mm", rotation=1, scale=(1, 1))
sheet.add_line((0, 30), (100, 30))
sheet.add_text("SHEET TITLE", dxfattribs={"height": 5, "insert": (0, 20)})
empty = doc.layouts.new("Empty")
empty.page_setup(size=(297, 210), margins=(10, 10, 10, 10), units="mm")
# ezdxf's own first layout, "Layout1", holds nothing either.
doc.saveas(sys.argv[1])
