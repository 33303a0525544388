#pragma once
// The route set-up's side of the drawing window: the "route" actions
// (centreline picks, curve closing, stakes added by clicks, labels, apexes,
// the curve table) and their tool steps, and the two main-window commands.

#include <QString>

#include <functional>

class TFrameDrawing;

// Registers the actions' hook and the click steps of the route modes; the
// dialog reaches the drawing in front. Safe to call more than once.
void RegisterRouteSetupActions();

// "Thiết lập tuyến": the route set-up dialog, modal.
void ShowRouteSetupDialog();
// "Ghi lý trình, tọa độ tim tuyến tệp (*.tdtim)".
void WriteCentrelineFileCommand();

// "Rải điểm đã có tim tuyến" (1), "Rải điểm, tỉa bớt điểm trắc ngang" (2),
// "Rải điểm tim tuyến" (3): the profile page's stakes (read from the files
// named after the drawing when the page is empty) laid onto the route of
// the drawing in front, with their section points (all, thinned, none).
void LoadDiem(int idLoad);

// The route's side files follow the drawing: a frame whose drawing holds
// no route in memory loads its own alignment file.
void BindRouteToDrawing(TFrameDrawing* frame);

// Asks for the chainage file of the interpolation run when none lies beside
// the drawing ("" when cancelled); tests replace it.
std::function<QString()>& ChainageFileChooser();
