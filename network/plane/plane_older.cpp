#include "network/plane/plane_older.h"

#include "common/a_string_list.h"
#include "common/line_text.h"
#include "common/angles.h"
#include "common/column_rules.h"
#include "common/grid_cells.h"
#include "common/input_error_window.h"
#include "common/names.h"
#include "network/plane/plane_file.h"
#include "network/plane/plane_foreign.h"
#include "platform/core/file_io.h"
#include "platform/core/numtext.h"

#include <QFileInfo>

#include <algorithm>

namespace plane {

using platform::GridModel;

namespace {

// The lines, each ended by CR LF, as UTF-16 little-endian with its mark: the
// bytes of the joined text's encoding, made straight from the lines.
QByteArray Utf16LeLines(const QStringList& lines)
{
    // The characters are copied below without byte swapping, so a big-endian build has to stop
    // here rather than write a file that contradicts its mark.
    static_assert(Q_BYTE_ORDER == Q_LITTLE_ENDIAN, "the lines' own characters are the file's bytes");
    // Two bytes for the mark, then two for each character and four for each line end: the single
    // line "AB" gives 2 + 2 * (2 + 2) = 10 bytes.
    qsizetype size = 2;
    for (const QString& line : lines)
        size += 2 * (line.size() + 2);
    QByteArray bytes;
    bytes.reserve(size);
    bytes.append("\xFF\xFE", 2);
    for (const QString& line : lines) {
        bytes.append(reinterpret_cast<const char*>(line.utf16()), 2 * line.size());
        // The length is given because the text holds zero bytes, at the first of which a plain C
        // string would end.
        bytes.append("\r\0\n\0", 4);
    }
    return bytes;
}

// A count, a kind or a setting: its value when a whole number, else 0.
int whole(const QString& text)
{
    bool ok = false;
    const int v = ParseColumnInt(text.trimmed(), &ok);
    // Zero also stands for a missing field, since the callers pass an empty text for one; a count
    // of 0 then simply reads no lines.
    return ok ? v : 0;
}

// Grows the grid and leaves a larger one alone, so rows already filled are not cut off.
void raiseRows(GridModel& g, int rows)
{
    if (g.rowCount() < rows)
        g.setRowCount(rows);
}

void raiseColumns(GridModel& g, int columns)
{
    if (g.columnCount() < columns)
        g.setColumnCount(columns);
}

// Fields from `from` (0-based) into columns `firstColumn` on, as far as the
// grid reaches.
void putFields(GridModel& g, int r, const QStringList& f, int from, int firstColumn, int last = -1)
{
    raiseRows(g, r + 1);
    g.setCell(0, r, QString::number(r));
    // `last` is the index of the last field taken, counted from 0 in the line and not from `from`;
    // -1 takes all. With from 1, firstColumn 1 and last 3, fields 1 to 3 go to columns 1 to 3 and
    // a value in field 4 is left out.
    const int end = last < 0 ? int(f.size()) : std::min(int(f.size()), last + 1);
    for (int k = from; k < end; ++k) {
        const int c = firstColumn + k - from;
        if (c < g.columnCount())
            g.setCell(c, r, f[k]);
    }
}

// What the read shares while it walks the lines. It holds references only, so the document, the
// text and the result must outlive it, and emptying the list empties what fields() sees.
struct OldReader {
    PlaneDocument& doc;
    aLineText& list;
    OlderReadResult& result;
    // Counted from 1, so that 0 can mean that no fault has been found yet.
    int firstFaultLine = 0;

