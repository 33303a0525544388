#pragma once
// The drawing window's surface commands lent to the plan actions: the model
// of each drawing, built, drawn, contoured, cleared, loaded beside the
// drawing and written back into its survey points, and the settings form.

// Registers the terrain owner's operations with the plan actions; their
// commands are enabled from then on.
void RegisterTerrainActions();

class TFrameDrawing;
// The contour and surface settings over `frame`'s drawing (none: the grid
// stays as it is), modal and centred on the window; its pick buttons pick
// the layer in that drawing.
void ShowSurfaceSettings(TFrameDrawing* frame);
