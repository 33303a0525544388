#!/usr/bin/python3
"""Writes the sheets of a JSON file as a workbook made by another program.

    make_workbook.py xls  sheets.json out.xls    Excel 97-2003 through xlwt
    make_workbook.py fods sheets.json out.fods   a flat OpenDocument sheet for
                                                 LibreOffice to convert

sheets.json: [{"name": "...", "rows": [[cell, ...], ...]}, ...]; a JSON
number becomes a number cell, a text a text cell, null or "" no cell.
Exits with 3 when xlwt is not installed.
"""
import json
import sys
from xml.sax.saxutils import escape, quoteattr


def write_xls(sheets, out):
    try:
        import xlwt
    except ImportError:
        sys.exit(3)
    book = xlwt.Workbook(encoding="utf-8")
    for s in sheets:
        sheet = book.add_sheet(s["name"])
        for r, row in enumerate(s["rows"]):
            for c, v in enumerate(row):
                if v is not None and v != "":
                    sheet.write(r, c, v)
    book.save(out)


def cell(v):
    if v is None or v == "":
        return "<table:table-cell/>"
    if isinstance(v, (int, float)):
        return ('<table:table-cell office:value-type="float" office:value="%r"><text:p>%r</text:p>'
                "</table:table-cell>" % (v, v))
    return '<table:table-cell office:value-type="string"><text:p>%s</text:p></table:table-cell>' % escape(v)


def write_fods(sheets, out):
    parts = ['<?xml version="1.0" encoding="UTF-8"?>\n'
             '<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" '
             'xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0" '
             'xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" office:version="1.2" '
             'office:mimetype="application/vnd.oasis.opendocument.spreadsheet">'
             "<office:body><office:spreadsheet>"]
    for s in sheets:
        parts.append("<table:table table:name=%s>" % quoteattr(s["name"]))
        for row in s["rows"]:
            parts.append("<table:table-row>%s</table:table-row>" % ("".join(cell(v) for v in row) or cell(None)))
        parts.append("</table:table>")
    parts.append("</office:spreadsheet></office:body></office:document>\n")
    with open(out, "w", encoding="utf-8") as f:
        f.write("".join(parts))


def main():
    kind, sheets_path, out = sys.argv[1:4]
    with open(sheets_path, encoding="utf-8") as f:
        sheets = json.load(f)
    (write_xls if kind == "xls" else write_fods)(sheets, out)


if __name__ == "__main__":
    main()