    int count() const { return list.Count(); }
    // Past the last line this gives no fields instead of failing, which lets callers look ahead by
    // a computed index.
    QStringList fields(int i) const { return i < count() ? DocumentFields(list.at(i)) : QStringList(); }
    void fault(const QString& text, int lineIndex, GridModel* g = nullptr, int row = 0)
    {
        result.messages << text + QString::number(lineIndex + 1);
        if (!firstFaultLine)
            firstFaultLine = lineIndex + 1;
        // The row is marked in column 1 only when it is a data row that exists; row 0 holds the
        // headings.
        if (g && row > 0 && row < g->rowCount() && g->columnCount() > 1)
            g->setCellColor(1, row, platform::kGridRed);
    }
};

// Line 3: the a-priori errors.
void readErrors(PlaneSettings& s, const QStringList& f)
{
    if (f.size() < 3)
        return;
    // The fields are angle, distance, distance, angle. A distance error that is no number keeps
    // the value already in the settings, and so does a fourth field that is absent.
    s.ComboBox2 = AngleIniToBox(f[0]);
    bool ok = false;
    ParseColumnDouble(f[1], &ok);
    if (ok)
        s.ComboBox3 = DistanceIniToBox(f[1]);
    ParseColumnDouble(f[2], &ok);
    if (ok)
        s.ComboBox4 = DistanceIniToBox(f[2]);
    if (f.size() >= 4)
        s.ComboBox5 = AngleIniToBox(f[3]);
}

// Line 2 of a network of this layout is its header: whole numbers only, the
// single traverse's kind 1 to 5 and the general layout's 6 last. A coordinate
// list ("N1 2326300.000 585900.000 0.000") or any other text has no such line.
bool hasNetworkHeader(const aLineText& list)
{
    if (list.Count() < 2)
        return false;
    const QStringList header = DocumentFields(list.at(1));
    if (header.isEmpty())
        return false;
    for (const QString& field : header) {
        bool ok = false;
        ParseColumnInt(field.trimmed(), &ok);
        if (!ok)
            return false;
    }
    // The kind is the last number of the line: "12 5" is a single traverse and is accepted, "12 6"
    // is refused because the general kind needs five or six numbers.
    const int kind = whole(header.back());
    if (header.size() == 2)
        return kind >= 1 && kind <= 5;
    if (header.size() == 5 || header.size() == 6)
        return kind == 6;
    return true;
}

// The file's text, or what it is not.
OlderReadResult checkText(const aLineText& list)
{
    OlderReadResult result;
    // Asked first, because a compressed file would in general fail the header test too and then be
    // reported with the wrong message.
    if (!list.isEmpty() && IsCompressedOlderFirstLine(list.line(0)))
        result.compressed = true;
    else if (!hasNetworkHeader(list))
        result.notNetwork = true;
    return result;
}

} // namespace

QString CompressedDocumentMessage(const QString& file) { return NotReadMessage(LoadResult::Compressed, file); }

QString NotNetworkMessage(const QString& file)
{
    return QStringLiteral("Tệp: [") + file +
           QStringLiteral("] không phải tệp số liệu lưới mặt bằng (dòng 2 không là dòng số điểm, số trị đo, kiểu số "
                          "liệu), chương trình không mở tệp này");
}

// Makes the same test as LoadFileOld without a document, so a caller can ask before it gives one
// up. A file that does not exist gives a default result, not a refusal.
OlderReadResult CheckFileOld(const QString& file)
{
    if (!QFileInfo::exists(file))
        return {};
    aLineText list;
    list.LoadFromFile(file);
    return checkText(list);
}

// Writes a whole distance error with a decimal part, so "5" becomes "5.0". Text with a point is
// left alone, and so is text with an exponent, where "1e-5" would turn into "1e-5.0" and no longer
// be a number.
QString DistanceBoxToOld(const QString& box)
{
    QString t = DistanceBoxToIni(box);
    bool ok = false;
    ParseColumnDouble(t, &ok);
    if (ok && !t.contains(QLatin1Char('.')) && !t.contains(QLatin1Char('e')))
        t += QStringLiteral(".0");
    return t;
}

// Takes the settings beside the file in either form: one that starts with a section mark goes to
// LoadIniF, the older one is read here by position from three lines. When it cannot be loaded, the
// settings stay as they are.
void LoadIniFOld(PlaneDocument& doc, const QString& file)
{
    const QString iniFile = IniFileOf(file);
    aLineText list;
    if (!LoadLoggedFile(list, iniFile))
        return;
    const QString first = list.at(0).trimmed().toUpper();
    if (first == QStringLiteral("[BSMB]") || first == QStringLiteral("[BSDC]")) {
        LoadIniF(doc, iniFile);
        return;
    }
    PlaneSettings& s = doc.settings;
    const QString l1 = list.at(0);
    const int n1 = ColumnCount(l1);
    bool ok = false;
    const int kind = n1 > 0 ? ParseColumnInt(GetStrColumn(l1, n1).trimmed(), &ok) : 0;
    if (!ok)
        return;
    s.ComboBox1 = kind > 5 ? 0 : 1;
    if (list.Count() > 1) {
        const QString l2 = list.at(1);
        const int n2 = ColumnCount(l2);
        if (n2 >= 1)
            s.ComboBox2 = AngleIniToBox(GetStrColumn(l2, 1));
        if (n2 >= 2)
            s.ComboBox3 = DistanceIniToBox(GetStrColumn(l2, 2));
        if (n2 >= 3)
            s.ComboBox4 = DistanceIniToBox(GetStrColumn(l2, 3));
        if (n2 >= 4)
            s.ComboBox5 = AngleIniToBox(GetStrColumn(l2, 4));
    }
    const QString l3 = list.Count() > 2 ? list.at(2) : QString();
    const int n = ColumnCount(l3);
    const auto has = [&](int k) { return k <= n; };
    const auto text = [&](int k) { return has(k) ? GetStrColumn(l3, k).trimmed() : QString(); };
    if (has(1)) {
        const int v = whole(text(1));
        // One number carries two settings: 2 gives sRadioGroup1 = 1 and leaves RadioGroupBS alone,
        // 1 gives 0 and 1, and other values give 0 and 0.
        s.sRadioGroup1 = v == 2 ? 1 : 0;
        if (v != 2)
            s.RadioGroupBS = v == 1 ? 1 : 0;
    }
    int* const items[] = {&s.RadioGroup3, &s.RadioGroup9, &s.RadioGroup32, &s.RadioGroup4,
                          &s.RadioGroup12, &s.RadioGroup1, &s.RadioGroup10};
    for (int k = 2; k <= 8; ++k)
        if (has(k))
            *items[k - 2] = whole(text(k));
    // Unlike the settings around it, this one is set even when its column is missing, and then
    // becomes kByPosition; sButton27 below falls back to kDesignByCoordinates in the same way.
    s.sButton26 = has(9) && whole(text(9)) != 0 ? kByDirection : kByPosition;
    if (has(10))
        s.Edit26 = text(10);
    if (has(11))
        s.Edit15 = text(11);
    if (has(12))
        s.ComboBox19 = whole(text(12));
    if (has(13))
        s.ComboBox20 = whole(text(13));
    if (has(14))
        s.Edit19 = text(14);
    s.sButton27 = text(15) == QStringLiteral("1") ? kDesignByAnglesAndSides : kDesignByCoordinates;
    if (has(16))
        s.ComboBox6 = whole(text(16));
}

// Reads a network into `doc`, which has to be new. A true `read` does not mean a faultless file:
// messages may come with it, and the rows they speak of are often kept.
OlderReadResult LoadFileOld(PlaneDocument& doc, const QString& file)
{
    OlderReadResult result;
    if (!QFileInfo::exists(file))
        return result;
    aLineText list;
    SetLogFileName(file);
    list.LoadFromFile(file);
    // Never read an older compressed document, or a file that holds no
    // network, as one.
    result = checkText(list);
    // Nothing in `doc` has been touched up to here, so a refused file leaves the caller's document
    // as it was.
    if (result.compressed || result.notNetwork)
        return result;
    doc.OpenIP = 1;
    LoadIniFOld(doc, file);
    // Set again because the settings file has been read in between; from here on the log name is
    // that of the network file.
    SetLogFileName(file);
    PlaneSettings& s = doc.settings;
    OldReader rd{doc, list, result};
    s.Edit1 = list.isEmpty() ? QString() : list.at(0).trimmed();
    const QStringList header = rd.fields(1);
    const int W = int(header.size());
    const int lines = list.Count();
    // DPSurvey: line 2 of four fields and a six-field first angle line.
    if (W == 4) {
        const int n = whole(header[0]);
        // The first angle line follows the title, the header, the errors and n points: with n = 2
        // the points are at indexes 3 and 4 and the angle at 5. A design line at that place is
        // told apart by not having exactly six fields.
        const int at = n + 3;
        if (n >= 0 && at < lines - 1 && rd.fields(at).size() == 6) {
            // The DPSurvey reader reads the file again: this text goes first.
            list.SetText(QString());
            LoadFileDPSurvey(doc, file);
            // Set after the call, so these two hold whatever the DPSurvey reader left in them.
            doc.OpenIP = 1;
            doc.FileName = StripPathExt(file) + QStringLiteral(".mb");
            result.dpsurvey = true;
            result.read = true;
            return result;
        }
    }
    // Counts beyond the lines the file holds read no further.
    const auto cnt = [&](int k) { return std::clamp(whole(header.value(k)), 0, lines); };
    int K = 0, A = 0, D = 0, Z = 0, P = 0, F = 0;
    // With two numbers the kind fixes how many known points come first: "7 2" reads four point
    // lines, whatever the 7 says, and takes every later line as a station. Only kind 5 uses the
    // first number as that count.
    if (W == 2) {
        K = whole(header[1]);
        const int N = cnt(0);
        F = K == 1 ? 2 : K == 2 ? 4 : (K == 3 || K == 4) ? 3 : K == 5 ? N : 0;
    } else if (W == 5) {
        A = cnt(0), D = cnt(1), Z = cnt(2), F = cnt(3), K = whole(header[4]);
    } else if (W == 6) {
        // The wider header has one more count, of computed points, at index 3. It is not needed
        // for reading and is skipped, so the known points are at index 4.
        A = cnt(0), D = cnt(1), Z = cnt(2), F = cnt(4), K = whole(header[5]);
    } else if (W == 4) {
        A = cnt(0), D = cnt(1), P = cnt(2), F = cnt(3), K = 0;
    }
    // For these widths K stays 0, so none of the blocks below fills a grid and the message is what
    // tells the user why.
    if (W == 1)
        rd.fault(QStringLiteral("Thiếu cột: tổng số điểm gốc[kiểu 5] hoặc tổng số điểm [kiểu 1-4], kiểu số liệu[1-5] ; dòng: "), 1);
    else if (W == 3)
        rd.fault(QStringLiteral("Thừa cột: tổng số điểm gốc[kiểu 5] hoặc tổng số điểm [kiểu 1-4], kiểu số liệu[1-5] ; dòng: "), 1);
    else if (W > 6)
        rd.fault(QStringLiteral("Thừa cột: số góc, số cạnh, số phương vị đo, số điểm tính, số điểm gốc , kiểu số liệu[6] ; dòng: "), 1);
    if (W == 4) {
        // Designed by angles and distances when an observation line carries
        // its value (five fields or more): point lines and bare observation
        // lines never do.
        bool byAngles = false;
        // In the form with angles only the F known points stand before the observations. With F =
        // 2, A = 6 and D = 4 the lines at indexes 5 to 14 are looked at, and one with five fields
        // settles it.
        for (int i = F + 3; i < std::min(lines, F + 3 + A + D) && !byAngles; ++i)
            byAngles = rd.fields(i).size() >= 5;
        if (byAngles)
            s.sButton27 = kDesignByAnglesAndSides;
        else if (F + 4 < lines - 1)
            s.sButton27 = kDesignByCoordinates;
    }
    if (W != 4 && W != 2 && W != 5 && W != 6)
        K = 0;
    if (K >= 1 && K <= 5)
        doc.TaoMoiKieu(1, 0, 0);
    else if (K == 6)
        doc.TaoMoiKieu(0, 0, 0);
    else if (K == 0)
        doc.TaoMoiKieu(0, 1, 0);
    // Comes after the settings file and TaoMoiKieu, so the errors in the network file itself win
    // over both.
    readErrors(s, rd.fields(2));

    GridModel& t = doc.Gridtoadogoc;
    GridModel& goc = doc.Gridgoc;
    GridModel& canh = doc.Gridcanh;
    GridModel& pv = doc.Gridpv;
    GridModel& vk = doc.Gridvongkhep;
    int i = 3; // the next line
    if (K >= 1) {
        t.setRowCount(std::max(F + 1, 30));
        t.setColumnCount(5);
        s.RadioGroup1 = 0;
        for (int k = 1; k <= F && i < lines; ++k, ++i) {
            const QStringList f = rd.fields(i);
            t.setCell(0, k, QString::number(k));
            // Two fields in kind 1 are X and Y without a name. They go to columns 2 and 3, and the
            // name is filled in further down from the first and last stations.
            if (K == 1 && f.size() == 2) {
                t.setCell(2, k, f[0]);
                t.setCell(3, k, f[1]);
                continue;
            }
            if (f.size() >= 4) {
                raiseColumns(t, 6);
                s.RadioGroup1 = 1;
            }
            putFields(t, k, f, 0, 1);
            if (K > 1 && (f.size() == 1 || f.size() == 2))
                rd.fault(QStringLiteral("Thiếu cột: Tên điểm gốc, Tọa độ X, Tọa độ Y; dòng: "), i, &t, k);
            else if (K == 1 && f.size() == 1)
                rd.fault(QStringLiteral("Thiếu cột: Tọa độ X, Tọa độ Y; dòng: "), i, &t, k);
        }
    }
    if (K >= 1 && K <= 5) {
        // Each line left gives at most one row, so this is large enough; the grid is cut to the
        // rows really used once the loop is done.
        goc.setRowCount(std::max(lines, 30));
        int r = 0;
        for (; i < lines; ++i) {
            const QStringList f = rd.fields(i);
            const int n = int(f.size());
            if (n == 0)
                continue;
            if (n >= 4) {
                s.RadioGroup1 = 1;
                raiseColumns(goc, 8);
            }
            // Such a line is reported but gets no row, so the row number r and the line index
            // drift apart from here on.
            if (n <= 2) {
                rd.fault(QStringLiteral("Thiếu cột: Góc bằng, cạnh đo, tên điểm; dòng: "), i);
                continue;
            }
            putFields(goc, ++r, f, 0, 1);
            if (n == 4)
                rd.fault(QStringLiteral("Thừa cột: Góc bằng, cạnh đo, tên điểm; dòng: "), i, &goc, r);
            else if (n > 6)
                rd.fault(QStringLiteral("Thừa cột: Góc bằng, cạnh đo, góc đứng, cao máy, cao mia, tên điểm; dòng: "), i,
                         &goc, r);
        }
        // The station name is the last field of the row.
        const auto nameOf = [&](int row) {
            // Searched from the right because the name moves with the number of fields: after an
            // angle and a distance it is in column 3, in a full six-field line in column 6.
            // Columns beyond 6 hold no name.
            for (int c = std::min(goc.columnCount() - 1, 6); c >= 3; --c)
                if (!Cleaned(goc, c, row).isEmpty())
                    return goc.cell(c, row).trimmed();
            return QString();
        };
        // In kind 1 the traverse runs from the first known point to the second, so row 1 names the
        // one and the last row the other. Names given in the file are kept.
        if (K == 1 && r > 0) {
            if (t.cell(1, 1).trimmed().isEmpty())
                t.setCell(1, 1, nameOf(1));
            if (t.cell(1, 2).trimmed().isEmpty())
                t.setCell(1, 2, nameOf(r));
        }
        goc.setRowCount(std::max(r + 1, 30));
    } else if (K == 6) {
        s.ComboBox1 = 0;
        goc.setColumnCount(7);
        goc.setRowCount(std::max(A + 1, 30));
        for (int k = 1; k <= A && i < lines; ++k, ++i) {
            const QStringList f = rd.fields(i);
            goc.setCell(0, k, QString::number(k));
            // Field 0 is the line's own number and is dropped; the row number comes from the order
            // in the file. A line that is too short still uses up row k, which keeps the count of
            // A lines and the start of the next table right.
            if (f.size() >= 3)
                putFields(goc, k, f, 1, 1);
            if (f.size() > 6)
                rd.fault(QStringLiteral("Thừa cột: Thứ tự , tên điểm trái, tên điểm giữa, tên điểm phải, góc bằng [độ "
                                        "phút giây liền nhau], sai số [nếu có]; dòng: "),
                         i, &goc, k);
        }
        canh.setRowCount(std::max(D + 1, 30));
        // Cleared again because a point line of four fields may have set it above; in this layout
        // only the distance lines decide.
        s.RadioGroup1 = 0;
        canh.setColumnCount(6);
        for (int k = 1; k <= D && i < lines; ++k, ++i) {
            const QStringList f = rd.fields(i);
            canh.setCell(0, k, QString::number(k));
            // The first line of five or more fields widens the grid for the whole table; the test
            // on RadioGroup1 keeps this from being done again for every line.
            if (f.size() >= 5 && s.RadioGroup1 == 0) {
                s.RadioGroup1 = 1;
                canh.setColumnCount(9);
            }
            if (f.size() >= 3)
                putFields(canh, k, f, 1, 1);
            if (f.size() > 8)
                rd.fault(QStringLiteral("Thừa cột: Thứ tự , tên điểm đầu, tên điểm cuối, cạnh đo, góc đứng, cao máy, cao "
                                        "gương, sai số [nếu có]; dòng: "),
                         i, &canh, k);
        }
        pv.setRowCount(std::max(Z + 1, 30));
        pv.setColumnCount(6);
        for (int k = 1; k <= Z && i < lines; ++k, ++i) {
            const QStringList f = rd.fields(i);
            pv.setCell(0, k, QString::number(k));
            if (f.size() >= 3)
                putFields(pv, k, f, 1, 1);
            if (f.size() > 5)
                rd.fault(QStringLiteral("Thừa cột: Thứ tự , tên điểm đầu, tên điểm cuối, phương vị đo[độ phút giây liền "
                                        "nhau], sai số [nếu có]; dòng: "),
                         i, &pv, k);
            else if (f.size() >= 1 && f.size() <= 3)
                rd.fault(QStringLiteral("Thiếu cột: Thứ tự , tên điểm đầu, tên điểm cuối, phương vị đo[độ phút giây liền "
                                        "nhau]; dòng: "),
                         i, &pv, k);
        }
        if (i < lines) {
            const QStringList f = rd.fields(i);
            // A count line that is not one number: every line left is a route,
            // so none is lost.
            int R = lines - i - 1;
            if (f.size() == 1)
                R = std::clamp(whole(f[0]), 0, lines);
            else
                rd.fault(QStringLiteral("Thừa cột: Số vòng khép; dòng: "), i);
            ++i;
            vk.setRowCount(std::max(R + 1, 30));
            for (int r = 1; r <= R && i < lines; ++r, ++i) {
                const QStringList route = rd.fields(i);
                // One column more than the route has points, for the row number in column 0.
                // Routes differ in length, so the headings grow with the longest.
                raiseColumns(vk, int(route.size()) + 1);
                for (int c = 1; c <= int(route.size()); ++c)
                    vk.setCell(c, 0, QStringLiteral("Điểm ") + QString::number(c));
                putFields(vk, r, route, 0, 1);
            }
        }
    } else if (K == 0 && W == 4) {
        const bool byCoordinates = s.sButton27 == kDesignByCoordinates;
        // In the form by coordinates the P new points come first and the F known ones after them,
        // the order SaveFile322 writes. With P = 3 and F = 2 rows 4 and 5 get the ticked box.
        const int points = byCoordinates ? P + F : F;
        t.setRowCount(std::max(points + 1, 30));
        for (int k = 1; k <= points && i < lines; ++k, ++i) {
            const QStringList f = rd.fields(i);
            putFields(t, k, f, 0, 1, 2);
            if (byCoordinates && k > P && t.columnCount() > 4) {
                t.setCell(4, k, QString());
                t.addCheckBox(4, k, true);
                t.setCheckBoxState(4, k, true);
            }
        }
        goc.setRowCount(std::max(A + 1, 30));
        for (int k = 1; k <= A && i < lines; ++k, ++i) {
            const QStringList f = rd.fields(i);
            goc.setCell(0, k, QString::number(k));
            // By coordinates only the point names are taken, three for an angle and two for a
            // distance; by angles the observed value after them is taken as well.
            if (f.size() >= 3)
                putFields(goc, k, f, 1, 1, byCoordinates ? 3 : -1);
        }
        canh.setRowCount(std::max(D + 1, 30));
        for (int k = 1; k <= D && i < lines; ++k, ++i) {
            const QStringList f = rd.fields(i);
            canh.setCell(0, k, QString::number(k));
            if (f.size() >= 3)
                putFields(canh, k, f, 1, 1, byCoordinates ? 2 : -1);
        }
    }
    if (!result.messages.isEmpty()) {
        // The faults are shown only when there is a window; the result carries them in either
        // case.
        if (platform::InputErrorWindow* w = inputErrorWindow()) {
            w->addMessages(result.messages);
            w->showFileAtLine(file, rd.firstFaultLine, result.messages.first(), false);
        }
    }
    LoadHeightsFile(doc, HeightsFileOf(file));
    // The document gets a ".mb" name whatever extension the file had, so a later save by this name
    // need not go to the file that was read.
    doc.FileName = StripPathExt(file) + QStringLiteral(".mb");
    result.read = true;
    return result;
}

namespace {

// Tells whether row r ends its table: one of the needed columns is empty or is not in the grid.
// The save loops stop at the first such row, so rows below a gap are not written.
bool rowEnds(const GridModel& g, int r, std::initializer_list<int> cols)
{
    for (int c : cols)
        if (c >= g.columnCount() || Cleaned(g, c, r).isEmpty())
            return true;
    return false;
}

// Cells first .. last of row r, each after a tab; `packedColumn` through the
// spaced-angle rule.
QString cells(const GridModel& g, int r, int first, int last, int packedColumn = -1)
{
    QString line;
    // Each cell brings its tab before it, so the text can follow a row number directly: "1" and
    // the cells A and B give 1, tab, A, tab, B.
    for (int c = first; c <= last && c < g.columnCount(); ++c) {
        QString text = g.cell(c, r);
        if (c == packedColumn)
            text = SpacedDmsToPacked(text.trimmed());
        line += QLatin1Char('\t') + text;
    }
    return line;
}

// The last data column: the note or fault column is no data.
int lastData(const GridModel& g)
{
    int last = g.columnCount() - 1;
    // A loop, since both columns may stand at the end; column 0 is where it stops at the latest.
    while (last > 0 && (HeaderOf(g, last) == kNoteHeader || HeaderOf(g, last) == kFaultHeader))
        --last;
    return last;
}

bool ticked(const GridModel& g, int c, int r)
{
    bool on = false;
    return g.getCheckBoxState(c, r, &on) && on;
}

} // namespace

// Writes the network in the older layout, then the heights beside it. False with `error` when
// either write fails; a failure of the heights comes after the network file has already been
// replaced.
bool SaveFile322(PlaneDocument& doc, const QString& file, QString* error)
{
    const PlaneSettings& s = doc.settings;
    const GridModel& t = doc.Gridtoadogoc;
    const GridModel& goc = doc.Gridgoc;
    const GridModel& canh = doc.Gridcanh;
    const GridModel& pv = doc.Gridpv;
    const GridModel& vk = doc.Gridvongkhep;
    QStringList lines{s.Edit1, QString()};
    QStringList errors{AngleBoxToIni(s.ComboBox2), DistanceBoxToOld(s.ComboBox3), DistanceBoxToOld(s.ComboBox4)};
    if (!s.singleTraverse())
        errors << AngleBoxToIni(s.ComboBox5);
    lines << errors.join(QLatin1Char(' '));
    if (s.design()) {
        // The design header and form the reader takes back as a design.
        const bool byCoordinates = s.sButton27 != kDesignByAnglesAndSides;
        const int base = FindGridColumn(t, kBaseHeader);
        QStringList fresh, known;
        for (int r = 1; r < t.rowCount() && !rowEnds(t, r, {1, 2, 3}); ++r) {
            // A point counts as known when its box is ticked. By angles every point does, so the
            // header gets 0 new points; by coordinates without that column every point is new.
            const QString line = cells(t, r, 1, 3);
            (byCoordinates && !(base > 0 && ticked(t, base, r)) ? fresh : known) << line;
        }
        lines << fresh << known;
        int A = 0, D = 0;
        for (int r = 1; r < goc.rowCount() && !rowEnds(goc, r, {1, 2, 3}); ++r)
            lines << QString::number(++A) + cells(goc, r, 1, byCoordinates ? 3 : std::min(5, lastData(goc)), 4);
        for (int r = 1; r < canh.rowCount() && !rowEnds(canh, r, {1, 2}); ++r)
            lines << QString::number(++D) + cells(canh, r, 1, byCoordinates ? 2 : lastData(canh));
        lines[1] = QStringLiteral("%1 %2 %3 %4").arg(A).arg(D).arg(fresh.size()).arg(known.size());
    } else {
        int F = 0;
        for (int r = 1; r < t.rowCount() && !rowEnds(t, r, {1, 2, 3}); ++r, ++F) {
            QString line = cells(t, r, 1, 3);
            // Column 4 is data only if another column follows it, as the last one is left out. A
            // ticked box is written as "g", an unticked one as nothing, and a cell without a box
            // by its own text.
            if (t.columnCount() - 2 >= 4) {
                if (t.hasCheckBox(4, r)) {
                    if (ticked(t, 4, r))
                        line += QStringLiteral("\tg");
                } else if (!Cleaned(t, 4, r).isEmpty()) {
                    line += QLatin1Char('\t') + t.cell(4, r).trimmed();
                }
            }
            lines << line;
        }
        if (s.singleTraverse()) {
            // Going to columnCount() - 2 leaves out the last column, here and in the tables below,
            // so these grids must keep a last column that is no data.
            for (int r = 1; r < goc.rowCount() && !rowEnds(goc, r, {1, 2, 3}); ++r)
                lines << cells(goc, r, 1, goc.columnCount() - 2, 1);
            // A single traverse is written as kind 5 whatever kind it was read as, because that
            // kind states its number of known points: four give "4  5".
            lines[1] = QString::number(F) + QStringLiteral("  5");
        } else {
            int A = 0, D = 0, Z = 0;
            if (!GridIsEmpty(goc))
                for (int r = 1; r < goc.rowCount() && !rowEnds(goc, r, {1, 2, 3}); ++r)
                    lines << QString::number(++A) + cells(goc, r, 1, goc.columnCount() - 2, 4);
            if (!GridIsEmpty(canh))
                for (int r = 1; r < canh.rowCount() && !rowEnds(canh, r, {1, 2}); ++r)
                    lines << QString::number(++D) + cells(canh, r, 1, canh.columnCount() - 2);
            if (!GridIsEmpty(pv))
                for (int r = 1; r < pv.rowCount() && !rowEnds(pv, r, {1, 2, 3}); ++r)
                    lines << QString::number(++Z) + cells(pv, r, 1, pv.columnCount() - 2, 3);
            if (!GridIsEmpty(vk)) {
                // The place of the route count is remembered, as the routes are counted while they
                // are written. Without routes no count line is written, and the reader accepts a
                // file that ends before it.
                const int countAt = int(lines.size());
                lines << QStringLiteral("0");
                int R = 0;
                const int last = lastData(vk);
                for (int r = 1; r < vk.rowCount(); ++r) {
                    QString joined;
                    for (int c = 0; c <= last; ++c)
                        joined += QLatin1Char(' ') + vk.cell(c, r);
                    // The row number in column 0 is counted too, so "1 A B C" makes four and is
                    // the shortest route written. The first shorter row ends the table.
                    if (ColumnCountDC(TrimToToken(joined)) < 4)
                        break;
                    QString line;
                    // Empty cells are skipped, so a gap inside a route closes up, and the row
                    // number is not written because the reader takes the first field as a point.
                    for (int c = 1; c <= last; ++c)
                        if (!Cleaned(vk, c, r).isEmpty())
                            line += QLatin1Char('\t') + vk.cell(c, r).trimmed();
                    lines << line;
                    ++R;
                }
                lines[countAt] = QString::number(R);
            }
            // Five numbers, the form LoadFileOld reads without a count of computed points: 12
            // angles, 8 distances, 1 azimuth and 4 known points give "12 8 1 4  6".
            lines[1] = QStringLiteral("%1 %2 %3 %4  6").arg(A).arg(D).arg(Z).arg(F);
        }
    }
    if (!platform::writeFileAtomically(file, Utf16LeLines(lines), error))
        return false;
    // Set only once the network file is written, so a failed save does not change the document.
    doc.OpenIP = 1;
    const GridModel& h = doc.Griddocao;
    if (!GridIsEmpty(h)) {
        QStringList hl;
        for (int r = 1; r < h.rowCount(); ++r)
            if (!Cleaned(h, 2, r).isEmpty())
                hl << h.cell(1, r).trimmed() + QLatin1Char(' ') + h.cell(2, r).trimmed();
        if (!platform::writeTextFile(HeightsFileOf(file), hl.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"),
                                     platform::TextEncoding::Legacy, error))
            return false;
    }
    return true;
}

} // namespace plane
