/*
 * Reads and writes a levelling document as a tagged text file with a settings file beside it.
 * Loading starts a new document, applies the settings file, then gives the line list to Reader,
 * whose section methods share one cursor and fill the heights, differences and routes grids in
 * that order. Saving writes the settings file first and copies its lines, read back, to the end of
 * the document. That tail is the fallback when the settings file is missing at the next load.
 * LoadIniF and SettingsFileOf hold the same keys and have to be changed together.
 */
#include "network/levelling/levelling_file.h"

#include "network/levelling/levelling_older.h"

#include "common/a_string_list.h"
#include "common/column_rules.h"
#include "common/grid_cells.h"
#include "common/names.h"
#include "network/plane/plane_document.h"
#include "network/plane/plane_file.h"
#include "platform/core/file_io.h"
#include "platform/core/ini_file.h"
#include "platform/core/numtext.h"

#include <QFileInfo>

namespace levelling {

using platform::GridModel;
using plane::Cleaned;
using plane::DocumentFields;
using plane::HeaderOf;

QString LevellingIniFileOf(const QString& file) { return StripPathExt(file) + QStringLiteral("_dc.ini"); }

namespace {

const QString kSection = QStringLiteral("BSDC");
const QString kIniTag = QStringLiteral("[BSDC]");

// Folds case and blanks, so "cc", "CC" and " Cc " are one tag. The "[BSDC]" tag is compared
// without the case folding.
QString tagOf(const QString& line) { return line.trimmed().toUpper(); }

// Column 0 takes the row number and field k goes to column k + 1. Fields past the last column are
// dropped: a grid of 5 columns keeps the first 4 fields. A caller that needs more columns has to
// widen the grid first.
void putRow(GridModel& g, int r, const QStringList& f)
{
    if (g.rowCount() < r + 1)
        g.setRowCount(r + 1);
    g.setCell(0, r, QString::number(r));
    for (int k = 0; k < int(f.size()) && k + 1 < g.columnCount(); ++k)
        g.setCell(k + 1, r, f[k]);
}

// Row 0 is the header, so lastRow data rows need lastRow + 1 rows. The grid keeps at least 30: 12
// data rows give 30, 40 give 41.
void finishRows(GridModel& g, int lastRow) { g.setRowCount(std::max(lastRow + 1, 30)); }

// An integer key: the default when missing or empty, -1 when no integer.
int iniInt(const platform::IniFile& ini, const char* key, int fallback)
{
    const QString v = ini.readString(kSection, QString::fromLatin1(key)).trimmed();
    if (v.isEmpty())
        return fallback;
    bool ok = false;
    const int n = ParseColumnInt(v, &ok);
    return ok ? n : -1;
}

// Tells a sectioned settings file from an older one. The match is exact in case, so a file with
// "[bsdc]" goes to the older reader.
bool hasIniTag(const QString& iniFile)
{
    aStringList lines;
    lines.LoadFromFile(iniFile);
    for (const QString& l : lines)
        if (l.trimmed() == kIniTag)
            return true;
    return false;
}

void LoadIniF(LevellingDocument& doc, const platform::IniFile& ini)
{
    LevellingPageSettings& s = doc.settings;
    s.Edit34 = ini.readString(kSection, QStringLiteral("Tencongtrinh"));
    const QString criterion = ini.readString(kSection, QStringLiteral("Chitieusaisokhep")).trimmed();
    // The file holds the bare number and the unit is put back here: "5" becomes "5mm". An empty
    // key keeps the criterion the document has.
    if (!criterion.isEmpty())
        s.EditCT = criterion + QStringLiteral("mm");
    s.sRadioGroup1 = iniInt(ini, "Phuongphaptinh", 0);
    // The kind of computation is read just before, because it decides which method key applies.
    // The method of the other kind keeps its value.
    if (s.sRadioGroup1 == 1)
        s.RadioGroupTK = iniInt(ini, "PhuongphapTK", 0);
    else
        s.RadioGroupBS = iniInt(ini, "PhuongphapBS", 0);
    s.RadioGroup15 = iniInt(ini, "Saisotrungphuongtheo", 1);
    const QString limit = ini.readString(kSection, QStringLiteral("Docaogioihan"));
    if (!limit.trimmed().isEmpty())
        s.Edit37 = limit.trimmed();
    s.RadioGroupNcc = iniInt(ini, "Donvichenhcao", 0);
    if (s.sRadioGroup1 == 1)
        s.RadioGroup2 = iniInt(ini, "Thietkeluoitheo", 0);
    s.CheckBox5 = ini.readString(kSection, QStringLiteral("Kiemtrasolieuvatreo")).trimmed() == QStringLiteral("1");
    s.RadioGroupNDC = iniInt(ini, "Donvidocao", 0);
    s.RadioGroup1 = iniInt(ini, "Donvikqdocao", 0);
    (s.RadioGroup1 == 1 ? s.ComboBox2 : s.ComboBox1) = iniInt(ini, "Kqdocaocx", s.RadioGroup1 == 1 ? 2 : 4);
    s.RadioGroup3 = iniInt(ini, "Donvikqkhac", 0);
    (s.RadioGroup3 == 1 ? s.ComboBox4 : s.ComboBox3) = iniInt(ini, "Kqkhaccx", s.RadioGroup3 == 1 ? 2 : 4);
    (s.RadioGroup4 == 1 ? s.ComboBoxS2 : s.ComboBoxS1) = iniInt(ini, "Kqsaisocx", s.RadioGroup4 == 1 ? 2 : 4);
    s.ComboBoxCapluoi = iniInt(ini, "Capluoi", 8);
    s.RadioGroup23 = iniInt(ini, "Ngonngu", 0);
}

// Cursor over the lines of one document. Each section method is entered with i on its own tag
// line, steps past it, and stops on the next tag without consuming it, so that LoadFile can test
// that tag.
struct Reader {
    LevellingDocument& doc;
    const aStringList& list;
    int i = 0;
    int iniLine = -1;
    bool ended = false; // "[BSDC]" met: no section is read after it

