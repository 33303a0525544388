/*
 * Builds the two RTF reports from start to end and supplies what stands around their tables:
 * header, title, closing notes and final braces. FullReport and CheckReport each pass one
 * ReportDocument through these steps, and every step appends to its lines. Several steps leave RTF
 * groups open for a later one to close, so header, title, tables, notes and closing must keep that
 * order. The notes come after the tables because they draw on the result set and the outputs as
 * the tables leave them. The remaining functions word the notes, complete the network figure and
 * derive names.
 */
#include "gnss/report/report.h"

#include "platform/report/rtf_document.h"
#include "platform/report/rtf_escape.h"

#include <QHash>
#include <QSet>

#include <algorithm>

namespace gnss_report {

namespace {
// Colour numbers count from the first entry. No empty entry leads the table, so 0 is black and 1
// is the red of values over the standard; inserting an entry would shift every colour number used
// in the tables.
const QString kColours = QStringLiteral(
    R"({\colortbl\red0\green0\blue0;\red255\green0\blue0;\red0\green128\blue0;\red0\green0\blue255;\red255\green255\blue0;\red255\green0\blue255;\red128\green0\blue128;\red128\green0\blue0;\red0\green255\blue0;\red0\green255\blue255;\red0\green128\blue128;\red0\green0\blue128;\red255\green255\blue255;\red192\green192\blue192;\red128\green128\blue128;\red0\green0\blue0;\red128\green128\blue0;})");
const QString kGenerator = QStringLiteral(R"({\*\generator WPTools_7.000-PRM;})");
// The author and operator of the information group.
const QString kAuthor = QStringLiteral(R"({\info{\*\author Brelko)");
// A complete group, whereas kAuthor leaves both its own group and the information group open: the
// header writers close those two themselves.
const QString kOperator = QStringLiteral(R"({\*\operator Brelko})");

// Appends the style definitions to a style sheet group the caller has already opened, and closes
// that group with the last one. The numbers are references: the titles name style 2, and several
// styles here are based on style 3.
void styles(ReportDocument& doc, bool check)
{
    doc.Add(QStringLiteral(R"({\s1\li0\fi0\ri0\sb0\sa0\ql\vertalt\f0\fs20 Normal;})"));
    doc.Add(QStringLiteral(R"({\s2\li0\fi0\ri0\sb0\sa0\slmult0\sl24\qc\vertalt\f0\fs20\b heading 1;})"));
    // Sizes are in half points, so the default paragraph font is 13 pt in the check report and 10
    // pt in the full one.
    doc.Add(check ? QStringLiteral(R"({\s3\li0\fi0\ri0\sb0\sa0\ql\vertalt\fs26 Default Paragraph Font;})")
                  : QStringLiteral(R"({\s3\li0\fi0\ri0\sb0\sa0\ql\vertalt\fs20 Default Paragraph Font;})"));
    doc.Add(QStringLiteral(R"({\s4\li0\fi0\ri0\sb0\sa0\ql\vertalt\fs20\b\sbasedon3 Heading 1 Char;})"));
    doc.Add(QStringLiteral(R"({\s5\li0\fi0\ri0\sb0\sa0\ql\vertalt\f0\fs20\snext5 header;})"));
    doc.Add(QStringLiteral(R"({\s6\li0\fi0\ri0\sb0\sa0\ql\vertalt\f0\fs20\sbasedon3 Header Char;})"));
    doc.Add(QStringLiteral(R"({\s7\li0\fi0\ri0\sb0\sa0\ql\vertalt\f0\fs20\snext7 footer;})"));
    doc.Add(QStringLiteral(R"({\s8\li0\fi0\ri0\sb0\sa0\ql\vertalt\f0\fs20\sbasedon3 Footer Char;})"));
    doc.Add(QStringLiteral(R"({\s9\li0\fi0\ri0\sb0\sa0\ql\vertalt\fs20\sbasedon3 page number;})"));
    const QString plainFont = check ? QStringLiteral("\\f6") : QStringLiteral("\\f8");
    doc.Add(QStringLiteral(R"({\s10\li0\fi0\ri0\sb0\sa0\ql\vertalt)") + plainFont + QStringLiteral(R"(\fs20\snext10 Plain Text;})"));
    doc.Add(QStringLiteral(R"({\s11\li0\fi0\ri0\sb0\sa0\ql\vertalt)") + plainFont + QStringLiteral(R"(\fs20\sbasedon3 Plain Text Char;})"));
    // The second brace ends the style sheet group opened by DauRTF or DauRTFKT; a style added
    // after this line would fall outside it.
    doc.Add(QStringLiteral(R"({\s12\li720\fi0\ri0\sb0\sa0\ql\vertalt\f0\fs20 List Paragraph;}})"));
}
} // namespace

// Writes everything before the title: fonts, colours, page layout, information group, list table
// and style sheet. The document's own group stays open until DuoiRTF.
void DauRTF(ReportDocument& doc)
{
    doc.Add(QStringLiteral(R"({\rtf1\ansi\deff0\uc1\ansicpg1252\deftab720)")
            + QStringLiteral(R"({\fonttbl{\f0\fnil\fcharset1 Times New Roman;}{\f1\fnil\fcharset0 Times New Roman;}{\f2\fnil\fcharset238 Times New Roman;}{\f3\fnil\fcharset163 Times New Roman;}{\f4\fnil\fcharset2 Wingdings;}{\f5\fnil\fcharset2 Wingdings;}{\f6\fnil\fcharset2 Symbol;}{\f7\fnil\fcharset2 Symbol;}{\f8\fnil\fcharset1 Courier New;}})")
            + kColours
            + QStringLiteral(R"(\wpprheadfoot1\paperw11907\paperh16839\margl1276\margr1134\margt1080\margb1440\headery720\footery720\pgbrdrhead\pgbrdrfoot\pgbrdropt32\endnhere\sectdefaultcl)")
            + kGenerator + kAuthor + QStringLiteral("}"));
    doc.Add(kOperator);
    // The leading brace closes the information group, which had to stay open for the operator
    // entry. The list table and its one list stay open for the levels below.
    doc.Add(QStringLiteral(R"(}{\*\listtable{\list\listtemplateid1)"));
    // One bullet level of the list: the indent in twips, the start number, the bullet as RTF text
    // and the font switch it needs (none for the plain dash). The font numbers refer to this
    // header's font table, where 5 is Wingdings, 7 Symbol and 8 Courier New.
    struct Level {
        int indent, start;
        const char* bullet;
        const char* font;
    };
    static const Level levels[9] = {{720, 3, "-", ""},          {1440, 1, "o", "\\f8"},
                                    {2160, 1, "\\u61607 ?", "\\f5"}, {2880, 1, "\\u61623 ?", "\\f7"},
                                    {3600, 1, "o", "\\f8"},     {4320, 1, "\\u61607 ?", "\\f5"},
                                    {5040, 1, "\\u61623 ?", "\\f7"}, {5760, 1, "o", "\\f8"},
                                    {6480, 1, "\\u61607 ?", "\\f5"}};
    for (const Level& l : levels)
        doc.Add(QStringLiteral(R"({\listlevel\leveljc0\levelfollow0\levelstartat1\levelspace0\levelindent0\levelnfc23\fi-360\li)")
                + QString::number(l.indent) + QStringLiteral("\\levelstartat") + QString::number(l.start)
                + QStringLiteral(R"({\leveltext\'01)") + QLatin1String(l.bullet) + QStringLiteral(R"(;}{\levelnumbers ;})")
                + QLatin1String(l.font) + QStringLiteral("}"));
    // The first two braces close the list and the list table. The style sheet group opened at the
    // end is closed by styles.
    doc.Add(QStringLiteral(R"(\listid6}}{\*\listoverridetable{\listoverride\listid1\listoverridecount0\ls1}{\listoverride\listid2\listoverridecount0\ls2}{\listoverride\listid3\listoverridecount0\ls3}{\listoverride\listid4\listoverridecount0\ls4}{\listoverride\listid5\listoverridecount0\ls5}{\listoverride\listid6\listoverridecount0\ls6}}{\stylesheet)"));
    styles(doc, false);
}

// The check report's header has its own code page and font table, so a font number does not mean
// the same font in both reports: Courier New is 3 here and 8 in DauRTF. The narrower side margins
// leave 11907 - 2 * 567 = 10773 twips for the tables, against 9497 in the full report.
void DauRTFKT(ReportDocument& doc)
{
    doc.Add(QStringLiteral(R"({\rtf1\ansi\deff0\uc1\ansicpg1258\deftab720)")
            + QStringLiteral(R"({\fonttbl{\f0\fnil\fcharset1 Times New Roman;}{\f1\fnil\fcharset2 Wingdings;}{\f2\fnil\fcharset2 Symbol;}{\f3\fnil\fcharset1 Courier New;}})")
            + kColours
            + QStringLiteral(R"(\wpprheadfoot1\paperw11907\paperh16839\margl567\margr567\margt1077\margb1134\headery720\footery720\pgbrdrhead\pgbrdrfoot\pgbrdropt32\ftnbj\sftnbj\sftnrstcont\nocolbal\sftnnar\saftnnar\fet0\endnhere\sectdefaultcl)")
            + kGenerator + kAuthor + QStringLiteral("}"));
    // With no operator entry or list table to write, the information group closes here and the
    // style sheet follows at once.
    doc.Add(QStringLiteral(R"(}{\stylesheet)"));
    styles(doc, true);
}

void TieuDe(ReportDocument& doc, const TGnssOptions& o)
{
    // The opening brace starts a group that holds the title and all that follows it. Nothing in
    // this function closes it; DuoiRTF does.
    const QString head = QStringLiteral(R"({\pard\plain\s2\li0\fi0\ri0\sb0\sa0\slmult0\sl24\qc\vertalt\wpparflg64\keepn\f0\fs28\b )");
    const QString name = QStringLiteral(R"(\pard\plain\s0\qc\wpparflg64\plain\fs26\b )");
    if (o.english()) {
        doc.Add(head + QStringLiteral("GPS NETWORK ADJUSTMENT RESULT\\par"));
        platform::report::AddHeading(doc, name + QStringLiteral("Name of project: \\par"));
    } else {
        doc.Add(head + QStringLiteral("KẾT QUẢ BÌNH SAI MẶT BẰNG GPS\\par"));
        platform::report::AddHeading(doc, name + QStringLiteral("Tên công trình: \\par"));
    }
}

void TieuDeKT(ReportDocument& doc)
{
    // As in TieuDe, this brace opens the group around the whole body, which DuoiRTF closes.
    doc.Add(QStringLiteral(R"({\pard\plain\s2\li0\fi0\ri0\sb0\sa0\slmult0\sl24\qc\vertalt\wpparflg64\keepn\f0\fs28\b )")
            + QStringLiteral("KẾT QUẢ KIỂM TRA SAI SỐ \\f0\\b KHÉP HÌNH\\par"));
    platform::report::AddHeading(doc, QStringLiteral(R"(\pard\plain\s0\qr\wpparflg64\plain\f0\fs24\tab\tab\tab\tab\tab\tab\par)"));
    platform::report::AddHeading(doc, QStringLiteral(R"(\pard\plain\sl24\qr\wpparflg64\plain\fs24\b\par)"));
}

// One brace closes the group the title opened, the other the document. The text balances only if
// exactly one header and one title came before and every table and note closes what it opens.
void DuoiRTF(ReportDocument& doc) { doc.Add(QStringLiteral("}}")); }

ReportDocument FullReport(const TGnssOptions& o, TGnssResults& r, TReportOutputs& out)
{
    ReportDocument doc;
    DauRTF(doc);
    TieuDe(doc, o);
    Bang1(doc, o, r);
    Bang2(doc, o, r, out);
    Bang3(doc, o, r);
    Bang4(doc, o, r);
    Bang5(doc, o, r);
    Bang6(doc, o, r, out);
    Bang7(doc, o, r, out);
    // Needs the points of Table 6 and must know whether Table 7 gave sides, so it follows both. It
    // may add to r.Notes, so it also has to come before Ghichu.
    FigureSidesFromBaselines(r, out.figure);
    out.emptyTables = EmptyTableNotes(o, r);
    out.heights = HeightNotes(r);
    // The reader sees the empty tables first, then what was left out, then the remark on heights,
    // then the run's general notes.
    Ghichu(doc, out.emptyTables + r.LeftOut + out.heights + r.Notes);
    DuoiRTF(doc);
    return doc;
}

// Sides are pairs of point numbers counted from 1 in the order of figure.names. The function
// changes nothing and adds no note when the figure already has sides, has no points, or no
// baselines were read; otherwise it adds one of two notes.
void FigureSidesFromBaselines(TGnssResults& r, plane_engine::NetworkFigure& figure)
{
    if (!figure.directions.empty() || figure.pointCount() == 0 || !hasItems(r.ListB1))
        return;
    // Names are matched without regard to case or outer blanks, looser than the exact comparison
    // of the records. Numbers start at 1 because value() returns 0 for a name not found. If two
    // names become equal this way, the later point takes the entry.
    QHash<QString, int> index;
    for (size_t j = 0; j < figure.names.size(); ++j)
        index.insert(figure.names[j].trimmed().toUpper(), int(j) + 1);
    QSet<QString> seen;
    for (const TTridocanhB1& b : *r.ListB1) {
        const int a = index.value(b.T1.trimmed().toUpper()), c = index.value(b.T2.trimmed().toUpper());
        if (a == 0 || c == 0 || a == c)
            continue;
        // The smaller number goes first so that both directions give one key: baselines 5 to 2 and
        // 2 to 5 both become "2-5". The side keeps the direction of whichever baseline came first.
        const QString key = QString::number(std::min(a, c)) + QLatin1Char('-') + QString::number(std::max(a, c));
        if (seen.contains(key))
            continue;
        seen.insert(key);
        figure.directions.emplace_back(a, c);
    }
    if (!figure.directions.empty())
        r.Notes << QStringLiteral("Sơ đồ lưới (.vel) vẽ theo các cạnh đo của Bảng 1 vì Bảng 7 không có cạnh nào.");
    else
        r.Notes << QStringLiteral("Sơ đồ lưới (.vel) chỉ có các điểm: không cạnh đo nào có cả hai điểm trong Bảng 6.");
}

QStringList EmptyTableNotes(const TGnssOptions& o, const TGnssResults& r)
{
    QStringList out;
    const QString& tag = o.PMBientap;
    // Only quadrilaterals without a measured diagonal count here, so a network whose sole loops
    // are quadrilaterals with one still gets the Table 2 note.
    const bool loops = hasItems(r.ListTamgiac) || (r.ListTugiac2 && !r.ListTugiac2->empty());
    if (!hasItems(r.ListB1)) {
        // Without baselines there can be no loops either, so one cause yields two notes and the
        // loop test below is skipped.
        out << QStringLiteral("Bảng 1 không có số liệu: không đọc được cạnh đo (baseline) nào trong các tệp báo cáo.");
        out << QStringLiteral("Bảng 2 không có số liệu: không có cạnh đo để tìm vòng khép.");
    } else if (!loops) {
        out << QStringLiteral("Bảng 2 không có số liệu: các cạnh đo không khép thành tam giác nào, cũng không thành tứ giác nào không có đường chéo đo.");
    }
    // The package decides which list is tested for Table 3: baseline corrections (ListB3T) for
    // these tags, adjusted sides (ListB3) for all others. Testing the wrong list would report a
    // filled table as empty.
    const bool corrections = tag == QLatin1String("TTC") || tag == QLatin1String("COMP") || tag == QLatin1String("COMPS")
                             || tag == QLatin1String("HGO") || tag == QLatin1String("SOUTH");
    if (corrections ? !hasItems(r.ListB3T) : !hasItems(r.ListB3))
        out << QStringLiteral("Bảng 3 không có số liệu: không tìm thấy trị đo sau bình sai trong các tệp báo cáo.");
    if (!hasItems(r.ListPointGPS))
        out << QStringLiteral("Bảng 4, 5, 6 không có số liệu: không tìm thấy tọa độ điểm sau bình sai trong các tệp báo cáo.");
    if (!hasItems(r.ListB7))
        out << QStringLiteral("Bảng 7 không có số liệu: không tìm thấy cạnh sau bình sai và sai số tương hỗ trong các tệp báo cáo.");
    return out;
}

QStringList HeightNotes(const TGnssResults& r, bool english)
{
    if (!hasItems(r.ListPointGPS))
        return {};
    QStringList normal;
    for (const TPointGPS& p : *r.ListPointGPS)
        if (p.HeightWithoutAnomaly)
            normal << p.T1;
    // Comes before the model test: a run without a model whose points are all unflagged has
    // nothing to explain.
    if (normal.isEmpty())
        return {};
    if (r.AnomalyModelAbsent)
        return {english ? QStringLiteral("No height anomaly model (Geodata/Geodata.dat) was found: the heights H of Tables 4 and 5 "
                                         "are the normal heights h, without the height anomaly, not ellipsoidal heights.")
                        : QStringLiteral("Không tìm thấy mô hình dị thường độ cao (Geodata/Geodata.dat): độ cao H ở Bảng 4 và Bảng 5 "
                                         "là độ cao thủy chuẩn h, chưa cộng dị thường độ cao, không phải độ cao trắc địa.")};
    const QString names = normal.join(QStringLiteral(", "));
    // The count is filled in before the names. Each arg() replaces the lowest marker left, so a
    // point name that itself contains a percent sign and a digit is not taken for a marker.
    return {english ? QStringLiteral("%1 points lie outside the height anomaly model: their heights H in Tables 4 and 5 are the "
                                     "normal heights h, without the height anomaly: %2.")
                          .arg(normal.size())
                          .arg(names)
                    : QStringLiteral("%1 điểm nằm ngoài mô hình dị thường độ cao: độ cao H của các điểm này ở Bảng 4 và Bảng 5 là "
                                     "độ cao thủy chuẩn h, chưa cộng dị thường độ cao: %2.")
                          .arg(normal.size())
                          .arg(names)};
}

void Ghichu(ReportDocument& doc, const QStringList& notes)
{
    if (notes.isEmpty())
        return;
    platform::report::AddHeading(doc, QStringLiteral("\\pard\\plain\\ql\\wpparflg64\\plain\\fs24\\b GHI CHÚ\\par"));
    // Notes can carry point and file names from the input, so they are escaped; a raw brace or
    // backslash in one would upset the document's groups.
    for (const QString& n : notes)
        doc.Add(QStringLiteral("\\pard\\plain\\ql\\wpparflg64\\plain\\fs22 - ") + platform::report::rtfEscape(n)
                + QStringLiteral("\\par"));
}

ReportDocument CheckReport(const TGnssOptions& o, TGnssResults& r)
{
    ReportDocument doc;
    DauRTFKT(doc);
    TieuDeKT(doc);
    Bang2KT(doc, o, r);
    BangDBKT(doc, r);
    Ghichu(doc, CheckNotes(o, r));
    DuoiRTF(doc);
    return doc;
}

QString NextReportFileName(const QString& fileName)
{
    if (fileName.isEmpty())
        return QString();
    // A dot counts as the start of an extension only after the last slash of either kind. In
    // "net.v2/report" the dot belongs to the folder, so the stem is the whole text; with neither
    // dot nor slash both positions are -1 and the result is the same.
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    const qsizetype slash = std::max(fileName.lastIndexOf(QLatin1Char('/')), fileName.lastIndexOf(QLatin1Char('\\')));
    QString stem = dot > slash ? fileName.left(dot) : fileName;
    // isDigit() also accepts digits of other scripts, for which subtracting '0' would give
    // nonsense, hence the ASCII bound. Only the last digit is counted up: "KQ3.rtf" gives
    // "KQ4.rtf", "KQ19.rtf" gives "KQ110.rtf", and "KQ.rtf" gives "KQ1.rtf".
    if (!stem.isEmpty() && stem.back().isDigit() && stem.back().unicode() < 128) {
        const int digit = stem.back().unicode() - '0';
        stem.chop(1);
        stem += QString::number(digit + 1);
    } else {
        stem += QLatin1Char('1');
    }
    return stem + QStringLiteral(".rtf");
}

QString NormalisedDatumName(const QString& name)
{
    static const QStringList hn = {QStringLiteral("HN 1972"), QStringLiteral("HN-1972"), QStringLiteral("HN-72"),
                                   QStringLiteral("HN 72"), QStringLiteral("HN72")};
    // Case is ignored but blanks are not trimmed, so a listed spelling with a leading or trailing
    // blank comes out as "VN-2000".
    return hn.contains(name.toUpper()) ? QStringLiteral("HN-72") : QStringLiteral("VN-2000");
}

} // namespace gnss_report
