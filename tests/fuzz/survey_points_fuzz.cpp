// Fuzz target of the surveyed points read from a drawing: any DXF gives the
// block grids' proposal and the points their rows map, and the stakes and
// sections made of them, never a crash; no point is left without a height
// that is a number.

#include "platform/cad/document.h"
#include "platform/cad/dxf.h"
#include "route/setup/survey_points.h"
#include "route/setup/survey_stakes.h"
#include "tests/fuzz/fuzz_support.h"

#include <cmath>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz_support::ensureApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    platform::cad::CadDocument doc;
    QString error;
    if (!platform::cad::readDxf(fuzz_support::bytes(data, size), doc, &error))
        return 0;
    route_setup::SurveyPointSources src;
    src.td = route_setup::GetBlockAtts(doc);
    // every offered tag ticked, so that every mapping is tried
    for (route_setup::BlockGridRow& r : src.td)
        r.el = r.de = true;
    src.tn = src.td;
    src.texts = true;
    for (const platform::cad::Layer& l : doc.layers())
        src.layers.push_back({l.name, true, true});
    route_setup::SurveyPoints p = route_setup::GetAllData(doc, src);
    for (const route_setup::TPDat& q : p.ListPDatTD)
        if (!std::isfinite(q.h))
            __builtin_trap();
    route_setup::TAline a;
    a.l() = {0, 0, 100, 0, 100};
    a.Cl = 1, a.Le = 100, a.Xd() = 100, a.Yd() = 0;
    route_setup::StakeList st = route_setup::TinhtoadochitietDLDiem({a}, route_setup::StakeGeometry{}, p.ListPDatTD, 0.2);
    route_setup::SectionPointOptions o;
    route_setup::TinhdocaoTNDLDiem(st, p.ListPDatTN, o);
    return 0;
}
