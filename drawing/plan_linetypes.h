#pragma once
// The line types of the plan: built walls ("TX1" with squares, "TX2" with
// circles), fences ("TR" with an "X") and the eight slope lines whose ticks
// stand below or above the line. Each is added with its definition and its
// picture text as the drawing tools hand them over; the shapes (tick,
// square, circle) come from the engine's shape file "ltypeshp.vcf", the
// letter from "txt.vcf".

#include <QString>

#include <vector>

namespace platform::cad {
class CadDocument;
}

namespace drawing {

struct PlanLinetype {
    const char* name;
    const char* definition;
    const char* picture;
};

enum class PlanLinetypeSet { Walls, Fences, Slopes };
const std::vector<PlanLinetype>& planLinetypes(PlanLinetypeSet set);

// The set's line types added; the first made current and given to the
// set's layer ("Tx", "Tr" colour 7; "Taluy" colour 8), which becomes the
// current layer in the colour by layer. The layer's index.
int AddPlanLinetypes(platform::cad::CadDocument& doc, PlanLinetypeSet set);

} // namespace drawing
