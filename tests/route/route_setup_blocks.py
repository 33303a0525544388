"""Writes the route set-up's Support drawings (resources/Support): the curve
labels YTC-T and YTC-P (attributes A, T, R stacked, the P label mirrored to
read from the other side of the apex) and the chainage label Nhanlytrinh
(LEFT, the kilometre, and RIGHT, the metres, on either side of a tick).

Run with /usr/bin/python3 tests/route/route_setup_blocks.py <Support folder>.
"""
import os
import sys
import ezdxf
from ezdxf.enums import TextEntityAlignment as TA


def new_doc():
    doc = ezdxf.new("R2000")
    doc.styles.new("ChuTD", dxfattribs={"font": "arial.ttf"})
    return doc


def curve_label(folder, name, align):
    # one unit is the text size: the three lines 1.6 apart above a leader
    doc = new_doc()
    msp = doc.modelspace()
    x = 1.0 if align == TA.MIDDLE_LEFT else -1.0
    msp.add_line((0, 0), (x, 1.0))
    for i, tag in enumerate(("A", "T", "R")):
        a = msp.add_attdef(tag, (x, 1.0 + 1.6 * (3 - i)), dxfattribs={"height": 1.0, "style": "ChuTD"})
        a.dxf.prompt = tag
        a.set_placement((x, 1.0 + 1.6 * (3 - i)), align=align)
    doc.saveas(os.path.join(folder, name + ".dxf"))


def chainage_label(folder):
    doc = new_doc()
    msp = doc.modelspace()
    msp.add_line((0, -1.0), (0, 1.0))
    left = msp.add_attdef("LEFT", (-0.5, 0), dxfattribs={"height": 1.0, "style": "ChuTD"})
    left.set_placement((-0.5, 0), align=TA.MIDDLE_RIGHT)
    right = msp.add_attdef("RIGHT", (0.5, 0), dxfattribs={"height": 1.0, "style": "ChuTD"})
    right.set_placement((0.5, 0), align=TA.MIDDLE_LEFT)
    doc.saveas(os.path.join(folder, "Nhanlytrinh.dxf"))


def main(folder):
    curve_label(folder, "YTC-T", TA.MIDDLE_RIGHT)
    curve_label(folder, "YTC-P", TA.MIDDLE_LEFT)
    chainage_label(folder)


if __name__ == "__main__":
    main(sys.argv[1])
