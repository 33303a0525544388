/*
 * Turns system indices into flags that say which option controls are shown, enabled or filled.
 * Page 2 applies one rule to each group and adds rules on the pair, while page 1 has a table of
 * its own. The functions keep no state, so they can be called in any order.
 */
#include "page_options.h"

namespace companion {

SystemGroupLayout systemGroupLayout(int i)
{
    SystemGroupLayout g;
    g.provinceEnabled = i == 0 || i == 2;
    g.meridianFromVN2000 = i == 0;
    g.meridianFromHN72 = i == 2;
    g.meridianEnabled = i >= 0 && i <= 3;
    g.zoneVisible = i != kConstructionSystem;
    g.zoneEnabled = (i >= 0 && i <= 3) && i != 2;
    g.heightVisible = i == kConstructionSystem;
    return g;
}

CadPageLayout ChangeStyle(int o, int n, int origin)
{
    CadPageLayout l;
    l.oldGroup = systemGroupLayout(o);
    l.newGroup = systemGroupLayout(n);
    // Both indices must be at most 3: 0 with 3 shows the limit, 0 with 4 hides it.
    l.limitVisible = o <= 3 && n <= 3;
    // 4 with 4 passes the second test; 4 with 5, either way round, fails both.
    l.originVisible = (o == 4 && n <= 3) || (o <= 4 && n == 4);
    l.typedOriginVisible = o <= 4 && n == 4 && origin == 2;
    l.commonPointsShown = o == kPlaneSystem || n == kPlaneSystem;
    return l;
}

int followingSystem(int changed, int other)
{
    if (changed == kPlaneSystem)
        return kPlaneSystem;
    return other == kPlaneSystem ? 0 : other;
}

KmlSystemLayout kmlSystemLayout(int system)
{
    KmlSystemLayout l;
    switch (system) {
    case 4:
        l.commonPoints = true;
        l.provinceEnabled = l.meridianEnabled = l.zoneEnabled = false;
        break;
    case 1:
        l.provinceEnabled = false;
        l.zone = 1;
        l.meridianWgs = true;
        break;
    case 0:
        l.zone = 0;
        l.meridianFromVN2000 = true;
        break;
    case 2:
        l.zoneEnabled = false;
        l.meridianFromHN72 = true;
        break;
    case 3:
        l.provinceKept = true;
        l.zone = 0;
        break;
    default:
        break;
    }
    return l;
}

int firstKmlSystem(int stored) { return stored == 4 ? 0 : stored; }

int firstKmlZone(int system, int storedZone) { return system <= 1 ? system : storedZone; }

} // namespace companion
