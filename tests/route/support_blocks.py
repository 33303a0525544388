"""Writes the route's Support drawings (resources/Support): the stake-name
blocks TimT and TimP (a DESC attribute), the stake tick gachtim, the turn
symbols congT and congP, the land-clearance stake gpmb, and the six table
headers BangKC-* and BangYTC-*.

A header's lines end exactly 19 (24 bilingual) drawing units below its
insertion point for the control-point table and 18.477 (23.477) for the apex
table, with its column lines on the boundaries the rows below continue.

Run with /usr/bin/python3 tests/route/support_blocks.py <Support folder>.
"""
import os
import sys
import ezdxf

KC = [0, 13.5, 33, 52.5, 67.5]
YTC = [0, 16, 36, 56, 76, 93.5331, 113.5331, 129.5331, 145.5331, 161.5331, 177.5331, 193.5331]

TITLES = {
    ("KC", "V"): ["BẢNG TỌA ĐỘ KHỐNG CHẾ MẶT BẰNG VÀ ĐỘ CAO"],
    ("KC", "E"): ["HORIZONTAL AND VERTICAL CONTROL POINTS"],
    ("KC", "VE"): ["BẢNG TỌA ĐỘ KHỐNG CHẾ MẶT BẰNG VÀ ĐỘ CAO", "HORIZONTAL AND VERTICAL CONTROL POINTS"],
    ("YTC", "V"): ["BẢNG TỌA ĐỘ ĐỈNH VÀ CÁC YẾU TỐ ĐƯỜNG CONG"],
    ("YTC", "E"): ["COORDINATES OF APEXES AND CURVE ELEMENTS"],
    ("YTC", "VE"): ["BẢNG TỌA ĐỘ ĐỈNH VÀ CÁC YẾU TỐ ĐƯỜNG CONG", "COORDINATES OF APEXES AND CURVE ELEMENTS"],
}
HEADS = {
    "KC": {"V": ["Tên điểm", "X (m)", "Y (m)", "H (m)"],
           "E": ["Point", "North (m)", "East (m)", "Elev. (m)"]},
    "YTC": {"V": ["Tên đỉnh", "Lý trình", "X (m)", "Y (m)", "Hướng rẽ", "Góc A", "R (m)", "L (m)", "T (m)", "P (m)", "K (m)"],
            "E": ["Apex", "Chainage", "North (m)", "East (m)", "Turn", "Angle A", "R (m)", "L (m)", "T (m)", "E (m)", "K (m)"]},
}


def new_doc():
    doc = ezdxf.new("R2000")
    doc.styles.new("ChuTD", dxfattribs={"font": "arial.ttf"})
    return doc


def save(doc, folder, name):
    doc.saveas(os.path.join(folder, name + ".dxf"))


def text(msp, s, x, y, h):
    t = msp.add_text(s, dxfattribs={"height": h, "style": "ChuTD"})
    t.set_placement((x, y), align=ezdxf.enums.TextEntityAlignment.MIDDLE_CENTER)


def header(folder, kind, lang):
    doc = new_doc()
    msp = doc.modelspace()
    bounds = KC if kind == "KC" else YTC
    both = lang == "VE"
    depth = (24 if both else 19) if kind == "KC" else (23.477 if both else 18.477)
    width = bounds[-1]
    titles = TITLES[(kind, lang)]
    band = 4.0 * len(titles) + 1.0   # the title band above the ruled heading
    for i, t in enumerate(titles):
        text(msp, t, width / 2, -2.5 - 4.0 * i, 2.5 if i == 0 else 2.0)
    top = -band
    msp.add_line((0, top), (width, top))
    msp.add_line((0, -depth), (width, -depth))
    for b in bounds:
        msp.add_line((b, top), (b, -depth))
    langs = ["V", "E"] if both else [lang]
    rows = len(langs)
    step = (depth - band) / rows
    for k, l in enumerate(langs):
        y = top - step * (k + 0.5)
        for c, label in enumerate(HEADS[kind][l]):
            text(msp, label, (bounds[c] + bounds[c + 1]) / 2, y, 1.8)
    # the row-number column is the grid's own and is not drawn
    save(doc, folder, "Bang%s-%s" % (kind, lang))


def name_block(folder, name, align):
    doc = new_doc()
    msp = doc.modelspace()
    a = msp.add_attdef("DESC", (0, 0), dxfattribs={"height": 1.0, "style": "ChuTD"})
    a.set_placement((0, 0), align=align)
    save(doc, folder, name)


def tick(folder):
    doc = new_doc()
    doc.modelspace().add_line((0, -1), (0, 1))
    save(doc, folder, "gachtim")


def turn(folder, name, left):
    doc = new_doc()
    msp = doc.modelspace()
    s = -1 if left else 1
    # a bent arrow: up, then off to the turning side, with its head
    msp.add_lwpolyline([(0, 0), (0, 1.5), (1.5 * s, 1.5)])
    msp.add_lwpolyline([(1.0 * s, 1.9), (1.5 * s, 1.5), (1.0 * s, 1.1)])
    save(doc, folder, name)


def land_stake(folder):
    # The land-clearance stake: a square with its diagonals, its name (DESC)
    # beside it as on the route vertex block.
    doc = new_doc()
    msp = doc.modelspace()
    msp.add_lwpolyline([(-0.5, -0.5), (0.5, -0.5), (0.5, 0.5), (-0.5, 0.5)], close=True)
    msp.add_line((-0.5, -0.5), (0.5, 0.5))
    msp.add_line((-0.5, 0.5), (0.5, -0.5))
    msp.add_attdef("DESC", (0.8, 0.9), dxfattribs={"height": 1.0, "style": "ChuTD"})
    save(doc, folder, "gpmb")


def main(folder):
    for kind in ("KC", "YTC"):
        for lang in ("V", "VE", "E"):
            header(folder, kind, lang)
    name_block(folder, "TimT", ezdxf.enums.TextEntityAlignment.MIDDLE_RIGHT)
    name_block(folder, "TimP", ezdxf.enums.TextEntityAlignment.MIDDLE_LEFT)
    tick(folder)
    turn(folder, "congT", True)
    turn(folder, "congP", False)
    land_stake(folder)


if __name__ == "__main__":
    main(sys.argv[1])
