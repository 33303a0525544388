/*
 * Turns the stations of a field book into one RTF text: a document head, then a heading table and
 * a table of rounds per station, then a tail. angleBook sets the order and simulates a station's
 * angles just before its table is built, while the distances are drawn inside the table writer.
 * All draws come from the one generator passed along, so the order of the calls decides the
 * numbers in the book. The writers also share open RTF groups: the tail closes those opened by the
 * head and by the first station heading.
 */
#include "network/levelling/fieldbook/angle_book_rtf.h"

#include "common/names.h"

namespace fieldbook {

using platform::report::ReportDocument;
using platform::report::rtfEscape;

namespace {

// Three decimals keep a whole-millimetre value complete in metres: 12345 gives "12.345" and 4
// gives "0.004".
QString m3(int mm)
{
    return QString::number(mm / 1000.0, 'f', 3);
}

// A row definition of cells with the given right edges.
QString cells(const std::vector<int>& edges, const QString& cellStyle)
{
    // RTF declares the cells of a row before their contents, so the number of edges must equal the
    // number of \cell marks that follow.
    QString s;
    for (int e : edges)
        s += cellStyle + QStringLiteral("\\cellx%1").arg(e);
    return s;
}

} // namespace

QString fieldBookPath(const QString& documentPath)
{
    return StripFileExt(documentPath) + QStringLiteral("_sdo.rtf");
}

// The brace before \rtf1 stays open on return, so that everything added later lands inside the
// document group.
void DauRTF(ReportDocument& sl)
{
    sl.Add(QStringLiteral("{\\rtf1\\ansi\\deff0\\uc1\\ansicpg1252\\deftab720"));
    sl.Add(QStringLiteral("{\\fonttbl{\\f0\\fnil\\fcharset1 Times New Roman;}{\\f1\\fnil\\fcharset163 Times New Roman;}"
                          "{\\f2\\fnil\\fcharset238 Times New Roman;}{\\f3\\fnil\\fcharset0 Times New Roman;}"
                          "{\\f4\\fnil\\fcharset2 Wingdings;}{\\f5\\fnil\\fcharset2 Symbol;}{\\f6\\fnil\\fcharset1 Calibri;}}")
           + platform::report::colourTable());
    sl.Add(QStringLiteral("\\landscape\\paperw16839\\paperh11907\\margl851\\margr340\\margt720\\margb720\\headery720\\footery720"
                          "{\\*\\generator WPTools_6.060;}{\\info{\\*\\author Admin}{\\*\\operator Admin}}"));
    sl.Add(QStringLiteral("{\\stylesheet{\\s1\\sl276\\slmult1\\ql\\f6\\fs22 Normal;}{\\*\\cs2\\fs22 Default Paragraph Font;}}"));
    sl.Add(QStringLiteral("\\pard\\plain\\plain\\fs24\\par"));
}

void DautramRTF(ReportDocument& sl, int i, const QString& Ten)
{
    // The label, filler-length and tail arrays are all read with the row index r, so they must
    // stay four long and in step.
    static const char* const left[] = {"Ngày đo:", "Thời tiết:", "Bắt đầu lúc:", "Kết thúc lúc:"};
    static const char* const right[] = {"Người đo:", "Người ghi:", "Loại máy:", "Số máy:"};
    static const int leftRuns[] = {7, 9, 7, 9}, rightRuns[] = {6, 9, 6, 10};
    static const char* const leftTail[] = {".", "..", "..", "."};
    static const char* const rightTail[] = {".", "", ".", ""};
    const QString ell = QString(QChar(0x2026));
    // This group spans all the stations and is closed by DuoiRTF; opening it for a later station
    // too would unbalance the braces.
    QString line = i == 1 ? QStringLiteral("{") : QString();
    const QString rowDef = QStringLiteral("\\trowd\\trgaph108\\trleft284\\trhdr") +
                           cells({5175, 9985, 15934}, QStringLiteral("\\clvertalt"));
    for (int r = 0; r < 4; ++r) {
        const QString l = QString::fromUtf8(left[r]) + ell.repeated(leftRuns[r]) + QString::fromLatin1(leftTail[r]);
        const QString rt = QString::fromUtf8(right[r]) + ell.repeated(rightRuns[r]) + QString::fromLatin1(rightTail[r]);
        const QString mid = r == 0 ? QStringLiteral("TRẠM ĐO: ") + rtfEscape(Ten) : QString();
        line += rowDef + QStringLiteral("\\pard\\intbl\\ql\\plain\\f0\\fs24 ") + l +
                QStringLiteral("\\cell\\pard\\intbl\\qc\\plain\\f0\\fs28\\b ") + mid +
                QStringLiteral("\\cell\\pard\\intbl\\ql\\plain\\f0\\fs24 ") + rt + QStringLiteral("\\cell\\row");
    }
    line += QStringLiteral("\\tblend1\\pard\\plain\\par");
    sl.Add(line);
}

// Builds the table as one string, round by round with the directions inside: 4 directions in 2
// rounds give 8 rows under the header. rd must come from the same station as st, since both are
// indexed by the same k.
void BangtramRTF(ReportDocument& sl, const TramdoQ0& st, const StationRounds& rd,
                 const std::vector<DistanceObservation>& distances, const AngleBookSettings& s, BookRandom& rnd)
{
    // The headings, the cell loop and the value list all count on these thirteen columns.
    static const int edges[] = {1115, 2491, 3747, 4990, 5689, 6902, 8158, 9399, 10662, 11814, 12791, 14003, 15202};
    static const char* const heads[] = {"Lần đo",
                                        "Điểm ngắm",
                                        "Số đọc bàn độ trái         (º   '   \")",
                                        "Số đọc bàn độ phải         (º   '   \")",
                                        "2C (\")",
                                        "Trị giá góc nửa lần đo     (º   '   \")",
                                        "Trị giá góc một lần đo      (º   '   \")",
                                        "Trị giá góc các lần đo     (º   '   \")",
                                        "Chiều dài cạnh thuận kính (m)",
                                        "Chiều dài cạnh đảo kính    (m)",
                                        "Chênh cạnh     (m)",
                                        "Chiều dài cạnh  một lần đo  (m)",
                                        "Chiều dài cạnh các lần đo  (m)"};
    const QString border = QStringLiteral("\\clvertalc\\clbrdrt\\brdrs\\brdrw10\\clbrdrl\\brdrs\\brdrw10"
                                          "\\clbrdrb\\brdrs\\brdrw10\\clbrdrr\\brdrs\\brdrw10");
    const QString rowStart = QStringLiteral("\\trowd\\trgaph108\\trleft366\\trbrdrt\\brdrs\\brdrw10\\trbrdrb\\brdrs\\brdrw20");
    QString line = QStringLiteral("\\tblstart1{") + rowStart + QStringLiteral("\\trhdr");
    for (int e : edges)
        line += border + QStringLiteral("\\cellx%1").arg(e);
    for (const char* h : heads)
        line += QStringLiteral("\\pard\\intbl\\qc\\plain\\f0\\fs22 ") + rtfEscape(QString::fromUtf8(h)) + QStringLiteral("\\cell");
    line += QStringLiteral("\\row");
    const int n = rd.n;
    for (int p = 1; p <= n; ++p) {
        for (int k = 1; k <= st.Ih; ++k) {
            DistanceRounds dist;
            // Xulycanh fills all n rounds, but the row uses entry p alone. Moving the call out of
            // the loops would change how many numbers are drawn, and so the rest of a book made
            // from the same seed.
            const bool hasDistance = Xulycanh(n, st.tenhd, st.tenhc[k], distances, s, rnd, dist);
            // The closing direction shows its readings, but has no one-round angle and no angle
            // over the rounds.
            const bool closing = st.closed() && k == st.Ih;
            line += rowStart + QStringLiteral("\\trrh340");
            for (int c = 0; c < 13; ++c) {
                QString merge;
                // The first direction starts a vertical merge and the others continue it, so the
                // round number spans its whole round.
                if (c == 0)
                    merge = k == 1 ? QStringLiteral("\\clvmgf") : QStringLiteral("\\clvmrg");
                line += merge + border + QStringLiteral("\\cellx%1").arg(edges[c]);
            }
            QStringList v;
            // Eight values here and five for the distance fill the thirteen columns in order. The
            // angle over all rounds does not depend on p, so it is written in the first round
            // alone.
            v << (k == 1 ? QString::number(p) : QString()) << rtfEscape(st.tenhc[k]) << angleText(rd.Bandotrai[p][k])
              << angleText(rd.Bandophai[p][k]) << twoCText(rd.HaiC[p][k]) << angleText(rd.Tramdc[p][k])
              << (closing ? QString() : angleText(rd.Tramd[p][k]))
              << (closing || p != 1 ? QString() : angleText(st.gi[k]));
            // A row without a distance still needs its five cells, because the row definition has
            // already declared them.
            if (hasDistance)
                v << m3(dist.thuan[p]) << m3(dist.dao[p]) << m3(dist.chenh[p]) << m3(dist.motlan[p])
                  << (p == 1 ? QString::number(dist.measured, 'f', 3) : QString());
            else
                v << QString() << QString() << QString() << QString() << QString();
            for (const QString& t : v)
                line += QStringLiteral("\\pard\\intbl\\qr\\plain\\f0\\fs22 ") + t + QStringLiteral("\\cell");
            line += QStringLiteral("\\row");
        }
    }
    line += QStringLiteral("}\\tblend1\\pard\\plain\\plain\\fs24\\par");
    sl.Add(line);
}

// The two braces end the group of the first station heading and then the document group of DauRTF.
void DuoiRTF(ReportDocument& sl)
{
    sl.Add(QStringLiteral("\\pard\\plain\\sl276\\slmult1\\qc\\plain\\fs32\\par"));
    sl.Add(QStringLiteral("}}"));
}

ReportDocument angleBook(const std::vector<TramdoQ0>& stations, const std::vector<DistanceObservation>& distances,
                         const AngleBookSettings& settings, BookRandom& rnd)
{
    ReportDocument sl;
    // Entry 0 is unused, so a list of size 1 has no station and gives a document without even the
    // RTF head.
    if (stations.size() <= 1)
        return sl;
    // Clamped once, so that the angle and distance simulations work to the same limits.
    const AngleBookSettings s = clampedSettings(settings);
    DauRTF(sl);
    for (int i = 1; i < int(stations.size()); ++i) {
        DautramRTF(sl, i, stations[i].tenhd);
        // The angle draws of a station are finished before its distance draws begin. A balancing
        // failure leaves by exception, so no partial book is returned.
        BangtramRTF(sl, stations[i], simulateStation(stations[i], s, rnd), distances, s, rnd);
    }
    DuoiRTF(sl);
    return sl;
}

} // namespace fieldbook
