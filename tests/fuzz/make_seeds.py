# Writes the seed files of the fuzz targets that text, ezdxf and LibreOffice
# make (run with /usr/bin/python3 from the source tree's top folder). The
# seeds written by our own writers (xls/ours_*.xls, rtf/plane_report.rtf) and
# the hand-made workbooks (xls/biff5.xls, xls/mini_stream.xls) are kept as
# they are.
import os
import shutil
import subprocess
import sys
import tempfile
import unicodedata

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
