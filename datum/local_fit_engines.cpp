/*
 * Runs the two table conversions, VN2000 or WGS-84 to HN72 and back, row by row. A row is read by
 * the old kind, brought to plane coordinates in the 105 degree zone of the common points,
 * converted by a local fit of its own, and then taken to the requested meridian, kind and datum
 * before it is written beside the source columns. Rows without a usable source are skipped, and a
 * row whose fit fails is marked and skipped, so one bad row does not end the run. `run.Dong`
 * carries the row to resume from between calls.
 */
#include "datum/local_fit_engines.h"

#include "datum/plane_scaling.h"
#include "datum/projection/transverse_mercator.h"
#include "datum/zones.h"
#include "platform/core/numtext.h"

#include <cmath>

namespace datum {

namespace {

constexpr double kDeg = kRadiansPerDegree;

// The tolerance of 1e-12 radians is a few micrometres on the ground, enough to absorb rounding in
// the conversion from degrees.
bool isMeridian105(double L0) { return std::fabs(L0 - 105.0 * kDeg) < 1e-12; }

struct Columns {
    TBlockColumns old;
    int R = 0;  // the second name column; results go to R+1..R+3
    bool hasR3 = false;
    bool valid = false;
};

Columns columnsOf(const TCellTable& t)
{
    Columns c;
    c.old = FineColCu(t.header());
    int names = 0;
    for (const QString& h : t.header())
        if (h.trimmed() == kHeaderName)
            ++names;
    c.R = c.old.newBlock;
    // The third result column is optional: with R = 4 it is column 7, so the header needs at least
    // 8 entries.
    c.hasR3 = int(t.header().size()) > c.R + 3;
    // Two name columns are required, one for the source block and one for the result block. An
    // index of 0 counts as not found.
    c.valid = names >= 2 && c.old.name > 0 && c.old.X > 0 && c.old.Y > 0;
    return c;
}

QString number(double v, int d) { return platform::formatFixed(v, d); }

// Source point of a row, read by the old kind: plane X, Y (or geodetic B, L in
// radians for BL/XYZ input with `geodetic` set) and H. False when missing.
struct Source {
    double X = 0, Y = 0, H = 0;
    double B = 0, L = 0;
    bool geodetic = false;
};

bool readSource(const TCellTable& t, int row, const Columns& c, TEngineContext& ctx, TCellMarks& marks, Source& s)
{
    TReadContext rc{ctx.oldSystem, ctx.sourceAngles, &ctx.code};
    const TConversionSettings& st = ctx.settings;
    if (ctx.oldKind == kKindXY) {
        // A missing height does not reject a plane row; only X and Y are needed for the fit.
        DocToadoXYH(t, row, c.old, rc, marks, s.X, s.Y, s.H);
        return !isMissing(s.X) && !isMissing(s.Y);
    }
    if (ctx.oldKind == kKindBL) {
        double Bp, Lp;
        DocGocBLH(t, row, c.old, rc, marks, Bp, Lp, s.H);
        if (isMissing(Bp) || isMissing(Lp))
            return false;
        // The cells give packed degrees, minutes and seconds; B and L are kept in radians from
        // here on, as the projection calls expect.
        s.B = PackedDmsToRad(Bp);
        s.L = PackedDmsToRad(Lp);
        s.geodetic = true;
        return true;
    }
    double X, Y, Z;
    bool hasZ = false;
    // Z is read through the height slot. Unlike a height it cannot be left out, because latitude
    // and height both depend on it, so hasZ decides whether the row is used.
    DocToadoXYH(t, row, c.old, rc, marks, X, Y, Z, &hasZ);
    if (isMissing(X) || isMissing(Y) || !hasZ)
        return false;
    geocentricToGeodetic(st.BKCu, st.DodetCu, X, Y, Z, s.B, s.L, s.H);
    s.geodetic = true;
    return true;
}

void writeAngles(TCellTable& t, int row, int R, double B, double L, const TCaseCode& code)
{
    t.setCell(R + 1, row, formatResultAngle(B, code.angle, "N"));
    t.setCell(R + 2, row, formatResultAngle(L, code.angle, "E"));
}

// The fit of one row; false (with the row marked) when the common points cannot serve it.
bool fitRow(TLocalFit& local, const CommonPointList& points, double X, double Y, const TEngineContext& ctx,
            bool OKChuyen, const QString& ma, int row, int column, TCellMarks& marks, double& X2, double& Y2)
{
    // Too few points or a singular fit concerns this row alone, so the failure becomes a mark on
    // the cell. X2 and Y2 are then unset, and the caller must skip the row.
    try {
        double x1, y1;
        local.XacdinhesoVN2000HN72(points, X, Y, ctx.code.L0, ctx.code.Heso, OKChuyen, ma, x1, y1);
        local.convert(x1, y1, X2, Y2);
        return true;
    } catch (const platform::Failure& e) {
        marks.mark(column, row, e.message());
        return false;
    }
}

} // namespace

RunResult TinhchuyenVN2000toHN72VQ(TCellTable& t, TEngineContext& ctx, const CommonPointList& points,
                                   TCellMarks& marks, TRunState& run, const platform::StopFlag* stop)
{
    // Checked before the loop so that an empty list raises one failure instead of a mark on every
    // row.
    if (points.empty())
        platform::fail(kNoCommonPoints);
    const Columns c = columnsOf(t);
    if (!c.valid)
        return RunResult::NothingToDo;
    const TConversionSettings& s = ctx.settings;
    const int d = ctx.code.Tpdai;
    const bool oldWgs = ctx.oldSystem == kSystemWGS84;
    const bool oldVn = ctx.oldSystem == kSystemVN2000;
    // Only a 6 degree zone on 105 degrees already matches the common points. A 3 degree zone on
    // the same meridian has another scale and still has to be reprojected.
    const bool okChuyen0 = !(ctx.oldZoneId == 1 && isMeridian105(ctx.code.L0D));
    const bool outputSwitch = !isMeridian105(ctx.code.L01);
    TLocalFit local;
    run.LineTF = 0;
    // Data rows start at index 2; a larger value is where a stopped run left off.
    run.Dong = std::max(run.Dong, 2);
    for (int row = run.Dong; row < t.rowCount(); ++row) {
        if (stop && platform::pollStop(*stop)) {
            // This row has not been processed yet, so the next call starts with it and loses
            // nothing.
            run.Dong = row;
            return RunResult::Stopped;
        }
        Source src;
        if (!readSource(t, row, c, ctx, marks, src))
            continue;
        bool OKChuyen = okChuyen0;
        double X = src.X, Y = src.Y, H = src.H;
        // XacdinhesoVN2000HN72 unprojects with height 0, so coordinates on a projection surface at
        // HCCu must first be reduced to the ellipsoid. WGS-84 input skips this because its XYtoBL
        // call below takes HCCu itself.
        if (!src.geodetic && oldVn && s.HCCu != 0.0)
            ChuyenToado2Dcamui(0, kFalseEasting, X, Y, s.BKCu + s.HCCu, -s.HCCu, X, Y);
        if (src.geodetic && oldVn) {
            BLtoXY(s.BKCu, s.E2Cu, src.B, src.L, kCommonPointMeridian, kScale6DegreeZone, 0, X, Y);
            // The point is now in the common zone, and a second reprojection from L0 would move it
            // away.
            OKChuyen = false;
        }
        run.LineTF = row;
        if (oldWgs) {
            double B = src.B, L = src.L;
            if (!src.geodetic) {
                XYtoBL(s.BKCu, s.E2Cu, src.X, src.Y, ctx.code.L0, ctx.code.Heso, s.HCCu, B, L);
                B *= kDeg;
                L *= kDeg;
            }
            double Xc, Yc, Zc, x1, y1, z1;
            // WGS-84 input goes through geocentric coordinates to apply the datum shift, since the
            // common points know only VN2000. The shift also changes the height, and H takes the
            // new value.
            geodeticToGeocentric(s.BKCu, s.E2Cu, B, L, src.H, Xc, Yc, Zc);
            s.XYZtoXYZ(Xc, Yc, Zc, x1, y1, z1);
            geocentricToGeodetic(s.BKCu, s.DodetCu, x1, y1, z1, B, L, H);
            BLtoXY(s.BKCu, s.E2Cu, B, L, kCommonPointMeridian, kScale6DegreeZone, 0, X, Y);
            OKChuyen = false;
        }
        double X7, Y7;
        if (!fitRow(local, points, X, Y, ctx, OKChuyen, kVN2000toHN72, row, c.old.X, marks, X7, Y7))
            continue;
        if (ctx.newKind == kKindXY) {
            double Xo = X7, Yo = Y7;
            // The fit gives HN72 on 105 degrees with scale 1, so only a different output meridian
            // calls for another projection.
            if (outputSwitch) {
                double B, L;
                XYtoBL(s.BKMoi, s.E2Moi, X7, Y7, kCommonPointMeridian, 1.0, 0, B, L);
                BLtoXY(s.BKMoi, s.E2Moi, B * kDeg, L * kDeg, ctx.code.L01, 1.0, 0, Xo, Yo);
            }
            t.setCell(c.R + 1, row, number(Xo, d));
            t.setCell(c.R + 2, row, number(Yo, d));
            // Only the WGS-84 route computes a new height; for VN2000 plane output the height cell
            // is left as it is.
            if (oldWgs && c.hasR3)
                t.setCell(c.R + 3, row, number(H, d));
        } else {
            double B, L;
            XYtoBL(s.BKMoi, s.E2Moi, X7, Y7, kCommonPointMeridian, 1.0, 0, B, L);
            if (ctx.newKind == kKindBL) {
                writeAngles(t, row, c.R, B * kDeg, L * kDeg, ctx.code);
                if (c.hasR3)
                    t.setCell(c.R + 3, row, number(H, d));
            } else {
                double Xg, Yg, Zg;
                geodeticToGeocentric(s.BKMoi, s.E2Moi, B * kDeg, L * kDeg, H, Xg, Yg, Zg);
                t.setCell(c.R + 1, row, number(Xg, d));
                t.setCell(c.R + 2, row, number(Yg, d));
                if (c.hasR3)
                    t.setCell(c.R + 3, row, number(Zg, d));
            }
        }
    }
    // A finished run goes back to the first data row, so the next call converts the whole table
    // again.
    run.Dong = 2;
    return RunResult::Completed;
}

RunResult TinhchuyenHN72toVN2000VQ(TCellTable& t, TEngineContext& ctx, const CommonPointList& points,
                                   TCellMarks& marks, TRunState& run, const platform::StopFlag* stop)
{
    if (points.empty())
        platform::fail(kNoCommonPoints);
    const Columns c = columnsOf(t);
    if (!c.valid)
        return RunResult::NothingToDo;
    const TConversionSettings& s = ctx.settings;
    const int d = ctx.code.Tpdai;
    // HN72 has scale 1 whatever the zone width, so here the meridian alone decides.
    const bool okChuyen0 = !isMeridian105(ctx.code.L0D);
    // The fit gives VN2000 in the 6 degree zone of 105 degrees, and any other zone or meridian
    // needs a reprojection.
    const bool outputSwitch = !(ctx.newZoneId == 1 && isMeridian105(ctx.code.L01));
    const bool newWgs = ctx.newSystem == kSystemWGS84;
    TLocalFit local;
    run.LineTF = 0;
    run.Dong = std::max(run.Dong, 2);
    for (int row = run.Dong; row < t.rowCount(); ++row) {
        if (stop && platform::pollStop(*stop)) {
            run.Dong = row;
            return RunResult::Stopped;
        }
        Source src;
        if (!readSource(t, row, c, ctx, marks, src))
            continue;
        bool OKChuyen = okChuyen0;
        double X = src.X, Y = src.Y;
        if (!src.geodetic && s.HCCu != 0.0)
            ChuyenToado2Dcamui(0, kFalseEasting, X, Y, s.BKCu + s.HCCu, -s.HCCu, X, Y);
        if (src.geodetic) {
            // Geodetic input is projected straight into the HN72 zone of the common points, with
            // scale 1 rather than the 0.9996 of the VN2000 side.
            BLtoXY(s.BKCu, s.E2Cu, src.B, src.L, kCommonPointMeridian, 1.0, 0, X, Y);
            OKChuyen = false;
        }
        run.LineTF = row;
        double X2, Y2;
        if (!fitRow(local, points, X, Y, ctx, OKChuyen, kHN72toVN2000, row, c.old.X, marks, X2, Y2))
            continue;
        double H = src.H;
        // The fitted values can be written directly only for plane VN2000 output in the common
        // zone without a projection height. Any other target starts from latitude and longitude.
        const bool needGeodetic = newWgs || ctx.newKind != kKindXY || outputSwitch || s.HCMoi != 0.0;
        if (!needGeodetic) {
            t.setCell(c.R + 1, row, number(X2, d));
            t.setCell(c.R + 2, row, number(Y2, d));
            continue;
        }
        double B, L;
        XYtoBL(s.BKMoi, s.E2Moi, X2, Y2, kCommonPointMeridian, kScale6DegreeZone, 0, B, L);
        B *= kDeg;
        L *= kDeg;
        double Xg = 0, Yg = 0, Zg = 0;
        if (newWgs) {
            double x0, y0, z0;
            geodeticToGeocentric(s.BKMoi, s.E2Moi, B, L, H, x0, y0, z0);
            // The shift runs after the fit in this direction, because the fit ends in VN2000. B,
            // L, H and the geocentric values are all replaced, so each output kind below gets
            // WGS-84.
            s.XYZtoXYZ(x0, y0, z0, Xg, Yg, Zg);
            s.XYZtoBLH(Xg, Yg, Zg, B, L, H);
        } else if (ctx.newKind == kKindXYZ) {
            geodeticToGeocentric(s.BKMoi, s.E2Moi, B, L, H, Xg, Yg, Zg);
        }
        if (ctx.newKind == kKindXY) {
            double meridian = ctx.code.L01;
            if (newWgs && ctx.automaticWgsMeridian)
                meridian = GetL0(L / kDeg, ctx.newZoneId);
            double Xo, Yo;
            BLtoXY(s.BKMoi, s.E2Moi, B, L, meridian, ctx.code.Heso1, s.HCMoi, Xo, Yo);
            t.setCell(c.R + 1, row, number(Xo, d));
            t.setCell(c.R + 2, row, number(Yo, d));
            if (newWgs && c.hasR3)
                t.setCell(c.R + 3, row, number(H, d));
        } else if (ctx.newKind == kKindBL) {
            writeAngles(t, row, c.R, B, L, ctx.code);
            if (c.hasR3)
                t.setCell(c.R + 3, row, number(H, d));
        } else {
            t.setCell(c.R + 1, row, number(Xg, d));
            t.setCell(c.R + 2, row, number(Yg, d));
            if (c.hasR3)
                t.setCell(c.R + 3, row, number(Zg, d));
        }
    }
    run.Dong = 2;
    return RunResult::Completed;
}

} // namespace datum
