# Writes the seed files of the fuzz targets that text, ezdxf, LibreOffice,
# xlwt, zip and openssl make (run with /usr/bin/python3 from the source tree's top folder). The
# seeds written by our own writers (xls/ours_*.xls, rtf/plane_report.rtf) and
# the hand-made workbooks (xls/biff5.xls, xls/mini_stream.xls) are kept as
# they are.
import base64
import hashlib
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import unicodedata
import zipfile

import ezdxf
import xlwt

top = os.path.dirname(os.path.abspath(__file__))
seeds = os.path.join(top, "seeds")


def put(reader, name, data):
    os.makedirs(os.path.join(seeds, reader), exist_ok=True)
    with open(os.path.join(seeds, reader, name), "wb") as f:
        f.write(data)


def cp1258(text):
    # windows-1258 spells a toned letter as its letter and a tone byte.
    out = b""
    for ch in text:
        try:
            out += ch.encode("cp1258")
        except UnicodeEncodeError:
            parts = unicodedata.normalize("NFD", ch)
            tones = "".join(c for c in parts if c in "\u0300\u0301\u0303\u0309\u0323")
            base = unicodedata.normalize("NFC", "".join(c for c in parts if c not in tones))
            out += (base + tones).encode("cp1258")
    return out


survey = "TT Tên điểm X(m) Y(m) H(m)\r\n1 Mốc ĐC-1 2345678.123 567890.456 12.5\r\n2 P09\t2345600.1\t567800.2\t-3\r\n3 GPS-01 1e3 2.5E+2 0\r\n"
put("a_string_list", "utf8.txt", survey.encode("utf-8"))
put("a_string_list", "utf8_bom.txt", b"\xef\xbb\xbf" + survey.encode("utf-8"))
put("a_string_list", "utf16le.txt", survey.encode("utf-16"))  # with its byte-order mark
put("a_string_list", "utf16be.txt", b"\xfe\xff" + survey.encode("utf-16-be"))
put("a_string_list", "cp1258.txt", cp1258(survey))
put("a_string_list", "lf_only.txt", survey.replace("\r\n", "\n").encode("utf-8"))
put("a_string_list", "cr_only.txt", survey.replace("\r\n", "\r").encode("utf-8"))

header = "\t\tHệ cũ\t\t\t\tHệ mới\n"
put("grid_values", "packed.txt", (header +
    "TT\tTên điểm\tB-Lat(˚ ' \")\tL-Lon(˚ ' \")\tH-Height(m)\tTên điểm\tX-North(m)\tY-East(m)\tH-Height(m)\tGhi chú\n"
    "1\tM1\t210233.5\t1053045.25\t12.5\tM1\t\t\t\t\n"
    "2\tM2\t21˚02'33.5\"N\t105˚30'45\"E\t\tM2\n"
    "3\tM3\t21 02 33.5\t-1053045\t7\n").encode("utf-8"))
put("grid_values", "plane.txt", (header +
    "TT\tTên điểm\tX-North(m)\tY-East(m)\tH-Height(m)\tTên điểm\tX-North(m)\tY-East(m)\tH-Height(m)\tGhi chú\n"
    "1\tP1\t2345678.123\t18567890.456\t1.5\tP1\t2345678.2\t567890.5\n"
    "2\tP2\t2345600\t18 512345.678\t\n"
    "3\tP3\t99999999\t567890\tx\n").encode("utf-8"))
put("grid_values", "degrees.txt", (header +
    "TT\tTên điểm\tB-Lat(˚)\tL-Lon(˚)\tH-Height(m)\tTên điểm\tB-Lat(Rad)\tL-Lon(Rad)\n"
    "1\tA\t21.0426\t105.5125\t3\tA\t0.3672\t1.8415\n").encode("utf-8"))

put("common_points", "points.xy", ("Ten X2 Y2 X7 Y7\r\n"
    "DC01 2345678.123 567890.456 2345700.5 567800.25\r\n"
    "DC02 2345000 568000 2345022.3 567910.1\r\n"
    "bad line\r\n").encode("utf-8"))

