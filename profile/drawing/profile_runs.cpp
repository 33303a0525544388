// The profile runs: the whole route on one profile, or cut into sheets by a
// real length or at the marked stakes, in the order the page calls them.

#include "profile/drawing/drawing_settings.h"
#include "profile/drawing/hydrology.h"
#include "profile/drawing/profile_sheet.h"
#include "profile/editor/profile_document.h"

#include "common/names.h"
#include "platform/cad/document.h"
#include "platform/grid/grid_model.h"

namespace profile_drawing {

namespace {

// Scanning starts at 1 because entry 0 of ListTDTN is a placeholder, and stops at the second named
// stake.
bool hasTwoNamedStakes(const profile::ProfileDocument& d)
{
    int named = 0;
    for (size_t i = 1; i < d.ListTDTN.size(); ++i)
        if (!d.ListTDTN[i].Ten.isEmpty() && ++named >= 2)
            return true;
    return false;
}

void tell(const QString& text)
{
    if (runHost().report)
        runHost().report(text);
}

} // namespace

// The values are copied before takeSettings derives the scales from the same parameters. Failures
// left from an earlier run are dropped, so endRun reports only this one.
void ProfileDrawing::beginRun()
{
    // The page's copies of the form's values win at draw time.
    const ProfileDrawingParameters& p = DrawingParameters();
    DrawingValues& v = drawingValues();
    v.DrawingDecimals = p.decimals;
    v.WriteCurveElementFile = p.curveFile ? 1 : 0;
    v.DrawingLanguage = p.languageCode;
    v.ProfileSheetUsableLength = p.languageLength;
    takeSettings();
    unwritten.clear();
}

void ProfileDrawing::endRun()
{
    if (!unwritten.isEmpty())
        tell(QStringLiteral("Không ghi được tệp tin: ") + unwritten.join(QStringLiteral(", ")));
    unwritten.clear();
}

void ProfileDrawing::DrawLongitudinalProfile(profile::ProfileDocument& d)
{
    if (!hasTwoNamedStakes(d))
        return;
    platform::cad::CadDocument* doc = runHost().drawing;
    if (!doc)
        return;
    beginRun();
    if (TSTDTN().CheckBox2)
        LoadHydrologyBeside(d.FileNameDCF);
    // The canvas is a local object, so the member pointing to it has to be reset on both ways out
    // of the run.
    Canvas cv(*doc);
    canvas = &cv;
    ProfileLengthTotal = 0;
    if (TSTDTN().CheckBox5)
        StartLengthSummary();
    doc->beginBulkLoad();
    try {
        cv.ClearVertices();
        const RunHost& h = runHost();
        const double x0 = h.picked ? h.pickX : 1000, y0 = h.picked ? h.pickY : 5000;
        if (DrawingParameters().profileKind == 0) {
            DrawWholeRouteProfile(d, x0, y0, Tl1, Tl2);
        } else {
            // These tables need the entire route, while a sheet keeps just its own stakes in s.
            // They are therefore written first, and s is emptied again before the cutting starts.
            if (drawingValues().WriteCurveElementFile == 1 || TSTDTN().CheckBox6) {
                CollectProfileStakes(d);
                BuildCurveElementTable(d);
                WriteNovaProfileTable(::StripFileExt(d.FileNameDCF) + QStringLiteral("Nova.xle"));
                ClearProfileArrays();
            }
            DrawCutProfiles(d);
        }
    } catch (...) {
        // Closes the bulk load before passing the error on, so that beginBulkLoad and endBulkLoad
        // stay paired.
        ClearProfileArrays();
        doc->endBulkLoad();
        canvas = nullptr;
        throw;
    }
    ClearProfileArrays();
    doc->endBulkLoad();
    doc->setModified(true);
    canvas = nullptr;
    endRun();
}

void ProfileDrawing::DrawCutProfiles(profile::ProfileDocument& d)
{
    if (runHost().cutAtMarks)
        DrawProfileSheetsByMarks(d);
    else
        DrawProfileSheetsByLength(d);
}

// The datum is chosen before the coordinates, which measure heights from it, and the curves are
// collected before their band is drawn. With mss reset, the route keeps one datum throughout.
void ProfileDrawing::DrawWholeRouteProfile(profile::ProfileDocument& d, double xdau, double ydau, double tl1, double tl2)
{
    CollectProfileStakes(d);
    // No named stake with data: nothing to draw.
    if (s.n < 1)
        return;
    ChooseProfileDatum();
    ProfileLengthTotal = 0;
    s.mss.reset();
    ComputeProfilePaperCoordinates(tl1, tl2, xdau, ydau);
    DrawProfileBands(tl1, tl2, xdau);
    DrawProfileEndChainages();
    const DrawingSettings& ts = TSTDTN();
    if (ts.CheckBox5)
        ProfileLengthTotal += s.chainages[s.n] - s.chainages[1];
    BuildCurveElementTable(d);
    DrawCurveBand(xdau, tl1);
    ProfileEndX = s.X[s.n];
    if (!s.curves.empty() && ts.CheckBox6)
        WriteNovaProfileTable(::StripFileExt(d.FileNameDCF) + QStringLiteral("Nova.xle"));
    if (ts.CheckBox12)
        DrawProfileGrid();
    if (ts.CheckBox15)
        DrawProfileRuler();
    if (ts.CheckBox2)
        DrawWaterMarks(xdau, ydau, tl1, tl2, s.chainages[1], s.chainages[s.n], s.Datum);
}

void ProfileDrawing::DrawProfileSheets(profile::ProfileDocument& d, bool byMarks)
{
    auto& L = d.ListTDTN;
    platform::GridModel& g = d.GridTracdoc;
    // Ticks in the grid overwrite CheckCC only when the column carries this title; otherwise the
    // flags already in the list decide. They are read before CheckStakeOrder, because sorting
    // moves a stake together with its flag.
    if (byMarks && g.cell(profile::kColCat, 0).trimmed() == QStringLiteral("Cắt"))
        for (int i = 1; i < int(L.size()); ++i) {
            bool on = false;
            L[i].CheckCC = g.getCheckBoxState(profile::kColCat, i, &on) && on;
        }
    CheckStakeOrder(d);
    s.clear();
    const RunHost& h = runHost();
    double x0 = h.picked ? h.pickX : 1000;
    const double y0 = h.picked ? h.pickY : 5000;
    // Taken after the order check, since StakeIndex is a row number that sorting would change.
    const std::vector<CurveElement> elements = CollectCurveElements(d);
    std::vector<int> named;
    for (int i = 1; i < int(L.size()); ++i)
        if (!L[i].Ten.isEmpty())
            named.push_back(i);
    if (named.empty())
        return;
    const ProfileDrawingParameters& p = DrawingParameters();
    const double cut = p.realLength;
    double sheetStart = 0;
    // The last named stake is left out of the loop: it closes the final sheet whether it is marked
    // or not.
    for (size_t k = 0; k + 1 < named.size(); ++k) {
        const profile::TTDTN& t = L[named[k]];
        s.append(t.Ten, t.lt, t.Hdt, t.Desp);
        if (k == 0) {
            sheetStart = t.lt;
            continue;
        }
        const double cur = t.lt;
        bool ends;
        if (byMarks) {
            ends = t.CheckCC;
        } else {
            const double next = L[named[k + 1]].lt;
            // Ends the sheet at the last stake within the cut length: with a cut of 334 and a
            // start at 0, stakes at 300 and 340 end it at 300.
            ends = cur - sheetStart == cut || (cur - sheetStart < cut && next - sheetStart > cut);
        }
        if (ends) {
            drawSheet(d, x0, y0, elements, &g, false);
            s.clear();
            // The stake that closed this sheet also opens the next, so neighbouring sheets join
            // without a gap.
            s.append(t.Ten, t.lt, t.Hdt, t.Desp);
            sheetStart = cur;
            x0 += p.paperLength;
        }
    }
    const profile::TTDTN& last = L[named.back()];
    s.append(last.Ten, last.lt, last.Hdt, last.Desp);
    drawSheet(d, x0, y0, elements, &g, true);
    s.clear();
}

// Expects the sheet's stakes in s. An engaged mss lets ComputeDatumSteps change the datum along a
// framed sheet.
void ProfileDrawing::drawSheet(profile::ProfileDocument&, double x0, double y0, const std::vector<CurveElement>& elements,
                               platform::GridModel* grid, bool last)
{
    canvas->ClearVertices();
    ChooseProfileDatum();
    if (runHost().framed)
        s.mss.emplace();
    else
        s.mss.reset();
    ComputeProfilePaperCoordinates(Tl1, Tl2, x0, y0);
    DrawProfileBands(Tl1, Tl2, x0);
    DrawProfileEndChainages();
    const DrawingSettings& ts = TSTDTN();
    const int n = s.n;
    if (ts.CheckBox5)
        ProfileLengthTotal += s.chainages[n] - s.chainages[1];
    if (ts.CheckBox12)
        DrawProfileGrid();
    if (ts.CheckBox15)
        DrawProfileRuler();
    if (ts.CheckBox2)
        DrawWaterMarks(x0, y0, Tl1, Tl2, s.chainages[1], s.chainages[n], s.Datum);
    if (last)
        ProfileEndX = s.X[n];
    s.curves.clear();
    // Each element is copied, so the list shared by the sheets stays unchanged. Start and End must
    // be computed before the range tests; a curve from 280 to 320 passes them on both sides of a
    // cut at 300.
    for (CurveElement e : elements) {
        ComputeCurveElement(e, grid);
        if (e.End < s.chainages[1])
            continue;
        if (e.Start > s.chainages[n])
            break;
        s.curves.push_back(e);
    }
    DrawCurveBand(x0, Tl1);
    s.curves.clear();
}

// The static object lives until the program ends; runs installed earlier are kept.
void installProfileDrawing()
{
    static ProfileDrawing drawing;
    if (!installedRuns())
        installRuns(&drawing);
}

} // namespace profile_drawing
