// The map sheets' dialog texts as a user may type them (one a line: the two
// scales, the meridian's degrees and minutes, the label height, frame width,
// grid spacing, cross length and sheet gap, the free frame's and the area's
// corners; the first bytes choose the kind, frame mode, datum, province and
// zone) read by ReadSettings and divided into sheets as a run draws them
// (ForEachSheet, the sheets Laykhung lists): sheets or none (a division past
// a million sheets refused with its message before a sheet is made), the first
// drawn, never a crash or a hang.
#include "fuzz_support.h"

#include "mapsheets/sheet_cut.h"
#include "mapsheets/sheet_frame.h"
#include "mapsheets/sheets.h"
#include "platform/cad/document.h"

#include "platform/core/errors.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 5)
        return 0;
    fuzz_support::ensureApplication();
    mapsheets::SheetDialogTexts t;
    t.kind = data[0] % 3;
    t.frameMode = data[1] % 3;
    t.datum = data[2] % 3;
    t.province = data[3] % 70;
    t.zone = data[4] % 2;
    t.crosses = data[0] & 0x10;
    t.drawApart = data[0] & 0x20;
    // The dialog has seventeen texts: the lines past them are never typed
    // into it, so they are not made.
    const QString typed = QString::fromUtf8(reinterpret_cast<const char*>(data + 5), qsizetype(size - 5));
    QString* fields[] = {&t.scaleTopo, &t.scaleCad, &t.meridianDegrees, &t.meridianMinutes, &t.labelHeight,
                         &t.frameWidth, &t.gridSpacing, &t.crossLength, &t.sheetGap, &t.freeXtl, &t.freeYtl,
                         &t.freeXbr, &t.freeYbr, &t.areaXtl, &t.areaYtl, &t.areaXbr, &t.areaYbr};
    qsizetype from = 0;
    for (int i = 0; i < int(std::size(fields)) && from <= typed.size(); ++i) {
        const qsizetype nl = typed.indexOf(u'\n', from);
        const qsizetype end = nl < 0 ? typed.size() : nl;
        *fields[i] = typed.sliced(from, end - from);
        from = end + 1;
    }
    try {
        const mapsheets::SheetSettings s = mapsheets::ReadSettings(t);
        // the sheets as a run draws them, one at a time
        QString refusal;
        size_t told = 0, made = 0;
        // the first sheet drawn over a point at its middle, as a run draws
        // it: its frame, grid or graticule and labels (a grid is at most
        // kMaxGridLines lines each way, whatever the spacing typed)
        platform::cad::CadDocument doc;
        doc.FileNew();
        mapsheets::SheetSettings drawn = s;
        mapsheets::ForEachSheet(
            s, data[1] & 0x10, [&](size_t n) { told = n; },
            [&](mapsheets::TManhBD& m) {
                if (made++ != 0)
                    return;
                doc.AddPoint((m.Yt + m.Yb) / 2, (m.Xt + m.Xb) / 2);
                mapsheets::Vekhung(doc, drawn, m, mapsheets::GetListEnt(doc));
            },
            &refusal);
        if (made != told)
            __builtin_trap();
    } catch (const platform::Failure&) {
        // refused with its message
    }
    return 0;
}
