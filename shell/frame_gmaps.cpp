#include "frame_gmaps.h"

#include <QLabel>
#include <QLayout>
#include <QTabBar>
#include <QTabWidget>

TMapStandIn::TMapStandIn(QWidget* parent) : label_(new QLabel(parent))
{
    label_->setObjectName(QStringLiteral("WebGMaps1"));
    label_->setAlignment(Qt::AlignCenter);
    label_->setTextFormat(Qt::PlainText);
    setZoom(zoom_);
}

QWidget* TMapStandIn::widget() { return label_; }

void TMapStandIn::setZoom(int level)
{
    zoom_ = level;
    label_->setText(QStringLiteral("Bản đồ trực tuyến chưa có trong phiên bản này (Zoom=%1)").arg(level));
}

TFGmaps::TFGmaps(QWidget* parent, std::unique_ptr<TMapControl> map) : TWorkFrame(QStringLiteral("FGmaps"), QString(), parent)
{
    tabGM_ = ensureTab(QStringLiteral("Google maps"));
    tabGM_->setObjectName(QStringLiteral("TabGM"));
    map_ = map ? std::move(map) : std::make_unique<TMapStandIn>(tabGM_);
    tabGM_->layout()->addWidget(map_->widget());
    tabBV_ = ensureTab(QStringLiteral("Bản vẽ"));
    tabBV_->setObjectName(QStringLiteral("TabBV"));
    tabs()->setObjectName(QStringLiteral("Page1"));
    selectTab(1);
    connect(tabs()->tabBar(), &QTabBar::tabBarClicked, this, [this](int index) {
        if (index >= 0 && index != currentTab()) {
            selectTab(index);
            Q_EMIT Page1Change(index);
        }
    });
}

TFGmaps::~TFGmaps() = default;

void TFGmaps::selectTab(int index) { tabs()->setCurrentIndex(index); }

int TFGmaps::currentTab() const { return tabs()->currentIndex(); }