    bool atEnd() const { return ended || i >= list.Count(); }
    // Needs i inside the list, so the loops test atEnd() first. Once the tag is met atEnd() stays
    // true, which keeps the settings lines out of the grids even though lines remain.
    bool tail()
    {
        if (list.at(i).trimmed() != kIniTag)
            return false;
        iniLine = i;
        ended = true;
        return true;
    }

    void fixedHeights()
    {
        GridModel& g = doc.Gridcaodogoc;
        int r = 0;
        for (++i; !atEnd(); ++i) {
            if (tail())
                break;
            const QString t = tagOf(list.at(i));
            if (t == QStringLiteral("CC"))
                break;
            const QStringList f = DocumentFields(list.at(i));
            // A blank or one-field line is passed over without raising r, so the grid rows stay
            // consecutive.
            if (f.size() < 2)
                continue;
            ++r;
            // Two fields are passed on, so the mark in the third does not land as text in column
            // 3; it becomes a ticked, read-only check box below.
            putRow(g, r, f.mid(0, 2));
            if (f.size() >= 3) {
                const QString third = f[2].trimmed().toUpper();
                if (third == QStringLiteral("*") || third == QStringLiteral("G")) {
                    g.addCheckBox(3, r, true);
                    g.setCheckBoxState(3, r, true);
                    g.setReadOnly(3, r, true);
                }
            }
        }
        finishRows(g, r);
    }

