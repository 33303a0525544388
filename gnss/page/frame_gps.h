#pragma once
// The work frame of the GNSS page: its two tabs, the compiled report
// ("Kết quả biên tập") and the network drawing ("Bản vẽ lưới"), the save
// questions of both when the window closes, and the draw-network command.

#include "shell/services/work_frame.h"

#include <functional>

class TFrameGPS : public TWorkFrame {
    Q_OBJECT
public:
    explicit TFrameGPS(QWidget* parent = nullptr);

    QString ForderName;
    // Brings the ribbon group of the tab in front (set by the main window).
    std::function<void()> groupShow;

    // The tab change: the report or the drawing becomes the active frame, and
    // the ribbon shows the group that fits.
    void sPageControl1Change();
    void CheckFileSaveClose() override;
    // F9 on the page: the compiler form's run (the report from coordinates
    // runs by F9 as a tool window).
    void Run() override;
    void Veluoi();
};
