/*
 * Reads and writes a plane network as a text file of tagged sections, with its settings in an .ini
 * file and its point heights in an .h file beside it. Loading finds the TD line, clears the
 * document, takes the settings and lets Reader walk the sections in their fixed order through one
 * shared line index. Saving writes the settings first, because their lines are then copied to the
 * end of the main file, from where loading can restore a lost .ini. Both directions rely on column
 * positions, so a changed column set concerns the reader, the writer and the headings together.
 */
#include "network/plane/plane_file.h"

#include "common/a_string_list.h"
#include "common/angles.h"
#include "common/column_rules.h"
#include "common/grid_cells.h"
#include "common/input_error_window.h"
#include "common/list_text.h"
#include "common/names.h"
#include "platform/core/dialogs.h"
#include "platform/core/errors.h"
#include "platform/core/file_io.h"
#include "platform/core/ini_file.h"
#include "platform/core/numtext.h"
#include "platform/core/text_lines.h"

#include <QFileInfo>
#include <QRegularExpression>

#include <cmath>
#include <vector>

namespace plane {

using platform::GridModel;

QString IniFileOf(const QString& file) { return ReplaceFileExt(file, u".ini"); }
QString HeightsFileOf(const QString& file) { return ReplaceFileExt(file, u".h"); }

// The fields of a data line: tab-separated when it holds a tab (the leading
// tab of the writer is a separator only), else the wider column rule.
// Trailing empty fields are dropped.
bool IsCompressedOlderFirstLine(QStringView firstLine)
{
    // The first line of an older compressed document.
    static const QString marker = QStringLiteral("a\\") + QChar(4) + QChar(5) + QChar(0x14) + QStringLiteral("A");
    return firstLine == marker;
}

bool IsCompressedOlderDocument(const QStringList& lines)
{
    return !lines.isEmpty() && IsCompressedOlderFirstLine(lines.first());
}

QStringList DocumentFields(const QString& line)
{
    QStringList f;
    if (line.contains(QLatin1Char('\t'))) {
        f = line.split(QLatin1Char('\t'));
        for (QString& s : f)
            s = s.trimmed();
        // Only one empty field is dropped in front, so a missing first value keeps its place: tab,
        // tab, B gives an empty field and then B, while tab, A, tab, B, tab gives just A and B.
        if (!f.isEmpty() && f.first().isEmpty())
            f.removeFirst();
    } else {
        ColumnLayout l;
        ComputeColumns(line, ColumnRule::DC, l);
        for (int k = 0; k < l.count; ++k)
            f << l.column(line, k).toString().trimmed();
    }
    while (!f.isEmpty() && f.last().isEmpty())
        f.removeLast();
    return f;
}

// Gives at most the first `want` entries of DocumentFields as views into `line`, so they live no
// longer than its text. `fields` needs room for `want` entries. The return value is the count that
// is valid: with `want` 3, a line of tab, A, tab, tab gives 1, though the empty fields behind A
// were stored too.
int DocumentFieldsUpTo(QStringView line, QStringView* fields, int want)
{
    if (want <= 0)
        return 0;
    if (line.contains(QLatin1Char('\t'))) {
        // The fields after the first one dropped when empty; the count is
        // one past the last that is not empty.
        int k = 0, last = -1;
        bool first = true;
        qsizetype b = 0;
        for (;;) {
            const qsizetype e = line.indexOf(QLatin1Char('\t'), b);
            const QStringView piece = line.sliced(b, (e < 0 ? line.size() : e) - b).trimmed();
            if (!(first && piece.isEmpty())) {
                if (k < want)
                    fields[k] = piece;
                if (!piece.isEmpty())
                    last = k;
                // A filled field at or past the last wanted index proves that no wanted field
                // belongs to the trailing empty ones, so the rest of a long line need not be
                // looked at.
                if (last >= want - 1)
                    return want;
                ++k;
            }
            first = false;
            if (e < 0)
                return last + 1;
            b = e + 1;
        }
    }
    // By the column rule every column holds a run of column characters, so
    // none is empty; a line of more runs than wanted is laid out only up to
    // the end of the run after them, where the wanted columns are whole.
    qsizetype cut = line.size();
    int runs = 0;
    bool in = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const bool column = InColumnCharSetDC(line[i].unicode());
        if (column && !in && ++runs > want + 1) {
            cut = i;
            break;
        }
        in = column;
    }
    const QStringView head = line.first(cut);
    ColumnLayout l;
    ComputeColumns(head, ColumnRule::DC, l);
    const int n = std::min(l.count, want);
    for (int k = 0; k < n; ++k)
        fields[k] = l.column(head, k).trimmed();
    return n;
}

