#pragma once
// The cross sections drawn by "Vẽ TDTN": the width-clipped point lists of a
// stake, its drawing list from the outermost left point over the centre to
// the outermost right point, and the free layout that places the sections in
// columns of rows, each over its own even datum, with its ground line, the
// station, stake-name and datum labels.
//
// The placement works on plain values (SectionRun, SectionGeometry) so that
// it can be checked without drawing; the drawing pieces take a Canvas.

#include "profile/drawing/profile_sheet.h"

#include <QString>

#include <utility>
#include <vector>

namespace profile {
struct TTDTN;
class ProfileDocument;
}

namespace profile_drawing {

// The centre-shifted set as "_DT" files of the document's kind (with
// " Save file dịch tim khi chạy") and the ticked stakes as "_Bo.dcf" (with
// " Ghi số liệu các cọc chỉ vẽ trắc ngang"), the ".dpf" beside it copied.
void WriteShiftedAndTickedSets(profile::ProfileDocument& d);
// The width-clipped set as "_C" files of the document's kind ("_C.dpf" and
// "_C.dcf", "_C.dcfx" or "_C.ntd"), asked for by "Ghi file chiều rộng vẽ".
void WriteClippedSet(profile::ProfileDocument& d);

// The layers, text styles and (for split sections) the dashed line type of
// the cross sections.
void AddSectionLayers(Canvas& c);

// The stake's derived point sets from its measured points: the interpolated
// lists (copies of the measured ones) and the centre-shifted lists (the same
// points measured from a centre moved by Off, Hdt the ground there).
void BuildSectionSets(profile::TTDTN& t);
// The centre-shifted lists alone, from the interpolated lists as they stand.
void BuildShiftedCentreSet(profile::TTDTN& t);
void ShiftSectionCentre(profile::TTDTN& t);

// The stake's width-clipped lists (dsct, dhct, Cdct and the right ones) from
// its centre-shifted points: a side reaching past `width` ends exactly at it, the
// cut point without a code. Returns the section's height range, m.
double ClipSectionSides(profile::TTDTN& t, double width);

// ds, h, c, Id, Itim, Htim, Hmax, Hmin and Dh of the stake from its clipped lists.
void PrepareSectionPoints(profile::TTDTN& t);

// The datum level of a free-layout section: an even whole number of metres
// below its lowest point, with a margin by the section's paper span.
double FreeSectionDatum(double hmin, double spanPaper);

// The layout values of one cross-section run (paper mm unless said).
struct SectionRun {
    double hs = 200, vs = 200;       // scale denominators
    double halfWidth = 35;           // ground width of one side, m
    double columnSpan = 380;         // "K/cách cột trắc ngang"
    double columnWidth = 0;
    double shiftX = 0;
    double maxPaperHeight = 0;       // tallest section
    double rowSpacing = 0;           // fixed row step, m; 0 automatic
    int rows = 3;                    // sections per column
    int across = 0;                  // sections per column span; 0 free layout
    bool split = false;
    bool oneColumn = false;          // sheets one below the other
    int joinDistance = 0;            // K, whole metres
    double startX = 0, startY = 0;   // first column's centre line and datum line
    double x = 0, y = 0;             // the section being placed
    double bandHeight = 24, headerSpan = 40;
};

// The paper places of one free-layout section.
struct SectionGeometry {
    int n = 0;
    std::vector<double> X{0.0}, Y{0.0}, LabelX{0.0};
    double Datum = 0, Hmax = 0, HminPaper = 0, LowY = 0;
    double centreX = 0, centreY = 0;
    int centre = 0;
    double divergentX = 0, divergentY = 0;
    // Join points of a split section and the last point of the first piece,
    // the first of the second.
    double splitLeftX = 0, splitLeftY = 0, splitRightX = 0, splitRightY = 0;
    int splitLeftIndex = 1, splitRightIndex = 0;
};

void ComputeSectionColumnWidth(SectionRun& r);
SectionGeometry ComputeSectionGeometry(const SectionRun& r, const profile::TTDTN& t, double textSize);
// Moves the insertion point on after section k of n.
void AdvanceSectionPosition(SectionRun& r, int k, int n);

// Labels L spread against their points X (both 1-based, ascending) so that
// no two stand closer than the text size allows, anchored at `anchor`.
void SpreadSectionLabels(const std::vector<double>& X, std::vector<double>& L, int n, int anchor, double size);

// "Km:1+234.50"; upper-cased unless `plain`.
QString sectionStationText(double lt, int decimals, bool plain);
// The caption ("Cọc:", "STAKE:", "Cọc(Stake):") by the drawing language (0 Vietnamese, 1 English,
// 2 both) and the trimmed, upper-cased name.
QString sectionStakeNameText(const QString& name, int language);
// "MSS= 8" (plain) or "MSS: 8.00".
QString sectionDatumText(double level, bool plain);
// "1/200", the scale in at least three characters.
QString sectionScaleText(double scale);

} // namespace profile_drawing

