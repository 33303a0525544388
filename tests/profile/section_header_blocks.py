"""Writes the cross-section header blocks of the Support folder
(resources/Support): DauTNV, DauTNE, DauTNVE for standard sheets and
DauTNVA1, DauTNEA1, DauTNVEA1 for A1 sheets, and their variants with the
cumulative-distance row (DauTNV2 ... DauTNVEA2). A block's insertion point is
the left end of the section's datum line; the row titles lie to its left, one
row per row of the section's table, as high as the rows the block is chosen
for (the settings form sets the row heights with the block).

Run with /usr/bin/python3 tests/profile/section_header_blocks.py <Support folder>.
"""
import os
import sys
import ezdxf

TITLES = {
    "V": ["Cao độ tự nhiên (m)", "Khoảng cách lẻ (m)", "Cự ly cộng dồn (m)"],
    "E": ["Natural level (m)", "Distance (m)", "Cumulative distance (m)"],
}


def rows(lang, a1):
    # Elevation and distance rows: 14 and 10 mm for the plain standard
    # blocks, 15 and 15 for the bilingual and the A1 ones.
    if not a1 and lang in ("V", "E"):
        return [14, 10, 14]
    return [15, 15, 15]


def block(folder, lang, size, cumulative):
    a1 = size != ""
    heights = rows(lang, a1)[: 3 if cumulative else 2]
    length = 40 if a1 else 35
    doc = ezdxf.new("R2000")
    doc.styles.new("TN_TextNote", dxfattribs={"font": "arial.ttf"})
    msp = doc.modelspace()
    y = 0.0
    msp.add_line((-length, 0), (0, 0))
    for i, h in enumerate(heights):
        top = y
        y -= h
        msp.add_line((-length, y), (0, y))
        texts = [TITLES[l][i] for l in (("V", "E") if lang == "VE" else (lang,))]
        size_text = min(2.5 if a1 else 2.0, h / (len(texts) + 1) * 0.9)
        for k, t in enumerate(texts):
            ty = top - h * (k + 1) / (len(texts) + 1)
            e = msp.add_text(t, dxfattribs={"height": size_text, "style": "TN_TextNote", "width": 0.8})
            e.set_placement((-length / 2, ty), align=ezdxf.enums.TextEntityAlignment.MIDDLE_CENTER)
    msp.add_line((-length, 0), (-length, y))
    msp.add_line((0, 0), (0, y))
    suffix = ("A2" if a1 else "2") if cumulative else size
    doc.saveas(os.path.join(folder, "DauTN%s%s.dxf" % (lang, suffix)))


def main():
    folder = sys.argv[1]
    for size in ("", "A1"):
        for lang in ("V", "E", "VE"):
            for cumulative in (False, True):
                block(folder, lang, size, cumulative)


if __name__ == "__main__":
    main()
