#include "ribbon_state.h"

shell::PlanePositioning PlaneNetPositioning = shell::PlanePositioning::ByPointPosition;
shell::PlaneDesignInput PlaneNetDesignInput = shell::PlaneDesignInput::ByCoordinates;
bool SectionViewShown = false;
