/*
 * Works back from known coordinates to the measurements that would give them and writes these as
 * the plane page's input files. Tinhnguoc gathers the settings in a BuilderReductions, lists the
 * points and goes through either the angle and side tables or, for a single traverse, the point
 * list in order. TinhGocCaichinh turns grid azimuths into an angle, and ReducedDistance chains the
 * height and projection corrections from grid length to ground length. The measurement lines are
 * gathered in memory before the .mb, .dc and .h files are written; bad input or a refused question
 * ends the run by an exception.
 */
#include "network/plane/builder_observations.h"

#include "common/angles.h"
#include "common/names.h"
#include "common/plane_geometry.h"
#include "network/plane/plane_file.h"
#include "platform/core/dialogs.h"
#include "platform/core/errors.h"
#include "platform/core/file_io.h"
#include "platform/core/numtext.h"

#include <QFile>
#include <QFileInfo>

#include <cmath>

namespace plane {

namespace {

constexpr double kTwoPi = 6.283185307179586476925286766559;
constexpr double kR = geometry_constants::kEarthRadius;

double boxNumber(const QString& text, const QString& box)
{
    bool ok = false;
    const double v = platform::parseDouble(text.trimmed(), &ok);
    if (!ok)
        platform::fail(QStringLiteral("Ô \"") + box + QStringLiteral("\" không có số: \"") + text.trimmed() +
                       QStringLiteral("\", nhập lại số thực"));
    return v;
}

QString fixed(double v, int k, int w) { return platform::formatFixed(v, k, w); }

bool writeLines(const QStringList& lines, const QString& file, QString* error)
{
    return platform::writeTextFile(file, lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"),
                                   platform::TextEncoding::Legacy, error);
}

// The points of a row of names, looked up in the list (upper case): the
// scan stops once every name has its point; a later twin taken before that.
bool lookUp(const std::vector<TPointMB>& list, const QStringList& names, std::vector<const TPointMB*>& found)
{
    // A name used twice in the row counts twice here and is matched twice below, so such a row can
    // still be complete. For a list A, A, B and the names A and B the second A is taken; for A, B,
    // A the first, as the scan ends at B. The pointers hold only while the list is not changed.
    found.assign(names.size(), nullptr);
    int missing = int(names.size());
    for (const TPointMB& p : list) {
        const QString up = p.T.toUpper();
        for (int k = 0; k < int(names.size()); ++k)
            if (names[k].toUpper() == up) {
                if (!found[k])
                    --missing;
                found[k] = &p;
            }
        if (missing == 0)
            return true;
    }
    return false;
}

} // namespace

BuilderReductions DocThongsoCaichinh(const BuilderSettings& builder, const PlaneSettings& page, double hellip)
{
    BuilderReductions r;
    // Choice 3 keeps the scale at 1 and sets Gauss, which makes TinhGocCaichinh and
    // ReducedDistance leave out the corrections altogether.
    r.Heso = page.RadioGroup4 == 1 ? 0.9999 : page.RadioGroup4 == 2 ? 0.9996 : 1.0;
    r.Gauss = page.RadioGroup4 == 3 ? 1 : 0;
    r.Hellip = page.RadioGroup3 == 0 ? 0.0 : page.RadioGroup3 == 1 ? boxNumber(page.Edit26, QStringLiteral("Về mặt có độ cao (m):")) : hellip;
    r.TLc = boxNumber(builder.EditTLC, QStringLiteral("L(km) tệp BSDC *"));
    r.Htbkd = boxNumber(page.Edit15, QStringLiteral("Htb khu đo:"));
    r.RadioGroup3 = page.RadioGroup3;
    r.RadioGroup9 = page.RadioGroup9;
    r.RadioGroup32 = page.RadioGroup32;
    return r;
}

double GetHcanh(const BuilderReductions& r, double Ha, double Hb)
{
    if (r.RadioGroup9 == 0)
        return r.Htbkd;
    return r.RadioGroup32 == 1 ? (Ha + Hb) / 2 : Ha;
}

double CaichinhDocao(const BuilderReductions& r, double* c, double D, double Hc)
{
    // With this choice no height correction applies and c is left unwritten, so a caller that
    // reads c must set it beforehand.
    if (r.RadioGroup3 == 2)
        return D;
    // The lengths are brought from the surface at height Hellip up to Hc: for a radius of about
    // 6400 km, a 1000 m side 640 m above that surface gets 0.1 m longer.
    const double corr = D * (Hc - r.Hellip) / kR;
    if (c)
        *c = corr;
    return D + corr;
}

double CaichinhGauss(const BuilderReductions& r, double* c, double D, double Ya, double Yb)
{
    // Takes the 500 km false easting off, so Ya and Yb must come without a zone number in front.
    const double Ym = (Ya + Yb) / 2 - 500000;
    const double corr = D * (Ym * Ym / (2 * kR * kR) + r.Heso - 1);
    if (c)
        *c = corr;
    // Subtracted, since the way is from grid to ground: where Ym is 0, a scale of 0.9996 gives
    // 1000 m a corr of -0.4 m and a result of 1000.4 m.
    return D - corr;
}

double TinhGocCaichinh(const BuilderReductions& r, double XL, double YL, double XM, double YM, double XR, double YR)
{
    // Clockwise from left to right, seen from M. Left at 350 and right at 20 degrees gives -330,
    // brought to 30 by the full turn.
    double beta = Azimuth(XM, YM, XR, YR) - Azimuth(XM, YM, XL, YL);
    if (beta < 0)
        beta += kTwoPi;
    if (beta >= kTwoPi)
        beta -= kTwoPi;
    // The engine adds AngleReductionToGrid(R, M, L) to a measured angle to
    // get its grid value; the measured angle is the grid angle less it.
    if (r.Gauss == 0)
        beta -= AngleReductionToGrid(XR, YR, XM, YM, XL, YL) / geometry_constants::kRho;
    return beta;
}

double ReducedDistance(const BuilderReductions& r, const TPointMB& a, const TPointMB& b)
{
    double D = PlaneDistance(a.x, a.y, b.x, b.y);
    if (r.Gauss == 0) {
        D = CaichinhDocao(r, nullptr, D, GetHcanh(r, a.h, b.h));
        D = CaichinhGauss(r, nullptr, D, a.y, b.y);
    }
    return D;
}

TinhnguocResult Tinhnguoc(BuilderDocument& doc, PlaneDocument& page, const TinhnguocHooks& hooks)
{
    // The plane page's document is replaced: its own question first.
    if (hooks.askSavePlaneDocument && !hooks.askSavePlaneDocument())
        throw platform::Abort();
    PlaneSettings& ps = page.settings;
    BuilderReductions r = DocThongsoCaichinh(doc.settings, ps);
    // A mean height of 0 counts as not given, so the sides use the heights of their points
    // instead. The change goes into both the page settings and the copy in r, so the saved .ini
    // agrees with the lengths computed here.
    if (r.Htbkd == 0 && ps.RadioGroup3 != 2 && ps.RadioGroup9 == 0) {
        ps.RadioGroup9 = 1;
        r.RadioGroup9 = 1;
    }
    DocBangToado(doc);
    const std::vector<TPointMB>& L = doc.ListPointMB;
    if (L.size() <= 2)
        platform::fail(QStringLiteral("Bảng tọa độ cần ít nhất 3 điểm có tên, tọa độ X, Y để tạo tệp số liệu BSMB"));
    // The output names come from Filename, so a document without one must be saved first; a hook
    // that is absent or refuses ends the run before any output file is written.
    if (doc.Filename.isEmpty() && (!hooks.saveBuilderAs || !hooks.saveBuilderAs(doc) || doc.Filename.isEmpty()))
        throw platform::Abort();
    if (!doc.FilledHeights.isEmpty() && doc.Icao > 0)
        platform::showMessage(kBuilderCaption,
                              QStringLiteral("Độ cao của các điểm sau được nội suy theo thứ tự bảng tọa độ: ") +
                                  doc.FilledHeights.join(QStringLiteral(", ")));
    TinhnguocResult out;
    const QString stem = StripPathExt(doc.Filename);
    out.iniFile = stem + QStringLiteral(".ini");
    out.mbFile = stem + QStringLiteral(".mb");
    out.dcFile = stem + QStringLiteral(".dc");
    out.hFile = stem + QStringLiteral(".h");
    QString error;
    if (!SaveIniF(page, out.iniFile, &error))
        platform::fail(QStringLiteral("Không thể ghi vào tệp: [") + out.iniFile + QStringLiteral("] ") + error);
    page.FileName = out.mbFile;
    const bool levelling = doc.Icao > 0;
    const int d = doc.settings.CBoxTypeCanh, a = doc.settings.CBoxTypeGoc;
    const QChar tab = QLatin1Char('\t');
    QStringList mb{QStringLiteral("TD")}, dc;
    if (levelling)
        dc << QStringLiteral("DC");
    const auto knownLine = [&](const TPointMB& p) {
        mb << p.T + tab + fixed(p.x, d, 5) + tab + fixed(p.y, d, 5);
    };
    if (doc.settings.RadioGroupDH != 0) {
        for (const TPointMB& p : L)
            if (p.G) {
                knownLine(p);
                if (levelling)
                    dc << p.T + tab + fixed(p.h, d + 1, d);
            }
        mb << QStringLiteral("G");
        std::vector<const TPointMB*> f;
        const platform::GridModel& g = doc.Gridtengoc;
        for (int row = 1; row < g.rowCount(); ++row) {
            const QStringList n{Cleaned(g, 1, row), Cleaned(g, 2, row), Cleaned(g, 3, row)};
            if (n[0].isEmpty() || n[1].isEmpty() || n[2].isEmpty() || !lookUp(L, n, f))
                continue;
            const double beta = TinhGocCaichinh(r, f[0]->x, f[0]->y, f[1]->x, f[1]->y, f[2]->x, f[2]->y);
            mb << n[0] + tab + n[1] + tab + n[2] + tab + RadToPackedDmsTextDec(beta, a);
        }
        mb << QStringLiteral("C");
        if (levelling)
            dc << QStringLiteral("CC");
        const platform::GridModel& c = doc.GridTencanh;
        for (int row = 1; row < c.rowCount(); ++row) {
            const QStringList n{Cleaned(c, 1, row), Cleaned(c, 2, row)};
            if (n[0].isEmpty() || n[1].isEmpty() || !lookUp(L, n, f))
                continue;
            const double D = ReducedDistance(r, *f[0], *f[1]);
            mb << n[0] + tab + n[1] + tab + fixed(D, d, d);
            // Height difference from the first name to the second, then the reduced length in
            // thousands of metres times TLc: 250 m with TLc 2 gives 0.5.
            if (levelling)
                dc << n[0] + tab + n[1] + tab + fixed(f[1]->h - f[0]->h, d, d) + tab + fixed(D * r.TLc / 1000, d, d);
        }
    } else {
        const int n = int(L.size());
        for (int i = 0; i < n; ++i) {
            const TPointMB& p = L[i];
            if (!p.G)
                continue;
            knownLine(p);
            if (!levelling)
                continue;
            // With a known pair at an end, the inner point of the pair is the one written, since
            // the traverse lines below start or end there. Indexes 1 and n - 2 are therefore left
            // out of the last branch, or they would appear twice.
            if (i == 0)
                dc << (L[1].G ? L[1].T + tab + fixed(L[1].h, d, d) : p.T + tab + fixed(p.h, d + 1, d));
            else if (i == n - 1)
                dc << (L[n - 2].G ? L[n - 2].T + tab + fixed(L[n - 2].h, d, d) : p.T + tab + fixed(p.h, d + 1, d));
            else if (i >= 2 && i <= n - 3)
                dc << p.T + tab + fixed(p.h, d + 1, d);
        }
        mb << QStringLiteral("GC");
        if (levelling)
            dc << QStringLiteral("CC");
        const bool startPair = L[0].G && L[1].G, endPair = L[n - 2].G && L[n - 1].G;
        const QString noAngle = QStringLiteral("000000"), zero = QStringLiteral("0.000");
        // Each line holds the angle at point i and the length on to the next one. For five points
        // with a known pair at both ends the lines are those of indexes 1, 2 and 3, the last with
        // a zero length, because both ends of the side after it are known.
        for (int i = 0; i <= n - 2; ++i) {
            const double D = ReducedDistance(r, L[i], L[i + 1]);
            const QString Dt = fixed(D, d, 3), dh = fixed(L[i + 1].h - L[i].h, d, 3), Lt = fixed(D * r.TLc / 1000, d, 3);
            const QString angle =
                i == 0 ? noAngle
                       : RadToPackedDmsTextDec(TinhGocCaichinh(r, L[i - 1].x, L[i - 1].y, L[i].x, L[i].y, L[i + 1].x, L[i + 1].y), a);
            if (i == 0) {
                if (startPair)
                    continue;
                mb << noAngle + tab + Dt + tab + L[0].T;
                if (levelling)
                    dc << dh + tab + Lt + tab + L[0].T;
            } else if (i == n - 2 && endPair) {
                mb << angle + tab + zero + tab + L[i].T;
                if (levelling)
                    dc << zero + tab + zero + tab + L[i].T;
            } else {
                mb << angle + tab + Dt + tab + L[i].T;
                if (levelling)
                    dc << dh + tab + Lt + tab + L[i].T;
            }
        }
        // Without a closing pair the last point still needs its own line; no point follows it, so
        // its angle and length are zeros.
        if (!endPair) {
            mb << noAngle + tab + zero + tab + L[n - 1].T;
            if (levelling)
                dc << zero + tab + zero + tab + L[n - 1].T;
        }
    }
    // The old file is moved aside before writing, and a failed rename stops the run before
    // anything is written over it.
    const auto replace = [&](const QString& file, const QStringList& lines, QString* backup) {
        if (QFileInfo::exists(file)) {
            *backup = TenTepSaoluu(file);
            if (!QFile::rename(file, *backup))
                platform::fail(QStringLiteral("Không đổi được tên tệp: [") + file + QStringLiteral("] thành [") + *backup +
                               QLatin1Char(']'));
        }
        if (!writeLines(lines, file, &error))
            platform::fail(QStringLiteral("Không thể ghi vào tệp: [") + file + QStringLiteral("] ") + error);
    };
    replace(out.mbFile, mb, &out.mbBackup);
    if (levelling)
        replace(out.dcFile, dc, &out.dcBackup);
    QStringList h;
    for (const TPointMB& p : L)
        h << p.T + tab + fixed(p.h, d, d);
    if (!writeLines(h, out.hFile, &error))
        platform::fail(QStringLiteral("Không thể ghi vào tệp: [") + out.hFile + QStringLiteral("] ") + error);
    out.written = true;
    if (hooks.openInPlanePage)
        hooks.openInPlanePage(out.mbFile);
    return out;
}

} // namespace plane