namespace {

// DocumentFields(line).value(0) and .value(1), and whether the list holds
// any field, without making a string of every field of a long line.
struct FirstFields {
    // Views into the line, to be copied before its text is changed. `any` can be true while both
    // are empty, when the first filled field is the third or later.
    QStringView first, second;
    bool any = false;
};

FirstFields firstDocumentFields(QStringView line)
{
    FirstFields out;
    if (line.contains(QLatin1Char('\t'))) {
        // Every field trimmed, the first one dropped when empty; a field
        // that is not empty once trimmed holds a character that is not a
        // blank, and each such character is in a field.
        out.any = !line.trimmed().isEmpty();
        qsizetype b = 0;
        int k = 0;
        bool dropped = false;
        while (k < 2) {
            qsizetype e = line.indexOf(QLatin1Char('\t'), b);
            const QStringView piece = line.sliced(b, (e < 0 ? line.size() : e) - b).trimmed();
            if (k == 0 && !dropped && piece.isEmpty()) {
                dropped = true;
            } else {
                (k == 0 ? out.first : out.second) = piece;
                ++k;
            }
            if (e < 0)
                break;
            b = e + 1;
        }
        return out;
    }
    ColumnLayout l;
    ComputeColumns(line, ColumnRule::DC, l);
    for (int k = 0; k < l.count && !out.any; ++k)
        out.any = !l.column(line, k).trimmed().isEmpty();
    if (l.count > 0)
        out.first = l.column(line, 0).trimmed();
    if (l.count > 1)
        out.second = l.column(line, 1).trimmed();
    return out;
}

const QString kSection = QStringLiteral("BSMB");
const QString kIniTag = QStringLiteral("[BSMB]");

// Upper case makes the lower-case tags written by SaveFile match the ones looked for here. The
// whole trimmed line has to be the tag, so a data line that merely starts with G or C is not taken
// for one.
QString tagOf(const QString& line) { return line.trimmed().toUpper(); }

bool isNumber(const QString& text)
{
    bool ok = false;
    ParseColumnDouble(text, &ok);
    return ok;
}

// A field that should hold a number and does not: the column list's question
// ("Dừng để xem và sửa không"); Yes shows the file at the line and abandons
// the read. An angle may be typed as blank-separated parts.
void checkNumber(const aStringList& list, int lineIndex, int fieldIndex, const QString& text, bool angle)
{
    // lineIndex and fieldIndex count from 0 and are shown from 1. An empty text passes without a
    // question, as does an angle in several columns such as 45 30 10. On any answer but Yes the
    // method returns and the caller goes on with the text as it stands.
    if (text.isEmpty() || isNumber(text) || (angle && ColumnCountDC(text) > 1))
        return;
    const QString file = LogFileName().isEmpty() ? list.LoadedFileName() : LogFileName();
    const QString lineNo = QString::number(lineIndex + 1);
    const QString question = QStringLiteral("Đang dọc tệp: ") + file + QStringLiteral(", dòng ") + lineNo +
                             QStringLiteral(", cột ") + QString::number(fieldIndex + 1) +
                             QStringLiteral(", chuỗi như sau: \"") + list.at(lineIndex).trimmed() +
                             QStringLiteral("\", trong đó đọc phần tử :  [ ") + text +
                             QStringLiteral(" ] không phải là số thực \" Dừng để xem và sửa không\"?");
    if (platform::Dialogs::current().ask(QStringLiteral("UASTRINGLIST"), question, platform::DialogButtons::YesNo,
                                         platform::DialogIcon::Question) != platform::DialogAnswer::Yes)
        return;
    if (platform::InputErrorWindow* w = inputErrorWindow())
        w->showFileAtLine(file, lineIndex + 1, QStringLiteral("Sai số liệu tại dòng: ") + lineNo, true);
    platform::fail(QStringLiteral("Đã dừng và mở lại"));
}

// Only grows the grid. The sections first call it with the line count of the whole file, an upper
// bound for their rows, so that the grid need not grow row by row.
void raiseRows(GridModel& g, int rows)
{
    if (g.rowCount() < rows)
        g.setRowCount(rows);
}

// Takes back the surplus rows of raiseRows but leaves no fewer than 30, heading included: 40 data
// rows give 41, 12 give 30.
void finishRows(GridModel& g, int lastRow) { g.setRowCount(std::max(lastRow + 1, 30)); }

// Degrees, minutes and seconds texts as one packed angle: minutes padded to
// two characters, seconds with the decimals they were written with.
QString packedOfParts(const QString& d, const QString& m, const QString& s)
{
    // 45, 5 and 7.5 become 450507.5. Seconds under 10 get a leading zero so that the digits keep
    // their DDDMMSS places; seconds that are no number are appended unchanged.
    QString mm = m.size() == 2 ? m : QStringLiteral("0") + m;
    bool ok = false;
    const double sv = ParseColumnDouble(s, &ok);
    QString ss = ok ? platform::formatFixed(sv, DecimalPlaces(s)) : s;
    if (ok && sv < 10)
        ss = QStringLiteral("0") + ss;
    return d + mm + ss;
}

// Fields that would fall past the last column are dropped without a message, so the caller has to
// widen the grid before putting a longer line.
void putRow(GridModel& g, int r, const QStringList& f, int first, int count)
{
    g.setCell(0, r, QString::number(r));
    for (int k = 0; k < count && k < f.size(); ++k)
        if (first + k < g.columnCount())
            g.setCell(first + k, r, f[k]);
}

// Each section method is entered with `i` on its tag line and leaves it on the line that ended the
// section, or past the last line. atEnd has to be asked before tag, which reads line `i`.
struct Reader {
    PlaneDocument& doc;
    aStringList& list;
    int i = 0;          // the current line
    int iniLine = -1;   // the line of "[BSMB]"

