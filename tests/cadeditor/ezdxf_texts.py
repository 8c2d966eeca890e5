#!/usr/bin/python3
"""Makes a drawing of aligned texts with ezdxf: a right-aligned TEXT at the right edge, a
centred one at the top left, an MTEXT attached by its bottom right, one of three paragraphs, a
line below them; or, with "dimension", a diameter dimension of a circle 1000 across.
Usage: ezdxf_texts.py OUT [dimension]"""
import sys

import ezdxf
from ezdxf.enums import MTextEntityAlignment, TextEntityAlignment

out = sys.argv[1]
doc = ezdxf.new("R2010", setup=True)
msp = doc.modelspace()
if len(sys.argv) > 2 and sys.argv[2] == "dimension":
    msp.add_circle((0, 0), 500)
    dimension = msp.add_diameter_dim(center=(0, 0), radius=500, angle=0, dimstyle="Standard",
                                     override={"dimtxt": 60, "dimdec": 0, "dimasz": 40,
                                               "dimtad": 1})
    dimension.render()
else:
    msp.add_text("RIGHTMOST TEXT WWW", dxfattribs={"height": 5, "style": "Standard"}) \
        .set_placement((100, 0), align=TextEntityAlignment.RIGHT)
    msp.add_text("CENTRED", dxfattribs={"height": 5, "style": "Standard"}) \
        .set_placement((0, 20), align=TextEntityAlignment.CENTER)
    msp.add_mtext("Bottom right\nattached",
                  dxfattribs={"char_height": 4, "style": "Standard",
                              "attachment_point": MTextEntityAlignment.BOTTOM_RIGHT}) \
        .set_location((100, -30))
    msp.add_mtext("First paragraph\nSecond paragraph\nThird paragraph",
                  dxfattribs={"char_height": 3, "style": "Standard"}).set_location((0, -40))
    msp.add_line((0, -70), (60, -70))
doc.saveas(out)
