/*
 * Keeps the settings copy and the dialog hook as function statics, so both are built at their
 * first use whatever the start-up order; an empty hook answers false instead of being called.
 */
#include "drawing/add_point_auto.h"

namespace drawing {

AutoPointSettings& autoPointSettings()
{
    static AutoPointSettings settings;
    return settings;
}

QString AutoPointBlockFile(int kind)
{
    switch (kind) {
    case 1:
        return QStringLiteral("pointx.dwg");
    case 2:
        return QStringLiteral("pointx1.dwg");
    default:
        return QStringLiteral("point.dwg");
    }
}

AutoPointDialog& autoPointDialog()
{
    static AutoPointDialog dialog;
    return dialog;
}

bool ShowAutoPointSettings(AutoPointLayout layout, bool wait)
{
    const AutoPointDialog& d = autoPointDialog();
    return d ? d(layout, wait) : false;
}

} // namespace drawing
