#pragma once
// The drawing window's commands of the coordinate page's unit: houses and
// edge lines drawn from the field codes of the drawing's point blocks
// ("NoiNha", "NoiDuong").

// Lends them to the drawing's plan actions (once is enough).
void RegisterCoordinateDrawingActions();
