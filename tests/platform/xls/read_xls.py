# Reads an .xls with xlrd and prints every sheet as JSON:
# [{"name": ..., "rows": [[cell text, ...], ...]}]. Cells are texts as our
# reader gives them: numbers in their shortest form, dates as dd/mm/yyyy,
# times as HH:MM:SS, both for a date with a time, booleans as TRUE/FALSE,
# errors as Excel shows them.
import json
import sys

import xlrd


def number_text(v):
    return str(int(v)) if v == int(v) and abs(v) < 1e15 else repr(v)


def date_text(v, datemode):
    try:
        y, mo, d, h, mi, s = xlrd.xldate_as_tuple(v, datemode)
    except xlrd.xldate.XLDateError:
        return number_text(v)
    time = "%02d:%02d:%02d" % (h, mi, s)
    if (y, mo, d) == (0, 0, 0):
        return time
    day = "%02d/%02d/%04d" % (d, mo, y)
    return day if (h, mi, s) == (0, 0, 0) else day + " " + time


book = xlrd.open_workbook(sys.argv[1])
out = []
for sheet in book.sheets():
    rows = []
    for r in range(sheet.nrows):
        line = []
        for c in range(sheet.ncols):
            cell = sheet.cell(r, c)
            if cell.ctype == xlrd.XL_CELL_NUMBER:
                line.append(number_text(cell.value))
            elif cell.ctype == xlrd.XL_CELL_DATE:
                line.append(date_text(cell.value, book.datemode))
            elif cell.ctype == xlrd.XL_CELL_BOOLEAN:
                line.append("TRUE" if cell.value else "FALSE")
            elif cell.ctype == xlrd.XL_CELL_ERROR:
                line.append(xlrd.error_text_from_code.get(cell.value, ""))
            elif cell.ctype in (xlrd.XL_CELL_EMPTY, xlrd.XL_CELL_BLANK):
                line.append("")
            else:
                line.append(cell.value)
        while line and line[-1] == "":
            line.pop()
        rows.append(line)
    while rows and not rows[-1]:
        rows.pop()
    out.append({"name": sheet.name, "rows": rows})
json.dump(out, sys.stdout, ensure_ascii=False)