    bool atEnd() const { return i >= list.Count(); }
    QString tag() const { return tagOf(list.at(i)); }
    // The caller names the tags that can follow its section. "[BSMB]" ends every section and its
    // line is kept in iniLine; as `i` then stays on it, LoadFile finds no further section tag.
    bool endsAt(std::initializer_list<const char*> tags)
    {
        const QString t = tag();
        if (t == kIniTag) {
            iniLine = i;
            return true;
        }
        for (const char* x : tags)
            if (t == QLatin1String(x))
                return true;
        return false;
    }

    void knownPoints()
    {
        GridModel& g = doc.Gridtoadogoc;
        raiseRows(g, list.Count());
        if (g.columnCount() != 5)
            g.setColumnCount(5);
        // RadioGroup1 follows the fourth field of the last line that has one: a text such as a
        // height gives 1, a base-point mark 0. traverse and distances set it anew from their own
        // lines.
        doc.settings.RadioGroup1 = 0;
        int r = 0;
        for (++i; !atEnd() && !endsAt({"G", "GC", "C", "PV", "VK"}); ++i) {
            const QStringList f = DocumentFields(list.at(i));
            if (f.size() < 3)
                continue;
            checkNumber(list, i, 1, f[1], false);
            checkNumber(list, i, 2, f[2], false);
            ++r;
            raiseRows(g, r + 1);
            putRow(g, r, f, 1, 3);
            if (f.size() >= 4) {
                if (g.columnCount() < 6)
                    g.setColumnCount(6);
                const QString fourth = f[3].toUpper();
                if (fourth == QStringLiteral("*") || fourth == QStringLiteral("G")) {
                    g.addCheckBox(4, r, true);
                    g.setCheckBoxState(4, r, true);
                    doc.settings.RadioGroup1 = 0;
                } else {
                    g.setCell(4, r, f[3]);
                    doc.settings.RadioGroup1 = 1;
                }
            }
        }
        finishRows(g, r);
    }

    void traverse()
    {
        GridModel& g = doc.Gridgoc;
        raiseRows(g, list.Count());
        doc.settings.RadioGroup1 = 0;
        g.setColumnCount(5);
        // A GC section overrules the layout, mode and method taken from the .ini file, because
        // ShowKieu allows this layout only in dependent adjustment.
        doc.settings.ComboBox1 = 1;
        doc.settings.sRadioGroup1 = 0;
        doc.settings.RadioGroupBS = 0;
        int r = 0;
        for (++i; !atEnd() && !endsAt({}); ++i) {
            const QStringList f = DocumentFields(list.at(i));
            if (f.size() < 3)
                continue;
            // Every field but the name holds a number.
            for (int k = 0; k + 1 < f.size(); ++k)
                checkNumber(list, i, k, f[k], k == 0 || k == 2);
            ++r;
            raiseRows(g, r + 1);
            // The first line of four or more fields widens the grid from 5 to the 8 columns of
            // inclined distances; the test on 5 makes this happen once.
            if (f.size() >= 4 && g.columnCount() == 5) {
                g.setColumnCount(8);
                doc.settings.RadioGroup1 = 1;
            }
            putRow(g, r, f, 1, int(f.size()));
        }
        finishRows(g, r);
    }

