"""Writes the base drawing of the cross-section preview (resources/Support/ViewTN.dxf).

The page inserts it at (50, 10), on the preview's base line, where 2 drawing
units are one metre: the base line runs 25 m to each side of the stake's
centre with a tick and its distance every 5 m, the centre line rises through
the centre point (45 units above the base, the stake's height), and the two
sides are named. Lines on layer "D", the centre line on "Tim".

Run with /usr/bin/python3 tests/profile/section_view_block.py <Support folder>.
"""
import os
import sys
import ezdxf

UNITS = 2.0       # drawing units a metre
HALF = 25.0       # metres each side
STEP = 5.0        # metres between ticks
CENTRE = 45.0     # the centre point above the base line


def text(msp, s, x, y, h, align, layer):
    t = msp.add_text(s, dxfattribs={"height": h, "style": "ChuTD", "layer": layer})
    t.set_placement((x, y), align=align)


def main(folder):
    doc = ezdxf.new("R2000")
    doc.styles.new("ChuTD", dxfattribs={"font": "arial.ttf"})
    for name, color in (("Tim", 1), ("D", 9)):
        doc.layers.add(name, color=color)
    msp = doc.modelspace()
    half = HALF * UNITS
    msp.add_line((-half, 0), (half, 0), dxfattribs={"layer": "D"})
    k = 0.0
    while k <= HALF + 1e-9:
        for side in ((1,) if k == 0 else (-1, 1)):
            x = side * k * UNITS
            msp.add_line((x, 0), (x, -2), dxfattribs={"layer": "D"})
            text(msp, "%g" % k, x, -3, 3.0, ezdxf.enums.TextEntityAlignment.TOP_CENTER, "D")
        k += STEP
    msp.add_line((0, 0), (0, CENTRE + 6), dxfattribs={"layer": "Tim"})
    text(msp, "TIM", 0, CENTRE + 7, 3.0, ezdxf.enums.TextEntityAlignment.BOTTOM_CENTER, "Tim")
    text(msp, "TRÁI", -half, 1.5, 3.5, ezdxf.enums.TextEntityAlignment.BOTTOM_LEFT, "D")
    text(msp, "PHẢI", half, 1.5, 3.5, ezdxf.enums.TextEntityAlignment.BOTTOM_RIGHT, "D")
    text(msp, "m", half + 3, -3, 3.0, ezdxf.enums.TextEntityAlignment.TOP_LEFT, "D")
    doc.saveas(os.path.join(folder, "ViewTN.dxf"))


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "..", "resources", "Support"))
