/*
 * Finds or creates the text style that imported labels share, then encodes a label to suit the
 * font of that style.
 */
#include "datum/exchange/drawing_labels.h"

#include "platform/cad/document.h"
#include "platform/cad/tables.h"
#include "platform/cad/tcvn3.h"

namespace datum::exchange {

int importLabelStyle(platform::cad::CadDocument& doc)
{
    const int found = doc.textStyleIndex(QStringLiteral("Text"));
    return found >= 0 ? found : doc.AddTStyle(QStringLiteral("Text"), QStringLiteral("arial.ttf"));
}

QString importLabelText(const platform::cad::CadDocument& doc, int style, const QString& text)
{
    // When no style comes back for the index, the text is returned unchanged.
    const platform::cad::TextStyle* s = doc.textStyle(style);
    return s && platform::cad::isTcvn3Font(s->font) ? platform::cad::unicodeToTcvn3(text) : text;
}

} // namespace datum::exchange
