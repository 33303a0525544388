"""Writes the symbol blocks the longitudinal profile inserts above a stake's
ground point (resources/Support): the round culvert "cong", the box culvert
"cong1", the crossing road "Duonggiao", the three- and four-way junctions
"Nutgiao3" and "Nutgiao4" and the power line "Giaodien", each in three widths
("a" for stake names of 1-2 characters, "b" for 3-4, none for 5 or more),
and the water-level mark "tv".

A symbol block's insertion point is the ground point's place raised by the
profile's offset; the symbol stands on it and the attributes TC (stake name),
LT (chainage) and KT (the rest of the description: size, road name) are
written upwards beside it. The water mark's point is the tip of its triangle
at the level; H, CAODO (the level) and TB (its kind) stand on the mark.

Run with /usr/bin/python3 tests/profile/profile_symbol_blocks.py <Support folder>.
"""
import os
import sys
import ezdxf

FAMILIES = ("cong", "cong1", "Duonggiao", "Nutgiao3", "Nutgiao4", "Giaodien")
# Width of the label column by the stake name's length (mm).
WIDTHS = {"a": 3.0, "b": 5.0, "": 7.0}


def new_doc():
    doc = ezdxf.new("R2000")
    doc.styles.new("Text11", dxfattribs={"font": "arial.ttf"})
    return doc


def symbol(msp, family):
    if family == "cong":
        msp.add_circle((0, 3), 3)
    elif family == "cong1":
        msp.add_lwpolyline([(-3, 0), (3, 0), (3, 6), (-3, 6)], close=True)
        msp.add_line((-3, 3), (3, 3))
    elif family == "Duonggiao":
        msp.add_line((-3, 0), (-3, 6))
        msp.add_line((3, 0), (3, 6))
        msp.add_line((0, 0.5), (0, 5.5))
    elif family == "Nutgiao3":
        msp.add_line((-3, 6), (0, 3))
        msp.add_line((3, 6), (0, 3))
        msp.add_line((0, 3), (0, 0))
    elif family == "Nutgiao4":
        msp.add_line((-3, 3), (3, 3))
        msp.add_line((0, 0), (0, 6))
        msp.add_circle((0, 3), 1)
    else:  # power line: a pole with its cross arm and a bolt
        msp.add_line((0, 0), (0, 6))
        msp.add_line((-3, 5), (3, 5))
        msp.add_lwpolyline([(-1, 3.5), (1, 2.5), (-1, 1.5), (1, 0.5)])


def symbol_block(folder, family, suffix):
    doc = new_doc()
    msp = doc.modelspace()
    symbol(msp, family)
    w = WIDTHS[suffix]
    # the label column: a box standing on the symbol, texts written upwards
    top = 7 + 30
    msp.add_lwpolyline([(-w, 7), (w, 7), (w, top), (-w, top)], close=True)
    for tag, x in (("TC", -w / 2), ("LT", w / 2), ("KT", w + 1.5)):
        a = msp.add_attdef(tag, (x, 8), dxfattribs={"height": 2.0, "style": "Text11", "rotation": 90})
        a.set_placement((x, 8), align=ezdxf.enums.TextEntityAlignment.MIDDLE_LEFT)
    doc.saveas(os.path.join(folder, family + suffix + ".dxf"))


def water_block(folder):
    doc = new_doc()
    msp = doc.modelspace()
    msp.add_lwpolyline([(0, 0), (-1.2, 2), (1.2, 2)], close=True)
    msp.add_line((-4, 0), (4, 0))
    msp.add_line((-3, -0.8), (3, -0.8))
    msp.add_attdef("H", (-2.5, 2.5), dxfattribs={"height": 1.8, "style": "Text11"})
    msp.add_attdef("CAODO", (-1, 2.5), dxfattribs={"height": 1.8, "style": "Text11"})
    msp.add_attdef("TB", (-1, 5), dxfattribs={"height": 1.5, "style": "Text11"})
    doc.saveas(os.path.join(folder, "tv.dxf"))


def main(folder):
    for family in FAMILIES:
        for suffix in WIDTHS:
            symbol_block(folder, family, suffix)
    water_block(folder)


if __name__ == "__main__":
    main(sys.argv[1])
