/*
 * Lays out the frame as a single tab strip without margins and finds tabs by caption, the one key
 * they have. Of two tabs with the same caption the first is taken, so captions should stay unique
 * within a frame.
 */
#include "work_frame.h"

#include <QTabWidget>
#include <QVBoxLayout>

TWorkFrame::TWorkFrame(const QString& name, const QString& documentName, QWidget* parent)
    : QFrame(parent), FileName(documentName), tabs_(new QTabWidget(this))
{
    setObjectName(name);
    tabs_->setObjectName(QStringLiteral("PageControl"));
    tabs_->setDocumentMode(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(tabs_);
}

QString TWorkFrame::activeTabCaption() const
{
    // The index is -1 while the strip has no tabs, which gives an empty caption.
    const int i = tabs_->currentIndex();
    return i < 0 ? QString() : tabs_->tabText(i);
}

QWidget* TWorkFrame::ensureTab(const QString& caption)
{
    for (int i = 0; i < tabs_->count(); ++i)
        if (tabs_->tabText(i) == caption)
            return tabs_->widget(i);
    auto* page = new QWidget(tabs_);
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    tabs_->addTab(page, caption);
    return page;
}

void TWorkFrame::selectTab(const QString& caption)
{
    // An unknown caption leaves the current tab as it is.
    for (int i = 0; i < tabs_->count(); ++i)
        if (tabs_->tabText(i) == caption) {
            tabs_->setTabVisible(i, true);
            tabs_->setCurrentIndex(i);
            return;
        }
}
