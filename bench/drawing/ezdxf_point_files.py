#!/usr/bin/python3
"""ezdxf doing what the point-file plotting and the point export do; prints the seconds.

usage: ezdxf_point_files.py plot points.xyz
       ezdxf_point_files.py export drawing.dxf out.xyz   (the read of the DXF is not timed)
"""
import sys
import time
import ezdxf


def plot(path):
    t0 = time.perf_counter()
    doc = ezdxf.new("R2000")
    blk = doc.blocks.new("POINT")
    blk.add_circle((0, 0), 0.3)
    for i, tag in enumerate(("POINT", "ELEV", "DESC")):
        blk.add_attdef(tag, (0.5, 0.5 - i, 0), dxfattribs={"height": 1})
    doc.layers.add("DiemBD", color=7)
    msp = doc.modelspace()
    with open(path, encoding="utf-8") as f:
        for line in f:
            p = line.split(None, 4)
            if len(p) < 3:
                continue
            x, y = float(p[1]), float(p[2])
            h = float(p[3]) if len(p) > 3 else 0.0
            msp.add_blockref("POINT", (y, x, round(h, 3)), dxfattribs={"layer": "DiemBD", "xscale": 2, "yscale": 2}) \
                .add_auto_attribs({"POINT": p[0], "ELEV": "%.3f" % h, "DESC": p[4].strip() if len(p) > 4 else ""})
    return time.perf_counter() - t0


def export(path, out):
    doc = ezdxf.readfile(path)
    t0 = time.perf_counter()
    lines = []
    for e in doc.modelspace().query("INSERT"):
        if e.dxf.name.upper() != "POINT" or not e.attribs:
            continue
        a = {x.dxf.tag.upper(): x.dxf.text for x in e.attribs}
        p = e.dxf.insert
        lines.append("\t".join([a.get("POINT", ""), "%.15g" % p[1], "%.15g" % p[0], a.get("ELEV", ""),
                                a.get("DESC", "")]))
    with open(out, "w", newline="") as f:
        f.write("".join(line + "\r\n" for line in lines))
    return time.perf_counter() - t0


if __name__ == "__main__":
    seconds = plot(sys.argv[2]) if sys.argv[1] == "plot" else export(sys.argv[2], sys.argv[3])
    print("%.6f" % seconds)
