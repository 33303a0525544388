// The common-point files of the drawing tools: any text read as ".sl" and as a
// ".rpt"/".tpt" list fills a table, and the ".sl" lines written from that
// table, written as the file's text, read back to the same points.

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
    for (const bool rpt : {false, true}) {
        // The file's text goes once its points are read, as the page lets
        // it go.
        auto points = [&] {
            const QString text = decoded();
            return rpt ? ReadRptText(text) : ReadSlText(text);
        }();
        if (size <= (1u << 16) && !same(points, rpt ? ReadRptLines(lines) : ReadSlLines(lines)))
            __builtin_trap();
        // Every point with a name, X1 or Y1 comes back, in order.
        size_t kept = 0, want = 0;
        for (const auto& p : points) {
            auto clean = [](const QString& s) { return s.trimmed().isEmpty(); };
            if (clean(p.name) && clean(p.x1) && clean(p.y1))
                break;
            want = fold(want, p.x1.trimmed(), p.y2.trimmed());
            ++kept;
        }
        // The table goes once its file's text is written, before it is read
        // back, as the program writes and reads it; the points go once they
        // are in the table.
        const QString saved = [&] {
            TPointTable t;
            SetTitleGrid(t, kCaptionPlane1, kCaptionPlane2);
            FillCommonPoints(t, points, 10);
            points = std::vector<TCommonPointLine>();
            QString text = SaveSlText(t);
            // the text is the lines the page joined before
            if (size <= (1u << 16) && text != SaveSlLines(t).join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"))
                __builtin_trap();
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
