// The common-point files of the drawing tools: any text read as ".sl" and as a
// ".rpt"/".tpt" list fills the page's grid, and the ".sl" lines written from
// that grid, written as the file's text, read back to the same points.

#include "datum/common_points.h"
#include "platform/core/encoding.h"
#include "tests/fuzz/fuzz_support.h"


extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz_support::ensureApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace datum;
    const auto decoded = [&] { return platform::decodeText(fuzz_support::bytes(data, size)).text; };
    // The text read as views gives the points its lines give (compared on
    // smaller inputs, where a string for each line costs little). The lines
    // end at CR LF, LF or CR; a pattern would not cut a text that is not
    // valid UTF-16 at all.
    const QStringList lines = size <= (1u << 16)
                                  ? decoded().replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n').split(u'\n')
                                  : QStringList();
    const auto same = [](const std::vector<TCommonPointLine>& a, const std::vector<TCommonPointLine>& b) {
        if (a.size() != b.size())
            return false;
        for (size_t i = 0; i < a.size(); ++i)
            if (a[i].name != b[i].name || a[i].x1 != b[i].x1 || a[i].y1 != b[i].y1 || a[i].x2 != b[i].x2 ||
                a[i].y2 != b[i].y2)
                return false;
        return true;
    };
    // The coordinates a point comes back with, folded in order into one
    // number: the read-back is checked against it, the points let go.
    const auto fold = [](size_t h, const QString& x1, const QString& y2) {
        h = h * 1000003u ^ qHash(x1);
        return h * 1000003u ^ qHash(y2);
    };
    const auto cells = [](const platform::GridModel& g) {
        QStringList all;
        for (int r = 0; r < g.rowCount(); ++r)
            for (int c = 0; c < g.columnCount(); ++c)
                all << g.cell(c, r);
        return all;
    };
    for (const bool rpt : {false, true}) {
        const int minRows = rpt ? 0 : 10;
        // The page's own grid, sized as the page sizes it, filled straight
        // from the file's text; the text goes once the grid is filled, as the
        // page lets it go.
        platform::GridModel grid(7, 2);
        TGridTable t(grid);
        SetTitleGrid(t, kCaptionPlane1, kCaptionPlane2);
        {
            const QString text = decoded();
            const size_t count = rpt ? CountRptPoints(text) : CountSlPoints(text);
            grid.setRowCount(rpt ? int(count) + 2 : std::max(10, int(count) + 3));
            rpt ? FillRptText(t, text, minRows) : FillSlText(t, text, minRows);
            if (size <= (1u << 16)) {
                // the points of the text as views and as lines are the same,
                // and fill the grid cell for cell as the text does
                const auto points = rpt ? ReadRptText(text) : ReadSlText(text);
                if (points.size() != count || !same(points, rpt ? ReadRptLines(lines) : ReadSlLines(lines)))
                    __builtin_trap();
                platform::GridModel listed(7, 2);
                TGridTable l(listed);
                SetTitleGrid(l, kCaptionPlane1, kCaptionPlane2);
                listed.setRowCount(grid.rowCount());
                FillCommonPoints(l, points, minRows);
                if (cells(listed) != cells(grid))
                    __builtin_trap();
            }
        }
        // Every point with a name, X1 or Y1 comes back, in order.
        size_t kept = 0, want = 0;
        const TCommonColumns c = FineCol(t.header());
        for (int r = 2; r < grid.rowCount(); ++r) {
            auto clean = [](const QString& s) { return s.trimmed().isEmpty(); };
            if (clean(grid.cell(c.CN, r)) && clean(grid.cell(c.CX, r)) && clean(grid.cell(c.CY, r)))
                break;
            want = fold(want, grid.cell(c.CX, r).trimmed(), grid.cell(c.CN1 + 2, r).trimmed());
            ++kept;
        }
        // The grid goes once its file's text is written, before it is read
        // back, as the program writes and reads it.
        const QString saved = [&] {
            QString text = SaveSlText(t);
            // the text is the lines the page joined before
            if (size <= (1u << 16) && text != SaveSlLines(t).join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"))
                __builtin_trap();
            grid.setRowCount(0);
            return text;
        }();
        // The saved text has no blank line, so a run of its lines reads as
        // those lines do in the whole: it is read back a run at a time.
        size_t back = 0, got = 0;
        const auto check = [&](QStringView run) {
            for (const auto& p : ReadSlText(run)) {
                got = fold(got, p.x1, p.y2);
                ++back;
            }
        };
        qsizetype from = 0;
        for (qsizetype at = 0, n = 0; at < saved.size(); ++at)
            if (saved[at] == u'\n' && ++n % 4096 == 0) {
                check(QStringView(saved).sliced(from, at + 1 - from));
                from = at + 1;
            }
        check(QStringView(saved).sliced(from));
        if (back != kept || got != want)
            __builtin_trap();
    }
    return 0;
}
