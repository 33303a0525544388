/*
 * Draws ruled tables of survey points into a CAD drawing, in two ways. DrawFormTable inserts a
 * header block at a given point and hangs grid rows under it; the mode picks the columns, layers
 * and template. The two route tables take their place from the route's extents, which must
 * therefore describe the route before either is called, and they share the helpers for rules and
 * headings. Layer, colour and text style are current settings of the document, so the order of the
 * SetCur calls decides how the following lines and texts look.
 */
#include "route/alignment/route_tables.h"

#include "route/alignment/route_geometry.h"
#include "route/alignment/stake_run.h"

#include "common/a_string_list.h"
#include "common/angles.h"
#include "common/column_rules.h"
#include "common/list_file_lines.h"
#include "common/list_text.h"
#include "common/names.h"
#include "drawing/point_blocks.h"
#include "platform/cad/document.h"
#include "platform/core/dialogs.h"
#include "platform/core/errors.h"
#include "platform/core/numtext.h"
#include "platform/core/text_lines.h"

#include <QDir>
#include <QFileInfo>

#include <cmath>
#include <new>
#include <optional>

namespace route_alignment {

using platform::cad::CadDocument;

bool FilledRow(const platform::GridModel& grid, int row)
{
    if (row < 1 || row >= grid.rowCount())
        return false;
    // The cells are counted after joining, so the columns the text makes matter, not the cells the
    // grid has; a row holding just its number fails.
    return ColumnCount(grid.rowCells(row).join(QLatin1Char(' '))) >= 3;
}

QString HeaderTemplateName(int mode, int language)
{
    static const char* const suffix[3] = {"-V", "-VE", "-E"};
    // A language outside 0..2 is clamped, and a mode other than 1 takes the second set: mode 2
    // with language 1 gives BangYTC-VE.dwg.
    return QString::fromLatin1(mode == 1 ? "BangKC" : "BangYTC") + QString::fromLatin1(suffix[std::clamp(language, 0, 2)])
         + QStringLiteral(".dwg");
}

double HeaderHeight(int mode, int language)
{
    // Bilingual headers are 5 units taller in both modes. The heights must match the template
    // drawings, since DrawFormTable starts its first row exactly this far below the insertion
    // point.
    const bool both = language == 1;
    return mode == 1 ? (both ? 24 : 19) : (both ? 23.477 : 18.477);
}

QString DirectionInLanguage(const QString& cell, int language)
{
    // Compared trimmed and in upper case, so "t " reads as T. A code already in the target
    // language passes through, as does any other text.
    const QString v = cell.trimmed().toUpper();
    if (language == 2)
        return v == QLatin1String("T") ? QStringLiteral("L") : v == QLatin1String("P") ? QStringLiteral("R") : v;
    if (language == 1) {
        if (v == QLatin1String("T") || v == QLatin1String("L"))
            return QStringLiteral("T (L)");
        if (v == QLatin1String("P") || v == QLatin1String("R"))
            return QStringLiteral("P (R)");
        return v;
    }
    return v == QLatin1String("L") ? QStringLiteral("T") : v == QLatin1String("R") ? QStringLiteral("P") : v;
}

namespace {

// The cell when it reads as a number other than 0; else nothing.
bool nonZero(const QString& cell)
{
    bool ok = false;
    const double v = platform::parseDouble(cell.trimmed(), &ok);
    return ok && v != 0;
}

void text(CadDocument& d, const QString& t, double x, double y, double h)
{
    d.AddText2(t, x, y, 0, 1, h, 1, 0, 0);
}

} // namespace

void DrawFormTable(CadDocument& doc, const platform::GridModel& grid, const FormTableOptions& o, double x, double y,
                   const QString& supportFolder, int* beOut, int* enOut)
{
    const double s = o.scale;
    const bool m1 = o.mode == 1;
    const QString tableLayer = m1 ? QStringLiteral("BangTDKC") : QStringLiteral("BangTDDYTC");
    const QString textLayer = m1 ? QStringLiteral("TextKC") : QStringLiteral("TextYTC");
    const QDir support(supportFolder);
    doc.beginUndoGroup();
    doc.AddLayer(tableLayer, m1 ? 6 : 3, 1, 1);
    doc.SetCurLayerByName(tableLayer);
    doc.SetCurColor(256);
    // A negative index means the header block was not loaded. The rows are still drawn in the same
    // place, with the header's height left empty above them.
    const int header = doc.AddBlockFile(support.filePath(HeaderTemplateName(o.mode, o.language)));
    if (header >= 0)
        doc.AddInsBlock(header, x, y, 0, s, 0);
    doc.AddTStyle(QStringLiteral("ChuTD"), QStringLiteral("Arial"));
    doc.SetCurTStyleByName(QStringLiteral("ChuTD"));
    doc.AddLayer(textLayer, m1 ? 4 : 3, 1, 1);
    const int be = std::max(1, o.from), en = o.to;
    int congT = -1, congP = -1;
    if (o.directionSymbols && !m1) {
        congT = doc.AddBlockFile(support.filePath(QStringLiteral("congT.dwg")));
        congP = doc.AddBlockFile(support.filePath(QStringLiteral("congP.dwg")));
    }
    // Column edges in template units, before scaling. The text positions below are column middles
    // worked out from them: 23.25 lies halfway between 13.5 and 33, and 84.76655 halfway between
    // 76 and 93.5331. A changed edge needs its text position and the header template changed with
    // it.
    static const double b1[] = {0, 13.5, 33, 52.5, 67.5};
    static const double b2[] = {0, 16, 36, 56, 76, 93.5331, 113.5331, 129.5331, 145.5331, 161.5331, 177.5331, 193.5331};
    const double* bounds = m1 ? b1 : b2;
    const int nb = m1 ? 5 : 12;
    const double w = bounds[nb - 1];
    double top = y - HeaderHeight(o.mode, o.language) * s;
    for (int r = be; r <= en; ++r) {
        // The first unfilled row ends the table, even when later rows of the range are filled.
        if (!FilledRow(grid, r))
            break;
        // In mode 2 a row without a turn direction is left out unless all rows are wanted. top is
        // not moved for it, so the next row closes up without a gap.
        if (!m1 && !o.allRows && grid.cell(5, r).trimmed().isEmpty())
            continue;
        // A row is 4 units high, with text 2 high set 1 above the bottom rule; at scale 0.5 that
        // gives a row of 2 and text of 1.
        const double bottom = top - 4 * s, ty = bottom + 1 * s, h = 2 * s;
        doc.SetCurLayerByName(tableLayer);
        doc.SetCurColor(256);
        doc.AddLine(x, bottom, 0, x + w * s, bottom, 0);
        for (int k = 0; k < nb; ++k)
            doc.AddLine(x + bounds[k] * s, top, 0, x + bounds[k] * s, bottom, 0);
        doc.SetCurLayerByName(textLayer);
        doc.SetCurColor(256);
        const auto cell = [&](int c) { return grid.cell(c, r).trimmed(); };
        if (m1) {
            text(doc, cell(1), x + 6.75 * s, ty, h);
            text(doc, cell(2), x + 23.25 * s, ty, h);
            text(doc, cell(3), x + 42.75 * s, ty, h);
            if (nonZero(cell(4)))
                text(doc, cell(4), x + 60 * s, ty, h);
        } else {
            text(doc, cell(1), x + 8 * s, ty, h);
            text(doc, ChainageText(platform::parseDoubleOr(cell(2), 0)), x + 26 * s, ty, h);
            text(doc, cell(3), x + 46 * s, ty, h);
            text(doc, cell(4), x + 66 * s, ty, h);
            const QString dir = DirectionInLanguage(cell(5), o.language);
            const bool left = dir == QLatin1String("T") || dir == QLatin1String("L") || dir == QLatin1String("T (L)");
            const bool rightTurn = dir == QLatin1String("P") || dir == QLatin1String("R") || dir == QLatin1String("P (R)");
            // With symbols on, a direction whose block failed to load stays blank; it does not
            // fall back to text.
            if (o.directionSymbols) {
                if (left && congT >= 0)
                    doc.AddInsBlock(congT, x + (o.allRows ? 84.76655 : 85.76655) * s, bottom + 1 * s, 0, s, 0);
                else if (rightTurn && congP >= 0)
                    doc.AddInsBlock(congP, x + 84.76655 * s, bottom + 2.5 * s, 0, s, 0);
            } else {
                text(doc, dir, x + (o.allRows ? 85.76655 : 84.76655) * s, ty, h);
            }
            text(doc, cell(6), x + 103.5331 * s, ty, h);
            static const double cx[] = {121.5331, 137.5331, 153.5331, 169.5331, 185.5331};
            for (int c = 7; c <= 11; ++c)
                if (nonZero(cell(c)))
                    text(doc, cell(c), x + cx[c - 7] * s, ty, h);
        }
        top = bottom;
    }
    doc.endUndoGroup();
    // Both outputs are optional. They give the requested range with its start raised to at least
    // 1, so en equals o.to even when an unfilled row ended the loop sooner.
    if (beOut)
        *beOut = be;
    if (enOut)
        *enOut = en;
}

namespace {

QString f3(real v) { return platform::formatFixed(double(v), 3); }

// The vertex angle as "DDdMM'SS.SS\"".
QString angleText(real radians)
{
    int D = 0, M = 0;
    double S = 0;
    RadToDmsRounded(double(radians), &D, &M, &S);
    return platform::formatInt(D, 2) + QLatin1Char('d') + platform::formatInt(M, 2) + QLatin1Char('\'')
         + platform::formatFixed(S, 2) + QLatin1Char('"');
}

// The offsets in full are verticals over the whole height H and right is the table's width, both
// as fractions of S.
void ruleHeader(CadDocument& d, double x0, double y0, double S, double H, std::initializer_list<double> full, double right)
{
    for (double v : full)
        d.AddLine(x0 + v * S, y0, 0, x0 + v * S, y0 - H, 0);
    // The rule between X and Y starts 0.007 * S below the top, because the coordinate heading
    // above it spans both columns.
    d.AddLine(x0 + 0.054 * S, y0 - 0.007 * S, 0, x0 + 0.054 * S, y0 - H, 0);
    for (double yy : {y0, y0 - H, y0 - 0.012 * S})
        d.AddLine(x0, yy, 0, x0 + right * S, yy, 0);
    d.AddLine(x0 + 0.028 * S, y0 - 0.007 * S, 0, x0 + 0.08 * S, y0 - 0.007 * S, 0);
}

// Offsets are multiplied by S, but h is used as given: the text height must already suit the
// drawing's scale.
void tx(CadDocument& d, const QString& t, double x0, double y0, double S, double ox, double oy, double h)
{
    d.AddText2(t, x0 + ox * S, y0 + oy * S, 0, 1, h, 1, 0, 0);
}

// The heading both route tables share: number, name, the coordinates.
void sharedHeading(CadDocument& d, const QString& style, const QString& nameText, double x0, double y0, double S, double h)
{
    // The style stays current on return and the callers' rows use it, so a title in another style
    // has to be written before this call.
    d.AddTStyle(style, QStringLiteral("VnArial"));
    d.SetCurTStyleByName(style);
    tx(d, QString::fromUtf8("T.tù"), x0, y0, S, 0.005, -0.007, h);
    tx(d, nameText, x0, y0, S, 0.019, -0.007, h);
    tx(d, QString::fromUtf8("To¹ ®é"), x0, y0, S, 0.054, -0.004, h);
    tx(d, QStringLiteral("Y(m)"), x0, y0, S, 0.068, -0.01, h);
    tx(d, QStringLiteral("X(m)"), x0, y0, S, 0.04, -0.01, h);
}

} // namespace

void DrawApexTable(StakeRun& run)
{
    CadDocument* d = run.doc;
    if (!d)
        return;
    const RouteApexTable& t = run.st.table;
    const double S = run.settings.scale, h = run.settings.textHeight;
    const int N = t.ApexCount();
    const QDir support(run.supportFolder);
    const int congT = d->AddBlockFile(support.filePath(QStringLiteral("congT.dwg")));
    const int congP = d->AddBlockFile(support.filePath(QStringLiteral("congP.dwg")));
    d->AddTStyle(QStringLiteral("chuHD"), QStringLiteral("VnArialH"));
    d->SetCurTStyleByName(QStringLiteral("chuHD"));
    d->AddLayer(QStringLiteral("BangDinh"), 3, 1, 1);
    d->SetCurLayerByName(QStringLiteral("BangDinh"));
    d->SetCurColor(256);
    const RouteDrawingExtents& x = CurrentRouteDrawingExtents();
    // Drawing x is survey Y, so maxY places the table sideways and minX sets its top. Starting
    // 0.35 * S left of maxY and 0.204 * S wide, it ends 0.146 * S short of maxY.
    const double x0 = double(x.maxY) - 0.2 * S - 0.15 * S, y0 = double(x.minX) - 0.5 * S;
    // The heading takes 12, each row 4, the foot 2: with N = 3 and S = 1000 that is 12 + 20 + 2 =
    // 34, and the fifth row's baseline at 32 stays 2 above the bottom.
    const double H = (12 + 4.0 * (N + 2) + 2) * S / 1000;
    tx(*d, QString::fromUtf8("B¶NG TäA §é §ØNH TUYÕN"), x0, y0, S, 0.102, 0.003, 1.5 * h);
    ruleHeader(*d, x0, y0, S, H, {0, 0.01, 0.028, 0.08, 0.1, 0.116, 0.132, 0.148, 0.164, 0.18, 0.204}, 0.204);
    sharedHeading(*d, QStringLiteral("chutd"), QString::fromUtf8("Tªn ®Ønh"), x0, y0, S, h);
    tx(*d, QString::fromUtf8("Gãc A"), x0, y0, S, 0.09, -0.005, h);
    tx(*d, QStringLiteral("(d p g)"), x0, y0, S, 0.09, -0.009, h);
    // heads, hx and the vals array of the row loop run in step; reordering one alone puts values
    // under the wrong heading.
    const char* const heads[] = {"R", "T", "P", "KT", "L"};
    const double hx[] = {0.108, 0.124, 0.14, 0.156, 0.172};
    for (int k = 0; k < 5; ++k) {
        tx(*d, QString::fromLatin1(heads[k]), x0, y0, S, hx[k], -0.005, h);
        tx(*d, QStringLiteral("(m)"), x0, y0, S, hx[k], -0.009, h);
    }
    // U+00AD is the soft hyphen, which editors tend to hide, so it is given by its code. Dropping
    // it would lose a byte of the TCVN3 text.
    tx(*d, QStringLiteral("H") + QChar(0x00AD) + QString::fromUtf8("íng rÏ"), x0, y0, S, 0.192, -0.007, h);
    for (int k = 1; k <= N + 2; ++k) {
        const double ry = y0 - (4.0 * k + 12) * S / 1000;
        const auto at = [&](const QString& s, double ox) { d->AddText2(s, x0 + ox * S, ry, 0, 1, h, 1, 0, 0); };
        RoutePoint p;
        QString name;
        // Row 1 is the start and row N + 2 the end, so the apexes take k = 2 to N + 1 and the
        // index k - 2 runs from 0 to N - 1. With N = 0 the two end rows remain.
        if (k == 1 || k == N + 2) {
            p = k == 1 ? t.StartPoint : t.EndPoint;
            name = k == 1 ? t.StartName : t.EndName;
        } else {
            const RouteApexEntry& e = t.apexes[size_t(k - 2)];
            p = e.Apex;
            name = e.ApexName;
            at(angleText(e.VertexAngle), 0.09);
            const real vals[] = {e.Radius, e.TangentLength, e.ExternalDistance, e.CurveLength, e.TransitionLength};
            for (int c = 0; c < 5; ++c)
                if (vals[c] != 0)
                    at(f3(vals[c]), hx[c]);
            const QString side = e.TurnSide.trimmed().toUpper();
            // A negative index covers a side that is neither T nor P as well as a block that
            // failed to load. The block is scaled by S / 1000 to match the rows, which are spaced
            // in thousandths of S.
            const int block = side == QLatin1String("T") ? congT : side == QLatin1String("P") ? congP : -1;
            if (block >= 0)
                d->AddInsBlock(block, x0 + 0.192 * S, ry, 0, S / 1000, 0);
        }
        at(QString::number(k), 0.005);
        at(name, 0.019);
        at(f3(p.X), 0.0407);
        at(f3(p.Y), 0.067);
    }
}

// Walks the file three times: to count, to fill the table and to place the symbols. A missing file
// is reported in a dialog and ends the call; one that exists but cannot be read throws a Failure.
void DrawControlPointTable(StakeRun& run, const QString& fName)
{
    CadDocument* d = run.doc;
    if (!d)
        return;
    if (!QFileInfo::exists(fName)) {
        platform::Dialogs::current().ask(QStringLiteral("Tính tọa độ trắc ngang"),
                                         QStringLiteral("Tệp   ") + fName + QStringLiteral("  không có trong thư mục hiện hành"),
                                         platform::DialogButtons::Ok, platform::DialogIcon::Error);
        return;
    }
    // The lines are read from the file on each walk, and their fields are
    // views of the line: the file's text is never held beside the drawing.
    const auto failed = [&] {
        return platform::Failure(QStringLiteral("Có lỗi trong khi đọc tệp tin: \"") + fName + QStringLiteral("\""));
    };
    // The reader is built inside the try but used after it, hence the optional. Running out of
    // memory while opening counts as a read error too.
    std::optional<TListFileLines> lines;
    try {
        SetLogFileName(fName);
        lines.emplace(fName);
    } catch (const platform::Failure&) {
    } catch (const std::bad_alloc&) {
    }
    if (!lines)
        throw failed();
    const auto walk = [&](auto&& line) {
        // A Failure raised during a walk, even by the callback, is replaced by the message naming
        // the file. Other exceptions pass through.
        try {
            lines->forEach(line);
        } catch (const platform::Failure&) {
            throw failed();
        }
    };
    const double S = run.settings.scale, h = run.settings.textHeight;
    // A line's point: its fields (name, X, Y, height, "*" for a GPS point)
    // and their count, 0 for a line without fields. The lines are walked for
    // the table and again for the blocks: no list of the points is held
    // beside the drawing.
    QStringView f[5];
    // Refills f, which X, Y, Z and isGps then read, so it must run first for each line. The views
    // point into the current line and must not be kept after the callback returns.
    const auto point = [&](QStringView line) { return LineFieldViews(line, f, 5); };
    const auto X = [&] { return platform::parseDoubleOr(f[1], 0); };
    const auto Y = [&] { return platform::parseDoubleOr(f[2], 0); };
    const auto Z = [&](int count) { return count >= 4 ? platform::parseDoubleOr(f[3], 0) : 0; };
    const auto isGps = [&](int count) { return count >= 5 && f[4] == QLatin1String("*"); };
    // n counts the lines and points those with fields. The frame's height uses n, because a line
    // without fields still takes up its row.
    int n = 0;
    size_t points = 0;
    walk([&](int, QStringView line) {
        ++n;
        points += point(line) > 0;
    });
    // Five texts a point, the title and the heading, and a block a point
    // when there is a support folder to take the blocks from: the drawing's
    // lists grow once, not by doubling.
    d->reserveEntities((run.supportFolder.isEmpty() ? 5 : 6) * points + 32);
    d->AddLayer(QStringLiteral("BangDC"), 7, 1, 1);
    d->SetCurLayerByName(QStringLiteral("BangDC"));
    d->SetCurColor(256);
    d->AddTStyle(QStringLiteral("chuH"), QStringLiteral("VnArialH"));
    d->SetCurTStyleByName(QStringLiteral("chuH"));
    const RouteDrawingExtents& x = CurrentRouteDrawingExtents();
    const double x0 = double(x.maxY) + 0.08 * S, y0 = double(x.minX) - 0.5 * S;
    const double H = (12 + 4.0 * n + 2) * S / 1000;
    tx(*d, QString::fromUtf8("B¶NG TäA §é CAO §é §¦êNG CHUYÒN"), x0, y0, S, 0.05, 0.003, 1.5 * h);
    ruleHeader(*d, x0, y0, S, H, {0, 0.01, 0.028, 0.08, 0.1}, 0.1);
    sharedHeading(*d, QStringLiteral("chut"), QString::fromUtf8("Tªn ®iÓm"), x0, y0, S, h);
    tx(*d, QString::fromUtf8("§é cao"), x0, y0, S, 0.09, -0.004, h);
    tx(*d, QStringLiteral("H(m)"), x0, y0, S, 0.09, -0.008, h);
    walk([&](int j, QStringView line) {
        const int count = point(line);
        if (count == 0)
            return;
        // With j = 0 the first baseline lies 16 thousandths of S below the top, as in the apex
        // table, where k = 1 gives 4 + 12. A skipped line leaves an empty row and a gap in the
        // numbers.
        const double ry = y0 - (4.0 * j + 16) * S / 1000;
        const auto at = [&](const QString& s, double ox) { d->AddText2(s, x0 + ox * S, ry, 0, 1, h, 1, 0, 0); };
        at(QString::number(j + 1), 0.005);
        at(f[0].toString(), 0.019);
        at(platform::formatFixed(X(), 3), 0.0407);
        at(platform::formatFixed(Y(), 3), 0.067);
        at(platform::formatFixed(Z(count), 3), 0.09);
    });
    d->AddLayer(QStringLiteral("Gps"), 4, 1, 1);
    d->AddLayer(QStringLiteral("Dcc2"), 3, 1, 1);
    const QDir support(run.supportFolder);
    // The two symbols load independently: if one is missing, its points get no block while the
    // others are still drawn.
    const bool dcc2 = d->AddBlockFile(support.filePath(QStringLiteral("Dcc2.dwg"))) >= 0;
    const bool gps = d->AddBlockFile(support.filePath(QStringLiteral("gps.dwg"))) >= 0;
    if (dcc2 || gps)
        d->reserveEntities(points);
    walk([&](int, QStringView line) {
        const int count = point(line);
        if (count == 0)
            return;
        const bool g = isGps(count);
        d->SetCurLayerByName(g ? QStringLiteral("Gps") : QStringLiteral("Dcc2"));
        d->SetCurColor(256);
        if (g ? gps : dcc2)
            drawing::InsertControlPointBlock(*d, f[0].toString(), X(), Y(), Z(count), h, 0, g ? QStringLiteral("GPS") : QStringLiteral("DCC2"),
                                             g ? QStringLiteral("gps") : QStringLiteral("Dcc2"), 3);
    });
}

} // namespace route_alignment
