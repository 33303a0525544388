// Digits of arcs at national coordinates: 240 arcs a run, radius 0.1 m to
// 5 km (even on a log scale), centres over a VN2000 plan near
// (684296, 2287467), moved from VN2000 105 45 to the same meridian (nothing
// should change). Prints, for each of 3 runs, the arcs whose points moved
// more than 1 mm and the worst centre, radius and arc-point errors (mm).

#include "datum/drawing_transform.h"
#include "datum/drawing_walk.h"
#include "platform/cad/document.h"

#include <QCoreApplication>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>
#include <vector>

using namespace datum;
namespace cad = platform::cad;

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    TTransformControls c;
    c.CBoxHetoadocu = kDrawVN2000;
    c.CBoxHetoadomoi = kDrawVN2000;
    c.EDocu = "105";
    c.EPhutcu = "45";
    c.EDomoi = "105";
    c.EPhutmoi = "45";
    c.RGRgioihantc = 1;
    for (unsigned run = 1; run <= 3; ++run) {
        std::mt19937_64 rng(run);
        std::uniform_real_distribution<double> u(0, 1), off(-20000, 20000);
        cad::CadDocument doc;
        struct Arc {
            cad::EntityId id;
            double x, y, r, start, sweep;
        };
        std::vector<Arc> arcs;
        for (int k = 0; k < 240; ++k) {
            Arc a{0, 684296.614 + off(rng), 2287467.628 + off(rng), 0.1 * std::pow(5000 / 0.1, u(rng)), 360 * u(rng),
                  1 + 300 * u(rng)};
            a.id = doc.AddArc(a.x, a.y, 0, a.r, a.start, a.sweep);
            arcs.push_back(a);
        }
        const TWalkResult r = ChangeTD(doc, c, nullptr, {});
        if (!r.completed) {
            std::printf("run %u refused: %s\n", run, qPrintable(r.error));
            return 1;
        }
        double centre = 0, radius = 0, point = 0;
        int off1mm = 0;
        for (const Arc& a : arcs) {
            const cad::Entity* e = doc.entity(a.id);
            centre = std::max(centre, std::hypot(e->v[0].x - a.x, e->v[0].y - a.y));
            radius = std::max(radius, std::fabs(e->shape().radius - a.r));
            double worst = 0;
            for (int i = 0; i <= 16; ++i) {
                const double t = (a.start + a.sweep * i / 16) * M_PI / 180;
                const double ts = (e->shape().startAngle + e->shape().sweep * i / 16) * M_PI / 180;
                worst = std::max(worst, std::hypot(e->v[0].x + e->shape().radius * std::cos(ts) - a.x - a.r * std::cos(t),
                                                   e->v[0].y + e->shape().radius * std::sin(ts) - a.y - a.r * std::sin(t)));
            }
            point = std::max(point, worst);
            off1mm += worst > 1e-3;
        }
        std::printf("run %u: %d of 240 arcs off by more than 1 mm; worst centre %.6f mm, radius %.6f mm, arc point %.6f mm\n",
                    run, off1mm, centre * 1e3, radius * 1e3, point * 1e3);
    }
    return 0;
}
