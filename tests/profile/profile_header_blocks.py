"""Writes the profile header blocks of the Support folder (resources/Support):
DauV, DauE, DauVE for standard sheets and DauVA1, DauEA1, DauVEA1 for A1
sheets. A block's insertion point is the left end of the datum line; the
band titles lie to its left, one row per band of the band table, the rows as
high as the bands of the sheet size.

Run with /usr/bin/python3 tests/profile/profile_header_blocks.py <Support folder>.
"""
import os
import sys
import ezdxf

# Band heights from the datum line down and the header length, per sheet size.
SIZES = {
    "": ([12, 7, 12, 5, 5, 20], 30),
    "A1": ([15, 15, 25, 18, 10, 20], 75),
}
TITLES = {
    "V": ["Cao độ tự nhiên (m)", "Khoảng cách lẻ (m)", "Cự ly cộng dồn (m)", "Tên cọc", "Lý trình",
          "Yếu tố đường cong"],
    "E": ["Natural level (m)", "Distance (m)", "Cumulative distance (m)", "Stake", "Chainage",
          "Curve elements"],
}


def block(folder, lang, size):
    bands, length = SIZES[size]
    doc = ezdxf.new("R2000")
    doc.styles.new("Text02", dxfattribs={"font": "arial.ttf"})
    msp = doc.modelspace()
    y = 0.0
    msp.add_line((-length, 0), (0, 0))
    rows = [[TITLES[l][i] for l in (("V", "E") if lang == "VE" else (lang,))] for i in range(6)]
    for i, h in enumerate(bands):
        top = y
        y -= h
        msp.add_line((-length, y), (0, y))
        texts = rows[i]
        size_text = min(2.5 if size else 2.0, h / (len(texts) + 1) * 0.9)
        for k, t in enumerate(texts):
            ty = top - h * (k + 1) / (len(texts) + 1)
            e = msp.add_text(t, dxfattribs={"height": size_text, "style": "Text02", "width": 0.8})
            e.set_placement((-length / 2, ty), align=ezdxf.enums.TextEntityAlignment.MIDDLE_CENTER)
    msp.add_line((-length, 0), (-length, y))
    doc.saveas(os.path.join(folder, "Dau%s%s.dxf" % (lang, size)))


def main():
    folder = sys.argv[1]
    for size in SIZES:
        for lang in ("V", "E", "VE"):
            block(folder, lang, size)


if __name__ == "__main__":
    main()
