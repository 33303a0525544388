// Tables 4 to 6: the adjusted points in earth-centred, geodetic and grid
// coordinates; Table 6 also leaves the point file and the figure's points.
#include "gnss/report/geodesy.h"
#include "gnss/report/limits.h"
#include "gnss/report/report.h"
#include "gnss/report/rtf_rows.h"

#include <cmath>

namespace gnss_report {

namespace {

// Writes the seven heading paragraphs that Bang4, Bang5 and Bang6 share, in a fixed order, since
// each paragraph carries its own spacing and alignment. table4 and table6 matter in English only:
// there they choose the format of two spacer paragraphs, while the Vietnamese report uses the same
// spacers for the three tables.
void titleLines(ReportDocument& doc, bool en, const QString& number, const QString& title, const QString& caption, bool table4,
                bool table6)
{
    platform::report::AddHeading(doc, QStringLiteral("\\pard\\plain\\qc\\wpparflg64\\plain\\fs24\\i\\par"));
    platform::report::AddHeading(doc, QStringLiteral("\\sl24\\qr\\wpparflg96\\plain\\fs24\\b ") + number + QStringLiteral("\\par"));
    platform::report::AddHeading(doc, QStringLiteral("\\qc\\wpparflg96\\plain\\fs24\\b ") + title + QStringLiteral("\\par"));
    platform::report::AddHeading(doc, en && !table6 ? QStringLiteral("\\sl0\\ql\\wpparflg64\\plain\\fs24\\'A0\\par")
                          : QStringLiteral("\\sl0\\ql\\wpparflg96\\plain\\fs24\\'A0\\par"));
    platform::report::AddHeading(doc, QStringLiteral("\\sl24\\qc\\wpparflg96\\plain\\fs24 ") + caption + QStringLiteral("\\par"));
    platform::report::AddHeading(doc, en && table4 ? QStringLiteral("\\pard\\plain\\sl24\\qc\\wpparflg96\\plain\\fs16\\par")
                         : QStringLiteral("\\ql\\wpparflg96\\plain\\fs16\\'A0\\par"));
    platform::report::AddHeading(doc, QStringLiteral("\\pard\\plain\\wpparflg64\\plain\\fs16\\par"));
}

// The defaults describe the commonest cell of these tables, centred with the full border set;
// header cells that join the row above or below pass fewer border letters.
RtfCell cell(int w, int right, char align = 'c', const QString& borders = QStringLiteral("brtl"))
{
    RtfCell c;
    c.width = w, c.right = right, c.align = align, c.borders = borders;
    return c;
}

// The result has exactly n characters: a longer text loses its end, a shorter one is filled with
// blanks, so "P1" with n = 18 gets 16 of them.
QString cutPad(const QString& s, int n) { return s.left(n).leftJustified(n, QLatin1Char(' ')); }

bool readsAsNumber(const QString& text)
{
    bool ok = false;
    text.trimmed().toDouble(&ok);
    return ok;
}

// Closes the table that Bang4, Bang5 and Bang6 open with \tblstart1; the two must stay paired.
const QString kEnd = QStringLiteral("\\tblend1\\pard\\plain\\wpparflg96\\plain\\fs24\\'A0\\par");

// Rejects NaN and infinity as well as the missing marker, so neither can reach a table as a
// coordinate.
bool real(double v) { return !isMissing(v) && std::isfinite(v); }

// The coordinates each table prints, as a report can give them: an
// earth-centred position lies near the earth's surface (a geodetic row
// read as X, Y, Z does not); a geodetic position has its texts; a grid
// position has both numbers.
bool earthCentred(const TPointGPS& p) { return EarthCentredPosition(p.X, p.Y, p.Z); }
// Bang5 prints just the two texts, yet B and L must be real numbers too; H is not asked for, and a
// point without it is still listed.
bool geodetic(const TPointGPS& p) { return !p.SB.isEmpty() && !p.SL.isEmpty() && real(p.B) && real(p.L); }
bool onGrid(const TPointGPS& p) { return real(p.Xf) && real(p.Yf); }

// The points a table prints; those without its coordinates are named in the
// report's notes, a no-value marker is never printed as a coordinate. None
// at all: the table is left out, and the notes say so.
std::vector<TPointGPS*> printable(TGnssResults& r, bool (*has)(const TPointGPS&), const QString& table, const QString& coordinates)
{
    // The result points into r.ListPointGPS, so the list must not grow or shrink while it is in
    // use, and what a caller writes through it changes r. The list is dereferenced without a test:
    // callers check hasItems first.
    std::vector<TPointGPS*> out;
    QStringList without;
    for (TPointGPS& p : *r.ListPointGPS)
        if (has(p))
            out.push_back(&p);
        else
            without << p.T1;
    // One note at most is added per table. With five points of which two lack the coordinates,
    // three rows are printed and the note names the two; with none usable, the note reports the
    // whole table instead. The last two values go in through a single arg call, so a percent sign
    // in a point name is not taken for a place marker.
    if (out.empty())
        r.LeftOut << QStringLiteral("%1 không ghi: không điểm nào có %2 đọc được trong các tệp báo cáo.").arg(table, coordinates);
    else if (!without.isEmpty())
        r.LeftOut << QStringLiteral("%1 không ghi %2 điểm không có %3 đọc được trong các tệp báo cáo: %4.")
                         .arg(table)
                         .arg(without.size())
                         .arg(coordinates, without.join(QStringLiteral(", ")));
    return out;
}

} // namespace

// Stores the normalised datum name, picks the points with an earth-centred position, and only then
// writes title and rows, so a table that would have no rows leaves no title behind.
void Bang4(ReportDocument& doc, const TGnssOptions& o, TGnssResults& r)
{
    const bool en = o.english();
    r.GnssDatumName = NormalisedDatumName(r.GnssDatumName);
    const QString& D = r.GnssDatumName;
    // A list of points none of which has these coordinates: no table at all.
    std::vector<TPointGPS*> points;
    // Two empty cases are kept apart: with no point list at all the title is still printed and the
    // function stops after it; with a list that has no usable position nothing is printed, and
    // printable has noted why.
    if (hasItems(r.ListPointGPS)) {
        points = printable(r, earthCentred, QStringLiteral("Bảng 4"), QStringLiteral("tọa độ vuông góc không gian X, Y, Z"));
        if (points.empty())
            return;
    }
    titleLines(doc, en, vnEn(en, "Bảng 4", "Table 4"),
               vnEn(en, "BẢNG TỌA ĐỘ VUÔNG GÓC KHÔNG GIAN SAU BÌNH SAI", "ADJUSTED COORDINATE IN EC CARTESIAN COORDINATES SYSTEM"),
               en ? QStringLiteral("EC CARTESIAN COORDINATES: ") + D + QStringLiteral("\\tab\\tab  REFERENCE ELLIPSOID: WGS-84")
                  : QStringLiteral("HỆ TỌA ĐỘ VUÔNG GÓC KHÔNG GIAN: ") + D + QStringLiteral("\\tab  ELLIPSOID QUI CHIẾU: WGS-84"),
               true, false);
    if (!hasItems(r.ListPointGPS))
        return;
    const TableLayout table{-28, 28, 284, true, 9639, true, true};
    // Each right edge is the one before plus the cell's width, as in 673 + 2211 = 2884 and 2884 +
    // 2211 = 5095. Header and body must use the same edges.
    std::vector<RtfCell> head = {cell(781, 673), cell(2211, 2884), cell(2211, 5095), cell(2211, 7306), cell(2211, 9517)};
    std::vector<RtfCell> body = {cell(781, 673), cell(2211, 2884, 'l'), cell(2211, 5095, 'r'), cell(2211, 7306, 'r'), cell(2211, 9517, 'r')};
    QString line = QStringLiteral("\\tblstart1")
                   + tableRow(table, head, {vnEn(en, "STT", "No"), vnEn(en, "Tên điểm", "Point name"), "X (m)", "Y (m)", "Z (m)"}, true);
    const int X = o.GnssDecimalsXyz;
    // Counts printed rows, not places in the point list, so points left out cause no gap. The name
    // is cut to 18 characters before esc, as a cut afterwards could split an escape sequence.
    int number = 0;
    for (const TPointGPS* p : points)
        line += tableRow(table, body,
                         {QString::number(++number), esc(cutPad(p->T1, 18)), cutPad(fixed(p->X, 5, X), 19), cutPad(fixed(p->Y, 5, X), 19),
                          cutPad(fixed(p->Z, 5, X), 19)},
                         false);
    doc.Add(line + kEnd);
}

// Follows the same course as Bang4, with the geodetic test choosing the points, and then adds the
// height notes as separate paragraphs after the table has been closed.
void Bang5(ReportDocument& doc, const TGnssOptions& o, TGnssResults& r)
{
    const bool en = o.english();
    r.GnssDatumName = NormalisedDatumName(r.GnssDatumName);
    const QString& D = r.GnssDatumName;
    // A list of points none of which has these coordinates: no table at all.
    std::vector<TPointGPS*> points;
    if (hasItems(r.ListPointGPS)) {
        points = printable(r, geodetic, QStringLiteral("Bảng 5"), QStringLiteral("tọa độ trắc địa B, L"));
        if (points.empty())
            return;
    }
    titleLines(doc, en, vnEn(en, "Bảng 5", "Table 5"),
               vnEn(en, "BẢNG TỌA ĐỘ TRẮC ĐỊA SAU BÌNH SAI", "ADJUSTED COORDINATE IN GEODETIC COORDINATES SYSTEM"),
               en ? QStringLiteral("GEODETIC COORDINATES: ") + D + QStringLiteral("\\tab\\tab\\tab  REFERENCE ELLIPSOID: WGS-84")
                  : QStringLiteral("HỆ TỌA ĐỘ TRẮC ĐỊA: ") + D + QStringLiteral("\\tab\\tab\\tab  ELLIPSOID QUI CHIẾU: WGS-84"),
               false, false);
    if (!hasItems(r.ListPointGPS))
        return;
    const TableLayout table{-28, 28, 284, true, 9639, true, true};
    std::vector<RtfCell> head = {cell(821, 713), cell(2242, 2955), cell(2422, 5377), cell(2463, 7840), cell(1976, 9816)};
    std::vector<RtfCell> body = {cell(821, 713), cell(2242, 2955, 'l'), cell(2422, 5377, 'r'), cell(2463, 7840, 'r'), cell(1976, 9816, 'r')};
    const QString degree = QStringLiteral("\\'B0");
    QString line = QStringLiteral("\\tblstart1")
                   + tableRow(table, head,
                              {vnEn(en, "STT", "No"), vnEn(en, "Tên điểm", "Point name"),
                               en ? QStringLiteral("Latitude") : QStringLiteral("B (") + degree + QStringLiteral("    '   \")"),
                               en ? QStringLiteral("Longitude") : QStringLiteral("L (") + degree + QStringLiteral("    '   \")"),
                               vnEn(en, "H (m)", "Height (m)")},
                              true);
    // A missing or non-finite H gives an empty cell, since the choice of points did not look at
    // the height.
    int number = 0;
    // SB and SL are ready-made RTF texts of the readers.
    for (const TPointGPS* p : points)
        line += tableRow(table, body,
                         {QString::number(++number), esc(p->T1.left(18)), p->SB.left(22), p->SL.left(22),
                          real(p->H) ? fixed(p->H, 4, o.GnssDecimalsLength).left(13) : QString()},
                         false);
    doc.Add(line + kEnd);
    // Under the heights themselves: what H holds where it is no ellipsoidal height.
    for (const QString& note : HeightNotes(r, en))
        doc.Add(QStringLiteral("\\pard\\plain\\ql\\wpparflg96\\plain\\fs22\\i ") + esc(note) + QStringLiteral("\\par"));
}

// One pass over the points with a grid position yields the table rows and the point file lines,
// computes Mp, and sorts the points into new and fixed; the figure is then filled from these two
// groups. Bang7 depends on both results, the Mp values in r and the names in out.figure, so it has
// to come later.
void Bang6(ReportDocument& doc, const TGnssOptions& o, TGnssResults& r, TReportOutputs& out)
{
    // Emptied before either early return, so that a report without grid points does not keep the
    // points of an earlier figure.
    out.figure = plane_engine::NetworkFigure();
    if (!hasItems(r.ListPointGPS))
        return;
    // A point without a grid position is neither printed, nor in the point
    // file, nor in the figure.
    const std::vector<TPointGPS*> points = printable(r, onGrid, QStringLiteral("Bảng 6"), QStringLiteral("tọa độ phẳng X, Y"));
    if (points.empty())
        return;
    const bool en = o.english();
    const int L = o.GnssDecimalsLength;
    // For this setting the zone and meridian come from the XYH values. They are overwritten in r
    // before the caption below reads them.
    if (o.PMBientap == QLatin1String("XYH")) {
        r.GnssZoneText = r.GnssXyhZoneText;
        r.GnssMeridianText = r.GnssXyhMeridianText;
    }
    const QString& D = r.GnssDatumName;
    titleLines(doc, en, vnEn(en, "Bảng 6", "Table 6"),
               vnEn(en, "BẢNG THÀNH QUẢ TỌA ĐỘ PHẲNG VÀ ĐỘ CAO BÌNH SAI", "ADJUSTED GRID COORDINATE AND HEIGHT"),
               en ? QStringLiteral("GRID COORDINATES:") + D + QStringLiteral(" CENTRAL MERIDIAN:") + r.GnssMeridianText + QStringLiteral(" ")
                        + r.GnssZoneText + QStringLiteral(" ELLIPS:WGS-84")
                  : QStringLiteral("HỆ TỌA ĐỘ PHẲNG: ") + D + QStringLiteral(" KINH TUYẾN TRỤC: ") + r.GnssMeridianText + QStringLiteral(" ")
                        + r.GnssZoneText + QStringLiteral(" ELLIPSOID: WGS-84"),
               false, true);
    const TableLayout table{-28, 28, 0, true, 10201, false, true};
    // Five decimals need a wider Y column. The 50 units come from the name column, 1462 to 1412
    // against 1358 to 1408, so the sum stays 2820 and the outer edge does not move.
    const bool five = L == 5;
    std::vector<RtfCell> head1 = {cell(696, 668, 'c', "rtl"), cell(five ? 1412 : 1462, 2130, 'c', "rtl"), cell(2948, 5078),
                                  cell(1063, 6141), cell(4032, 10173)};
    for (RtfCell& c : head1)
        c.flag = QStringLiteral("\\wpparflg64");
    // The last cell of the first header row spans the four error columns below it: 1008 + 1022 +
    // 1008 + 994 = 4032.
    std::vector<RtfCell> head2 = {cell(696, 668, 'c', "brl"), cell(five ? 1412 : 1462, 2130, 'c', "brl"), cell(1591, 3721),
                                  cell(five ? 1408 : 1358, 5079), cell(1063, 6142), cell(1008, 7150), cell(1022, 8172),
                                  cell(1008, 9180), cell(994, 10174)};
    std::vector<RtfCell> body = {cell(696, 668), cell(five ? 1412 : 1462, 2130, 'l'), cell(1591, 3721, 'r'),
                                 cell(five ? 1408 : 1358, 5079, 'r'), cell(1063, 6142, 'r'), cell(1008, 7150, 'r'),
                                 cell(1022, 8172, 'r'), cell(1008, 9180, 'r'), cell(994, 10174, 'r')};
    QString line = QStringLiteral("\\tblstart1");
    line += tableRow(table, head1,
                     {vnEn(en, "Số", "No"), vnEn(en, "Tên", "Point name"), vnEn(en, "Tọa độ", "Coordinates"), vnEn(en, "Độ cao", "Elev(m)"),
                      vnEn(en, "Sai số vị trí điểm", "Rms error")},
                     true);
    line += tableRow(table, head2,
                     {en ? QString() : QStringLiteral("TT"), en ? QString() : QStringLiteral("điểm"), vnEn(en, "X (m)", "North(m)"),
                      vnEn(en, "Y (m)", "East(m)"), "h (m)", vnEn(en, "mx (m)", "N.err"), vnEn(en, "my (m)", "E.err"),
                      vnEn(en, "mh (m)", "El.err"), vnEn(en, "mp (m)", "P.err")},
                     true);
    const TThongsogh limits = GetGioihanchung(o.Tieuchuan);
    // Kept apart because the figure lists new points before fixed ones, whatever their order in
    // the table.
    std::vector<const TPointGPS*> newPoints, fixedPoints;
    int number = 0;
    for (TPointGPS* point : points) {
        TPointGPS& p = *point;
        QString mx, my, mp;
        // A missing Mx marks a fixed point, but only if the errors were readable; without the
        // second test a point with unread errors would be shown as fixed.
        const bool fixedPoint = isMissing(p.Mx) && !p.ErrorsUnknown;
        if (p.ErrorsUnknown) {
            // A point whose errors could not be read is not a fixed point.
            newPoints.push_back(&p);
            // Components that are present are still printed, but the total stays "?" even when
            // both are, and p.Mp is left untouched.
            const QString unknown = QStringLiteral("?");
            mx = isMissing(p.Mx) ? unknown : fixed(p.Mx, 7, L);
            my = isMissing(p.My) ? unknown : fixed(p.My, 7, L);
            mp = unknown;
        } else if (!fixedPoint) {
            // With Mx = 0.003 and My = 0.004 this gives 0.005; a missing My counts as 0, so Mp
            // then equals the size of Mx. The value is written into the point in r, where Bang7
            // finds it for the smallest and largest position error.
            p.Mp = std::sqrt(p.Mx * p.Mx + (isMissing(p.My) ? 0.0 : p.My * p.My));
            newPoints.push_back(&p);
            mx = fixed(p.Mx, 7, L);
            my = isMissing(p.My) ? dashes() : fixed(p.My, 7, L);
            mp = (p.Mp > limits.MpCF ? red() : QString()) + fixed(p.Mp, 7, L);
        } else {
            fixedPoints.push_back(&p);
            mx = my = mp = dashes();
        }
        const QString xText = fixed(p.Xf, 3, L), yText = fixed(p.Yf, 3, L);
        QString hText, mhText;
        // The height needs both a number in Htc and a text sH that reads as one; otherwise both
        // height cells stay blank. The error then depends on smH: "FIXED", "?" or a missing Mh
        // gives dashes, a number prints Mh, in red above mhcf, and other text leaves the cell
        // empty.
        if (!isMissing(p.Htc) && readsAsNumber(p.sH)) {
            hText = fixed(p.Htc, 8, L);
            const QString smH = p.smH.trimmed();
            if (smH == QLatin1String("FIXED") || smH == QLatin1String("?") || isMissing(p.Mh))
                mhText = dashes();
            else if (readsAsNumber(smH))
                mhText = (p.Mh > limits.mhcf ? red() : QString()) + fixed(p.Mh, 7, L);
        }
        // Comes after the choice above because it overrides it: here even dashes would say
        // something about errors that were not read.
        if (o.PMBientap == QLatin1String("HGO") && !r.HgoHeightErrorsRead)
            mhText.clear();
        // The name goes in unescaped, since this line is plain text and not RTF. A point without a
        // height keeps its last tab, so the line still has four fields. Lines follow the table's
        // order, not the figure's.
        out.pointFileLines << p.T1 + QLatin1Char('\t') + xText + QLatin1Char('\t') + yText + QLatin1Char('\t') + hText;
        line += tableRow(table, body, {QString::number(++number), esc(p.T1), xText, yText, hText, mx, my, mhText, mp}, false);
    }
    doc.Add(line + kEnd);

    if (o.PMBientap != QLatin1String("XYH")) {
        QString stem = o.EFileKQ.trimmed();
        const qsizetype dot = stem.lastIndexOf(QLatin1Char('.'));
        // A dot counts as the start of an extension only after the last slash: "out.d/net.rtf"
        // becomes "out.d/net", while "out.d/net" stays whole. Without a dot the index is -1 and
        // nothing is cut.
        if (dot > stem.lastIndexOf(QLatin1Char('/')))
            stem.truncate(dot);
        r.GnssXyhFileName = stem + QStringLiteral(".XYH");
    }
    // With the XYH setting this is the name r already held; otherwise it is the one just built
    // from the result file.
    out.pointFileName = r.GnssXyhFileName;

    plane_engine::NetworkFigure& f = out.figure;
    // The two counts are the key to the arrays below: the first newCount entries are new points,
    // the next fixedCount are fixed ones.
    f.newCount = int(newPoints.size());
    f.fixedCount = int(fixedPoints.size());
    QStringList withoutHeight;
    // This order sets the numbers Bang7 uses for the sides. With A fixed and B and C new, names
    // holds B, C, A, so the side A-B becomes the pair 3, 1.
    for (const auto* part : {&newPoints, &fixedPoints})
        for (const TPointGPS* p : *part) {
            f.names.push_back(p->T1);
            f.x.push_back(p->Xf);
            f.y.push_back(p->Yf);
            // The figure file holds a number for every height: a point
            // without a normal height gets 0 there, and the report says so.
            const bool height = !isMissing(p->Htc) && std::isfinite(p->Htc);
            // A value is added even without a height, because names, x, y and h are matched by
            // position and must stay equally long.
            f.h.push_back(height ? p->Htc : 0.0);
            if (!height)
                withoutHeight << p->T1;
        }
    if (!withoutHeight.isEmpty())
        r.Notes << QStringLiteral("Sơ đồ lưới (.vel): %1 điểm không có độ cao thường, độ cao ghi 0: %2.")
                       .arg(withoutHeight.size())
                       .arg(withoutHeight.join(QStringLiteral(", ")));
}

} // namespace gnss_report
