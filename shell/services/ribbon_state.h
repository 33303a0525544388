#pragma once
// The states the ribbon's toggles stand for. The pages read these, never the
// buttons' captions, which only show them.

#include "shell/core/ribbon_rules.h"

// The plane-network design: how the network is positioned, and whether it is
// designed from coordinates or from angles and sides.
extern shell::PlanePositioning PlaneNetPositioning;
extern shell::PlaneDesignInput PlaneNetDesignInput;
// The profile page's cross-section viewer is shown beside the section grids.
extern bool SectionViewShown;