put("approx_xy", "net.xy", "P1 2345678.123 567890.456\nM1 1000.5 2000.25 12\nĐ2 3000 4000\n".encode("utf-8"))
put("approx_xy", "cp1258.xy", cp1258("P1 1 2\r\nĐiểm2 x 4\r\nM1 5 6\r\n"))

ini = ("; thiết lập\r\n[brelko]\r\nLanguage=1\r\nScale=0.9996\r\nColor=$FF00\r\nHex=0x1A\r\nOn=yes\r\n"
       "Tên=Bảng tọa độ\r\n\r\n[Recent]\r\nFile1=/home/a/b c.mb\r\nempty=\r\n[BRELKO]\r\nx = 1 \r\n")
put("ini_file", "brelko.ini", ini.encode("utf-8"))
put("ini_file", "utf16.ini", ini.encode("utf-16"))
put("ini_file", "legacy.ini", cp1258(ini))

fixtures = os.path.join(top, "..", "fixtures", "platform")
for name in ("plane_report.rtf", "landscape_report.rtf", "libreoffice_writer.rtf"):
    os.makedirs(os.path.join(seeds, "rtf"), exist_ok=True)
    shutil.copy(os.path.join(fixtures, "rtf", name), os.path.join(seeds, "rtf", name))

os.makedirs(os.path.join(seeds, "dxf"), exist_ok=True)
for version in ("R12", "R2000", "R2018"):
    subprocess.run([sys.executable, os.path.join(fixtures, "cad", "ezdxf_make.py"),
                    os.path.join(seeds, "dxf", "ezdxf_%s.dxf" % version), version], check=True)
shutil.copy(os.path.join(top, "..", "..", "resources", "Support", "POINT.dxf"), os.path.join(seeds, "dxf", "support_point.dxf"))

