#pragma once
// The program's image lists. An image is known by its index in its list, as
// the controls of the forms name it (the dynamic property "imageIndex"); its
// picture is a symbolic glyph of the desktop's icon theme (Adwaita), drawn in
// one of the two icon sets: dark strokes for the light skins, light strokes
// for the dark skins. A glyph the theme lacks draws as an empty image.

#include <QIcon>
#include <QString>

namespace platform::skin {

enum class ImageList {
    Ribbon,   // the ribbon's buttons and menus
    TitleBar, // the 16-pixel list of the title bar
    FilePage, // the File page's navigation buttons
    Back35,   // the File page's back button
    Drawing,  // the drawing commands (filled by the drawing module)
};

enum class IconSet { LightSkin, Standard };

// Gives image `index` of `list` its picture: a glyph name of the icon theme,
// or "svg:" followed by the path data of a shape of our own on a 16 by 16
// grid, drawn as a stroke ("svg:M2 14 L14 2").
void setImageGlyph(ImageList list, int index, const QString& glyph);

// The glyph name of an image ("format-text-bold"); empty when the list has none.
QString imageGlyph(ImageList list, int index);
// The picture of an image in a set; a null icon for an index the list lacks.
QIcon listIcon(ImageList list, int index, IconSet set);
// The glyph file of the icon theme ("" when it is not installed).
QString glyphFile(const QString& glyph);

// Sets the icon of every button and action under `root` that names an image
// ("imageIndex", and "imageList" for a list other than the ribbon's), in `set`.
void applyImages(QObject* root, IconSet set);

} // namespace platform::skin