namespace profile_drawing {

// ---- sections on framed sheets

// One sheet column: sections Idt .. Ict of the working list (1-based), Rt
// their heights plus 5 mm between each two.
struct SheetColumn {
    int Id = 0, Idt = 1, Ict = 0;
    double Rt = 0;
};

// The stake's datum level Mss (even, or the fixed datum) and its drawn
// height Dh in paper mm, band table `q` included, for frames of height FH.
// Dh must hold Hmax − Hmin (m) on entry, as PrepareSectionPoints leaves it.
void ComputeSheetSectionDatum(profile::TTDTN& t, double vs, double FH, double q, bool fixed, double fixedDatum);

// The join points of a split sheet section, K whole metres either side of the
// centre: TTt, TTp (first point of the second piece, last of the first) and
// the ground heights ht, Hp there.
void FindSheetJoinPoints(profile::TTDTN& t, int K);

// The datum steps of a sheet section taller than its frame FH (Dh paper mm,
// band table q): IdssT, MssT, Tsst on the left and IdssP, MssP, Tssp on the
// right, each step drawn against a datum of its own so that it fits.
void SetSectionDatumSteps(profile::TTDTN& t, double vs, double FH, double q);

// The sections of `list` (entry 0 unused) stacked into sheet columns of at
// most FH; sets every stake's Idk (1 on the last of a column).
std::vector<SheetColumn> BuildSheetColumns(const std::vector<profile::TTDTN*>& list, double FH);

// X0, Y0, X, Y, Xd, X1, y1 of every listed stake: column p at startX + p ×
// (column width + 5), its sections stacked upward from startY and centred in the frame.
void ComputeSheetSectionGeometry(const SectionRun& r, const std::vector<profile::TTDTN*>& list,
                                 const std::vector<SheetColumn>& columns, double FH, double textSize);

// The frames of one run: drawn after the last section of a sheet column,
// one per `across` columns, and the closing frame of a partly filled group.
struct SheetFrames {
    double W = 380, FH = 280, q = 24, SY = 0, b = 0;
    int across = 1;
    int drawn = 0;
    double frameX = 0, frameY = 0;
    void afterSection(Canvas& c, const profile::TTDTN& t);
    void close(Canvas& c);
};

} // namespace profile_drawing

namespace profile_drawing {

// ---- the pieces drawn over each section's ground line

// One section as its pieces see it, in either layout: the points (1-based,
// entry 0 unused), the label places, the datum line and the two pieces of a
// split section.
struct SectionView {
    int n = 0;
    std::vector<double> X{0.0}, Y{0.0}, L{0.0};   // paper places and label X
    std::vector<double> ds{0.0}, h{0.0};          // offsets and heights, m
    QStringList c{QString()};                     // point codes
    int m = 1;                                    // centre point
    double Yd = 0;                                // datum line
    double cx = 0, cy = 0;                        // centre point on the ground line
    double px = 0, py = 0;                        // divergent centre
    double Mss = 0, Htop = 0;                     // datum level and top height, m
    double lt = 0;                                // chainage of the stake
    double hs = 200, vs = 200;                    // scale denominators
    double bandHeight = 24;                       // the table under the datum line
    bool sheet = false;
    bool split = false;
    int rightIndex = 0, leftIndex = 0;            // last point of the first piece, first of the second
    double shift = 0;                             // the second piece's offset
    double leftX = 0, leftY = 0, rightX = 0, rightY = 0;  // join points
    // A sheet section taller than its frame: its datum steps move the points.
    const profile::TTDTN* stepped = nullptr;
};

// The view of a free-layout section and of a sheet section.
SectionView freeSectionView(const SectionRun& r, const SectionGeometry& g, const profile::TTDTN& t);
SectionView sheetSectionView(const SectionRun& r, const profile::TTDTN& t, double FH);

// The paper Y of point p of a stepped sheet section against its own step's
// datum, and the Y of the break mark at a step boundary (0 none).
struct StepShift {
    double y = 0, breakY = 0;
};
StepShift ShiftPointForDatumStep(const profile::TTDTN& t, int p, double y, double vs);

// The carriageways of the old road from the point codes (1-based), the
// centre at m: (first, last) point pairs, only those to draw.
std::vector<std::pair<int, int>> SelectOldRoadRanges(const QStringList& codes, int n, int m);

// Heights of the elevation ruler: whole metres from the datum to the top, even.
int SectionRulerHeight(double htop, double mss);

// The texts of the section rows and marks.
QString sectionNumberText(double x, int decimals);   // at least 3 characters
QString sectionCurveLabel(double radius, int decimals);

// The pieces, each into the canvas's drawing; the run calls them in this
// order for every drawn section.
void DrawSectionNotesView(Canvas& c, const SectionView& v);
void DrawSectionDistancesView(Canvas& c, const SectionView& v);
void DrawSectionElevationsView(Canvas& c, const SectionView& v);
void DrawSectionGridView(Canvas& c, const SectionView& v);
void DrawSectionRulersView(Canvas& c, const SectionView& v);
void DrawSectionCentreMarksView(Canvas& c, const SectionView& v, const QString& supportFolder);
void DrawSectionCurveMarksView(Canvas& c, const SectionView& v, const std::vector<CurveElement>& curves, int joinDistance);
void DrawSectionOldRoadView(Canvas& c, const SectionView& v);
void DrawSectionJoinMarksView(Canvas& c, const SectionView& v, int joinDistance);

// The centre-line mark at (x, y) over the datum line Yd.
void drawCentreLineMark(Canvas& c, double x, double y, double yd);

} // namespace profile_drawing
