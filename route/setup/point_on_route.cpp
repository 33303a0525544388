#include "point_on_route.h"

#include "platform/core/encoding.h"
#include "platform/core/numtext.h"

#include <QSaveFile>

#include <cmath>

namespace route_setup {

bool DiemgiaocatVuonggoc(double bx, double by, double c1x, double c1y, double c2x, double c2y, double* fx, double* fy,
                         double ds)
{
    const double L = PlaneDistance(c1x, c1y, c2x, c2y);
    if (L == 0)
        return false;
    const double ux = (c2x - c1x) / L, uy = (c2y - c1y) / L;
    const double t = (bx - c1x) * ux + (by - c1y) * uy;
    *fx = c1x + t * ux, *fy = c1y + t * uy;
    if (!(L + 1e-9 >= PlaneDistance(*fx, *fy, c1x, c1y) && L + 1e-9 >= PlaneDistance(*fx, *fy, c2x, c2y)))
        return false;
    return ds < 0 || PlaneDistance(*fx, *fy, bx, by) <= ds;
}

bool Giaocat1(double px, double py, double qx, double qy, double c1x, double c1y, double c2x, double c2y, double* X,
              double* Y)
{
    const double d = (qx - px) * (c2y - c1y) - (qy - py) * (c2x - c1x);
    if (d == 0)
        return false;
    const double t = ((c1x - px) * (c2y - c1y) - (c1y - py) * (c2x - c1x)) / d;
    *X = px + t * (qx - px), *Y = py + t * (qy - py);
    const double L = PlaneDistance(c1x, c1y, c2x, c2y);
    return L + 1e-13 >= PlaneDistance(*X, *Y, c1x, c1y) && L + 1e-13 >= PlaneDistance(*X, *Y, c2x, c2y);
}

bool DiemtaidinhDLD(double bx, double by, double dx, double dy, double ds, double* ox, double* oy)
{
    if (PlaneDistance(bx, by, dx, dy) < ds) {
        *ox = dx, *oy = dy;
        return true;
    }
    return false;
}

bool PlacePointOnRoute(const AlineList& route, double X, double Y, double ds, double* Lt, double* Ds, double* fx,
                       double* fy, size_t* element)
{
    *Lt = *Ds = kNoChainage;
    double Fx = 0, Fy = 0;
    const auto done = [&](double lt, size_t k) {
        *Lt = lt;
        *Ds = PlaneDistance(Fx, Fy, X, Y);
        if (fx)
            *fx = Fx, *fy = Fy;
        if (element)
            *element = k;
        return true;
    };
    for (size_t k = 0; k < route.size(); ++k) {
        const TAline& e = route[k];
        if (!e.Cl)
            continue;
        const double L = PlaneDistance(e.l().x1, e.l().y1, e.l().x2, e.l().y2);
        if (L + 1e-11 >= PlaneDistance(X, Y, e.l().x1, e.l().y1) && L + 1e-11 >= PlaneDistance(X, Y, e.l().x2, e.l().y2)
            && DiemgiaocatVuonggoc(X, Y, e.l().x1, e.l().y1, e.l().x2, e.l().y2, &Fx, &Fy, ds))
            return done(PlaneDistance(Fx, Fy, e.l().x1, e.l().y1) + e.Lt, k);
    }
    for (size_t k = 0; k < route.size(); ++k) {
        const TAline& e = route[k];
        if (!e.CPl)
            continue;
        const TPline& p = e.Pl();
        const double chord = PlaneDistance(p.xnd, p.ynd, p.xnc, p.ync);
        if (!(chord + 1e-11 >= PlaneDistance(X, Y, p.xnd, p.ynd) && chord + 1e-11 >= PlaneDistance(X, Y, p.xnc, p.ync)))
            continue;
        const size_t n = std::min(p.x.size(), p.y.size());
        double run = e.Lt;
        for (size_t i = 1; i < n; ++i) {
            const double len = PlaneDistance(p.x[i - 1], p.y[i - 1], p.x[i], p.y[i]);
            run += len;
            const bool at0 = std::fabs(X - p.x[i - 1]) < 1e-5 && std::fabs(Y - p.y[i - 1]) < 1e-5;
            const bool at1 = std::fabs(X - p.x[i]) < 1e-5 && std::fabs(Y - p.y[i]) < 1e-5;
            if (PlaneDistance(X, Y, p.x[i - 1], p.y[i - 1]) < len && PlaneDistance(X, Y, p.x[i], p.y[i]) < len
                && DiemgiaocatVuonggoc(X, Y, p.x[i - 1], p.y[i - 1], p.x[i], p.y[i], &Fx, &Fy, ds))
                return done(run - len + PlaneDistance(Fx, Fy, p.x[i - 1], p.y[i - 1]), k);
            if (at0) {
                Fx = p.x[i - 1], Fy = p.y[i - 1];
                return done(run - len, k);
            }
            if (at1) {
                Fx = p.x[i], Fy = p.y[i];
                return done(run, k);
            }
        }
    }
    for (size_t k = 0; k < route.size(); ++k) {
        const TAline& e = route[k];
        if (!e.CAc)
            continue;
        const TArc& a = e.AC();
        const double dc = PlaneDistance(X, Y, a.Xtam, a.Ytam);
        double cx, cy;
        if (!(std::fabs(dc - a.r) < 2) || dc == 0 || !Giaocat1(a.Xtam, a.Ytam, X, Y, a.xb, a.yb, a.xe, a.ye, &cx, &cy))
            continue;
        const double az = Azimuth(a.Xtam, a.Ytam, X, Y);
        Fx = a.Xtam + a.r * std::cos(az), Fy = a.Ytam + a.r * std::sin(az);
        const double a0 = Azimuth(a.Xtam, a.Ytam, a.xb, a.yb);
        bool right = e.GocB > kPi;
        if (e.GocB == kPi)
            right = Norm2Pi(Azimuth(a.Xtam, a.Ytam, a.xm, a.ym) - a0) < kPi;
        const double phi = right ? Norm2Pi(az - a0) : Norm2Pi(a0 - az);
        return done(a.r * phi + e.Lt, k);
    }
    return false;
}

void GetLytrinhKcOffset(const AlineList& route, double X, double Y, double ds, double* Lt, double* Ds)
{
    PlacePointOnRoute(route, X, Y, ds, Lt, Ds);
}

int GetAddpoint(const AlineList& route, StakeList& stakes, const StakeGeometry& g, double X, double Y)
{
    double Lt, Ds, fx, fy;
    size_t k = 0;
    if (!PlacePointOnRoute(route, X, Y, 0.1, &Lt, &Ds, &fx, &fy, &k))
        return -1;
    for (size_t i = 0; i + 1 < stakes.size(); ++i) {
        if (stakes[i].Lt < Lt && Lt < stakes[i + 1].Lt) {
            TTD st;
            st.x = fx, st.y = fy, st.Lt = Lt;
            CompleteStake(route, k, g, st);
            stakes.insert(stakes.begin() + long(i + 1), std::move(st));
            return int(i + 1);
        }
    }
    return -1;
}

QStringList TdtimLines(const StakeList& stakes, bool eastingFirst)
{
    QStringList out;
    int no = 0;
    for (const TTD& t : stakes) {
        const double a = eastingFirst ? t.y : t.x, b = eastingFirst ? t.x : t.y;
        out << QString::number(++no) + QLatin1Char('\t') + platform::formatFixed(t.Lt, 3) + QLatin1Char('\t')
                   + platform::formatFixed(a, 3) + QLatin1Char('\t') + platform::formatFixed(b, 3) + QLatin1Char('\t')
                   + t.Ten;
    }
    return out;
}

bool GhitepToadoTimtuyen(const StakeList& stakes, bool eastingFirst, const QString& path, QString* error)
{
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly)) {
        if (error)
            *error = f.errorString();
        return false;
    }
    const QString text = TdtimLines(stakes, eastingFirst).join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
    f.write(platform::encodeForWrite(text, platform::TextEncoding::Legacy));
    if (!f.commit()) {
        if (error)
            *error = f.errorString();
        return false;
    }
    return true;
}

std::vector<TdtimRow> ParseTdtim(const QStringList& lines)
{
    std::vector<TdtimRow> out;
    for (const QString& raw : lines) {
        QString line = raw;
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        const QStringList f = line.split(QLatin1Char('\t'));
        if (f.size() < 4)
            continue;
        TdtimRow r;
        bool ok[4] = {};
        r.no = f[0].trimmed().toInt(&ok[0]);
        r.Lt = platform::parseDouble(f[1], &ok[1]);
        r.a = platform::parseDouble(f[2], &ok[2]);
        r.b = platform::parseDouble(f[3], &ok[3]);
        if (!(ok[0] && ok[1] && ok[2] && ok[3]))
            continue;
        r.name = f.size() > 4 ? f.mid(4).join(QLatin1Char('\t')) : QString();
        out.push_back(r);
    }
    return out;
}

} // namespace route_setup
