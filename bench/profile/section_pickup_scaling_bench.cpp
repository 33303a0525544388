// The profile pick-up from a drawing of n, 2n, 4n and 8n curve texts with as
// many apex names: time and peak memory per curve stay flat.
#include "profile/drawing/section_pickup.h"

#include "bench/support/scaling_table.h"
#include "platform/cad/document.h"

#include <QCoreApplication>

#include <memory>

using platform::cad::CadDocument;

namespace {

void text(CadDocument& doc, const QString& layer, const QString& t, double x, double y)
{
    doc.SetCurLayerByName(layer);
    doc.AddText2(t, x, y, 0, 0, 2, 1, 0, 0);
}

struct Drawing {
    std::unique_ptr<CadDocument> doc;
    long long bytes = 0;
    size_t size() const { return size_t(bytes); }
};

Drawing curves(long long n)
{
    Drawing d{std::make_unique<CadDocument>()};
    CadDocument& doc = *d.doc;
    for (const char* l : {"TEN", "CAO", "KC", "YTC"})
        doc.AddLayer(QString::fromLatin1(l));
    text(doc, "TEN", "C1", 100, -40);
    text(doc, "CAO", "10.00", 100, -10);
    text(doc, "KC", "100.00", 100.8, -50);
    text(doc, "KC", "120.00", 120.8, -50);
    for (long long i = 0; i < n; ++i) {
        text(doc, "YTC", QStringLiteral("A= 35 07 05.3 R=250.00 L=60.00"), 1000 + 3.0 * double(i), -60);
        text(doc, "YTC", QStringLiteral("D%1").arg(i), 1000.05 + 3.0 * double(i), -65);
    }
    d.bytes = n * 2 * 40; // about what the texts take in a DXF
    return d;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    bench_scaling::table("Profile pick-up, curve and apex texts (input MB: the texts' size in a DXF, about)", "curves",
                         25000, curves, [](const Drawing& d) {
                             profile_drawing::ReadDrawnProfile(*d.doc, "TEN", "CAO", "KC", "YTC", -30);
                         });
    return 0;
}
