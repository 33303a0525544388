# Reads an .xls with xlrd and prints every sheet as JSON:
# [{"name": ..., "rows": [[cell text, ...], ...]}], numbers in repr form.
import json
import sys

import xlrd

book = xlrd.open_workbook(sys.argv[1])
out = []
for sheet in book.sheets():
    rows = []
    for r in range(sheet.nrows):
        line = []
        for c in range(sheet.ncols):
            cell = sheet.cell(r, c)
            if cell.ctype == xlrd.XL_CELL_NUMBER:
                v = cell.value
                line.append(str(int(v)) if v == int(v) and abs(v) < 1e15 else repr(v))
            elif cell.ctype == xlrd.XL_CELL_EMPTY:
                line.append("")
            else:
                line.append(cell.value)
        while line and line[-1] == "":
            line.pop()
        rows.append(line)
    out.append({"name": sheet.name, "rows": rows})
json.dump(out, sys.stdout, ensure_ascii=False)
