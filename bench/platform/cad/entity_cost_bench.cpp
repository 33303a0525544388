// What making a drawing's entities costs: n, 2n, 4n and 8n lines and texts
// (one of each in turn, up to 10^6) added in one undo step, as a chart run
// draws them, told beforehand how many come: time and peak memory per
// entity. Each entity's record, its box and its undo step are in the peak,
// the texts' own fields and strings too.
#include "platform/cad/document.h"

#include "bench/support/scaling_table.h"

#include <cstddef>

using namespace platform::cad;

namespace {

struct Count {
    long long n;
    size_t size() const { return 0; }   // nothing read: the entities are made here
};

void draw(long long n)
{
    CadDocument doc;
    doc.AddLayer(QStringLiteral("Bieudo"), 3);
    doc.SetCurLayerByName(QStringLiteral("Bieudo"));
    doc.beginUndoGroup();
    doc.reserveEntities(size_t(n));
    for (long long i = 0; i < n; i += 2) {
        const double x = double(i % 4000), y = double(i / 4000);
        doc.AddLine(x, y, 0, x + 0.5, y + 0.25, 0);
        // a chart's value label: a number of its own at each entity
        doc.AddText2(QString::number(double(i) * 0.001, 'f', 3), x, y + 0.5, 0, 0, 0.25, 1, 0, 0);
    }
    doc.endUndoGroup();
    if (doc.CountEntities() != int(n))
        std::printf("made %d of %lld\n", doc.CountEntities(), n);
}

} // namespace

int main()
{
    bench_scaling::table("Lines and texts in one undo step", "entities", 125000, [](long long n) { return Count{n}; },
                         [](const Count& c) { draw(c.n); });
    return 0;
}
