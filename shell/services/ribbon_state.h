#pragma once
// The states the ribbon's toggles stand for. The pages read these, never the
// buttons' captions, which only show them.

#include "shell/core/ribbon_rules.h"

#include <functional>

// The plane-network design: how the network is positioned, and whether it is
// designed from coordinates or from angles and sides.
extern shell::PlanePositioning PlaneNetPositioning;
extern shell::PlaneDesignInput PlaneNetDesignInput;
namespace shell {
// A page that changed one of these states (it showed a document of another
// kind) tells the ribbon, which shows them anew; the main window listens.
void setRibbonStateListener(std::function<void()> listener);
void notifyRibbonStateChanged();
} // namespace shell

// The profile page's cross-section viewer is shown beside the section grids.
extern bool SectionViewShown;