    void angles()
    {
        GridModel& g = doc.Gridgoc;
        raiseRows(g, list.Count());
        int r = 0;
        for (++i; !atEnd() && !endsAt({"C", "PV", "VK"}); ++i) {
            const QStringList f = DocumentFields(list.at(i));
            if (f.size() < 3)
                continue;
            ++r;
            raiseRows(g, r + 1);
            g.setCell(0, r, QString::number(r));
            // Four or five fields carry the angle packed; six or seven carry degrees, minutes and
            // seconds apart. A B C 45 5 7.5 2 thus fills column 4 with 450507.5 and column 5 with
            // 2. A line with another count keeps its numbered row without data.
            if (f.size() == 4 || f.size() == 5) {
                checkNumber(list, i, 3, f[3], true);
                if (f.size() == 5)
                    checkNumber(list, i, 4, f[4], false);
                putRow(g, r, f, 1, int(f.size()));
            } else if (f.size() == 6 || f.size() == 7) {
                for (int k = 3; k < int(f.size()); ++k)
                    checkNumber(list, i, k, f[k], false);
                putRow(g, r, f, 1, 3);
                g.setCell(4, r, packedOfParts(f[3], f[4], f[5]));
                if (f.size() == 7)
                    g.setCell(5, r, f[6]);
            }
        }
        finishRows(g, r);
    }

    void distances()
    {
        GridModel& g = doc.Gridcanh;
        raiseRows(g, list.Count());
        doc.settings.RadioGroup1 = 0;
        g.setColumnCount(6);
        int r = 0;
        for (++i; !atEnd() && !endsAt({"PV", "VK"}); ++i) {
            const QStringList f = DocumentFields(list.at(i));
            if (f.size() < 2)
                continue;
            for (int k = 2; k < int(f.size()); ++k)
                checkNumber(list, i, k, f[k], k == 3 && f.size() >= 5);
            ++r;
            raiseRows(g, r + 1);
            if (f.size() >= 5 && g.columnCount() == 6) {
                g.setColumnCount(9);
                doc.settings.RadioGroup1 = 1;
            }
            putRow(g, r, f, 1, int(f.size()));
        }
        finishRows(g, r);
    }

    void azimuths()
    {
        GridModel& g = doc.Gridpv;
        raiseRows(g, list.Count());
        int r = 0;
        for (++i; !atEnd() && !endsAt({"VK"}); ++i) {
            const QStringList f = DocumentFields(list.at(i));
            if (f.size() < 2)
                continue;
            for (int k = 2; k < int(f.size()); ++k)
                checkNumber(list, i, k, f[k], k == 2);
            ++r;
            raiseRows(g, r + 1);
            putRow(g, r, f, 1, int(f.size()));
        }
        finishRows(g, r);
    }