with tempfile.TemporaryDirectory() as work:
    csv = os.path.join(work, "lo_cells.csv")
    with open(csv, "w", encoding="utf-8") as f:
        f.write("Tên điểm\tX\tY\nMốc ĐC-1\t2345678.123\t567890.456\n" + "ạb" * 4300 + "\tsau\t1e-07\n")
    subprocess.run(["soffice", "-env:UserInstallation=file://" + work + "/profile", "--headless",
                    "--infilter=Text - txt - csv (StarCalc):9,34,76", "--convert-to", "xls", "--outdir", work, csv],
                   check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    shutil.copy(os.path.join(work, "lo_cells.xls"), os.path.join(seeds, "xls", "lo_cells.xls"))
    subprocess.run(["soffice", "-env:UserInstallation=file://" + work + "/profile", "--headless",
                    "--convert-to", "xls", "--outdir", work, os.path.join(fixtures, "xls", "calc_cells.fods")],
                   check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    shutil.copy(os.path.join(work, "calc_cells.xls"), os.path.join(seeds, "xls", "lo_calc_cells.xls"))

put("companion_start", "hint.64", b"3\r\n")
put("companion_start", "hint_blank.64", b"  12 \n7\n")
put("companion_start", "arguments.txt", '"/home/ks/Bản vẽ/tuyến 1.dxf" "" x\t"y z'.encode("utf-8"))

# ---- Readers of outside files fuzzed since: point files and workbooks of the
# conversion page, the network workbooks, the control-point archive, the
# GNSS package check, the height files beside a GNSS drawing, Vostel's viewer
# options, the update's signature, the builder's figure from a drawing, the
# cycle files, the recent-file list and skin files.

def workbook(reader, name, sheets):
    # sheets: [(sheet name, rows of cells)]; numbers stay numbers
    book = xlwt.Workbook(encoding="utf-8")
    for title, rows in sheets:
        sh = book.add_sheet(title)
        for r, row in enumerate(rows):
            for c, v in enumerate(row):
                if v is not None and v != "":
                    sh.write(r, c, v)
    path = os.path.join(seeds, reader, name)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    book.save(path)


sl = "1 P1 2345678.123 567890.456\r\n2\tMốc ĐC-1\t2345600.1\t567800.2\t12.5\r\nGPS-01 2345000 568000\r\n" \
     "4 K4 1e3 2.5E+2 0 *\r\n"
put("conversion_sl", "points.sl", sl.encode("utf-8"))
put("conversion_sl", "cp1258.sl", cp1258(sl))
put("conversion_sl", "utf16.sl", sl.encode("utf-16"))
put("conversion_sl", "blank_line_stops.sl", (sl + "\r\n9 P9 1 2\r\n").encode("utf-8"))
put("conversion_sl", "short_and_long.sl", b"P1 1\r\nA B C D E F G H\r\n1 2 3\n")

points_head = [["", "Hệ cũ", "", "", "", "Hệ mới"],
               ["TT", "Tên điểm", "X-North(m)", "Y-East(m)", "H-Height(m)", "Tên điểm", "X-North(m)", "Y-East(m)",
                "H-Height(m)", "Ghi chú"]]
points_rows = [[1, "P1", 2345678.123, 567890.456, 12.5], [2, "Mốc ĐC-1", "2345600.1", "567800.2"], [3, "GPS-01", 1e3, 250]]
workbook("conversion_workbook", "points.xls", [("Bảng tọa độ", points_head + points_rows)])
workbook("conversion_workbook", "common_points.xls",
         [("Bảng tọa độ các điểm trùng", points_head + [[1, "DC01", 2345678.1, 567890.4, "", "DC01", 2345700.5, 567800.2]]),
          ("Bảng tọa độ điểm tính chuyển", points_head + points_rows)])
shutil.copy(os.path.join(seeds, "xls", "ours_two_sheets.xls"), os.path.join(seeds, "conversion_workbook", "ours_two_sheets.xls"))

workbook("mb_workbook", "network.xls", [
    ("Bảng tọa độ gốc", [["STT", "Tên điểm", "Tọa độ X(m)", "Tọa độ Y(m)"], [1, "A", 2345678.123, 567890.456],
                          [2, "B", 2345700.5, 568000.25]]),
    ("Bảng trị đo góc", [["STT", "Điểm trái", "Điểm giữa", "Điểm phải", "Góc bằng(đpg)", "Sai số góc(\")", "Ghi chú"],
                         [1, "B", "A", "P1", "45.3015", 5], [2, "A", "P1", "B", 90.0000, ""]]),
    ("Bảng trị đo cạnh", [["STT", "Điểm đầu", "Điểm cuối", "Cạnh đo (m)", "Sai số ms(m)", "Ghi chú"],
                          [1, "A", "P1", 100.125, 0.003], [2, "P1", "B", "98.5"]]),
    ("Bảng trị phương vị", [["STT", "Điểm đầu", "Điểm cuối", "Góc PV(đpg)", "Sai số(\")", "Ghi chú"], [1, "A", "B", "78.1020", 3]]),
    ("Tuyến kiểm tra khép", [["STT", "Điểm 1", "Điểm 2", "Điểm 3"], [1, "A", "P1", "B"]]),
    ("Bảng độ cao", [["STT", "Tên điểm", "H(m)"], [1, "A", 12.5], [2, "P1", "7.25"]])])
workbook("mb_workbook", "single_traverse.xls", [
    ("Bảng tọa độ gốc", [["STT", "Tên điểm", "Tọa độ X(m)", "Tọa độ Y(m)", "Góc định hướng"], [1, "A", 1000, 2000],
                          [2, "B", 1100, 2100]]),
    ("Bảng trị đo góc cạnh", [["STT", "Góc bằng(đpg)", "Cạnh(m)", "Tên điểm", "Ghi chú"], [1, "180.0000", 141.42, "P1"]])])

workbook("dc_workbook", "network.xls", [
    ("Bảng độ cao gốc", [["STT", "Tên điểm ", "Độ cao H(m)"], [1, "M1", 12.345], [2, "M2", "10.5"]]),
    ("Bảng trị đo chênh cao", [["STT", "Tên điểm trước", "Tên điểm sau", "Chênh cao (m)", "Chiều dài (km)", "Ghi chú"],
                               [1, "M1", "P1", 1.234, 0.5], [2, "P1", "M2", "-3.079", "0.75"]]),
    ("Tuyến kiểm tra khép", [["Tuyến", "Điểm 1", "Điểm 2", "Điểm 3"], [1, "M1", "P1", "M2"]])])
workbook("dc_workbook", "single_line.xls", [
    ("Bảng độ cao gốc", [["STT", "Tên điểm ", "Độ cao H(m)"], [1, "M1", 12.345]]),
    ("Bảng trị đo chênh cao", [["STT", "Chênh cao (m)", "Số trạm", "Tên điểm", "Ghi chú"], [1, 1.5, 4, "P1"]])])

control_points = "Mốc-001 21.0426135 105.5125012\r\nGPS-02 20.5 106.25\r\nbad line\r\n3 x y\r\n".encode("utf-8")


def zip_seed(reader, name, members, password=None):
    os.makedirs(os.path.join(seeds, reader), exist_ok=True)
    target = os.path.join(seeds, reader, name)
    if password is None:
        with zipfile.ZipFile(target, "w", zipfile.ZIP_DEFLATED) as z:
            for member, data in members:
                z.writestr(zipfile.ZipInfo(member, date_time=(2024, 9, 5, 0, 0, 0)), data, zipfile.ZIP_DEFLATED)
        return
    # zip writes the traditional encryption that the program's archives use
    with tempfile.TemporaryDirectory() as work:
        for member, data in members:
            with open(os.path.join(work, member), "wb") as f:
                f.write(data)
            os.utime(os.path.join(work, member), (1725494400, 1725494400))
        if os.path.exists(target):
            os.remove(target)
        subprocess.run(["zip", "-q", "-X", "-P", password, target] + [m for m, _ in members], cwd=work, check=True)


zip_seed("control_point_archive", "plain.zip", [("WGS84.BL", control_points)])
zip_seed("control_point_archive", "locked.zip", [("WGS84.BL", control_points)], password="fuzz")
zip_seed("control_point_archive", "no_list.zip", [("doc.kml", b"<kml/>")])
zip_seed("control_point_archive", "stored_in_folder.zip", [("Geodata/WGS84.BL", control_points), ("WGS84.BL", b"")])

put("gnss_package_report", "tbc.htm", b"<html>\r\n  <h2 align=\"center\">Network Adjustment Report</h2>\r\n</html>\r\n")
put("gnss_package_report", "compass.htm", b"<CENTER><FONT SIZE = +2><B><A NAME=\"1\"></A>1 Coor. System</B></FONT>\n")
put("gnss_package_report", "south.txt", b"Project: a\r\n  Vectors List  \r\nA B 1 2 3\r\n")
put("gnss_package_report", "hgo_short.htm", b"<TITLE>Free 3D NetAdjust</TITLE>\r\n" + b"x\r\n" * 10)
put("gnss_package_report", "utf16.txt", "\ufeffGhi chú\r\n2D Network Adjustment<br>\r\n".encode("utf-16-le"))


viewer = "[General]\r\nUse SHX=1\r\nSHX search paths=/srv/shx;/opt/shx\r\nSHX default path=/srv/shx\r\n" \
         "SHX default font=romans.shx\r\n"
put("companion_options", "Settings.ini", viewer.encode("utf-8"))
put("companion_options", "utf16.ini", viewer.encode("utf-16"))
put("companion_options", "other_section.ini", b"[general]\nUse SHX = 0 \n[Other]\nUse SHX=1\n")

# The seeds' signing key: fixed, made for these tests (the target holds its
# public half), so the seeds can be made again.
secret = hashlib.sha256(b"brelko fuzz seeds: update signature").digest()
with tempfile.TemporaryDirectory() as work:
    key = os.path.join(work, "key.der")
    with open(key, "wb") as f:
        f.write(bytes.fromhex("302e020100300506032b657004220420") + secret)
    pem = subprocess.run(["openssl", "pkey", "-inform", "DER", "-in", key, "-pubout"], check=True,
                         capture_output=True).stdout.decode()
    public = "".join(line for line in pem.splitlines() if not line.startswith("-----"))
    print("update_signature public key:", public)
    body = "BrelkoSetup 2026.1\r\nmột bản cập nhật\r\n".encode("utf-8")
    with open(os.path.join(work, "body"), "wb") as f:
        f.write(body)
    sig = subprocess.run(["openssl", "pkeyutl", "-sign", "-keyform", "DER", "-inkey", key, "-rawin", "-in",
                          os.path.join(work, "body")], check=True, capture_output=True).stdout
    assert len(sig) == 64
    b64 = base64.b64encode(sig)

    def signed(mode, key_text, signature, data):
        return bytes([mode, len(key_text), len(signature)]) + key_text + signature + data

    put("update_signature", "raw.bin", signed(0, b"", sig, body))
    put("update_signature", "base64.bin", signed(1, b"", b64 + b"\r\n", body))
    put("update_signature", "pem_key.bin", signed(2, pem.replace("\n", " ").encode(), sig, body))
    raw_key = subprocess.run(["openssl", "pkey", "-inform", "DER", "-in", key, "-pubout", "-outform", "DER"], check=True,
                             capture_output=True).stdout[-32:]
    put("update_signature", "raw_key.bin", signed(3, base64.b64encode(raw_key), sig, body))
    put("update_signature", "changed_body.bin", signed(0, b"", sig, body[:-1] + b"?"))
    put("update_signature", "no_signature.bin", signed(0, b"", b"", body))

with tempfile.TemporaryDirectory() as work:
    doc = ezdxf.new("R2000")
    msp = doc.modelspace()
    blk = doc.blocks.new(name="gps")
    blk.add_circle((0, 0), 0.5)
    blk.add_attdef("GPS", (1, 1), dxfattribs={"height": 1.0})
    blk.add_attdef("ELEV", (1, 0), dxfattribs={"height": 1.0})
    for (x, y, z), name, tag in (((567890.0, 2345678.0, 12.5), "K1", "GPS"), ((568000.0, 2345600.0, 0), "K2", "GPS"),
                                 ((567950.0, 2345750.0, 0), "DC-3", "DCC2")):
        ins = msp.add_blockref("gps", (x, y, z))
        ins.add_attrib(tag, name, (x + 1, y + 1))
        ins.add_attrib("ELEV", "%.3f" % z, (x + 1, y))
    msp.add_text("P4", dxfattribs={"height": 2.0, "insert": (567800.0, 2345700.0)})
    msp.add_text("k1", dxfattribs={"height": 2.0, "insert": (567700.0, 2345900.0)})
    msp.add_line((567890.0, 2345678.0, 12.5), (568000.0, 2345600.0, 0))
    msp.add_line((568000.0, 2345600.0), (567950.0, 2345750.0))
    msp.add_lwpolyline([(567950.0, 2345750.0), (567800.0, 2345700.0), (567890.0, 2345678.0), (567700.0, 2345900.0)])
    msp.add_line((567800.0, 2345700.0), (567950.0002, 2345750.0003))  # drawn twice, the other way
    path = os.path.join(work, "luoi.dxf")
    doc.saveas(path)
    with open(path, "rb") as f:
        drawing = f.read()

    def figure(bits, side, dxf):
        return bytes([bits]) + struct.pack("<H", len(side)) + side + dxf

    put("builder_figure", "drawing.bin", figure(0, b"", drawing))
    put("builder_figure", "heights.bin", figure(1, "k2 7.25\r\nP4\t3\r\n".encode("utf-8"), drawing))
    put("builder_figure", "known_points.bin", figure(2 | 4, b"K2 2345600 568000 4.5 *\r\nDC-3 0 0 1 G\r\n", drawing))
    put("builder_figure", "small.bin", figure(3, b"A 1\r\n", b"0\r\nSECTION\r\n2\r\nENTITIES\r\n0\r\nLINE\r\n8\r\n0\r\n"
                                              b"10\r\n0\r\n20\r\n0\r\n11\r\n100\r\n21\r\n0\r\n0\r\nTEXT\r\n8\r\n0\r\n"
                                              b"10\r\n0\r\n20\r\n0\r\n40\r\n2\r\n1\r\nA\r\n0\r\nTEXT\r\n8\r\n0\r\n10\r\n100\r\n"
                                              b"20\r\n0\r\n40\r\n2\r\n1\r\na\r\n0\r\nENDSEC\r\n0\r\nEOF\r\n"))

    # the same network without heights: the heights come from the files beside it
    flat = ezdxf.new("R12")
    msp = flat.modelspace()
    blk = flat.blocks.new(name="dcc2")
    blk.add_attdef("DCC2", (1, 1), dxfattribs={"height": 1.0})
    for (x, y), name in (((567890.0, 2345678.0), "GPS-01"), ((568000.0, 2345600.0), "A")):
        msp.add_blockref("dcc2", (x, y)).add_attrib("DCC2", name, (x + 1, y + 1))
    msp.add_text("Mốc 1", dxfattribs={"height": 2.0, "insert": (567950.0, 2345750.0)})
    msp.add_polyline2d([(567890.0, 2345678.0), (568000.0, 2345600.0), (567950.0, 2345750.0)])
    flat.saveas(path)
    with open(path, "rb") as f:
        flat_drawing = f.read()
    put("xyh_drawing", "heights.bin", figure(0, "GPS-01 12.345\r\nA\t3.2\r\nMốc 1 7\r\ngps-01 99\r\n".encode("utf-8"),
                                             flat_drawing))
    put("xyh_drawing", "points.bin", figure(1, "GPS-01 2345678.1 567890.2 12.5 *\r\nA 1 2 3\r\nB 1 2\r\n".encode("utf-8"),
                                            flat_drawing))
    put("xyh_drawing", "cp1258.bin", figure(0, cp1258("Mốc 1 7.125\r\nĐ2 -3\r\n"), b""))
    put("xyh_drawing", "with_heights.bin", figure(0, b"K1 1\r\n", drawing))

cycle = "LƯỚI LÚN CẦU\r\n05/09/2024\r\nA\t    10.000000\r\nP1\t    12.345679\r\n"
put("cycle_files", "within_days.hh", ("\ufeff" + cycle).encode("utf-8"))
put("cycle_files", "old_cycle.hh", cycle.replace("05/09/2024", "1/8/2024").encode("utf-8"))
put("cycle_files", "no_date.hh", cycle.replace("05/09/2024", "hôm nay").encode("utf-8"))
put("cycle_files", "cycle_seven.oxy", b"Chu_ky: 7\t(24/12/2026)\r\nM1\t2300000.1235\t560000.5000\r\nM2\t1\t2\r\n")
put("cycle_files", "number_only.oxy", "Lưới quan trắc 12 lần đo\r\nM1\t1\t2\r\nM2\t3\t4\r\n".encode("utf-16"))

recent = "/home/ks/Bản vẽ/tuyến 1.dxf\n/home/ks/luoi.dxf\n  /home/ks/luoi.dxf  \n\n" + \
         "".join("/srv/du an/%d.dxf\n" % k for k in range(12))
put("recent_files", "recent.txt", recent.encode("utf-8"))
put("recent_files", "crlf_bom.txt", ("\ufeff" + recent.replace("\n", "\r\n")).encode("utf-8"))
put("recent_files", "one.txt", b"/tmp/a.dxf")

skin = "[Skin]\r\nName=Xanh lam\r\nWindow=#F0F2F5\r\nWindowText=#1B2430\r\nBase=#FFFFFF\r\nHighlight=#2B579A\r\n" \
       "Link=#12345\r\nFORM=1\r\n"
put("skin_file", "blue.skin", skin.encode("utf-8"))
put("skin_file", "no_form.skin", skin.replace("FORM=1", "FORM=0").replace("Name=Xanh lam", "Name=BLUE").encode("utf-16"))
put("skin_file", "no_window.skin", b"[Skin]\nName=x\nBase=#FFFFFF\n")
put("skin_file", "no_name.skin", b"[skin]\nWindow=#000000\n[Other]\nName=y\n")
