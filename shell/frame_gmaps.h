#pragma once
// The Google maps page: two tabs, the web map ("Google maps") and the page's
// drawing ("Bản vẽ"), and the switch between them. The map is reached
// through TMapControl: the web map page's frame (TWebMapControl), or a
// stand-in that keeps a zoom level.

#include "shell/services/work_frame.h"

#include <functional>
#include <memory>

class QLabel;

// What the page asks of its map.
class TMapControl {
public:
    virtual ~TMapControl() = default;
    virtual QWidget* widget() = 0;
    // Loads and shows the map page.
    virtual void Launch() = 0;
    virtual int zoom() const = 0;
    virtual void setZoom(int level) = 0;
};

// The map until the web map editor is built.
class TMapStandIn : public TMapControl {
public:
    explicit TMapStandIn(QWidget* parent);
    QWidget* widget() override;
    void Launch() override { ++launches; }
    int zoom() const override { return zoom_; }
    void setZoom(int level) override;
    int launches = 0;

private:
    QLabel* label_;
    int zoom_ = 16;
};

namespace webmap_ui {
class TFrameGoogleMapsUi;
}
namespace shell {
struct PageRow;
}

// The map page's ribbon commands and its coordinate boxes, on the page's row.
void AddGmapsPageCommands(shell::PageRow& row);
// Its command menus, drawing mirror, finder and start-up files (frame_gmaps_menus.cpp).
void AddGmapsMenuCommands(shell::PageRow& row);

// The web map page's frame (the map drawn by the program) as the page's map.
class TWebMapControl : public TMapControl {
public:
    explicit TWebMapControl(QWidget* parent);
    QWidget* widget() override;
    void Launch() override;
    int zoom() const override;
    void setZoom(int level) override;
    webmap_ui::TFrameGoogleMapsUi* frame() const { return frame_; }

private:
    webmap_ui::TFrameGoogleMapsUi* frame_;
};

class TFGmaps : public TWorkFrame {
    Q_OBJECT
public:
    // `map` may be null: the web map page's own frame.
    explicit TFGmaps(QWidget* parent = nullptr, std::unique_ptr<TMapControl> map = nullptr);
    ~TFGmaps() override;

    TMapControl& map() const { return *map_; }
    // The web map page's frame, when the map is it (null for a stand-in).
    webmap_ui::TFrameGoogleMapsUi* FrameGoogleMaps() const;
    QWidget* TabGM() const { return tabGM_; }
    QWidget* TabBV() const { return tabBV_; }
    // Selects the map tab (0) or the drawing tab (1) without the user's change handler.
    void selectTab(int index);
    int currentTab() const;

Q_SIGNALS:
    // The user switched the tab (0 map, 1 drawing).
    void Page1Change(int index);

private:
    std::unique_ptr<TMapControl> map_;
    QWidget* tabGM_ = nullptr;
    QWidget* tabBV_ = nullptr;
};
