#pragma once
// The two least-squares adjustments of a levelling network and the files
// they leave beside the document.
//
// AdjustLevellingConstrained: the fixed points are held, the new points
// adjusted. It works in centimetres (heights and differences in metres times
// 100) with weights 1000/L (L in metres) or 1/N, and iterates until every
// correction is at most 1e-5 cm (the second pass, the network being linear).
// m0 = sqrt([pvv] / (m - n)) / 100 in metres per km (or per set-up); the
// error of a height is m0 sqrt(Q(k,k)), of a height difference
// m0 sqrt(|Q(a,a) + Q(b,b) - 2 Q(a,b)|).
//
// AdjustLevellingFree: the fixed points are base points of a monitoring
// network, in millimetres. With two or more of them every point is unknown
// and the datum is the pseudo-observation "sum of the corrections of the
// stable base points = 0" with weight 1000; a base point whose shift from
// its given height exceeds the stability standard (StabilityLimit, mm) is
// judged unstable and left out of the datum, and the passes (at most 100)
// go on until the new points stand still and the datum no longer changes.
// When every base point exceeds the standard, only the worst stays out.
// m0 = sqrt([pvv] / (m - (PointCount - 1))) in millimetres (one datum
// defect). With one base point it is held, and one pass is made.
//
// Without a redundant observation the user may stop; going on gives the
// heights with m0 and every error undefined (NaN).

#include "network/levelling/levelling_host.h"

namespace levelling {

// The test of an adjusted levelling network, with the plane run's statistics
// (plane_engine/global_test.h): the global test of m0 against the a-priori
// error of unit weight, and the standardised residual of every section.
// The a-priori error is a third of the closure criterion (the criterion of
// a class is the largest misclosure it allows per km or per set-up, three
// times the error of a section of unit weight). `unitPerMm`: the run's
// height unit in millimetres (10 constrained, 1 free). Called after the
// inversion, with heights and differences still in the run's unit. Fills
// run.state.results.test and testLines; when the network fails, the warning
// goes to sErr and the user may stop the run.
void TestLevellingAdjustment(LevellingRun& run, int n, int redundancy, double unitPerMm);

void AdjustLevellingConstrained(LevellingRun& run);
void AdjustLevellingFree(LevellingRun& run);

// The heights file: the document name with ".h" for its last extension; one
// line per point, the fixed points first (in their order), then the new
// points: the name, six blanks, a tab and the height in metres,
// fixed(h, 3, d) with d the height decimals (at least 3 when the result unit
// is millimetres, so the file never rounds to whole metres). `toMetres`
// turns the run's heights into metres. Not written for a document that was
// never saved (no folder). Returns the path written, or empty.
QString WriteLevellingHeightsFile(LevellingRun& run, double toMetres);

// The monitoring-cycle height file beside the document (free adjustment):
// UTF-8 with byte-order mark, CR LF; line 1 the project name, line 2 the
// date "dd/mm/yyyy", then the base points and the new points as the name, a
// tab and fixed(h, 13, 6) in metres. The latest cycle file of the folder
// and its subfolders (the greatest date on its second line; the first in
// name order among equal dates) is rewritten when it is at most
// CycleFileDays old; otherwise the next number starts beside it ("CK_5.hh"
// is followed by "CK_6.hh", never over an existing file). The first is
// "CK_1.hh". Nothing is written for a document never saved (the user is
// told). Returns the path written, or empty.
QString WriteCycleHeightFile(LevellingRun& run, const QString& documentName);

// The errors of the heights 1..n (m0 sqrt(Q(k,k))) and of every height
// difference, in the unit of m0 (NaN when m0 is).
void EvaluateLevellingErrors(LevellingRun& run, double m0, int n);

// What the page gets back of an adjustment or a design (LevellingResults):
// the factors turn the run's heights, differences and errors into metres.
void KeepLevellingResults(LevellingRun& run, double heightToMetres, double differenceToMetres, double errorToMetres,
                          double m0Metres, int redundancy, int n, int passes);

// Data read in metres for a constrained computation, turned into the
// millimetres of the free one (heights, fixed heights, differences).
void ToMillimetres(SharedAdjustmentData& data);

// The unknowns of a free computation with B = FixedCount base points:
// PointCount = NewCount + B and FigureNewCount the new points; with two or
// more base points every point becomes unknown (NewCount = PointCount). The
// base points' given heights are kept, none is left out of the datum yet.
void PrepareFreeUnknowns(LevellingRun& run);

// A constrained computation without new points: sErr := `text`, and the
// question whether to go on with the free method (`hint`). Yes: the page's
// method of the task becomes "Tự do", the data turn into millimetres, and
// true comes back (the caller runs the free method).
bool OfferFreeMethod(LevellingRun& run, LevellingTask task, const QString& caption, const QString& text,
                     const QString& hint);

// The summary texts of the constrained methods and the designs: the plain
// values each report label is followed by (metres, or millimetres by the
// error unit; fixed(v, 4, Tpss)). `undefined`: without redundancy.
void SetPlainSummaryTexts(LevellingRun& run, double m0Metres, double errorToMetres, bool undefined);

} // namespace levelling
