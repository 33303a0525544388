/*
 * Keeps the ribbon's toggle states with their starting values, and a single replaceable callback
 * that is told of changes.
 */
#include "ribbon_state.h"

shell::PlanePositioning PlaneNetPositioning = shell::PlanePositioning::ByPointPosition;
shell::PlaneDesignInput PlaneNetDesignInput = shell::PlaneDesignInput::ByCoordinates;
bool SectionViewShown = false;

namespace shell {
namespace {
std::function<void()>& listener()
{
    static std::function<void()> l;
    return l;
}
} // namespace

void setRibbonStateListener(std::function<void()> l) { listener() = std::move(l); }

void notifyRibbonStateChanged()
{
    // Calling an empty std::function throws, so a notification without a listener is dropped.
    if (listener())
        listener()();
}
} // namespace shell
