// The section pick-up from a drawing of n, 2n, 4n and 8n sections drawn in
// one column, and the profile pick-up from a band of as many curve texts and
// apex names: time and peak memory per item stay flat.
#include "profile/drawing/section_pickup.h"

#include "bench/support/scaling_table.h"
#include "platform/cad/document.h"

#include <QCoreApplication>

#include <memory>

using platform::cad::CadDocument;

namespace {

// Leaves the current layer changed, so code that draws something else afterwards has to set its
// own layer first, as column does for each section.
void text(CadDocument& doc, const QString& layer, const QString& t, double x, double y)
{
    doc.SetCurLayerByName(layer);
    doc.AddText2(t, x, y, 0, 0, 2, 1, 0, 0);
}

// Owns a drawing that exists in memory only. With no file to measure, the makers put an estimate
// in bytes, and it serves as the input size.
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
    // A fixed head of one name, one height and two distances; only the curve texts grow with n.
    text(doc, "TEN", "C1", 100, -40);
    text(doc, "CAO", "10.00", 100, -10);
    text(doc, "KC", "100.00", 100.8, -50);
    text(doc, "KC", "120.00", 120.8, -50);
    for (long long i = 0; i < n; ++i) {
        text(doc, "YTC", QStringLiteral("A= 35 07 05.3 R=250.00 L=60.00"), 1000 + 3.0 * double(i), -60);
        // Each apex name stands 0.05 right of its curve text and 5 below it, while the next curve
        // is 3 further on: curve 2 is at x = 1006 and "D2" at 1006.05.
        text(doc, "YTC", QStringLiteral("D%1").arg(i), 1000.05 + 3.0 * double(i), -65);
    }
    d.bytes = n * 2 * 40; // about what the texts take in a DXF
    return d;
}

// The sections share one x and differ only in y, 100 apart. Section 2 has its ground about y = 200
// and reaches from its height text at 168 to its name at 225; section 3 begins at 268.
Drawing column(long long n)
{
    Drawing d{std::make_unique<CadDocument>()};
    CadDocument& doc = *d.doc;
    for (const char* l : {"TEN", "LT", "CD", "TIM", "TN"})
        doc.AddLayer(QString::fromLatin1(l));
    for (long long i = 0; i < n; ++i) {
        const double y = 100.0 * double(i);
        doc.SetCurLayerByName("TN");
        // Empties the vertex list first, so that no point of the section before can get into this
        // ground line.
        doc.ClearVertices();
        for (auto [dx, dy] : {std::pair{-20.0, -1.0}, {0.0, 0.0}, {20.0, 1.0}})
            doc.AddVertex(dx, y + dy, 0);
        doc.AddPolyline(0, false);
        doc.SetCurLayerByName("TIM");
        doc.AddLine(0, y - 30, 0, 0, y + 15, 0);
        text(doc, "TEN", QStringLiteral("C%1").arg(i), -3, y + 25);
        text(doc, "LT", QStringLiteral("Km0+%1").arg(i), -5, y + 19);
        text(doc, "CD", QStringLiteral("10.00"), -1, y - 32);
    }
    // 300 bytes a section, so the first row's 12,500 sections count as 3.75 MB.
    d.bytes = n * 5 * 60; // about what the five entities take in a DXF
    return d;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    bench_scaling::table("Section pick-up, one column of sections (input MB: the entities' size in a DXF, about)",
                         "sections", 12500, column, [](const Drawing& d) {
                             profile_drawing::SectionPickup p;
                             p.ReadSectionStakeNames(*d.doc, "TEN");
                             p.ReadSectionStations(*d.doc, "LT");
                             p.ReadSectionCentreLines(*d.doc, "TIM");
                             p.ReadSectionElevationTexts(*d.doc, "CD");
                             p.AssembleSections(*d.doc, "TN");
                         });
    bench_scaling::table("Profile pick-up, curve and apex texts (input MB: the texts' size in a DXF, about)", "curves",
                         25000, curves, [](const Drawing& d) {
                             // The -30 falls between the height text at y = -10 and the name,
                             // distance and curve texts, which lie from -40 down.
                             profile_drawing::ReadDrawnProfile(*d.doc, "TEN", "CAO", "KC", "YTC", -30);
                         });
    return 0;
}
