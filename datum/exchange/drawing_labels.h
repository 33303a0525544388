#pragma once
// Names of KML, KMZ and GPX files drawn into a drawing as texts, by one rule
// for both programs: each text in the form its text style's face shows.

#include <QString>

namespace platform::cad {
class CadDocument;
}

namespace datum::exchange {

// The text style imported labels take: the drawing's "Text" style when it has
// one, else a new "Text" style in a Unicode face.
int importLabelStyle(platform::cad::CadDocument& doc);
// The label as the style's face shows it: TCVN3 bytes for a TCVN3 face,
// Unicode letters for any other.
QString importLabelText(const platform::cad::CadDocument& doc, int style, const QString& text);

} // namespace datum::exchange
