/*
 * Holds three constant tables of line type definitions and loads one of them into a document.
 * planLinetypes picks the table for a set; AddPlanLinetypes adds its entries and sets up the layer
 * that goes with them. The order inside a table matters: entry 0 becomes the current line type and
 * the layer's own, while the later entries are only added.
 */
#include "drawing/plan_linetypes.h"

#include "platform/cad/document.h"

#include <algorithm>

namespace drawing {
namespace {

const std::vector<PlanLinetype> kWalls = {
    {"TX1", "0.5, -0.2, [ltypeshp.vcf, U=84, X=-0.2, S=0.2], -0.2, 2",
     "Fenceline square----[]-----[]----[]-----[]----[]---"},
    {"TX2", "0.5, -0.2, [ltypeshp.vcf, U=85, X=-0.2, S=0.2], -0.2, 2",
     "Fenceline circle ----0-----0----0-----0----0-----0--"},
};

const std::vector<PlanLinetype> kFences = {
    {"TR", "1.0, -0.1, [txt.vcf, T=X, X=-0.15, Y=-0.15, S=0.3], 0.1", "TR line ----X----X----X----X----X----X--"},
};

// In the TALUY entries a full-size tick opens the pattern and ticks with S=0.5 follow one unit
// apart: two of them make a pattern 3 units long, four make 5. The sign of Y puts the ticks on one
// side of the line or the other.
const std::vector<PlanLinetype> kSlopes = {
    {"TALUY1DAI1NGANDUOI", "0.0, [ltypeshp.vcf, U=82, Y=-1.0], 1.0, [ltypeshp.vcf, U=82, Y=-0.5, S=0.5], 1.0",
     "TALUY1DAI1NGANDUOI -i-l-i-l-i-l-"},
    {"TALUY1DAI1NGANTREN", "0.0, [ltypeshp.vcf, U=82, Y=1.0], 1.0, [ltypeshp.vcf, U=82, Y=0.5, S=0.5], 1.0",
     "TALUY1DAI1NGANTREN _l_i_l_i_"},
    {"TALUY1DAI2NGANDUOI",
     "0.0, [ltypeshp.vcf, U=82, Y=-1.0], 1.0, [ltypeshp.vcf, U=82, Y=-0.5, S=0.5], 1.0, [ltypeshp.vcf, U=82, "
     "Y=-0.5, S=0.5], 1.0",
     "TALUY1DAI2NGANDUOI l-ii-l-ii-l-ii-l-"},
    {"TALUY1DAI2NGANTREN",
     "0.0, [ltypeshp.vcf, U=82, Y=1.0], 1.0, [ltypeshp.vcf, U=82, Y=0.5, S=0.5], 1.0, [ltypeshp.vcf, U=82, Y=0.5, "
     "S=0.5], 1.0",
     "TALUY1DAI2NGANTREN _l_ii_l_ii_"},
    {"TALUY1DAI4NGANDUOI",
     "0.0, [ltypeshp.vcf, U=82, Y=-1.0], 1.0, [ltypeshp.vcf, U=82, Y=-0.5, S=0.5], 1.0, [ltypeshp.vcf, U=82, "
     "Y=-0.5, S=0.5], 1.0, [ltypeshp.vcf, U=82, Y=-0.5, S=0.5], 1.0, [ltypeshp.vcf, U=82, Y=-0.5, S=0.5], 1.0",
     "TALUY1DAI4NGANDUOI l-iiii-l-iiii-l-iiii-l"},
    {"TALUY1DAI4NGANTREN",
     "0.0, [ltypeshp.vcf, U=82, Y=1.0], 1.0, [ltypeshp.vcf, U=82, Y=0.5, S=0.5], 1.0, [ltypeshp.vcf, U=82, Y=0.5, "
     "S=0.5], 1.0, [ltypeshp.vcf, U=82, Y=0.5, S=0.5], 1.0, [ltypeshp.vcf, U=82, Y=0.5, S=0.5], 1.0",
     "TALUY1DAI4NGANTREN _l_iiii_l_iiii_"},
    {"TONLANHDUOI",
     "5.5, -0.70711, [ltypeshp.vcf, U=82, Y=-0.70711, R=45.0], -1.20711, [ltypeshp.vcf, U=82, Y=-1.41421, S=0.5, "
     "R=90.0], -1.20711, [ltypeshp.vcf, U=82, Y=-0.70711, R=315.0], -0.73426",
     "TONLANHDUOI -\\_/-\\_/-"},
    {"TONLANHTREN",
     "5.5, -0.70711, [ltypeshp.vcf, U=82, Y=0.70711, R=315.0], -1.20711, [ltypeshp.vcf, U=82, Y=1.41421, S=0.5, "
     "R=90.0], -1.20711, [ltypeshp.vcf, U=82, Y=0.70711, R=45.0], -0.75914",
     "TONLANHTREN __/-\\__/-\\__"},
};

struct SetLayer {
    const char* name;
    int color;
};

SetLayer layerOf(PlanLinetypeSet set)
{
    switch (set) {
    case PlanLinetypeSet::Walls: return {"Tx", 7};
    case PlanLinetypeSet::Fences: return {"Tr", 7};
    // Slopes leaves the switch for the return below, so that each path gives a value.
    case PlanLinetypeSet::Slopes: break;
    }
    return {"Taluy", 8};
}

} // namespace

const std::vector<PlanLinetype>& planLinetypes(PlanLinetypeSet set)
{
    switch (set) {
    case PlanLinetypeSet::Walls: return kWalls;
    case PlanLinetypeSet::Fences: return kFences;
    case PlanLinetypeSet::Slopes: break;
    }
    return kSlopes;
}

int AddPlanLinetypes(platform::cad::CadDocument& doc, PlanLinetypeSet set)
{
    const std::vector<PlanLinetype>& types = planLinetypes(set);
    // Read before the first type is made current, since it is the layer's fallback when that type
    // cannot be added.
    const int noted = doc.GetCurLinetype();
    const int first = doc.AddLinetype(QString::fromLatin1(types[0].name), QString::fromLatin1(types[0].definition),
                                      QString::fromLatin1(types[0].picture));
    if (first >= 0)
        doc.SetCurLinetype(first);
    const SetLayer l = layerOf(set);
    const QString name = QString::fromLatin1(l.name);
    // A negative noted index is raised to 0, so the layer never gets a negative line type index.
    const int layer = doc.AddLayer(name, l.color, first >= 0 ? first : std::max(noted, 0));
    doc.SetCurLayerByName(name);
    doc.SetCurColor(256);
    for (size_t i = 1; i < types.size(); ++i)
        doc.AddLinetype(QString::fromLatin1(types[i].name), QString::fromLatin1(types[i].definition),
                        QString::fromLatin1(types[i].picture));
    return layer;
}

} // namespace drawing
