/*
 * Reads the HTML pages of Trimble Business Center into a TGnssResults. DocKLTBC goes through the
 * baseline pages of the folder and fills ListB1 and ListPointW; DocBSTBC goes down the network
 * page, with v carrying the line reached from one table to the next. Cells are found by fixed line
 * offsets from a caption, a heading or a row's link line, so a new page layout means new offsets.
 * The height anomalies of DocBSTBC come from ListPointW, so DocKLTBC must have filled it first.
 * ctx.anomalyConversion is shared state: DocBSTBC can switch it off, and the caller sees that.
 */
#include "gnss/import/reader_tbc.h"

#include "common/angles.h"
#include "common/plane_geometry.h"
#include "gnss/import/coord_system.h"
#include "gnss/import/report_lines.h"
#include "gnss/report/geodesy.h"
#include "platform/core/errors.h"
#include "platform/core/numtext.h"

#include <QDir>
#include <QFileInfo>

#include <cmath>

namespace gnss_import {

using gnss_report::MissingValue;
using gnss_report::TGnssResults;
using gnss_report::TPointGPS;
using gnss_report::TPointW;
using gnss_report::TTridocanhB1;
using gnss_report::TTridocanhB3;
using gnss_report::TTridocanhB7;

namespace {

const QString kTbcBoxCaption = QStringLiteral("Biên tập bình sai GNSS Trimble Business Center");

bool holdsLine(TReportFiles& files, const QString& name, const QString& wanted)
{
    if (!IsHtmlReport(name))
        return false;
    SetLogFileName(name);
    const auto list = files.load(name);
    if (!list)
        return false;
    for (int m = 0; m < list->Count(); ++m)
        if (list->line(m).trimmed() == wanted)
            return true;
    return false;
}

double lenient(const QString& text, bool* ok = nullptr)
{
    if (ok)
        *ok = isNumber(text);
    return numberOr0(text);
}

// A row-opening link of the network report's tables: href= http //host.
bool linkLine(const TReportLines& L, int k)
{
    // The address is matched in two columns, "http" and a text starting with "//", so an https or
    // relative link does not open a row.
    return L.colDC(k, 4).compare(QLatin1String("href="), Qt::CaseInsensitive) == 0
           && L.colDC(k, 5).compare(QLatin1String("http"), Qt::CaseInsensitive) == 0 && L.colDC(k, 6).startsWith(QLatin1String("//"));
}

// The name stands one column before index columnsDC(k), where DocBSTBC reads cell values. Upper
// case matches what ReportCellText gives the points of ListPointW, which DocBSTBC compares with
// it.
QString linkName(const TReportLines& L, int k) { return L.colDC(k, L.columnsDC(k) - 1).toUpper(); }

// Recognises a heading by two or three words at fixed columns. The column count is tested first so
// that the word columns exist; c3 below zero means there is no third word.
bool words(const TReportLines& L, int m, int more, int c1, const char* w1, int c2, const char* w2, int c3 = -1, const char* w3 = nullptr)
{
    if (L.columns(m) <= more)
        return false;
    if (L.col(m, c1) != QLatin1String(w1) || L.col(m, c2) != QLatin1String(w2))
        return false;
    return c3 < 0 || L.col(m, c3) == QLatin1String(w3);
}

} // namespace

// Finds the text after a target attribute and cuts it at the arrow and the opening parenthesis:
// target="Fra123">p 011 --&gt; P021 (B5) gives P011 and P021. Without the arrow both names stay
// empty; without the semicolon or parenthesis after it, from is still filled.
void ParseBaselineLink(const QString& line, QString& from, QString& to)
{
    from.clear();
    to.clear();
    const int len = int(line.size());
    int start = -1;
    for (int i = 0; i + 16 < len; ++i)
        if (line.mid(i, 6) == QLatin1String("target") && line.mid(i + 8, 3) == QLatin1String("Fra") && line[i + 15] == QLatin1Char('>')) {
            start = i + 16;
            break;
        }
    auto clean = [](QString t) { return t.trimmed().toUpper().remove(QLatin1Char(' ')); };
    if (start < 0)
        return;
    const int arrow = int(line.indexOf(QLatin1String("--&"), start));
    if (arrow < 0 || arrow + 3 >= len)
        return;
    from = clean(line.mid(start, arrow - start));
    int semi = int(line.indexOf(QLatin1Char(';'), arrow));
    if (semi < 0 || semi == len - 1)
        return;
    const int toStart = semi + 1;
    const int paren = int(line.indexOf(QLatin1Char('('), toStart));
    if (paren < 0)
        return;
    to = clean(line.mid(toStart, paren - toStart));
}

// Takes what lies between the first closing tag and the nearest "> before it, so class="x">Ab 1
// gives AB1. A cell whose opening tag does not end in a quoted attribute yields an empty text.
QString ReportCellText(const QString& line)
{
    const int close = int(line.indexOf(QLatin1String("</")));
    if (close < 0)
        return {};
    const int open = int(line.lastIndexOf(QLatin1String("\">"), close - 1));
    // With the closing tag at the very start, close - 1 is -1, which lastIndexOf reads as the last
    // character, so a match beyond the closing tag can turn up and is refused here.
    if (open < 0 || open + 2 > close)
        return {};
    return line.mid(open + 2, close - open - 2).trimmed().toUpper().remove(QLatin1Char(' '));
}

double DmsToSeconds(int d, int m, double s) { return s + d * 3600.0 + m * 60.0; }

// Splits by truncation, rounds the seconds, then carries from seconds to minutes to degrees, in
// that order. For -0.5 the parts are 0, 0 and -0.5; borrowing gives 59.5 seconds, 59 minutes and
// -1 degree, which wraps to 359. A single turn is added or taken off, so the input should lie
// between -360 and 720 degrees.
void SecondsToDms(double seconds, int decimals, int& d, int& m, double& s)
{
    // A value that is not finite counts as zero. The divisor of fmod, 3.6e9 degrees, is a whole
    // number of turns, so the reduction does not alter the angle.
    const double h = std::isfinite(seconds) ? std::fmod(seconds / 3600.0, 3600.0 * 1e6) : 0.0;
    d = truncInt(h);
    m = truncInt((h - d) * 60.0);
    s = ((h - d) * 60.0 - m) * 60.0;
    // Rounding has to come before the carries: 59.9996 with three decimals turns into 60.000,
    // which the next step makes 0 seconds and one more minute.
    s = platform::parseDoubleOr(platform::formatFixed(s, decimals));
    if (s >= 60) {
        s -= 60;
        ++m;
    }
    if (s < 0) {
        s += 60;
        --m;
    }
    if (m >= 60) {
        m -= 60;
        ++d;
    }
    if (m < 0) {
        m += 60;
        --d;
    }
    if (d >= 360)
        d -= 360;
    if (d < 0)
        d += 360;
}

// Takes out the first non-digit again and again and appends its character code. A1 and 1A both
// give 165, so different labels can share a key. A single letter is not converted and gives 0, as
// does a key above 2147483647; such labels sort first.
int ShiftKey(const QString& label)
{
    QString t = label;
    for (;;) {
        if (t.size() < 2)
            break;
        qsizetype at = -1;
        for (qsizetype i = 0; i < t.size(); ++i)
            if (t[i] < QLatin1Char('0') || t[i] > QLatin1Char('9')) {
                at = i;
                break;
            }
        if (at < 0)
            break;
        const ushort code = t[at].unicode();
        t.remove(at, 1);
        t += QString::number(code);
        if (t.size() > 12)
            break; // no key of a real label is this long
    }
    bool ok = false;
    const qint64 v = platform::parseInt(t, &ok);
    return ok && v >= 0 && v <= 2147483647 ? int(v) : 0;
}

// The inner loops bring the smallest remaining key to position i, so the first pass already sorts
// and the second one, finding nothing to exchange, ends the loop. Equal keys may change places:
// records keyed 2, 2, 1 end with the two 2s reversed.
void SortByShift(std::vector<TTridocanhB1>& list)
{
    for (bool exchanged = true; exchanged;) {
        exchanged = false;
        for (size_t i = 0; i < list.size(); ++i)
            for (size_t j = i + 1; j < list.size(); ++j)
                if (list[j].Id < list[i].Id) {
                    std::swap(list[i], list[j]);
                    exchanged = true;
                }
    }
}

QString FindTbcNetworkReport(TReaderContext& ctx)
{
    for (const QString& name : ctx.files.names())
        if (holdsLine(ctx.files, name, QStringLiteral("<title>Network Adjustment Report</title>")))
            return name;
    return {};
}

// Tries the folder of ctx first; if that gives nothing, it either explains that the temporary
// project folder is gone or lets the user pick another folder. The list should come in empty,
// because the fallback depends on it being empty.
void FindTbcBaselineReports(TReaderContext& ctx, QStringList& list)
{
    static const QString session = QStringLiteral("<h3 align=\"center\">Session Details</h3>");
    const QString folder = ctx.files.folder();
    if (IsFolderEmpty(folder) || !QFileInfo(folder).isDir())
        return;
    for (const QString& name : ctx.files.names())
        if (holdsLine(ctx.files, name, session))
            list << name;
    if (!list.isEmpty())
        return;
    // The package's temporary project folder is removed when it closes.
    if (ctx.platformFolders.userName && ctx.platformFolders.windowsFolder) {
        const QString user = ctx.platformFolders.userName(), windows = ctx.platformFolders.windowsFolder();
        if (!user.isEmpty() && windows.size() >= 2) {
            const QString temp = windows.left(2) + QStringLiteral("\\Users\\") + user + QStringLiteral("\\AppData\\Local\\Temp\\TBCTemporal");
            const qsizetype at = folder.indexOf(QLatin1String("TBCTemporal"));
            // 11 is the length of TBCTemporal. Cutting the folder right after it lets the project
            // folders below it match as well.
            if (at >= 0 && folder.left(at + 11) == temp) {
                ctx.host.ask(kTbcBoxCaption,
                             QStringLiteral("Thư mục:\"") + folder + QStringLiteral("\", đã bị xóa do thoát phần mềm TBC ")
                                 + QStringLiteral("\"Trước khi thoát phần mềm TBC, Copy dữ liệu bình sai lưu vào khu vực khác\"?"),
                             platform::DialogButtons::Ok, platform::DialogIcon::Error);
                return;
            }
        }
    }
    if (!ctx.host.askYes(kTbcBoxCaption, QStringLiteral("Không tìm thấy các file giải cạnh  \"có chọn thư mục giải cạnh để xử lý tiếp\"?")))
        return;
    const QString other = ctx.pickFolder ? ctx.pickFolder() : QString();
    if (other.isEmpty() || IsFolderEmpty(other))
        return;
    TReportFiles files(other);
    for (const QString& name : files.names())
        if (holdsLine(files, name, session))
            list << name;
}

// In each page the observation caption appends a record to ListB1, and the captions after it fill
// that record. Both lists are replaced once a page has been found; when none is found the results
// stay untouched.
void DocKLTBC(TReaderContext& ctx, TGnssResults& r)
{
    QStringList files;
    FindTbcBaselineReports(ctx, files);
    if (files.isEmpty())
        return;
    r.ListB1.emplace();
    r.ListPointW.emplace();
    auto& B1 = *r.ListB1;
    auto& W = *r.ListPointW;
    TTridocanhB1* cur = nullptr;
    auto current = [&]() -> TTridocanhB1* { return B1.empty() ? nullptr : &B1.back(); };
    const bool shifts = ctx.o.shiftColumn;
    for (const QString& file : files) {
        if (!QFileInfo(file).isFile())
            continue;
        SetLogFileName(file);
        const auto loaded = ctx.files.load(file);
        if (!loaded || loaded->isEmpty())
            continue;
        const TReportLines L(loaded, file);
        const int C = L.Count();
        auto cell = [&](int valueLine, int col, const QString& field, bool comma) {
            const QString text = L.col(valueLine, col);
            return askCell(ctx, kTbcCaption, file, valueLine, valueLine + 1, col + 1, field, text, comma);
        };
        for (int m = 0; m < C; ++m) {
            const QString t = L.trimmed(m);
            const int n = L.columns(m);
            const QString lastUp = L.last(m).toUpper();
            if (t == QLatin1String("<big>Baseline Observation:")) {
                TTridocanhB1 b;
                b.Rms = b.Pdop = b.Ratio = MissingValue;
                const QString label = L.trimmed(m + 4);
                const qsizetype open = label.lastIndexOf(QLatin1Char('('));
                const qsizetype close = open < 0 ? -1 : label.indexOf(QLatin1Char(')'), open);
                if (open >= 0 && close > open)
                    b.Kyhieu = label.mid(open + 1, close - open - 1);
                B1.push_back(b);
            }
            // Fetched anew on each line, because push_back may have moved the records and left the
            // old pointer dangling.
            cur = current();
            if (m < C - 3 && n > 1 && lastUp == QLatin1String("RMS:") && L.columns(m + 2) > 2) {
                const int N = L.columns(m + 2);
                const double v = cell(m + 2, N - 2, QStringLiteral("RMS"), true);
                if (cur)
                    cur->Rms = v;
            }
            if (m < C - 3 && n > 2 && lastUp == QLatin1String("PDOP:") && L.columns(m + 2) > 2) {
                bool ok = false;
                // PDOP is read without askCell: a cell that is not a number leaves MissingValue in
                // the record.
                const double v = lenient(L.col(m + 2, L.columns(m + 2) - 1), &ok);
                if (ok && cur)
                    cur->Pdop = v;
            }
            if (m < C - 3 && n > 1 && lastUp == QLatin1String("RATIO:") && L.columns(m + 2) > 2) {
                const int N = L.columns(m + 2);
                const double v = cell(m + 2, N - 1, QStringLiteral("RATIO"), false);
                if (cur)
                    cur->Ratio = v;
            }
            const bool from = m < C - 33 && n > 1 && lastUp == QLatin1String("FROM:");
            const bool to = m < C - 32 && n > 1 && lastUp == QLatin1String("TO:");
            if (from || to) {
                const QString name = ReportCellText(L.line(m + 2));
                if (cur)
                    (from ? cur->T1 : cur->T2) = name;
                if (L.columns(m + 15) > 3) {
                    auto angle = [&](int k) {
                        // Joins three columns into one packed angle after dropping the leading
                        // character of the degrees: N21, 02 and 15.5 become 210215.5.
                        // PackedDmsToRad needs minutes and whole seconds to fill two digits each.
                        const QString text = L.col(k, 2).mid(1).trimmed() + L.col(k, 3).trimmed() + L.col(k, 4).trimmed();
                        return to ? strictNumber(file, k, text) : lenient(text);
                    };
                    const double lat = angle(m + 15), lon = angle(m + 23);
                    auto h = [&](int k) { return lenient(L.col(k, 2)); };
                    const double h27 = h(m + 27), h29 = h(m + 29), h31 = h(m + 31);
                    bool known = false;
                    for (auto it = W.rbegin(); it != W.rend() && !known; ++it)
                        known = it->T1 == name;
                    // A FROM point already listed is not added again, while a TO point is, so a
                    // name can occur more than once; DocBSTBC uses its first occurrence.
                    if (to || !known) {
                        TPointW w;
                        w.T1 = name;
                        // The pages give packed DDDMMSS.s; the points carry radians.
                        w.BW = PackedDmsToRad(lat);
                        w.LW = PackedDmsToRad(lon);
                        w.DH = h29 - h31;
                        w.Dt = h31 - h27;
                        W.push_back(w);
                    }
                }
            }
            if (m < C - 33 && n > 1 && lastUp == QLatin1String("VECTOR:")) {
                // Line offsets from the VECTOR caption, with the member each one fills. The
                // largest, 32, is covered by the bound m < C - 33; an entry further down needs
                // that bound moved too.
                struct {
                    int offset;
                    const char* field;
                    double TTridocanhB1::*member;
                } parts[] = {{11, "DX", &TTridocanhB1::DX}, {21, "DY", &TTridocanhB1::DY}, {29, "DH", &TTridocanhB1::DH}, {32, "DZ", &TTridocanhB1::DZ}};
                for (const auto& p : parts) {
                    const int k = m + p.offset;
                    const QString text = L.col(k, 2);
                    const double v = askCell(ctx, kTbcCaption, file, k, k + 1, L.columns(k), QString::fromLatin1(p.field), text, true);
                    if (cur)
                        cur->*p.member = v;
                }
                // Without the shift column nothing further down is wanted, so the page is left
                // here; otherwise the scan goes on to the data file name.
                if (!shifts)
                    break;
            }
            if (shifts && m < C - 33 && n > 2 && L.col(m, n - 1).toUpper() == QLatin1String("DATA") && lastUp == QLatin1String("FILE:")) {
                QString d = L.trimmed(m + 2);
                if (d.size() > 13) {
                    // Strips four characters in front and five behind, the lengths of a td tag and
                    // its closing tag. The label is then the four characters before the last dot:
                    // 12340930.T02 gives 0930, and AB.T02 gives AB.
                    d = d.mid(4, d.size() - 9);
                    const qsizetype dot = d.size() > 4 ? d.lastIndexOf(QLatin1Char('.')) : -1;
                    if (dot >= 0 && cur)
                        cur->TT = d.mid(std::max<qsizetype>(0, dot - 4), std::min<qsizetype>(4, dot));
                }
                break;
            }
        }
    }
    if (shifts && ctx.o.sortByShift && !B1.empty()) {
        for (TTridocanhB1& b : B1)
            b.Id = ShiftKey(b.TT);
        SortByShift(B1);
    }
}

void DocBSTBC(TReaderContext& ctx, TGnssResults& r)
{
    const QString file = FindTbcNetworkReport(ctx);
    r.GnssPointsLoaded = true;
    // When the first two baseline points both have a zero DH, the heights of ListPointW are not
    // relied on: the anomaly is computed at height 0 and the ellipsoidal heights of the page are
    // kept.
    const bool zeroDh = r.ListPointW && r.ListPointW->size() > 1 && (*r.ListPointW)[0].DH == 0 && (*r.ListPointW)[1].DH == 0;
    if (file.isEmpty() || !QFileInfo(file).isFile())
        return;
    SetLogFileName(file);
    const TReportLines L = LinesOf(ctx.files, file);
    r.GnssDatumName = QStringLiteral("VN-2000");
    r.GnssReferenceFactor.clear();
    const int C = L.Count();
    if (C <= 150)
        return;
    const int lat = ctx.o.GnssDecimalsLatLon, az = ctx.o.GnssDecimalsAzimuth, len = ctx.o.GnssDecimalsLength;
    try {
        // v is the line reached so far. A heading that is not found leaves it in place, so the
        // next search starts from the last one that was found.
        int v = 0;
        for (int m = 150; m < C - 1; ++m)
            if (words(L, m, 5, 4, "Adjustment", 5, "Statistics")) {
                v = m;
                break;
            }
        for (int m = v; m < C - 3; ++m)
            if (words(L, m, 4, 2, "Network", 3, "Reference", 4, "Factor") && L.trimmed(m + 1) == QLatin1String("</td>")
                && L.columns(m + 2) > 4) {
                r.GnssReferenceFactor = L.col(m + 2, 4);
                v = m + 2;
                break;
            }
        int g = 0;
        for (int m = v; m < C - 11; ++m)
            if (words(L, m, 6, 4, "Adjusted", 5, "Grid", 6, "Coordinates")) {
                g = m;
                break;
            }
        bool ellipsoidFixed = false, elevationFixed = false;
        r.ListPointGPS.emplace();
        auto& P = *r.ListPointGPS;
        bool closed = false;
        for (int k = g; k < C - 22; ++k) {
            if (words(L, k, 6, 4, "Adjusted", 5, "Geodetic", 6, "Coordinates")) {
                v = k;
                closed = true;
                break;
            }
            if (!linkLine(L, k))
                continue;
            TPointGPS p;
            p.Mx = p.My = p.Mp = p.Mh = MissingValue;
            p.T1 = linkName(L, k);
            // A grid row has a cell every third line: east, its error, north, its error,
            // elevation, its error and, at k + 20, the code of what is held fixed.
            auto lastOf = [&](int i) { return L.colDC(i, L.columnsDC(i)).trimmed(); };
            const QString east = lastOf(k + 2), eastErr = lastOf(k + 5), north = lastOf(k + 8), northErr = lastOf(k + 11);
            const QString elev = lastOf(k + 14), code = lastOf(k + 20);
            QString northErrT = northErr, eastErrT = eastErr, elevErrT = lastOf(k + 17);
            p.sH = elev;
            p.smH = elevErrT;
            const QString fixed = QStringLiteral("FIXED");
            // E and N in the code fix the plane position, e the ellipsoidal height and h the
            // elevation. ENh thus fixes all three components and sets elevationFixed, while a lone
            // e or h, handled further down, fixes the height alone.
            if (code == QLatin1String("ENe") || code == QLatin1String("NEe") || code == QLatin1String("ENh") || code == QLatin1String("NEh")) {
                northErrT = eastErrT = elevErrT = fixed;
                if (code.endsWith(QLatin1Char('e')))
                    ellipsoidFixed = true;
                else
                    elevationFixed = true;
            } else if (code == QLatin1String("EN") || code == QLatin1String("NE")) {
                northErrT = eastErrT = fixed;
            } else {
                // With none of these codes a "?" as the error marks a fixed value. One for north
                // covers both plane errors; one for the elevation counts only if the elevation
                // itself is known.
                if (northErrT == QLatin1String("?"))
                    northErrT = eastErrT = fixed;
                if (elevErrT == QLatin1String("?") && elev != QLatin1String("?"))
                    elevErrT = fixed;
            }
            if (code == QLatin1String("e") || code == QLatin1String("h")) {
                elevErrT = fixed;
                (code == QLatin1String("e") ? ellipsoidFixed : elevationFixed) = true;
            }
            p.smH = elevErrT;
            p.Xf = lenient(north);
            p.Yf = lenient(east);
            p.Htc = lenient(elev);
            // The comparison is with the text FIXED, so a fixed coordinate keeps MissingValue as
            // its error instead of a misleading 0.
            if (northErrT != fixed) {
                p.Mx = lenient(northErrT);
                p.My = lenient(eastErrT);
            }
            if (elevErrT != fixed)
                p.Mh = lenient(elevErrT);
            // With both kinds of height held fixed somewhere in the network, neither is to be
            // derived from the other.
            if (ellipsoidFixed && elevationFixed)
                ctx.anomalyConversion = false;
            P.push_back(p);
        }
        if (P.empty()) {
            ctx.host.showMessage(kTbcBoxCaption, QStringLiteral("Đọc đến dòng: ") + QString::number(v + 1)
                                                     + QStringLiteral(", nhưng không đọc được tọa độ ")
                                                     + QStringLiteral("\" ấn OK để thoán\"?"));
            r.ListPointGPS.reset();
            return;
        }
        if (!closed)
            truncated(file, QStringLiteral("Adjusted Grid Coordinates"));
        // Geodetic table.
        int r0 = 0;
        bool ecef = false;
        closed = false;
        for (int k = v; k < C - 22; ++k) {
            if (words(L, k, 6, 4, "Adjusted", 5, "ECEF", 6, "Coordinates") || words(L, k, 6, 4, "Error", 5, "Ellipse", 6, "Components")) {
                ecef = L.col(k, 5) == QLatin1String("ECEF");
                v = k;
                closed = true;
                break;
            }
            if (!linkLine(L, k))
                continue;
            const int row = r0++;
            const QString name = linkName(L, k);
            // Degrees, minutes and seconds are the last three columns; the degrees lose their
            // first character and the seconds their last. Seconds below 10 get a leading zero
            // (5.25 becomes 05.25), because the packed angle built from these texts is read by
            // digit position.
            auto angleParts = [&](int i, QString& d, QString& mi, QString& s) {
                const int N = L.columnsDC(i);
                d = L.colDC(i, N - 2).mid(1).trimmed();
                mi = L.colDC(i, N - 1).trimmed();
                QString sec = L.colDC(i, N).trimmed();
                sec.chop(1);
                const double sv = strictNumber(file, i, sec);
                s = platform::formatFixed(sv, lat);
                if (sv < 10)
                    s = QStringLiteral("0") + s;
            };
            QString bd, bm, bs, ld, lm, ls;
            angleParts(k + 2, bd, bm, bs);
            angleParts(k + 5, ld, lm, ls);
            const double h = strictNumber(file, k + 8, L.colDC(k + 8, L.columnsDC(k + 8)));
            // The anomaly of this row's own point, when it is computed.
            bool haveA = false;
            double A = 0;
            // The anomaly A is the VN-2000 height of the point whose WGS84 position is given in
            // ListPointW: to cartesian, through the datum shift, and back to latitude, longitude
            // and height.
            if (ctx.anomalyConversion && !elevationFixed && r.ListPointW) {
                for (const TPointW& w : *r.ListPointW)
                    if (w.T1 == name) {
                        double X, Y, Z, X1, Y1, Z1, b, l;
                        gnss_report::BLHtoXYZ(w.BW, w.LW, zeroDh ? 0.0 : w.Dt, X, Y, Z);
                        gnss_report::XYZWGS84toXYZVN2000(ctx.o.ParameterSet, X, Y, Z, X1, Y1, Z1);
                        gnss_report::XYZtoBLH(X1, Y1, Z1, b, l, A);
                        haveA = true;
                        break;
                    }
            }
            TPointGPS* p = PointForRow(r, row, name);
            if (!p)
                continue;
            p->SB = DmsRtfText(bd, bm, bs);
            p->SL = DmsRtfText(ld, lm, ls);
            p->B = PackedDmsToRad(lenient(bd + (bm.size() < 2 ? QStringLiteral("0") + bm : bm) + bs));
            p->L = PackedDmsToRad(lenient(ld + (lm.size() < 2 ? QStringLiteral("0") + lm : lm) + ls));
            p->H = h;
            if (!haveA)
                continue;
            // If the first point's two heights already differ by its anomaly, the page needs no
            // conversion, for this point or those after it. With A = -1.50, Htc = 10.00 and H =
            // 8.45 the difference is 0.05, below 0.2.
            if (p == &P.front() && std::fabs(A + p->Htc - p->H) < 0.2)
                ctx.anomalyConversion = false;
            // H is rebuilt from the elevation first. The next step then merely gives back the same
            // Htc, so it changes something only when zeroDh has left H as the page has it.
            if (ctx.anomalyConversion && !elevationFixed && !zeroDh)
                p->H = A + p->Htc;
            if (ctx.anomalyConversion && !ellipsoidFixed)
                p->Htc = p->H - A;
        }
        if (!closed)
            truncated(file, QStringLiteral("Adjusted Geodetic Coordinates"));
        // The ECEF table is skipped, since X, Y and Z are computed below from B, L and H; v moves
        // on to the error ellipse heading.
        if (ecef)
            for (int k = v + 1; k < C; ++k)
                if (words(L, k, 6, 4, "Error", 5, "Ellipse", 6, "Components")) {
                    v = k;
                    break;
                }
        // The first point known both ways (a point whose geodetic row is
        // missing has nothing to compare).
        DetectCoordSystem(ctx, r, std::max(0, FirstPointWithBothKinds(r)), false);
        // Runs after the geodetic loop because that may still have changed H.
        for (TPointGPS& p : P)
            gnss_report::BLHtoXYZ(p.B, p.L, p.H, p.X, p.Y, p.Z);
        int o = v;
        for (int m = v; m < C - 22; ++m)
            if (L.columns(m) > 6 && L.col(m, 4) == QLatin1String("Adjusted")
                && (L.col(m, 5) == QLatin1String("GPS") || L.col(m, 5) == QLatin1String("GNSS")) && L.col(m, 6) == QLatin1String("Observations")) {
                o = m;
                break;
            }
        SetCoordSystemTexts(r, r.GnssScaleFactor, r.GnssCentralMeridian, ctx.o.english());
        // Adjusted observations.
        r.ListB3.emplace();
        closed = false;
        auto roundTo = [](double x, int d) { return platform::parseDoubleOr(platform::formatFixed(x, d)); };
        for (int k = o; k < C - 25; ++k) {
            if (k > o && L.columns(k) > 4 && L.col(k, 4) == QLatin1String("Covariance") && L.col(k, 5) == QLatin1String("Terms")) {
                v = k;
                closed = true;
                break;
            }
            if (!linkLine(L, k))
                continue;
            TTridocanhB3 b;
            ParseBaselineLink(L.line(k), b.T1, b.T2);
            const int N3 = L.columns(k + 3);
            const QString ad = L.col(k + 3, N3 - 3), am = L.col(k + 3, N3 - 2), as = L.col(k + 3, N3 - 1);
            const QString err = L.col(k + 4, L.columns(k + 4) - 2), corr = L.col(k + 5, L.columns(k + 5) - 2);
            b.d1 = truncInt(strictNumber(file, k + 3, ad));
            b.p1 = truncInt(strictNumber(file, k + 3, am));
            b.g1 = strictNumber(file, k + 3, as);
            b.Vpv = strictNumber(file, k + 5, corr);
            b.Mpv = strictNumber(file, k + 4, err);
            // The page gives the adjusted azimuth, and the observed one is that minus the
            // correction, taken in seconds so the borrow works: 45 00 00.30 less 0.50 is 44 59
            // 59.80.
            SecondsToDms(DmsToSeconds(b.d1, b.p1, b.g1) - b.Vpv, az, b.d, b.p, b.g);
            // Value, error and correction stand on three successive lines. The observed value is
            // the adjusted one minus the correction: 1250.345 and 0.012 give 1250.333.
            auto triple = [&](int at, double& observed, double& adjusted, double& error, double& correction) {
                const double a = lenient(L.col(at, L.columns(at) - 2));
                const QString e = L.col(at + 1, L.columns(at + 1) - 2);
                const double c = lenient(L.col(at + 2, L.columns(at + 2) - 2));
                observed = roundTo(a - c, len);
                adjusted = roundTo(a, len);
                correction = roundTo(c, len);
                error = strictNumber(file, at + 1, e);
            };
            triple(k + 12, b.DH, b.Dhbs, b.Mdh, b.Vh);
            triple(k + 20, b.DS, b.Dsbs, b.Ms, b.Vs);
            r.ListB3->push_back(b);
        }
        if (!closed && !r.ListB3->empty())
            truncated(file, QStringLiteral("Adjusted GNSS Observations"));
        // Sides are read only when the covariance heading was met, as v points to it only then; v
        // > 10 also keeps line k - 2 below from going negative.
        if (v > 10 && closed) {
            r.ListB7.emplace();
            for (int k = v; k < C - 35; ++k) {
                // A side has a link for each of its two points. Just the first has the TR two
                // lines above it, and the second is read from k + 3.
                if (!linkLine(L, k) || L.col(k - 2, 1).toUpper() != QLatin1String("TR"))
                    continue;
                TTridocanhB7 s;
                s.T1 = linkName(L, k);
                s.T2 = L.colDC(k + 3, L.columnsDC(k + 3) - 1).toUpper();
                s.Ms = s.Mstd = s.Mpv = s.DH = s.Mdh = MissingValue;
                s.sH = L.col(k + 26, L.columns(k + 26) - 2);
                s.smH = L.col(k + 27, L.columns(k + 27) - 2);
                double x = 0;
                if (isNumber(L.col(k + 34, L.columns(k + 34) - 2), &x))
                    s.Ms = x;
                if (isNumber(L.col(k + 9, 1), &x))
                    s.Mstd = x;
                if (isNumber(L.col(k + 7, L.columns(k + 7) - 2), &x))
                    s.Mpv = x;
                if (isNumber(s.sH, &x))
                    s.DH = x;
                if (isNumber(s.smH, &x))
                    s.Mdh = x;
                const TPointGPS *a = nullptr, *b = nullptr;
                // Length and azimuth are computed from the grid coordinates, so both points must
                // be in the list; otherwise Pv stays empty.
                for (const TPointGPS& q : P) {
                    if (!a && q.T1 == s.T1.trimmed())
                        a = &q;
                    if (!b && q.T1 == s.T2.trimmed())
                        b = &q;
                }
                if (a && b) {
                    s.DS = PlaneDistance(a->Xf, a->Yf, b->Xf, b->Yf);
                    QString d, mi, se;
                    RadToDmsTexts(Azimuth(a->Xf, a->Yf, b->Xf, b->Yf), az, &d, &mi, &se);
                    s.Pv = d + QLatin1Char(' ') + mi + QLatin1Char(' ') + se;
                }
                r.ListB7->push_back(s);
            }
        }
    } catch (const platform::Failure& f) {
        // A failure that already names this file passes unchanged; any other is replaced by the
        // file's read message. Either way r keeps what was filled before the failure.
        if (f.message().startsWith(readFailure(file)))
            throw;
        platform::fail(readFailure(file));
    }
}

} // namespace gnss_import
