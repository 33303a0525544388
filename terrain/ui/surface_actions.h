#pragma once
// The drawing window's surface commands lent to the plan actions: the model
// of each drawing, built, drawn, contoured, cleared, loaded beside the
// drawing and written back into its survey points, and the settings form.

// Registers the terrain owner's operations with the plan actions; their
// commands are enabled from then on.
void RegisterTerrainActions();
