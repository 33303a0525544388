// Culvert profiles: the cross section of every culvert stake read from its
// left end to its right end and drawn as a small profile with the profile's
// bands, side by side below the main profile, each with its title.

#include "profile/drawing/drawing_settings.h"
#include "profile/drawing/profile_sheet.h"
#include "profile/editor/profile_document.h"

#include "platform/cad/document.h"
#include "platform/core/numtext.h"
#include "platform/grid/grid_model.h"

#include <algorithm>
#include <cmath>

namespace profile_drawing {

// Splits a chainage in metres into whole kilometres and the rest: 1234.5 gives 1 and 234.5. Adding
// 0.0 turns the negative zero that trunc returns for -500 into plain zero, so no stray minus sign
// is printed.
QString culvertChainageText(double lt, int decimals)
{
    const double km = std::trunc(lt / 1000);
    const double m = (lt / 1000 - km) * 1000;
    return QStringLiteral("KM:") + platform::formatFixed(km + 0.0, 0) + QStringLiteral("+ ") +
           platform::formatFixed(m, decimals, 3);
}

// Fills the shared stake list s with one cross section, from the far left point through the centre
// to the far right point, and returns the stake's name and chainage. Index 0 of the side arrays is
// not read.
bool ProfileDrawing::BuildCulvertProfileStakes(const profile::TTDTN& t, QString& name, QString& chainage)
{
    const bool zero = TSTDTN().CheckBox20;
    name = t.Ten;
    chainage = culvertChainageText(t.lt, drawingValues().DrawingDecimals);
    // The shortest of the three arrays sets how many left points can be read: sizes 4, 4 and 3
    // give m = 2. An empty array gives 0 and not -1.
    const int m = std::max(
        0, int(std::min({t.drawing().dsdtt.size(), t.drawing().dhdtt.size(), size_t(t.drawing().Cddtt.size())})) - 1);
    const int r = std::max(
        0, int(std::min({t.drawing().dsdtp.size(), t.drawing().dhdtp.size(), size_t(t.drawing().Cddtp.size())})) - 1);
    // Running distances from the centre, with the centre itself at index 0. Left steps of 3 and 2
    // make CL 0, 3, 5.
    std::vector<double> CL(size_t(m) + 1, 0.0), CR(size_t(r) + 1, 0.0);
    for (int k = 1; k <= m; ++k)
        CL[size_t(k)] = CL[size_t(k - 1)] + t.drawing().dsdtt[size_t(k)];
    for (int k = 1; k <= r; ++k)
        CR[size_t(k)] = CR[size_t(k - 1)] + t.drawing().dsdtp[size_t(k)];
    s.clear();
    int n = 0;
    // Runs from the outermost point inwards so that chainages rise along the list. With CL 0, 3, 5
    // the left points get 0 and 2 and the centre 5; with the centre as zero they get -5, -3 and 0.
    for (int k = m; k >= 1; --k) {
        ++n;
        s.append(QString::number(n) + QLatin1Char('T'), zero ? -CL[size_t(k)] : CL[size_t(m)] - CL[size_t(k)],
                 t.drawing().dhdtt[size_t(k)], t.drawing().Cddtt[k]);
    }
    ++n;
    s.append(t.Ten, zero ? 0 : CL[size_t(m)], t.Hdt, zero ? QString() : QStringLiteral("Tim tuyen"));
    for (int k = 1; k <= r; ++k) {
        ++n;
        // The centre took a number of its own, so n - 1 continues the count of the left side:
        // after 1T and 2T the first right point is 3P.
        s.append(QString::number(n - 1) + QLatin1Char('P'), zero ? CR[size_t(k)] : CL[size_t(m)] + CR[size_t(k)],
                 t.drawing().dhdtp[size_t(k)], t.drawing().Cddtp[k]);
    }
    // A centre without side points has no length to draw, and the caller skips it.
    return s.n > 1;
}

// Draws the chosen culverts from left to right, reusing the profile's own members: s, the scales
// Tl1 and Tl2, and CulvertProfileMode. s is rebuilt for each culvert and cleared after it, and the
// scales are put back at the end.
void ProfileDrawing::DrawCulvertProfiles(profile::ProfileDocument& d)
{
    if (!canvas)
        return;
    const DrawingValues& v = drawingValues();
    const DrawingSettings& ts = TSTDTN();
    CulvertProfileMode = true;
    if (ts.CheckBox5)
        StartLengthSummary();
    CulvertLengthTotal = 0;
    ClearProfileArrays();
    const RunHost& h = runHost();
    double x0 = h.picked ? h.pickX : 1000;
    // With a picked point the row starts 3000 units below it, otherwise at (1000, 2000).
    const double y0 = h.picked ? h.pickY - 3000 : 2000;
    const double th = v.CulvertHorizontalScale > 0 ? v.CulvertHorizontalScale : 100;
    const double tv = v.CulvertVerticalScale > 0 ? v.CulvertVerticalScale : 100;
    // The bands read the run's scales; the culverts draw with their own.
    const double keep1 = Tl1, keep2 = Tl2;
    Tl1 = th, Tl2 = tv;
    platform::cad::CadDocument& doc = canvas->document();
    doc.beginBulkLoad();
    int culverts = 0;
    // Without a culvert column no stake is a culvert.
    for (int i = 1; d.ColC > 0 && i < int(d.ListTDTN.size()); ++i) {
        const profile::TTDTN& t = d.ListTDTN[size_t(i)];
        bool on = false;
        if (!t.CheckTN || !d.GridTracdoc.getCheckBoxState(d.ColC, i, &on) || !on)
            continue;
        QString name, chainage;
        if (!BuildCulvertProfileStakes(t, name, chainage)) {
            ClearProfileArrays();
            continue;
        }
        // Only culverts that are really drawn move the origin, so skipped stakes leave no gap. The
        // default spacing of 1200 puts them at 1000, 2200, 3400.
        if (++culverts > 1)
            x0 += v.CulvertProfileSpacing;
        canvas->ClearVertices();
        s.mss.reset();
        ChooseProfileDatum();
        ComputeProfilePaperCoordinates(th, tv, x0, y0);
        DrawProfileBands(th, tv, x0);
        DrawProfileEndChainages();
        const int n = s.n;
        // Last chainage minus first, since the list counts from 1. As a difference it is the same
        // whether zero lies at the left end or at the centre.
        if (ts.CheckBox5)
            CulvertLengthTotal += s.chainages[size_t(n)] - s.chainages[1];
        if (!ts.CheckBox20) {
            // "TRẮC DỌC CỐNG CỌC: …, LÝ TRÌNH: …" in the TCVN3 bytes of the .Vn fonts.
            static const QString head = QString::fromLatin1("TR\xbe" "C D\xe4" "C C\xe8" "NG C\xe4" "C: ");
            static const QString mid = QString::fromLatin1(", L\xfd TR\xd7" "NH: ");
            canvas->AddLayer(QStringLiteral("Tieudecong"), 7);
            canvas->AddTStyle(QStringLiteral("TextTDC"), QStringLiteral("VnshxH"));
            canvas->SetCurLayerByName(QStringLiteral("Tieudecong"));
            canvas->SetCurColor(256);
            canvas->SetCurTStyleByName(QStringLiteral("TextTDC"));
            // The title stands 50 units above the middle stake; five stakes give stake 2.
            const int mIdx = std::max(1, n / 2);
            canvas->AddText2(head + name + mid + chainage, s.X[size_t(mIdx)], s.Y[size_t(mIdx)] + 50, 0, 1, 5, 1, 0, 0);
        }
        ClearProfileArrays();
    }
    doc.endBulkLoad();
    doc.setModified(true);
    // The scales go back only after the last culvert, because the band drawing inside the loop
    // reads them.
    Tl1 = keep1, Tl2 = keep2;
    CulvertProfileMode = false;
}

} // namespace profile_drawing
