/*
 * Fills a document supplied by the caller with synthetic entities for timing, either a mix of
 * kinds or lines alone. Each builder seeds its own generator with a constant, so repeated calls in
 * one program place the entities alike. Layers, and for the mix the block definition, are set up
 * first, and the entities are then added one by one between beginBulkLoad and endBulkLoad. The
 * entity count is a parameter, so a caller can ask for a smaller drawing of the same make-up.
 */
#pragma once
// The big drawing of the drawing-engine benchmarks: 10^6 entities over a
// 10 km square, 40% lines, 20% polylines of five vertices, 20% texts and 20%
// point blocks with three attributes.

#include "platform/cad/document.h"

#include <random>

namespace cadbench {

using namespace platform::cad;

constexpr int kEntities = 1000000;
constexpr double kSide = 10000;  // metres

inline void buildBig(CadDocument& d, int entities = kEntities)
{
    std::mt19937 rng(42);
    std::uniform_real_distribution<double> u(0, kSide);
    // The loop selects layers by the literal numbers 1 to 4 and drops what AddLayer returns here,
    // so the order of these four calls matters; buildLines passes the returned value on instead.
    d.AddLayer(QStringLiteral("Duong"), 1);
    d.AddLayer(QStringLiteral("Chu"), 2);
    d.AddLayer(QStringLiteral("Diem"), 7);
    d.AddLayer(QStringLiteral("Nha"), 3);
    Block b;
    b.name = QStringLiteral("POINT");
    Entity c;
    c.type = EntityType::Arc;
    c.v = {{0, 0, 0, 0, 0, 0}};
    c.shape().radius = 0.4;
    b.entities.push_back(c);
    int k = 0;
    for (const char* tag : {"POINT", "ELEV", "DESC"}) {
        AttribDef a;
        a.tag = QString::fromLatin1(tag);
        // The postfix step moves each attribute 1.4 below the one before: y is 0.3 for POINT, -1.1
        // for ELEV and -2.5 for DESC.
        a.position = {0.7, 0.3 - 1.4 * k++, 0};
        a.height = 1;
        b.attribs.push_back(a);
    }
    const int bi = d.addBlock(b);
    d.beginBulkLoad();
    for (int i = 0; i < entities; ++i) {
        const double x = u(rng), y = u(rng);
        switch (i % 5) {
        case 0:
        case 1:
            d.SetCurLayer(1);
            // The random offsets are divided down to 0 to 10 m, so lines stay short and may end up
            // to 10 m outside the square.
            d.AddLine(x, y, 10.5, x + u(rng) / 1000, y + u(rng) / 1000, 11.25);
            break;
        case 2:
            d.SetCurLayer(4);
            d.ClearVertices();
            for (int v = 0; v < 5; ++v) d.AddVertex(x + v * 2.5, y + (v % 2) * 3.0, 0);
            // The flag alternates between successive polylines: true at i = 2 and 12, false at i =
            // 7 and 17.
            d.AddPolyline(0, i % 10 == 2);
            break;
        case 3:
            d.SetCurLayer(2);
            d.AddText2(QStringLiteral("Cọc %1").arg(i), x, y, 0, 0, 1.5, 1, 0, 0);
            break;
        default:
            d.SetCurLayer(3);
            // One set of attribute definitions serves the whole loop, so the defaults are
            // rewritten before each insert. The elevation repeats every 1000 entities: i = 4 and i
            // = 1004 both give 12.04.
            CadDocument::AttPutDefValue(d.BlockGetAttrib(bi, QStringLiteral("POINT")), QString::number(i));
            CadDocument::AttPutDefValue(d.BlockGetAttrib(bi, QStringLiteral("ELEV")), QString::number(12 + (i % 1000) / 100.0, 'f', 2));
            d.AddInsBlock(bi, x, y, 12, 1, 0);
            break;
        }
    }
    d.endBulkLoad();
}

// 10^6 lines on one layer: the drawing whose read and write peaks
// dxf_memory.sh measures.
inline void buildLines(CadDocument& d, int entities = kEntities)
{
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> u(0, kSide);
    d.SetCurLayer(d.AddLayer(QStringLiteral("Duong"), 1));
    d.beginBulkLoad();
    for (int i = 0; i < entities; ++i) {
        const double x = u(rng), y = u(rng);
        d.AddLine(x, y, 10.5, x + 1.5, y + 2.5, 11.25);
    }
    d.endBulkLoad();
}

} // namespace cadbench
