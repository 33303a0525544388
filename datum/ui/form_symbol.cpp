/*
 * Lets the user pick a map icon with one click and keeps its address in a static string that
 * outlives the dialog.
 */
#include "datum/ui/form_symbol.h"

#include "platform/core/settings.h"
#include "ui_form_symbol.h"

#include <QToolButton>

TFormSymbol::TFormSymbol(QWidget* parent) : QDialog(parent, Qt::Tool | Qt::WindowStaysOnTopHint), ui_(new Ui::FormSymbol)
{
    ui_->setupUi(this);
    ui_->ToolButton5->setChecked(true);
    // Each button holds its icon's path in the collection.
    for (QToolButton* b : findChildren<QToolButton*>()) {
        connect(b, &QToolButton::clicked, this, [this, b] {
            CurrentIconUrl() = iconAddress(b->whatsThis());
            b->setChecked(true);
            accept();
        });
    }
}

TFormSymbol::~TFormSymbol() = default;

QString TFormSymbol::iconAddress(const QString& path)
{
    // A host typed with trailing slashes would otherwise give a double slash before the fixed
    // path.
    QString host = platform::Settings().text(platform::settings::MapIconHost).trimmed();
    while (host.endsWith(u'/'))
        host.chop(1);
    return host + QStringLiteral("/mapfiles/kml/") + path;
}

QString& TFormSymbol::CurrentIconUrl()
{
    // Set at the first call only, so a host setting changed later does not alter this default.
    static QString url = iconAddress(QStringLiteral("shapes/placemark_circle.png"));
    return url;
}
