/*
 * Turns the observation grid into levelling sections and writes the simulated field book built
 * from them. DocsolieuTC goes through the rows of either layout, marks a fault in the grid as it
 * meets it and fails only at the end, so one run shows the user the faults of the whole table.
 * TaosodoTC calls it before anything is simulated, so a faulty grid stops the run with no book
 * written. The document's length or set-up mode decides both how the grid is read and how the book
 * is simulated.
 */
#include "network/levelling/fieldbook/level_book_source.h"

#include "common/names.h"
#include "network/levelling/fieldbook/angle_book_rtf.h"
#include "platform/core/errors.h"
#include "platform/core/file_io.h"
#include "platform/core/numtext.h"

#include <cmath>

namespace fieldbook {

const QString kLevelTableFault = QStringLiteral("Bảng trị đo chênh cao có lỗi, xem phần thông báo lỗi");

namespace {

// Holds the document's grid and the callback by reference, so marks land in the document itself
// and a Reader must not outlive the call that made it.
struct Reader {
    platform::GridModel& g;
    const std::function<void(int, int)>& show;
    int faults = 0;
    void fault(int col, int row, const QString& comment, const QString& note)
    {
        if (show)
            show(col, row);
        g.setCellColor(col, row, platform::kGridRed);
        g.setComment(col, row, comment);
        const int last = g.columnCount() - 1;
        // The note is appended, so a row with several faults keeps them all in its last column.
        g.setCell(last, row, g.cell(last, row) + note);
        ++faults;
    }
    QString at(int col, int row) const { return g.cell(col, row).trimmed(); }
};

bool real(const QString& text, double* v)
{
    bool ok = false;
    *v = platform::parseDouble(text, &ok);
    return ok;
}

// Judges the value, not the spelling: 3.0 passes as 3, while 2.5 is refused and leaves `v` as it
// was.
bool whole(const QString& text, int* v)
{
    double d = 0;
    if (!real(text, &d) || d != std::floor(d))
        return false;
    *v = int(d);
    return true;
}

} // namespace

std::vector<LevelSection> DocsolieuTC(levelling::LevellingDocument& doc, const std::function<void(int, int)>& show)
{
    const bool byLength = doc.settings.byLength();
    Reader rd{doc.Gridtridochenhcao, show};
    std::vector<LevelSection> out;
    const int rows = rd.g.rowCount();
    // One row is one point here, and its difference runs to the point of the next row kept: rows A
    // 0.512, B 0.300, C 0 give A-B 0.512 and B-C 0.300. The last point's own values are checked
    // but go into no section.
    if (doc.settings.singleLine()) {
        struct Point { QString name; double dH = 0, length = 0; int setups = 0; int row = 0; };
        std::vector<Point> pts;
        for (int r = 1; r < rows; ++r) {
            // A row empty in all three columns ends the table; rows below it are not read.
            if (rd.at(1, r).isEmpty() && rd.at(2, r).isEmpty() && rd.at(3, r).isEmpty())
                break;
            if (rd.at(1, r).isEmpty())
                continue;
            Point p;
            p.row = r;
            if (!real(rd.at(1, r), &p.dH)) {
                rd.fault(1, r, QStringLiteral("Chênh cao không đúng sô thực"), QStringLiteral(" Cột 1,  Chênh cao không đúng sô thực"));
                continue;
            }
            const QString c2 = rd.at(2, r);
            if (c2.isEmpty())
                byLength ? rd.fault(2, r, QStringLiteral("Chưa nhập chiều dài"), QStringLiteral(" Cột 2,  Chưa nhập chiều dài"))
                         : rd.fault(2, r, QStringLiteral("Chưa nhập trạm đo"), QStringLiteral(" Cột 2,  Chưa nhập trạm đo"));
            else if (byLength) {
                if (real(c2, &p.length))
                    p.length *= 1000;
                else
                    rd.fault(2, r, QStringLiteral("Chiều dài không đúng số thực"), QStringLiteral(" Cột 2,  Chiều dài không đúng số thực"));
            } else if (!whole(c2, &p.setups))
                rd.fault(2, r, QStringLiteral("Trạm đo không đúng số nguyên"), QStringLiteral(" Cột 2,  trạm đo không đúng số nguyên"));
            const QString c3 = rd.at(3, r);
            if (c3.isEmpty())
                rd.fault(3, r, QStringLiteral("Chưa nhập tên điểm"), QStringLiteral(" Cột 3,  Chưa nhập tên điểm"));
            else {
                p.name = AsciiUpper(c3);
                // The search stops at index 1, so a name equal to the first point's is accepted
                // and a line A, B, C, A can close on its start.
                for (int j = int(pts.size()) - 1; j >= 1; --j)
                    if (pts[j].name == p.name) {
                        const int rj = pts[j].row;
                        rd.fault(3, r, QStringLiteral("Trùng tên điểm dòng: %1").arg(rj),
                                 QStringLiteral(" Tên điểm dòng: %1 trùng tên điểm dòng %2").arg(r).arg(rj));
                        rd.g.setCellColor(3, rj, platform::kGridRed);
                        rd.g.setComment(3, rj, QStringLiteral("Trùng tên điểm dòng: %1").arg(r));
                    }
            }
            // Kept even after a fault in column 2 or 3, so later rows are still compared with its
            // name; the fault count stops the sections from being returned.
            pts.push_back(p);
        }
        // Written as k + 1 < size because size() - 1 would wrap round to a huge number for an
        // empty list.
        for (size_t k = 0; k + 1 < pts.size(); ++k)
            out.push_back({pts[k].name, pts[k + 1].name, pts[k].dH, pts[k].length, pts[k].setups});
    } else {
        for (int r = 1; r < rows; ++r) {
            const QString c1 = rd.at(1, r), c2 = rd.at(2, r), c3 = rd.at(3, r), c4 = rd.at(4, r);
            if (c1.isEmpty() && c2.isEmpty() && c3.isEmpty() && c4.isEmpty())
                break;
            if (c3.isEmpty()) {
                // Without a height difference the row gives no section; it counts as a fault only
                // when an end point is named.
                if (!c2.isEmpty())
                    rd.fault(3, r, QStringLiteral("Chưa nhập chênh cao"), QStringLiteral("Cột 3, Chưa nhập chênh cao"));
                continue;
            }
            LevelSection s;
            if (!real(c3, &s.dH)) {
                rd.fault(3, r, QStringLiteral("Chênh cao không đúng số thực"), QStringLiteral("Cột 3, Chênh cao không đúng số thực"));
                continue;
            }
            if (c4.isEmpty())
                byLength ? rd.fault(4, r, QStringLiteral("Chưa nhập chiều dài"), QStringLiteral("Cột 4, Chưa nhập chiều dài"))
                         : rd.fault(4, r, QStringLiteral("Chưa nhập số trạm đo"), QStringLiteral("Cột 4, Chưa nhập số trạm đo"));
            else if (byLength) {
                if (real(c4, &s.length))
                    s.length *= 1000;
                else
                    rd.fault(4, r, QStringLiteral("Chiều dài không đúng số thực"), QStringLiteral("Cột 4, Chiều dài không đúng số thực"));
            } else if (!whole(c4, &s.setups))
                rd.fault(4, r, QStringLiteral("Số trạm đo không đúng số nguyên"), QStringLiteral("Cột 4, số trạm đo không đúng số nguyên"));
            if (c2.isEmpty())
                rd.fault(2, r, QStringLiteral("Tên điểm cuối, chưa nhập"), QStringLiteral("Cột 2, Tên điểm cuối, chưa nhập"));
            s.to = AsciiUpper(c2);
            if (c1.isEmpty())
                rd.fault(1, r, QStringLiteral("Tên điểm đầu, chưa nhập"), QStringLiteral("Cột 1, Tên điểm đầu, chưa nhập"));
            s.from = AsciiUpper(c1);
            out.push_back(s);
        }
    }
    if (rd.faults > 0)
        platform::fail(kLevelTableFault);
    // Done once, after the whole grid has been read: 1234 becomes 1.234.
    if (doc.settings.RadioGroupNcc == 1)
        for (LevelSection& s : out)
            s.dH /= 1000;
    return out;
}

int Getsaudauphay(const levelling::LevellingDocument& doc)
{
    const int col = doc.settings.singleLine() ? 1 : 3;
    QStringList cells;
    for (int r = 1; r < doc.Gridtridochenhcao.rowCount(); ++r)
        cells << doc.Gridtridochenhcao.cell(col, r);
    return Getsaudauphay(cells);
}

QString TaosodoTC(levelling::LevellingDocument& doc, const LevelBookSettings& settings, BookRandom& random,
                  const std::function<void(int, int)>& show)
{
    // Works on a copy because the document's own mode must replace the caller's `bySetups`;
    // otherwise the book could expect set-ups where the sections carry lengths.
    LevelBookSettings s = settings;
    s.bySetups = !doc.settings.byLength();
    const std::vector<LevelSection> sections = DocsolieuTC(doc, show);
    const platform::report::ReportDocument book = levelBook(sections, s, random);
    const QString path = fieldBookPath(doc.FileName);
    QString error;
    if (!platform::writeFileAtomically(path, book.toBytes(), &error))
        platform::fail(QStringLiteral("Không ghi được sổ đo ") + path + QStringLiteral(": ") + error);
    return path;
}

} // namespace fieldbook
