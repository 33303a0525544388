/*
 * Converts the rows of a point grid from its old block of columns to its new one, with one engine
 * for each family of jobs. An engine finds its columns from the header, then reads, converts and
 * writes row by row, with the job code in Matinh choosing the path. The run state carries
 * progress: a stop stores the row not yet done in Dong, so a later call with the same state goes
 * on from there, and a completed run sets it back to 2. Rows without a usable point are skipped
 * and their result cells left alone.
 */
#include "datum/engines.h"

#include "datum/plane_scaling.h"
#include "datum/projection/transverse_mercator.h"
#include "datum/zones.h"
#include "platform/core/numtext.h"

#include <cmath>

namespace datum {

namespace {

// An inclusive range test on the system codes, so the numeric order of the constants matters: a
// code added between the two ends also gets the range marks of checkPlane.
bool isNational(int system) { return system >= kSystemVN2000 && system <= kSystemHN72; }

// R1 is the first result column; the second and third results go to R1 + 1 and R1 + 2.
struct Layout {
    TBlockColumns old;
    int R1 = 0;
    int columnCount = 0;
    bool valid = false;
};

Layout layoutOf(const TCellTable& t, bool needH)
{
    Layout l;
    const QStringList& h = t.header();
    l.old = FineColCu(h);
    int names = 0;
    for (const QString& s : h)
        if (s.trimmed() == kHeaderName)
            ++names;
    l.R1 = l.old.newBlock + 1;
    l.columnCount = int(h.size());
    // A column of 0 or below counts as not found. The height column is demanded only with needH.
    // Callers give up with NothingToDo on an invalid layout before they touch a row.
    l.valid = names >= 2 && l.old.name > 0 && l.old.X > 0 && l.old.Y > 0 && (!needH || l.old.H > 0);
    return l;
}

QString number(double v, int decimals, int width) { return fixedText(v, decimals, width); }

// The new meridian: L01, or the zone of the point's longitude (degrees).
double newMeridian(const TEngineContext& ctx, double longitudeRadians)
{
    // Decided point by point, so with the automatic meridian rows of one table can be projected on
    // different meridians; other targets share the one L01.
    if (ctx.automaticWgsMeridian && ctx.newSystem == kSystemWGS84)
        return GetL0(longitudeRadians * kDegreesPerRadian, ctx.newZoneId);
    return ctx.code.L01;
}

// Marks the result cells but changes no value, so an out-of-range result stays in the table. For a
// national system a Y of 99999 is marked in column R1 + 1, while 100000 passes; X is judged by its
// size and marked in R1.
void checkPlane(const TEngineContext& ctx, int row, int R1, double X, double Y, TCellMarks& marks)
{
    if (!isNational(ctx.newSystem))
        return;
    if (Y < 100000.0 || Y > 1600000.0)
        marks.mark(R1 + 1, row, kMsgYOutOfZone);
    if (X > 9999999.0)
        marks.mark(R1, row, kMsgNorthPole);
    else if (X < -9999999.0)
        marks.mark(R1, row, kMsgSouthPole);
}

// Scale from height h1 to h2 about (0, 500000), earth radius r.
void scale(double x, double y, double r, double dH, double& X, double& Y)
{
    // With equal heights the point is copied as it is, so no rounding enters.
    if (dH == 0.0) {
        X = x;
        Y = y;
        return;
    }
    ChuyenToado2Dcamui(0.0, kFalseEasting, x, y, r, dH, X, Y);
}

bool stopped(const platform::StopFlag* stop, TRunState& run, int row)
{
    // Asked before the row is read, so the stored row is still wholly undone and a resumed run
    // starts with it. A null flag means the run cannot be stopped.
    if (stop && platform::pollStop(*stop)) {
        run.Dong = row;
        return true;
    }
    return false;
}

} // namespace

// Conversions that stay on one ellipsoid, BKCu and E2Cu: between plane, geodetic and earth-centred
// coordinates, or from one meridian and scale factor to another. Plane input goes through latitude
// and longitude even for XYtoXY, since that is where the meridian can change.
RunResult TinhChuyenCungHe(TCellTable& t, TEngineContext& ctx, TCellMarks& marks, TRunState& run,
                           const platform::StopFlag* stop)
{
    const Layout l = layoutOf(t, false);
    if (!l.valid)
        return RunResult::NothingToDo;
    const QString& m = ctx.code.Matinh;
    const TConversionSettings& s = ctx.settings;
    const TCaseCode& code = ctx.code;
    TReadContext rc{ctx.oldSystem, ctx.sourceAngles, &ctx.code};
    const int d = code.Tpdai;
    // Rows 0 and 1 are headings. A new state starts at row 2, a resumed one at the row it stored.
    run.Dong = std::max(run.Dong, 2);
    for (int row = run.Dong; row < t.rowCount(); ++row) {
        if (stopped(stop, run, row))
            return RunResult::Stopped;
        const int R1 = l.R1;
        if (m == "XYtoBL" || m == "XYtoXY" || m == "XYtoXYZ") {
            double X, Y, H;
            bool hasH = false;
            DocToadoXYH(t, row, l.old, rc, marks, X, Y, H, &hasH);
            if (isMissing(X) || isMissing(Y))
                continue;
            // Set only once the row has a usable point, so it names the last row that got as far
            // as conversion.
            run.LineTF = row;
            if (m == "XYtoBL") {
                double x1, y1, B, L;
                // The point is first brought from height HCCu to HCMoi, and the inverse projection
                // then works at HCMoi. With heights 10 and 110 the scaling is over 100.
                scale(X, Y, s.BKCu + s.HCCu, s.HCMoi - s.HCCu, x1, y1);
                XYtoBL(s.BKCu, s.E2Cu, x1, y1, ctx.code.L0, ctx.code.Heso, s.HCMoi, B, L);
                // XYtoBL gives degrees while formatResultAngle takes radians; the angles of
                // XYZtoBLH further down are radians already and go in directly.
                t.setCell(R1, row, formatResultAngle(B * kRadiansPerDegree, code.angle, "N"));
                t.setCell(R1 + 1, row, formatResultAngle(L * kRadiansPerDegree, code.angle, "E"));
            } else if (m == "XYtoXY") {
                double B, L, x2, y2, X3, Y3;
                XYtoBL(s.BKCu, s.E2Cu, X, Y, ctx.code.L0, ctx.code.Heso, s.HCCu, B, L);
                const double Lr = L * kRadiansPerDegree;
                // Back to the plane at the old height with the new meridian and factor Heso1; the
                // change to the new height is a separate scaling afterwards.
                BLtoXY(s.BKCu, s.E2Cu, B * kRadiansPerDegree, Lr, newMeridian(ctx, Lr), code.Heso1, s.HCCu, x2, y2);
                scale(x2, y2, s.BKCu + s.HCCu, s.HCMoi - s.HCCu, X3, Y3);
                t.setCell(R1, row, number(X3, d, 11));
                t.setCell(R1 + 1, row, number(Y3, d, 10));
                checkPlane(ctx, row, R1, X3, Y3, marks);
            } else {
                double B, L, Xg, Yg, Zg;
                XYtoBL(s.BKCu, s.E2Cu, X, Y, ctx.code.L0, ctx.code.Heso, s.HCCu, B, L);
                // A point without a height is placed on the ellipsoid, at height 0.
                s.BLHtoXYZ(B * kRadiansPerDegree, L * kRadiansPerDegree, hasH ? H : 0.0, Xg, Yg, Zg);
                t.setCell(R1, row, number(Xg, d, 9));
                t.setCell(R1 + 1, row, number(Yg, d, 9));
                t.setCell(R1 + 2, row, number(Zg, d, 9));
            }
        } else if (m == "BLtoXY" || m == "BLtoXYZ") {
            double Bp, Lp, H;
            DocGocBLH(t, row, l.old, rc, marks, Bp, Lp, H);
            if (isMissing(Bp) || isMissing(Lp))
                continue;
            run.LineTF = row;
            const double B = PackedDmsToRad(Bp), L = PackedDmsToRad(Lp);
            if (m == "BLtoXY") {
                double x, y, X, Y;
                // Angles have no plane height of their own, so the point is projected at height 0
                // and then scaled over the whole of HCMoi.
                BLtoXY(s.BKCu, s.E2Cu, B, L, newMeridian(ctx, L), code.Heso1, 0.0, x, y);
                checkPlane(ctx, row, R1, x, y, marks);
                scale(x, y, s.BKCu, s.HCMoi, X, Y);
                t.setCell(R1, row, number(X, d, 10));
                t.setCell(R1 + 1, row, number(Y, d, 10));
            } else {
                double Xg, Yg, Zg;
                s.BLHtoXYZ(B, L, H, Xg, Yg, Zg);
                t.setCell(R1, row, number(Xg, d, 9));
                t.setCell(R1 + 1, row, number(Yg, d, 9));
                t.setCell(R1 + 2, row, number(Zg, d, 9));
            }
        } else if (m == "XYZtoBL" || m == "XYZtoXY") {
            double X, Y, Z;
            bool hasZ = false;
            DocToadoXYH(t, row, l.old, rc, marks, X, Y, Z, &hasZ);
            // Z of 0 is a point on the equator; only an empty or faulty Z is missing.
            if (isMissing(X) || isMissing(Y) || !hasZ)
                continue;
            run.LineTF = row;
            double B, L, H;
            s.XYZtoBLH(X, Y, Z, B, L, H);
            if (m == "XYZtoBL") {
                t.setCell(R1, row, formatResultAngle(B, code.angle, QStringLiteral("Bắc")));
                t.setCell(R1 + 1, row, formatResultAngle(L, code.angle, QStringLiteral("Đông")));
                t.setCell(R1 + 2, row, number(H, d, 10));
            } else {
                double x, y, Xp, Yp;
                BLtoXY(s.BKCu, s.E2Cu, B, L, newMeridian(ctx, L), code.Heso1, 0.0, x, y);
                scale(x, y, s.BKCu, s.HCMoi, Xp, Yp);
                t.setCell(R1, row, number(Xp, d, 11));
                t.setCell(R1 + 1, row, number(Yp, d, 10));
                t.setCell(R1 + 2, row, number(H, d, 10));
            }
        } else {
            // The branches depend on the job code alone, so an unknown code ends the run at its
            // first row with nothing written.
            return RunResult::NothingToDo;
        }
    }
    run.Dong = 2;
    return RunResult::Completed;
}

// Jobs that need no geodesy: earth-centred coordinates are copied as text and angles are rewritten
// in the chosen format. The layout must have a height column even for BLtoBL.
RunResult TinhChuyenCungHeBL_XYZ(TCellTable& t, TEngineContext& ctx, TCellMarks& marks, TRunState& run,
                                 const platform::StopFlag* stop)
{
    const Layout l = layoutOf(t, true);
    if (!l.valid)
        return RunResult::NothingToDo;
    run.Dong = std::max(run.Dong, 2);
    for (int row = run.Dong; row < t.rowCount(); ++row) {
        if (stopped(stop, run, row))
            return RunResult::Stopped;
        if (t.cell(l.old.X, row).trimmed().isEmpty())
            continue;
        run.LineTF = row;
        if (ctx.code.Matinh == "XYZtoXYZ") {
            // Copies three neighbouring columns, so Y and Z must directly follow X in the old
            // block.
            for (int k = 0; k < 3; ++k)
                t.setCell(l.R1 + k, row, t.cell(l.old.X + k, row));
        } else if (ctx.code.Matinh == "BLtoBL") {
            // An empty text means the angle could not be read. Its source cell is then marked and
            // its result cell left alone, while the other angle of the row is still written.
            const QString B = FormatGocKQ(t.cell(l.old.X, row), ctx.sourceAngles, ctx.code.angle, "N");
            const QString L = FormatGocKQ(t.cell(l.old.Y, row), ctx.sourceAngles, ctx.code.angle, "E");
            if (B.isEmpty())
                marks.select(l.old.X, row, kMsgLatitudeBad);
            else
                t.setCell(l.R1, row, B);
            if (L.isEmpty())
                marks.select(l.old.Y, row, kMsgLongitudeBad);
            else
                t.setCell(l.R1 + 1, row, L);
        } else {
            return RunResult::NothingToDo;
        }
    }
    run.Dong = 2;
    return RunResult::Completed;
}

// Conversion between datums. Whatever the input, the point becomes earth-centred on the old datum,
// goes through XYZtoXYZ and, with UTM set, a second transformation, and is then written in the
// output form. A new input kind therefore only has to fill Xc, Yc and Zc.
RunResult TinhChuyenKhacHe(TCellTable& t, TEngineContext& ctx, TCellMarks& marks, TRunState& run,
                           const platform::StopFlag* stop)
{
    const Layout l = layoutOf(t, true);
    const QString& m = ctx.code.Matinh;
    if (!l.valid || !m.contains(QStringLiteral("to")))
        return RunResult::NothingToDo;
    // The job's code read once: what the old side holds, what the new one gets.
    enum class In { BLH, XYH, XYZ, Other };
    enum class Out { XYZ, BLH, Plane };
    const QString inText = m.section(QStringLiteral("to"), 0, 0), outText = m.section(QStringLiteral("to"), 1);
    // The code splits at "to": XYHtoBLH gives In::XYH and Out::BLH. An unknown input ends the run,
    // whereas an output text other than XYZ or BLH means plane coordinates.
    const In input = inText == QLatin1String("BLH")   ? In::BLH
                     : inText == QLatin1String("XYH") ? In::XYH
                     : inText == QLatin1String("XYZ") ? In::XYZ
                                                      : In::Other;
    const Out output = outText == QLatin1String("XYZ") ? Out::XYZ : outText == QLatin1String("BLH") ? Out::BLH : Out::Plane;
    const QString north = QStringLiteral("N"), east = QStringLiteral("E");
    const TConversionSettings& s = ctx.settings;
    const TCaseCode& code = ctx.code;
    TReadContext rc{ctx.oldSystem, ctx.sourceAngles, &ctx.code};
    const int d = code.Tpdai;
    // The third result column is optional: with R1 at 6 the table needs at least 9 columns, 0 to
    // 8, for it to be written.
    const bool hasR3 = l.columnCount > l.R1 + 2;
    run.Dong = std::max(run.Dong, 2);
    for (int row = run.Dong; row < t.rowCount(); ++row) {
        if (stopped(stop, run, row))
            return RunResult::Stopped;
        double Xc = 0, Yc = 0, Zc = 0;  // earth-centred on the old datum
        if (input == In::BLH || input == In::XYH) {
            double B, L, H;
            if (input == In::BLH) {
                double Bp, Lp;
                DocGocBLH(t, row, l.old, rc, marks, Bp, Lp, H);
                if (isMissing(Bp) || isMissing(Lp))
                    continue;
                B = PackedDmsToRad(Bp);
                L = PackedDmsToRad(Lp);
            } else {
                double X, Y;
                DocToadoXYH(t, row, l.old, rc, marks, X, Y, H);
                if (isMissing(X) || isMissing(Y))
                    continue;
                XYtoBL(s.BKCu, s.E2Cu, X, Y, ctx.code.L0, ctx.code.Heso, s.HCCu, B, L);
                // XYtoBL gives degrees and BLHtoXYZ takes radians; the angles read in the other
                // branch are radians by now.
                B *= kRadiansPerDegree;
                L *= kRadiansPerDegree;
            }
            s.BLHtoXYZ(B, L, H, Xc, Yc, Zc);
        } else if (input == In::XYZ) {
            bool hasZ = false;
            DocToadoXYH(t, row, l.old, rc, marks, Xc, Yc, Zc, &hasZ);
            if (isMissing(Xc) || isMissing(Yc) || !hasZ)
                continue;
        } else {
            return RunResult::NothingToDo;
        }
        run.LineTF = row;
        double X1, Y1, Z1;
        s.XYZtoXYZ(Xc, Yc, Zc, X1, Y1, Z1);
        if (code.UTM) {
            // X1, Y1 and Z1 receive the second result, so its input is held in separate variables.
            const double x = X1, y = Y1, z = Z1;
            s.XYZ1toXYZ1(x, y, z, X1, Y1, Z1);
        }
        double r3 = 0;
        int r3Decimals = d, r3Width = 10;
        if (output == Out::XYZ) {
            t.setNumberCell(l.R1, row, X1, d, 10);
            t.setNumberCell(l.R1 + 1, row, Y1, d, 10);
            r3 = Z1;
        } else {
            double B1, L1, H1;
            s.XYZtoBLH(X1, Y1, Z1, B1, L1, H1);
            if (output == Out::BLH) {
                t.setAngleCell(l.R1, row, B1, code.angle, north);
                t.setAngleCell(l.R1 + 1, row, L1, code.angle, east);
            } else {
                double x, y, X, Y;
                // Projected on the new ellipsoid at height HCCu, then scaled by the difference to
                // HCMoi.
                BLtoXY(s.BKMoi, s.E2Moi, B1, L1, newMeridian(ctx, L1), code.Heso1, s.HCCu, x, y);
                scale(x, y, s.BKCu + s.HCCu, s.HCMoi - s.HCCu, X, Y);
                t.setNumberCell(l.R1, row, X, d, 10);
                t.setNumberCell(l.R1 + 1, row, Y, d, 10);
                checkPlane(ctx, row, l.R1, X, Y, marks);
            }
            r3 = H1;
            r3Width = 8;
        }
        // Written with its row, so a stopped run never leaves X and Y without their height.
        if (hasR3)
            t.setNumberCell(l.R1 + 2, row, r3, r3Decimals, r3Width);
    }
    run.Dong = 2;
    return RunResult::Completed;
}

// Conversion to, from and between construction systems, in two passes: the first finds the
// centroid of the readable points, the second converts about the chosen origin. The origin must be
// the same for all rows, so it is settled before the first result is written.
RunResult Tinhchuyenhecongtrinh(TCellTable& t, TEngineContext& ctx, TCellMarks& marks, TRunState& run,
                                const platform::StopFlag* stop)
{
    const Layout l = layoutOf(t, false);
    if (!l.valid)
        return RunResult::NothingToDo;
    TReadContext rc{ctx.oldSystem, ctx.sourceAngles, &ctx.code};
    run.LineTF = 0;
    run.Dong = std::max(run.Dong, 2);
    // Centroid of every point of the table, whatever row a resumed run starts at.
    long double sx = 0, sy = 0;
    int count = 0;
    for (int row = 2; row < t.rowCount(); ++row) {
        double X, Y;
        TCellMarks scratch;  // the conversion pass marks the same cells
        DocToadoXY(t, row, l.old, rc, scratch, X, Y);
        if (!isMissing(X) && !isMissing(Y)) {
            sx += X;
            sy += Y;
            ++count;
        }
    }
    // Without a single readable point the run ends here, even when the origin was typed in.
    if (count == 0) {
        ctx.Xg = ctx.Yg = 0;
        return RunResult::NothingToDo;
    }
    TConversionSettings& s = ctx.settings;
    // Written into the caller's settings, so the radius stays changed after the call.
    s.BKCu = kConstructionEarthRadius;
    const double r = s.BKCu + s.HCCu;
    double X0 = 0, Y0 = kFalseEasting;
    // Choice 1 takes the centroid: X values of 100 and 300 give 200. Choice 2 takes the typed
    // origin, with 0 for a text that is no number. Other choices keep X 0 and the false easting.
    if (ctx.originChoice == 1) {
        X0 = double(sx / count);
        Y0 = double(sy / count);
    } else if (ctx.originChoice == 2) {
        X0 = platform::parseDoubleOr(ctx.EditTTX.trimmed(), 0.0);
        Y0 = platform::parseDoubleOr(ctx.EditTTY.trimmed(), 0.0);
    }
    const QString& m = ctx.code.Matinh;
    const int d = ctx.code.Tpdai;
    for (int row = run.Dong; row < t.rowCount(); ++row) {
        if (stopped(stop, run, row))
            return RunResult::Stopped;
        double X, Y, X2, Y2;
        DocToadoXY(t, row, l.old, rc, marks, X, Y);
        if (isMissing(X) || isMissing(Y))
            continue;
        run.LineTF = row;
        // The height step changes sign with the job: heights HCCu 10 and HCMoi 110 pass 100 for
        // KXYtoCTXY and CTXYtoCTXY, and -100 for CTXYtoKXY.
        if (m == "KXYtoCTXY")
            XY_XYCT(X0, Y0, X, Y, r, ctx.code.Heso, s.HCMoi - s.HCCu, X2, Y2);
        else if (m == "CTXYtoKXY")
            XYCT_XY(X0, Y0, X, Y, r, ctx.code.Heso1, s.HCCu - s.HCMoi, X2, Y2);
        else if (m == "CTXYtoCTXY")
            XYCT_XYCT(X0, Y0, X, Y, r, 1.0, s.HCMoi - s.HCCu, X2, Y2);
        else
            return RunResult::NothingToDo;
        t.setCell(l.R1, row, number(X2, d, 11));
        t.setCell(l.R1 + 1, row, number(Y2, d, 10));
    }
    // The origin is handed back only by a completed run; a stopped one leaves Xg and Yg as they
    // were.
    ctx.Xg = X0;
    ctx.Yg = Y0;
    run.Dong = 2;
    return RunResult::Completed;
}

} // namespace datum