    // The column count has to be settled before the first putRow, which drops what does not fit.
    // Three fields give 5 columns: the row number, the three fields and one more; four give 6.
    // Another count on the first line leaves the layout as it was.
    void differences()
    {
        GridModel& g = doc.Gridtridochenhcao;
        int r = 0;
        bool first = true;
        for (++i; !atEnd(); ++i) {
            if (tail())
                break;
            if (tagOf(list.at(i)) == QStringLiteral("VK"))
                break;
            const QStringList f = DocumentFields(list.at(i));
            if (first) {
                // The first line tells the layout.
                first = false;
                if (f.size() == 3) {
                    doc.settings.ComboBoxD = 1;
                    g.setColumnCount(5);
                } else if (f.size() == 4) {
                    doc.settings.ComboBoxD = 0;
                    g.setColumnCount(6);
                }
            }
            if (f.size() <= 2)
                continue;
            ++r;
            putRow(g, r, f);
        }
        finishRows(g, r);
    }

    // No section tag ends the routes; they run to the "[BSDC]" line or the end of the list.
    void routes()
    {
        GridModel& g = doc.Gridvongkhep;
        int r = 0;
        for (++i; !atEnd(); ++i) {
            if (tail())
                break;
            const QStringList f = DocumentFields(list.at(i));
            if (f.isEmpty())
                continue;
            ++r;
            // Routes differ in length, so the grid grows to the longest one met, with a column
            // more for the row number: a route of 6 names needs 7 columns.
            if (g.columnCount() < int(f.size()) + 1)
                g.setColumnCount(int(f.size()) + 1);
            for (int k = 1; k <= int(f.size()); ++k)
                g.setCell(k, 0, QStringLiteral("Điểm ") + QString::number(k));
            putRow(g, r, f);
        }
        finishRows(g, r);
    }
};

bool writeLines(const QStringList& lines, const QString& file, QString* error)
{
    return platform::writeTextFile(file, lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"),
                                   platform::TextEncoding::Utf16LE, error);
}

// The last column a writer stores: the error column of a check is none.
int lastDataColumn(const GridModel& g)
{
    int last = g.columnCount() - 1;
    if (last > 0 && HeaderOf(g, last) == kLevellingFaultHeader)
        --last;
    return last;
}

} // namespace

// The tests for a missing and a compressed file come before the new document is started, so both
// results leave the caller's document as it was. A settings file on disk wins over the tail of the
// document, even when the two differ.
LevellingLoadResult LoadFile(LevellingDocument& doc, const QString& file, TailSettings tail)
{
    if (!QFileInfo::exists(file))
        return LevellingLoadResult::Missing;
    aStringList list;
    SetLogFileName(file);
    list.LoadFromFile(file);
    if (plane::IsCompressedOlderDocument(list))
        return LevellingLoadResult::Compressed;
    int dc = -1;
    // Stops at the first "dc" line; lines above it are not read as data.
    for (int k = 0; k < list.Count() && dc < 0; ++k)
        if (tagOf(list.at(k)) == QStringLiteral("DC"))
            dc = k;
    if (dc < 0) {
        LoadFileOld(doc, file, list);
        return LevellingLoadResult::Loaded;
    }
    const QString iniName = LevellingIniFileOf(file);
    // The order matters: the new document first, since the later steps fill it, then the settings,
    // then the sections, whose first difference line may still change ComboBoxD.
    doc.CreatNewBSDC(0);
    LoadIni(doc, iniName);
    Reader rd{doc, list};
    rd.i = dc;
    rd.fixedHeights();
    // The sections are taken in the fixed order dc, cc, vk. fixedHeights stops at "cc" but not at
    // "vk", so routes are reached only through a "cc" section.
    if (!rd.atEnd() && tagOf(list.at(rd.i)) == QStringLiteral("CC"))
        rd.differences();
    if (!rd.atEnd() && tagOf(list.at(rd.i)) == QStringLiteral("VK"))
        rd.routes();
    if (rd.iniLine < 0)
        for (int k = rd.i; k < list.Count() && rd.iniLine < 0; ++k)
            if (list.at(k).trimmed() == kIniTag)
                rd.iniLine = k;
    // The settings the file carries, when their side file is missing.
    if (!QFileInfo::exists(iniName) && rd.iniLine > 0 && rd.iniLine < list.Count() - 1) {
        // Reached with at least one line after the tag; a bare tag on the last line carries no
        // settings and the new document's values stay.
        if (tail == TailSettings::WriteSideFile) {
            SaveTailLinesUnicode(list, rd.iniLine, iniName);
            LoadIni(doc, iniName);
        } else {
            // The side file would hold these lines, its first the "[BSDC]" tag.
            platform::IniFile ini;
            ini.parse(list.mid(rd.iniLine).join(QLatin1Char('\n')));
            // The tail begins with the exact tag, so the test LoadIni makes between the two
            // formats is not needed.
            LoadIniF(doc, ini);
        }
    }
    doc.FileName = StripPathExt(file) + QStringLiteral(".dc");
    // A plain save writes the layout the document was read in.
    doc.OpenId = 0;
    return LevellingLoadResult::Loaded;
}

QString LevellingNotReadMessage(LevellingLoadResult, const QString& file)
{
    return QStringLiteral("Tệp: [") + file +
           QStringLiteral("] là tệp nén của phiên bản cũ, chương trình không đọc được định dạng này");
}

bool LoadIni(LevellingDocument& doc, const QString& iniFile)
{
    if (!QFileInfo::exists(iniFile))
        return false;
    // The two formats are told apart by content, not by name, since both use the same path.
    if (hasIniTag(iniFile))
        LoadIniF(doc, platform::IniFile(iniFile));
    else
        LoadIniFOld(doc, iniFile);
    return true;
}

bool SaveIniF(const LevellingDocument& doc, const QString& iniFile, QString* error)
{
    return SettingsFileOf(doc, iniFile).save(error);
}

// Starts from the file on disk, so keys not written below keep their stored values. Nothing
// reaches the disk until the caller calls save().
platform::IniFile SettingsFileOf(const LevellingDocument& doc, const QString& iniFile)
{
    platform::IniFile ini(iniFile, platform::IniFile::SaveMode::OnSave, platform::TextEncoding::Utf16LE);
    ini.setEncoding(platform::TextEncoding::Utf16LE);
    const LevellingPageSettings& s = doc.settings;
    const auto str = [&](const char* key, const QString& v) { ini.writeString(kSection, QString::fromLatin1(key), v); };
    const auto num = [&](const char* key, int v) { ini.writeInteger(kSection, QString::fromLatin1(key), v); };
    str("Tencongtrinh", s.Edit34);
    // The shortest exact form keeps a criterion of 0.5 or 0.7 mm.
    str("Chitieusaisokhep", platform::formatShortest(CriterionValue(s.EditCT)));
    num("Phuongphaptinh", s.sRadioGroup1);
    if (s.design())
        num("PhuongphapTK", s.RadioGroupTK);
    else
        num("PhuongphapBS", s.RadioGroupBS);
    num("Saisotrungphuongtheo", s.RadioGroup15);
    // Either method group at 1 writes the limit, whichever kind of computation is current.
    if (s.RadioGroupBS == 1 || s.RadioGroupTK == 1)
        str("Docaogioihan", s.Edit37);
    num("Donvichenhcao", s.RadioGroupNcc);
    if (s.design())
        num("Thietkeluoitheo", s.RadioGroup2);
    str("Kiemtrasolieuvatreo", s.CheckBox5 ? QStringLiteral("1") : QStringLiteral("0"));
    num("Donvidocao", s.RadioGroupNDC);
    num("Donvikqdocao", s.RadioGroup1);
    // One key serves both units: the precision of the chosen unit is stored, that of the other is
    // not. LoadIniF reads the unit first to know which box the number belongs to.
    num("Kqdocaocx", s.RadioGroup1 == 1 ? s.ComboBox2 : s.ComboBox1);
    num("Donvikqkhac", s.RadioGroup3);
    num("Kqkhaccx", s.RadioGroup3 == 1 ? s.ComboBox4 : s.ComboBox3);
    num("Kqsaisocx", s.RadioGroup4 == 1 ? s.ComboBoxS2 : s.ComboBoxS1);
    num("Capluoi", s.ComboBoxCapluoi);
    num("Ngonngu", s.RadioGroup23);
    return ini;
}

// The settings file goes first because its finished text, with any keys kept from earlier saves,
// is what the document repeats. If it cannot be written, the document is not touched.
bool SaveFile(const LevellingDocument& doc, const QString& file, QString* error)
{
    const QString iniName = LevellingIniFileOf(file);
    if (!SaveIniF(doc, iniName, error))
        return false;
    aStringList settings;
    AppendUnicodeFile(settings, iniName);
    return writeLines(LevellingFileLines(doc, settings), file, error);
}

QStringList LevellingFileLines(const LevellingDocument& doc, const QStringList& settings)
{
    QStringList lines;
    lines.append(QStringLiteral("dc"));
    const GridModel& h = doc.Gridcaodogoc;
    for (int r = 1; r < h.rowCount() && h.columnCount() >= 3; ++r) {
        // The first row lacking a name or a height ends the section, so the rows have to be filled
        // without gaps.
        if (Cleaned(h, 1, r).isEmpty() || Cleaned(h, 2, r).isEmpty())
            break;
        QString line = h.cell(1, r).trimmed() + QLatin1Char('\t') + h.cell(2, r).trimmed();
        bool ticked = false;
        // The header is tested because column 3 holds the base mark only in a layout that has that
        // heading.
        if (HeaderOf(h, 3) == kLevellingBaseHeader && h.getCheckBoxState(3, r, &ticked) && ticked)
            line += QStringLiteral("\tg");
        lines.append(line);
    }
    lines.append(QStringLiteral("cc"));
    const GridModel& d = doc.Gridtridochenhcao;
    if (!GridIsEmpty(d))
        for (int r = 1; r < d.rowCount() && d.columnCount() >= 4; ++r) {
            if (Cleaned(d, 1, r).isEmpty() || Cleaned(d, 2, r).isEmpty() || Cleaned(d, 3, r).isEmpty())
                break;
            QString line = d.cell(1, r).trimmed() + QLatin1Char('\t') + d.cell(2, r).trimmed() + QLatin1Char('\t') +
                           d.cell(3, r).trimmed();
            const QString h4 = HeaderOf(d, 4);
            // Column 4 may be a weighting, a note or a fault column, depending on the layout. It
            // is stored when there are at least 6 columns and its heading is neither of the last
            // two.
            if (d.columnCount() >= 6 && h4 != kLevellingFaultHeader && h4 != kLevellingNoteHeader &&
                !Cleaned(d, 4, r).isEmpty())
                line += QLatin1Char('\t') + d.cell(4, r).trimmed();
            lines.append(line);
        }
    const GridModel& v = doc.Gridvongkhep;
    if (!GridIsEmpty(v)) {
        lines.append(QStringLiteral("vk"));
        const int last = lastDataColumn(v);
        for (int r = 1; r < v.rowCount(); ++r) {
            QStringList cells;
            for (int c = 0; c <= last; ++c)
                cells << v.cell(c, r);
            // Fewer than three names besides the row number end the routes.
            if (ColumnCountDC(TrimToToken(cells.join(QLatin1Char(' ')))) < 4)
                break;
            // Each name is preceded by a TAB, so the line starts with one. An empty cell still
            // gives its TAB and the later names keep their places.
            QString line;
            for (int c = 1; c <= last; ++c)
                line += QLatin1Char('\t') + v.cell(c, r).trimmed();
            lines.append(line);
        }
    }
    // The settings have to come last, since the reader takes no section after their tag.
    lines += settings;
    return lines;
}

} // namespace levelling
