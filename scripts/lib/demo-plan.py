"""Writes the floor plan the README's viewer pictures show: walls, doors, windows, furniture,
room names and dimensions on layers of their own, in millimetres.

    /usr/bin/python3 scripts/lib/demo-plan.py plan.dxf
"""
import math
import sys

import ezdxf
from ezdxf.enums import TextEntityAlignment

WIDTH, HEIGHT, WALL = 12000, 8000, 200
DIMENSIONS = {"dimtxt": 250, "dimasz": 200, "dimexe": 120, "dimexo": 120, "dimgap": 80,
              "dimlfac": 1}


def main(path):
    doc = ezdxf.new("R2010", setup=True)
    doc.header["$INSUNITS"] = 4  # millimetres
    for name, colour in [("벽체", 7), ("문", 3), ("창", 4), ("치수", 2), ("문자", 6), ("가구", 8),
                         ("해치", 9)]:
        doc.layers.add(name, color=colour)
    msp = doc.modelspace()

    def wall(x0, y0, x1, y1):
        msp.add_lwpolyline([(x0, y0), (x1, y0), (x1, y1), (x0, y1)], close=True,
                           dxfattribs={"layer": "벽체"})

    wall(0, 0, WIDTH, HEIGHT)
    wall(WALL, WALL, WIDTH - WALL, HEIGHT - WALL)
    for box in [(5000, WALL, 5200, 5200), (5000, 6200, 5200, HEIGHT - WALL),
                (WALL, 4000, 3000, 4200), (3900, 4000, 5000, 4200), (5200, 3500, 8200, 3700),
                (9100, 3500, WIDTH - WALL, 3700)]:
        wall(*box)
    hatch = msp.add_hatch(color=9, dxfattribs={"layer": "해치"})
    hatch.set_pattern_fill("ANSI31", scale=20)
    hatch.paths.add_polyline_path([(0, 0), (WIDTH, 0), (WIDTH, HEIGHT), (0, HEIGHT)])
    hatch.paths.add_polyline_path([(WALL, WALL), (WIDTH - WALL, WALL),
                                   (WIDTH - WALL, HEIGHT - WALL), (WALL, HEIGHT - WALL)])

    for x, y, radius, start, end in [(5200, 5200, 1000, 90, 180), (3000, 4200, 900, 0, 90),
                                     (8200, 3700, 900, 0, 90)]:
        msp.add_arc((x, y), radius, start, end, dxfattribs={"layer": "문"})
    msp.add_line((5200, 5200), (5200, 6200), dxfattribs={"layer": "문"})
    for x in (1500, 7000, 9800):
        for y in (0, WALL / 2, WALL):
            msp.add_line((x, y), (x + 1200, y), dxfattribs={"layer": "창"})

    furniture = {"layer": "가구"}
    msp.add_lwpolyline([(600, 600), (2600, 600), (2600, 2600), (600, 2600)], close=True,
                       dxfattribs=furniture)
    msp.add_circle((8500, 6000), 600, dxfattribs=furniture)
    for angle in range(0, 360, 90):
        a = math.radians(angle)
        msp.add_circle((8500 + 900 * math.cos(a), 6000 + 900 * math.sin(a)), 250,
                       dxfattribs=furniture)
    msp.add_lwpolyline([(10200, 4200), (11500, 4200), (11500, 7500), (10200, 7500)], close=True,
                       dxfattribs=furniture)

    for text, x, y in [("거실", 7200, 4800), ("침실 1", 1600, 6000), ("침실 2", 1600, 3000),
                       ("주방", 9000, 1800), ("현관", 6500, 1800)]:
        msp.add_text(text, height=300, dxfattribs={"layer": "문자"}).set_placement(
            (x, y), align=TextEntityAlignment.MIDDLE_CENTER)
    msp.add_text("평면도 1:100", height=400, dxfattribs={"layer": "문자"}).set_placement(
        (WIDTH / 2, -1500), align=TextEntityAlignment.MIDDLE_CENTER)

    for base, p1, p2, angle in [((0, -700), (0, 0), (WIDTH, 0), 0),
                                ((-700, 0), (0, 0), (0, HEIGHT), 90),
                                ((0, HEIGHT + 700), (0, HEIGHT), (5000, HEIGHT), 0),
                                ((0, HEIGHT + 700), (5000, HEIGHT), (WIDTH, HEIGHT), 0)]:
        msp.add_linear_dim(base=base, p1=p1, p2=p2, angle=angle, override=DIMENSIONS,
                           dxfattribs={"layer": "치수"}).render()
    doc.saveas(path)


if __name__ == "__main__":
    main(sys.argv[1])