    void routes()
    {
        GridModel& g = doc.Gridvongkhep;
        raiseRows(g, list.Count());
        int r = 0;
        for (++i; !atEnd() && !endsAt({}); ++i) {
            const QStringList f = DocumentFields(list.at(i));
            // Unlike in the other sections, no line is passed over: an empty one takes a numbered
            // row too.
            ++r;
            raiseRows(g, r + 1);
            if (g.columnCount() < int(f.size()) + 1)
                g.setColumnCount(int(f.size()) + 1);
            for (int k = 1; k <= int(f.size()); ++k)
                g.setCell(k, 0, QStringLiteral("Điểm ") + QString::number(k));
            putRow(g, r, f, 1, int(f.size()));
        }
        finishRows(g, r);
    }
};

// A missing or blank key gives `fallback`; a text that is no number gives -1, which is the index
// of no choice.
int iniInt(const platform::IniFile& ini, const char* key, int fallback)
{
    const QString v = ini.readString(kSection, QString::fromLatin1(key)).trimmed();
    if (v.isEmpty())
        return fallback;
    bool ok = false;
    const int n = ParseColumnInt(v, &ok);
    return ok ? n : -1;
}

QString textUpTo(const QString& box, QChar sign)
{
    const QString t = box.trimmed();
    const int at = t.indexOf(sign);
    return (at < 0 ? t : t.left(at)).trimmed();
}

bool writeLines(const QStringList& lines, const QString& file, platform::TextEncoding encoding, QString* error)
{
    return platform::writeTextFile(file, lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"), encoding, error);
}

} // namespace

QString AngleBoxToIni(const QString& box) { return textUpTo(box, QLatin1Char('"')); }

// The box shows millimetres and the file holds centimetres: 3mm is cut at the m and stored as 0.3.
// The rounding to 8 decimals keeps the residue of the division out of the text. A text without a
// number is stored as it is.
QString DistanceBoxToIni(const QString& box)
{
    const QString t = textUpTo(box, QLatin1Char('m'));
    bool ok = false;
    const double mm = ParseColumnDouble(t, &ok);
    if (!ok)
        return t;
    return platform::formatShortest(platform::roundHalfEven(mm / 10.0, 8));
}

QString AngleIniToBox(const QString& value) { return value.trimmed() + QLatin1Char('"'); }

// The way back: 0.3 becomes 3mm. An empty or unreadable value becomes 0mm.
QString DistanceIniToBox(const QString& value)
{
    bool ok = false;
    const double cm = ParseColumnDouble(value.trimmed(), &ok);
    return platform::formatShortest(ok ? platform::roundHalfEven(cm * 10.0, 6) : 0.0) + QStringLiteral("mm");
}

// Returns false only when the file is missing, with the settings untouched. Numeric keys that are
// blank take the defaults given here, whereas Edit1 and sButton26 are taken as read. Settings
// without a key, such as sButton27 and Edit19, keep their values.
bool LoadIniF(PlaneDocument& doc, const QString& iniFile)
{
    if (!QFileInfo::exists(iniFile))
        return false;
    platform::IniFile ini(iniFile);
    PlaneSettings& s = doc.settings;
    s.Edit1 = ini.readString(kSection, QStringLiteral("Tencongtrinh"));
    QString dinhvi = ini.readString(kSection, QStringLiteral("Dinhvi"));
    // Captions an earlier code-page write damaged.
    if (dinhvi == QStringLiteral("Ð?nh v? lu?i theo hu?ng"))
        dinhvi = kByDirection;
    else if (dinhvi == QStringLiteral("Ð?nh v? lu?i theo v? trí di?m"))
        dinhvi = kByPosition;
    s.sButton26 = dinhvi;
    s.ComboBox2 = AngleIniToBox(ini.readString(kSection, QStringLiteral("Saisogoc")));
    s.ComboBox3 = DistanceIniToBox(ini.readString(kSection, QStringLiteral("Saisocanh_a")));
    s.ComboBox4 = DistanceIniToBox(ini.readString(kSection, QStringLiteral("Saisocanh_b")));
    s.ComboBox5 = AngleIniToBox(ini.readString(kSection, QStringLiteral("Saisophuongvi")));
    s.ComboBox6 = iniInt(ini, "Ms", 0);
    s.sRadioGroup1 = iniInt(ini, "Phuongphaptinh", 0);
    if (s.sRadioGroup1 == 0)
        s.RadioGroupBS = iniInt(ini, "PhuongphapBS", 0);
    else if (s.sRadioGroup1 == 1)
        s.RadioGroupTK = iniInt(ini, "PhuongphapTK", 0);
    s.RadioGroup3 = iniInt(ini, "Hieuchinhdocao", 2);
    s.Edit26 = ini.readString(kSection, QStringLiteral("Docaomatquychieu"));
    if (s.Edit26.trimmed().isEmpty())
        s.Edit26 = QStringLiteral("0");
    s.RadioGroup9 = iniInt(ini, "Docaolaytheo", 0);
    s.Edit15 = ini.readString(kSection, QStringLiteral("Docaotrungbinh"));
    if (s.Edit15.trimmed().isEmpty())
        s.Edit15 = QStringLiteral("0");
    s.RadioGroup32 = iniInt(ini, "Hcanh", 1);
    s.RadioGroup4 = iniInt(ini, "CaichinhcanhtheoKTtruc", 1);
    s.RadioGroup12 = iniInt(ini, "Caichinhgocmatphang", 1);
    s.RadioGroup1 = iniInt(ini, "Kieucanh", 0);
    s.RadioGroup10 = iniInt(ini, "Ngonngu", 0);
    s.ComboBox19 = iniInt(ini, "Chinhxacgoc", 2);
    s.ComboBox20 = iniInt(ini, "Chinhxaccanh", 3);
    s.CheckBox1 = ini.readString(kSection, QStringLiteral("Sudungtoadogandung")).trimmed() == QStringLiteral("1");
    s.CheckBox5 = ini.readString(kSection, QStringLiteral("Kiemtratreo")).trimmed() == QStringLiteral("1");
    s.CboBoxTSDV = iniInt(ini, "SSTSDV", 1);
    return true;
}

// Writes the keys that LoadIniF reads, so a setting added to one has to be added to the other. The
// a-priori errors go through the box converters, which strip the units and turn the distance
// errors into centimetres.
bool SaveIniF(const PlaneDocument& doc, const QString& iniFile, QString* error)
{
    platform::IniFile ini(iniFile, platform::IniFile::SaveMode::OnSave, platform::TextEncoding::Utf16LE);
    ini.setEncoding(platform::TextEncoding::Utf16LE);
    const PlaneSettings& s = doc.settings;
    const auto str = [&](const char* key, const QString& v) { ini.writeString(kSection, QString::fromLatin1(key), v); };
    const auto num = [&](const char* key, int v) { ini.writeInteger(kSection, QString::fromLatin1(key), v); };
    str("Tencongtrinh", s.Edit1);
    str("Dinhvi", s.sButton26);
    str("Saisogoc", AngleBoxToIni(s.ComboBox2));
    str("Saisocanh_a", DistanceBoxToIni(s.ComboBox3));
    str("Saisocanh_b", DistanceBoxToIni(s.ComboBox4));
    str("Saisophuongvi", AngleBoxToIni(s.ComboBox5));
    num("Ms", s.ComboBox6);
    num("Phuongphaptinh", s.sRadioGroup1);
    if (s.design())
        num("PhuongphapTK", s.RadioGroupTK);
    else
        num("PhuongphapBS", s.RadioGroupBS);
    num("Hieuchinhdocao", s.RadioGroup3);
    str("Docaomatquychieu", s.Edit26);
    num("Docaolaytheo", s.RadioGroup9);
    str("Docaotrungbinh", s.Edit15);
    num("Hcanh", s.RadioGroup32);
    num("CaichinhcanhtheoKTtruc", s.RadioGroup4);
    num("Caichinhgocmatphang", s.RadioGroup12);
    num("Kieucanh", s.RadioGroup1);
    num("Ngonngu", s.RadioGroup10);
    num("Chinhxacgoc", s.ComboBox19);
    num("Chinhxaccanh", s.ComboBox20);
    str("Sudungtoadogandung", s.CheckBox1 ? QStringLiteral("1") : QStringLiteral("0"));
    str("Kiemtratreo", s.CheckBox5 ? QStringLiteral("1") : QStringLiteral("0"));
    num("SSTSDV", s.CboBoxTSDV);
    return ini.save(error);
}

// Judges by the Y of the first data row alone. A value of 5000 lies outside 150000 to 900000, so
// distance reduction and projection are both set to none and the result is true; 500000 leaves the
// settings alone. So does an empty grid, or a Y that is empty or no number.
bool LocalCoordinatesCheck(PlaneDocument& doc)
{
    const GridModel& t = doc.Gridtoadogoc;
    if (GridIsEmpty(t))
        return false;
    const QString y = Cleaned(t, 3, 1);
    bool ok = false;
    const double v = ParseColumnDouble(y, &ok);
    if (y.isEmpty() || !ok || (v >= 150000 && v <= 900000))
        return false;
    doc.settings.RadioGroup3 = 2;
    doc.settings.RadioGroup4 = 3;
    return true;
}

QString NotReadMessage(LoadResult result, const QString& file)
{
    if (result == LoadResult::Compressed)
        return QStringLiteral("Tệp: [") + file +
               QStringLiteral("] là tệp nén của phiên bản cũ, chương trình không đọc được định dạng này");
    return QStringLiteral("Tệp: [") + file +
           QStringLiteral("] không phải định dạng brelko version 2013; chương trình chưa đọc được định dạng "
                          "version 3.22 và các định dạng khác");
}

// The document is not touched until a TD line is found, so Missing, Compressed and OlderLayout
// leave it as it was. Lines before the first TD are ignored. On success FileName ends in .mb,
// whatever extension was opened.
LoadResult LoadFile(PlaneDocument& doc, const QString& file)
{
    if (!QFileInfo::exists(file))
        return LoadResult::Missing;
    const QString stem = StripPathExt(file);
    const QString iniName = stem + QStringLiteral(".ini");
    aStringList list;
    SetLogFileName(file);
    list.LoadFromFile(file);
    if (IsCompressedOlderDocument(list))
        return LoadResult::Compressed;
    int td = -1;
    for (int k = 0; k < list.Count(); ++k)
        if (tagOf(list.at(k)) == QStringLiteral("TD")) {
            td = k;
            break;
        }
    if (td < 0)
        return LoadResult::OlderLayout;

    // Order matters: TaoMoiKieu clears the last document, the .ini file then sets the choices, and
    // the sections read after it correct ComboBox1 and RadioGroup1 to what the data lines show.
    doc.TaoMoiKieu(0, 0, 0);
    LoadIniF(doc, iniName);
    Reader rd{doc, list};
    rd.i = td;
    rd.knownPoints();
    if (!rd.atEnd() && rd.tag() == QStringLiteral("GC")) {
        rd.traverse();
    } else {
        doc.settings.ComboBox1 = 0;
        // Each section is optional, but their order is fixed. A reader stops only at tags that
        // come later in this order, so the lines of a section out of place are taken for those of
        // the one before it.
        if (!rd.atEnd() && rd.tag() == QStringLiteral("G"))
            rd.angles();
        if (!rd.atEnd() && rd.tag() == QStringLiteral("C"))
            rd.distances();
        if (!rd.atEnd() && rd.tag() == QStringLiteral("PV"))
            rd.azimuths();
        if (!rd.atEnd() && rd.tag() == QStringLiteral("VK"))
            rd.routes();
    }
    // The settings the file carries, when their side file is missing.
    if (!QFileInfo::exists(iniName) && rd.iniLine > 0 && rd.iniLine < list.Count() - 1) {
        // The tail is first made into the missing side file and then read in the usual way. This
        // LoadIniF runs after the sections, so here the stored Kieucanh decides RadioGroup1 in the
        // end.
        SaveTailLinesUnicode(list, rd.iniLine, iniName);
        LoadIniF(doc, iniName);
    }
    LoadHeightsFile(doc, stem + QStringLiteral(".h"));
    doc.FileName = stem + QStringLiteral(".mb");
    return LoadResult::Loaded;
}

namespace {

// Cells 1 .. last of row r, each after a tab; `packedColumn` through the
// spaced-angle rule, column 4 of the known points by its rule.
QString rowLine(const GridModel& g, int r, int last, int packedColumn)
{
    // An empty cell still gives its tab, so that the fields behind it keep their columns when read
    // back. A packedColumn of -1 matches no column.
    QString line;
    for (int c = 1; c <= last; ++c) {
        QString t = g.cell(c, r);
        if (c == packedColumn)
            t = SpacedDmsToPacked(t.trimmed());
        line += QLatin1Char('\t') + t;
    }
    return line;
}

// One empty cell among `cols` is enough. Every caller stops at the first such row, so rows below a
// gap are not written.
bool rowEnds(const GridModel& g, int r, std::initializer_list<int> cols)
{
    for (int c : cols)
        if (Cleaned(g, c, r).isEmpty())
            return true;
    return false;
}

} // namespace

bool SaveFile(PlaneDocument& doc, const QString& file, QString* error)
{
    const QString stem = StripPathExt(file);
    const QString iniName = stem + QStringLiteral(".ini");
    // Comes first because the file just written is read back further down; if it cannot be
    // written, the main file stays untouched.
    if (!SaveIniF(doc, iniName, error))
        return false;
    QStringList lines{QStringLiteral("td")};
    const GridModel& t = doc.Gridtoadogoc;
    const bool sixColumns = t.columnCount() >= 6;
    for (int r = 1; r < t.rowCount() && !rowEnds(t, r, {1, 2, 3}); ++r) {
        QString line;
        for (int c = 1; c <= 3; ++c)
            line += QLatin1Char('\t') + t.cell(c, r);
        if (sixColumns) {
            bool ticked = false;
            if (t.getCheckBoxState(4, r, &ticked)) {
                if (ticked)
                    line += QStringLiteral("\tg");
            } else if (!Cleaned(t, 4, r).isEmpty()) {
                // A known height or a direction goes with its point.
                line += QLatin1Char('\t') + t.cell(4, r).trimmed();
            }
        }
        lines << line;
    }
    const GridModel& goc = doc.Gridgoc;
    // A single traverse writes only its own section; the distance, azimuth and route grids are not
    // saved with it. The GC tag is written even without rows, since it alone tells the layout on
    // loading.
    if (doc.settings.singleTraverse()) {
        lines << QStringLiteral("gc");
        // The limit drops the note column: 5 columns give fields 1 to 3, 8 columns give 1 to 6.
        for (int r = 1; r < goc.rowCount() && !rowEnds(goc, r, {1, 2, 3}); ++r)
            lines << rowLine(goc, r, goc.columnCount() - 2, 1);
    } else {
        if (!GridIsEmpty(goc)) {
            lines << QStringLiteral("g");
            for (int r = 1; r < goc.rowCount() && !rowEnds(goc, r, {1, 2, 3}); ++r)
                lines << rowLine(goc, r, goc.columnCount() - 2, 4);
        }
        const GridModel& canh = doc.Gridcanh;
        if (!GridIsEmpty(canh)) {
            lines << QStringLiteral("c");
            for (int r = 1; r < canh.rowCount() && !rowEnds(canh, r, {1, 2}); ++r)
                lines << rowLine(canh, r, canh.columnCount() - 2, -1);
        }
        const GridModel& pv = doc.Gridpv;
        if (!GridIsEmpty(pv)) {
            lines << QStringLiteral("pv");
            for (int r = 1; r < pv.rowCount() && !rowEnds(pv, r, {1, 2, 3}); ++r)
                lines << rowLine(pv, r, pv.columnCount() - 2, 3);
        }
        const GridModel& vk = doc.Gridvongkhep;
        if (!GridIsEmpty(vk)) {
            lines << QStringLiteral("vk");
            const int last = HeaderOf(vk, vk.columnCount() - 1) == kFaultHeader ? vk.columnCount() - 2
                                                                                  : vk.columnCount() - 1;
            for (int r = 1; r < vk.rowCount(); ++r) {
                QString joined;
                // Column 0 is joined in as well, so the limit of 4 stands for the row number and
                // three points: 7 A B counts 3 and ends the section.
                for (int c = 0; c <= last; ++c)
                    joined += QLatin1Char(' ') + vk.cell(c, r);
                if (ColumnCountDC(TrimToToken(joined)) < 4)
                    break;
                QString line;
                for (int c = 1; c <= last; ++c)
                    if (!Cleaned(vk, c, r).isEmpty())
                        line += QLatin1Char('\t') + vk.cell(c, r).trimmed();
                lines << line;
            }
        }
    }
    {
        // Gives the main file its own copy of the settings, for LoadFile to use when the side file
        // is gone. If the side file cannot be read back, the save goes on without the copy.
        platform::DecodedText ini;
        QString readError;
        if (platform::readTextFile(iniName, &ini, &readError))
            for (const QString& l : ini.text.split(QRegularExpression(QStringLiteral("\r\n|\n|\r"))))
                if (!l.isEmpty())
                    lines << l;
    }
    if (!writeLines(lines, file, platform::TextEncoding::Utf16LE, error))
        return false;
    doc.OpenIP = 0;
    const GridModel& h = doc.Griddocao;
    // An empty heights grid writes no .h file. Rows without a height are left out, so the
    // remaining points move up on the next load.
    if (!GridIsEmpty(h)) {
        QStringList hl;
        for (int r = 1; r < h.rowCount(); ++r)
            if (!Cleaned(h, 2, r).isEmpty())
                hl << h.cell(1, r).trimmed() + QLatin1Char(' ') + h.cell(2, r).trimmed();
        // The main file is already written when this fails, so false does not mean that nothing
        // was saved.
        if (!writeLines(hl, stem + QStringLiteral(".h"), platform::TextEncoding::Legacy, error))
            return false;
    }
    return true;
}

void LoadHeightsFile(PlaneDocument& doc, const QString& heights)
{
    if (!QFileInfo::exists(heights))
        return;
    SetLogFileName(heights);
    // The lines are walked as views of the text, each line's fields made as
    // it is read; the empty lines after the last one with a field fill no row
    // (a flood of them would otherwise give a numbered row each).
    QString text;
    if (!LoadListText(heights, &text))
        return;
    // The rows are filled a block of lines at a time from the last block to
    // the first, and each block's text is let go of once its rows are made:
    // the grid grows where the text was.
    constexpr int kBlock = 4096;
    std::vector<qsizetype> blockStarts; // where lines 0, kBlock, 2 kBlock... start
    int rows = 0;
    // The first pass only measures: it notes the start of each block and the last line that holds
    // a field. Blank lines before that one still count, so line k goes to row k + 1.
    platform::forEachLine(text, [&](int k, QStringView line) {
        if (k % kBlock == 0)
            blockStarts.push_back(line.data() - text.constData());
        if (!line.trimmed().isEmpty() && firstDocumentFields(line).any)
            rows = k + 1;
    });
    GridModel& g = doc.Griddocao;
    raiseRows(g, rows + 1);
    // For 5000 rows the expression gives 1, so block 1 goes first and then block 0; for no rows it
    // gives -1 and the loop is skipped.
    for (int b = (rows + kBlock - 1) / kBlock - 1; b >= 0; --b) {
        const qsizetype from = blockStarts[size_t(b)];
        const qsizetype to = size_t(b) + 1 < blockStarts.size() ? blockStarts[size_t(b) + 1] : text.size();
        platform::forEachLine(QStringView(text).sliced(from, to - from), [&](int i, QStringView line) {
            const int k = b * kBlock + i;
            if (k >= rows)
                return false;
            const FirstFields f = firstDocumentFields(line);
            g.setCell(0, k + 1, QString::number(k + 1));
            // The fields are copied into strings because the text behind the views is cut away
            // after the block.
            g.setCell(1, k + 1, f.first.toString());
            g.setCell(2, k + 1, f.second.toString());
            return true;
        });
        text.truncate(from);
        text.squeeze();
    }
}

} // namespace plane
