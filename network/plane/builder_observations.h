#pragma once
// Observations from coordinates ("Tạo tệp BSMB"): from the builder's
// coordinate list and figure, the angles and distances a survey of the
// figure would measure (carried from the projection plane back to measured
// values by the plane page's reduction settings) and, when the points have
// heights, the height differences with their levelling lengths. Written as
// <name>.mb (current layout), <name>.ini, <name>.dc and <name>.h, earlier
// <name>.mb and <name>.dc kept as <file>.~N~.
//
// Angles in radians clockwise; distances in metres; Y east with the false
// easting of 500000 m.

#include "network/plane/builder_core.h"
#include "network/plane/plane_document.h"

#include <QString>
#include <functional>

namespace plane {

// The reduction fields the run copies from the plane page (DocThongsoCaichinh).
struct BuilderReductions {
    double Heso = 1.0;    // projection scale factor k0
    int Gauss = 0;        // 1: no projection correction of angles or distances
    double Hellip = 0;    // height of the surface distances are reduced to (m)
    double TLc = 1.1;     // levelling length (km) per kilometre of side
    double Htbkd = 0;     // mean height of the area (m)
    int RadioGroup3 = 2;  // the page's distance reduction
    int RadioGroup9 = 0;  // heights: 0 mean of the area, 1 per point
    int RadioGroup32 = 1; // height of a side: 0 first point, 1 mean
};

// DocThongsoCaichinh. A box that holds no number ends the run with
// platform::Failure naming the box.
BuilderReductions DocThongsoCaichinh(const BuilderSettings& builder, const PlaneSettings& page, double hellip = 0);

// TinhGocCaichinh: the measured angle at M clockwise from L to R (radians,
// [0, 2π)) whose grid value the coordinates give: the arc-to-chord
// correction is taken off as the plane engine adds it back.
double TinhGocCaichinh(const BuilderReductions& r, double XL, double YL, double XM, double YM, double XR, double YR);
// The measured distance A -> B whose grid value the coordinates give.
double ReducedDistance(const BuilderReductions& r, const TPointMB& a, const TPointMB& b);
// GetHcanh, CaichinhDocao, CaichinhGauss (distance reductions).
double GetHcanh(const BuilderReductions& r, double Ha, double Hb);
double CaichinhDocao(const BuilderReductions& r, double* c, double D, double Hc);
double CaichinhGauss(const BuilderReductions& r, double* c, double D, double Ya, double Yb);

// What the command needs of the windows around it.
struct TinhnguocHooks {
    // The plane page's save question; false ends the command (Cancel).
    std::function<bool()> askSavePlaneDocument;
    // The builder's save dialog for an unnamed document; false: cancelled.
    std::function<bool(BuilderDocument&)> saveBuilderAs;
    // Opens the written <name>.mb in the plane page.
    std::function<void(const QString&)> openInPlanePage;
};

struct TinhnguocResult {
    bool written = false;
    QString mbFile, dcFile, hFile, iniFile;
    QString mbBackup, dcBackup; // where earlier files went, when there were any
};

// Tinhnguoc: the plane page's save question, the settings, the generator of
// the builder's figure kind, the files, then the plane page opens <name>.mb.
// Fewer than three points end the command with platform::Failure; Cancel at
// the question or a cancelled save dialog with platform::Abort. A failed
// write is reported with platform::Failure. `page` is the plane page's
// document: its settings drive the reductions (RadioGroup9 may switch to per
// point heights) and its FileName becomes <name>.mb.
TinhnguocResult Tinhnguoc(BuilderDocument& doc, PlaneDocument& page, const TinhnguocHooks& hooks);

} // namespace plane
