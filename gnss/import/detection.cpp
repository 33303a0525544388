/*
 * Recognises the package behind a folder of reports by comparing trimmed lines with fixed
 * headings, then fills a TDetection with the tag, paths and form texts. DetectReportPackage reads
 * the files once for headings and, when none is found, again for a style sheet address. Both
 * passes collect a tag and the file it came from, and finish turns these into the final result, so
 * it has to run last. GetLoaiPMFile starts from one file and hands over to the folder scan when
 * that file alone does not settle the matter. IsPackageReport uses the same heading tests on a
 * single file.
 */
#include "gnss/import/detection.h"

#include <QDir>
#include <QFileInfo>

namespace gnss_import {

namespace {

// The test number selects the list and is also the index into kTags, so the two must stay in step.
// The lists are static, which keeps the returned reference valid after the call.
const QStringList& lines(int test)
{
    static const QStringList tbc{QStringLiteral("<h2 align=\"center\">Network Adjustment Report</h2>"),
                                 QStringLiteral("<h2 align=\"center\">Baseline Processing Report</h2>")};
    static const QStringList comp{
        QStringLiteral("<CENTER><FONT SIZE = +2><B><A NAME=\"1\"></A>1 Coor. System</B></FONT>"),
        QStringLiteral("<FONT SIZE = +1><B><A NAME=\"1.1\"></A>1.1 Name of Coor. System</B></FONT>")};
    static const QStringList comps{
        QStringLiteral("<CENTER><FONT size=\"+2\"><B><A name=\"3\"></A>3 Baseline</B></FONT> </CENTER>"),
        QStringLiteral("<CENTER><FONT SIZE = +2><B><A NAME=\"3\"></A>3 Baseline</B></FONT>"),
        QStringLiteral("<CENTER><FONT size=+2><B><A name=3></A>3 Baseline</B></FONT> </CENTER>"),
        QStringLiteral("</p><center><font size=\"+2\"><b><a name=\"3\"></a>3 Baseline</b></font>"),
        QStringLiteral("</p><center><font size=\"+2\"><b><a name=\"3\"></a>3 Baseline</b></font> </center>")};
    static const QStringList tgo{QStringLiteral("<FONT SIZE= +3><b>Network Adjustment Report</b></Font>"),
                                 QStringLiteral("function SelectInTGO( Table, Handle)")};
    static const QStringList ttc{QStringLiteral("2D Network Adjustment<br>"), QStringLiteral("3D Network Adjustment<br>"),
                                 QStringLiteral("Postprocessing Report <br>"), QStringLiteral("function SelectInTTC( ID )")};
    // These column headings are matched as whole lines, so the runs of spaces are part of the
    // pattern; one space more or less and the line no longer matches.
    static const QStringList gpsv{
        QStringLiteral("Station") + QString(11, u' ') + QStringLiteral("Station") + QString(14, u' ') + QStringLiteral("Latitude")
            + QString(13, u' ') + QStringLiteral("Longitude") + QString(12, u' ') + QStringLiteral("Height") + QString(9, u' ')
            + QStringLiteral("Station"),
        QStringLiteral("From Station") + QString(7, u' ') + QStringLiteral("To Station") + QString(14, u' ') + QStringLiteral("Solution")
            + QString(13, u' ') + QStringLiteral("Slope") + QString(9, u' ') + QStringLiteral("Ratio") + QString(4, u' ')
            + QStringLiteral("Reference") + QString(3, u' ') + QStringLiteral("Entered") + QString(4, u' ') + QStringLiteral("Entered"),
        QStringLiteral("Position Quality:") + QString(37, u' ') + QStringLiteral("Point Positioning"),
        QStringLiteral("Antenna Group:") + QString(25, u' ') + QStringLiteral("GPSurvey")};
    static const QStringList chc{QStringLiteral("<h2>Network Adjustment Report</h2>"), QStringLiteral("<h2>Baseline Summary Report</h2>")};
    static const QStringList hgo{QStringLiteral("<TITLE>Constraint 2D NetAdjust In Target System</TITLE>"),
                                 QStringLiteral("Constraint 2D NetAdjust In Target System"), QStringLiteral("Free 3D NetAdjust"),
                                 QStringLiteral("<TITLE>Free 3D NetAdjust</TITLE>")};
    static const QStringList none;
    switch (test) {
    case 1: return tbc;
    case 2: return comp;
    case 3: return comps;
    case 4: return tgo;
    case 5: return ttc;
    case 6: return gpsv;
    case 7: return chc;
    case 8: return hgo;
    default: return none;
    }
}

// Index 0 is the empty tag for "no test passed". Index 9 has no list in lines(), because passes
// checks that heading itself.
const char* const kTags[] = {"", "TBC", "COMP", "COMPS", "TGO", "TTC", "GPSV", "CHCGEO", "HGO", "SOUTH"};

// The test (1..9) a trimmed line passes first from `from` on; 0 for none.
int passes(const QString& t, int lineCount, int from)
{
    // Tests 1 to 8 compare the full line and respect case, while test 9 ignores case. A Hi-Target
    // heading in a file of 50 lines falls through and gives 0; with 51 lines it gives 8.
    for (int test = from; test <= 8; ++test)
        if (lines(test).contains(t) && (test != 8 || lineCount > 50))
            return test;
    if (t.toUpper() == QLatin1String("VECTORS LIST"))
        return 9;
    return 0;
}

QString withoutTrailingSeparator(QString folder)
{
    folder = folder.trimmed();
    // The size check keeps a bare "/" whole; chopping it would turn the root into an empty path.
    if (folder.size() > 1 && (folder.endsWith(QLatin1Char('/')) || folder.endsWith(QLatin1Char('\\'))))
        folder.chop(1);
    return folder;
}

QString join(const QString& folder, const QString& name)
{
    const QString f = withoutTrailingSeparator(folder);
    // Only the root still ends in a slash here, and it must not get a second one: "/" and "a.rtf"
    // give "/a.rtf".
    return f.endsWith(QLatin1Char('/')) ? f + name : f + QLatin1Char('/') + name;
}

void addToCombo(TDetection& d, const QString& file)
{
    // Either way the file ends up last, and a repeated one is moved rather than listed twice. The
    // last entry is the selected one, so FileName follows it.
    if (!d.combo.contains(file))
        d.combo << file;
    else {
        d.combo.removeAll(file);
        d.combo << file;
    }
    d.FileName = file.trimmed();
}

// The folder named by a file:// address inside a package's page, when it
// exists here; the pages carry the folder of the machine that wrote them.
QString folderOfAddress(const QString& address)
{
    QString path = address;
    // Slashes are unified first so that the loop below also shortens leading backslashes;
    // "///home/a" ends as "/home/a".
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    while (path.startsWith(QLatin1String("//")))
        path.remove(0, 1);
    const QFileInfo info(path);
    // An address may name the folder itself or a file in it; for a file, or a path that does not
    // exist, the parent folder is tried.
    const QString dir = info.isDir() ? info.absoluteFilePath() : info.absolutePath();
    return QFileInfo(dir).isDir() ? dir : QString();
}

// The second pass: a page of the TBC style sheet names the project's folder.
bool trimbleStyleSheet(const QString& t, QString* address)
{
    static const QString key = QStringLiteral("xmlns:utils=\"Trimble");
    const int len = int(t.size());
    if (len <= 40)
        return false;
    for (int start = 0; start < len - 30; ++start) {
        const int at = int(t.indexOf(key, start));
        if (at < 0 || at >= len - 30)
            return false;
        // Moving start to the hit lets the loop's increment resume the search one character later,
        // so a key without a usable address does not end the search.
        start = at;
        const int limit = len - 10;
        const int file = int(t.indexOf(QLatin1String("file://"), at + int(key.size()), Qt::CaseInsensitive));
        if (file >= 0 && file < limit) {
            const int from = file + 7;
            const int quote = int(t.indexOf(QLatin1Char('"'), from));
            if (quote > from && quote < len - 1) {
                *address = t.mid(from, quote - from);
                if (!address->isEmpty())
                    return true;
            }
        }
    }
    return false;
}

bool candidate(const QString& name)
{
    const QString ext = UpperExtension(name);
    return (ext == QLatin1String(".HTML") || ext == QLatin1String(".HTM") || ext == QLatin1String(".TXT")) && QFileInfo(name).isFile();
}

void finish(TDetection& d, const QString& scanned, const QString& fileOfTag)
{
    const QString fileFolder = QFileInfo(fileOfTag).absolutePath();
    const QString& tag = d.tag;
    struct Texts {
        const char* tag;
        const char* hint;
        const char* caption;
        bool shift;
    };
    static const Texts texts[] = {
        {"TBC", " BIÊN TẬP TBC", "BIÊN TẬP BÌNH SAI GNSS- TRIMBLE BUSINESS CENTER", true},
        {"COMP", " BIÊN TẬP COMPASS", "BIÊN TẬP BÌNH SAI GNSS- COMPASS", true},
        {"COMPS", " BIÊN TẬP COMPASS SOLUTION", "BIÊN TẬP BÌNH SAI GNSS- COMPASS SOLUTION", false},
        {"TGO", " BIÊN TẬP TGO", "BIÊN TẬP BÌNH SAI GNSS- TRIMBLE GEOMATICS OFFICE", false},
        {"TTC", " BIÊN TẬP TTC", "BIÊN TẬP BÌNH SAI GNSS- TRIMBLE TOTAL CONTROL", false},
        {"GPSV", "BIÊN TẬP GPSURVEY 2.35", "BIÊN TẬP BÌNH SAI GNSS- GPSURVEY 2.35", true},
        {"CHCGEO", " BIÊN TẬP CHC GEOMATICS OFFICE", "BIÊN TẬP BÌNH SAI GNSS- CHC GEOMATICS OFFICE", true},
        {"HGO", " BIÊN TẬP HI-TARGET GEOMATICS OFFICE", "BIÊN TẬP BÌNH SAI GNSS- HI-TARGET GEOMATICS OFFICE", true},
        {"SOUTH", " BIÊN TẬP BÌNH SAI GPSPRO (SOUTH)", "BIÊN TẬP BÌNH SAI GPSPRO (SOUTH)", true},
    };
    // Without a tag the whole result is reset, so no folder, combo entry or file name from a
    // partial scan reaches the form; only the caption is set.
    if (tag.isEmpty()) {
        d = TDetection();
        d.caption = kNoPackageCaption;
        return;
    }
    for (const Texts& t : texts)
        if (tag == QLatin1String(t.tag)) {
            d.hint = QString::fromUtf8(t.hint);
            d.caption = QString::fromUtf8(t.caption);
            d.shiftBoxes = t.shift;
        }
    d.showCombo = tag == QLatin1String("COMPS") || tag == QLatin1String("SOUTH");
    // The Compass tags take the folder that was scanned, even when the report lies deeper in the
    // tree. The others keep a folder the scan has set, as for SOUTH and a style sheet TBC, and
    // otherwise use the folder of the recognised file.
    if (tag == QLatin1String("COMP") || tag == QLatin1String("COMPS"))
        d.Efolder = withoutTrailingSeparator(scanned.isEmpty() ? fileFolder : scanned);
    else if (d.Efolder.isEmpty())
        d.Efolder = fileFolder;
    if (tag == QLatin1String("SOUTH")) {
        const QFileInfo info(d.FileName);
        // The output is named after the report, so several SOUTH reports in one folder do not
        // share a file: "net.01.txt" gives "KQBS_SOUTH-net.01.rtf".
        d.EFileKQ = join(info.absolutePath(), QStringLiteral("KQBS_SOUTH-") + info.completeBaseName() + QStringLiteral(".rtf"));
    } else if (tag == QLatin1String("TBC") && d.EFileKQ.size()) {
        // set by the second pass
    } else {
        d.EFileKQ = join(d.Efolder, QStringLiteral("KQBS_") + tag + QStringLiteral(".rtf"));
    }
    // The remaining packages are read by folder, so a FileName left from an earlier COMPS or SOUTH
    // hit must not survive.
    if (tag != QLatin1String("COMPS") && tag != QLatin1String("SOUTH") && tag != QLatin1String("GPSV"))
        d.FileName.clear();
    if (tag == QLatin1String("GPSV"))
        d.FileName = fileOfTag;
}

} // namespace

QString TDetection::folderLabel() const
{
    return showCombo ? QStringLiteral("Tên tệp biên tập BC") : QStringLiteral("Thư mục chứa tệp BC");
}

QString IdentifyLine(const QString& trimmed, int lineCount)
{
    return QString::fromLatin1(kTags[passes(trimmed, lineCount, 1)]);
}

TDetection DetectReportPackage(const QString& folder, TReportFiles& files)
{
    TDetection d;
    const QString scanned = folder.trimmed();
    QString fileOfTag;
    if (IsFolderEmpty(scanned)) {
        finish(d, scanned, fileOfTag);
        return d;
    }
    const QStringList& names = files.names();
    // A report of the three extensions that can still be read.
    auto report = [&](const QString& name) -> std::shared_ptr<const TReportText> {
        if (!candidate(name))
            return nullptr;
        // The name is recorded before loading, so the log already refers to this file while it is
        // being read.
        SetLogFileName(name);
        return files.load(name);
    };
    bool ended = false;
    for (const QString& name : names) {
        if (ended)
            break;
        const auto list = report(name);
        if (!list)
            continue;
        const int count = list->Count();
        for (int m = 0; m < count; ++m) {
            const QString t = list->line(m).trimmed().toString();
            int test = passes(t, count, 1);
            if (test == 0)
                continue;
            // COMPS is a provisional result: the scan goes on to collect further files, and a
            // later heading of another package replaces the tag. The same line is tried against
            // tests 4 to 9 before moving on.
            if (test == 3) {
                d.tag = QStringLiteral("COMPS");
                fileOfTag = name;
                addToCombo(d, name);
                test = passes(t, count, 4);
                if (test == 0)
                    continue;
            }
            // SOUTH is also provisional and does not stop the scan. With two such files, both land
            // in the combo and FileName is the later one.
            if (test == 9) {
                d.tag = QStringLiteral("SOUTH");
                fileOfTag = name;
                d.Efolder = QFileInfo(name).absolutePath();
                addToCombo(d, name);
                continue;
            }
            // What reaches this point is a deciding heading (tests 1, 2 and 4 to 8). It ends both
            // loops, so the order of the file names matters when a folder holds reports of several
            // packages.
            d.tag = QString::fromLatin1(kTags[test]);
            fileOfTag = name;
            if (d.tag != QLatin1String("COMPS"))
                d.Efolder.clear();
            ended = true;
            break;
        }
    }
    // The style sheet is consulted only when no heading matched in the whole tree, so it cannot
    // override a heading.
    if (d.tag.isEmpty()) {
        for (const QString& name : names) {
            const auto list = report(name);
            if (!list)
                continue;
            QString address;
            for (int m = 0; m < list->Count(); ++m)
                if (trimbleStyleSheet(list->line(m).trimmed().toString(), &address))
                    break;
            if (address.isEmpty())
                continue;
            d.tag = QStringLiteral("TBC");
            fileOfTag = name;
            // The page's own folder when the address is of another machine.
            const QString named = folderOfAddress(address);
            d.Efolder = named.isEmpty() ? QFileInfo(name).absolutePath() : named;
            // The output goes beside the page even when Efolder points elsewhere; finish keeps
            // this path because it is already set for TBC.
            d.EFileKQ = join(QFileInfo(name).absolutePath(), QStringLiteral("KQBS_TBC.rtf"));
            break;
        }
    }
    finish(d, scanned, fileOfTag);
    return d;
}

TDetection DetectReportPackage(const QString& folder)
{
    TReportFiles files(folder.trimmed());
    return DetectReportPackage(folder, files);
}

// For a text file the first telling line decides: "VECTORS LIST" settles it from this file alone,
// while a Hi-Target or GPSurvey line starts a scan of the folder. HTML files go straight to the
// folder scan. The extension is compared as given, so it must be upper-case with its dot; others
// give the empty result.
TDetection GetLoaiPMFile(const QString& fileName, const QString& ext)
{
    TDetection d;
    const QString folder = QFileInfo(fileName).absolutePath();
    if (ext == QLatin1String(".TXT")) {
        TReportFiles one;
        const auto list = one.load(fileName);
        if (!list) {
            finish(d, QString(), QString());
            return d;
        }
        SetLogFileName(fileName);
        for (int m = 0; m < list->Count(); ++m) {
            const QString t = list->line(m).trimmed().toString();
            if (t.toUpper() == QLatin1String("VECTORS LIST")) {
                d.tag = QStringLiteral("SOUTH");
                d.Efolder = folder;
                addToCombo(d, fileName);
                finish(d, folder, fileName);
                return d;
            }
            // From here the folder decides, so the tag returned can differ from what this line
            // suggests if the scan meets another package's heading first.
            if (t == QLatin1String("Constraint 2D NetAdjust In Target System") || t == QLatin1String("Free 3D NetAdjust")
                || lines(6).contains(t))
                return DetectReportPackage(folder);
        }
        finish(d, QString(), QString());
        return d;
    }
    if (ext == QLatin1String(".HTML") || ext == QLatin1String(".HTM")) {
        d = DetectReportPackage(folder);
        // The folder scan may have left another file last in the combo. Adding the opened file
        // again moves it to the end, so it becomes the selected report, and the output is named
        // after it.
        if (d.tag == QLatin1String("COMPS")) {
            if (d.combo.isEmpty())
                d.combo << fileName;
            addToCombo(d, fileName);
            const QFileInfo info(fileName);
            d.EFileKQ = join(info.absolutePath(), QStringLiteral("KQBS_COMPS-") + info.completeBaseName() + QStringLiteral(".rtf"));
        }
        return d;
    }
    finish(d, QString(), QString());
    return d;
}

// Only the heading tests count here. A page that DetectReportPackage knows by its style sheet
// address alone gives false, as does a file with another extension or one that cannot be loaded.
bool IsPackageReport(const QString& path)
{
    if (!candidate(path))
        return false;
    TReportFiles one;
    const auto list = one.load(path);
    if (!list)
        return false;
    for (int m = 0; m < list->Count(); ++m)
        if (passes(list->line(m).trimmed().toString(), list->Count(), 1) != 0)
            return true;
    return false;
}

} // namespace gnss_import
