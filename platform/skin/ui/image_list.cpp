/*
 * Turns the image index a control carries into a QIcon. applyImages() walks an object tree and
 * asks listIcon() for each index found; that looks up the glyph name, finds its SVG, draws it in
 * the set's colour at four sizes and caches the icon. The lists are fixed tables except Drawing,
 * which setImageGlyph() fills at run time, so its glyphs must be registered before applyImages()
 * reaches controls that use them. The registry and the cache are shared statics and QPixmap
 * belongs to the GUI thread, so call from there.
 */
#include "image_list.h"

#include <QAbstractButton>
#include <QAction>
#include <QFile>
#include <QHash>
#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>

#include <map>

namespace platform::skin {
namespace {

struct Entry {
    int index;
    const char* glyph;
};

const Entry kRibbon[] = {
#include "../ribbon_images.inc"
    // The plane-network page's first tab and the menu-tab images of the skin dialog.
    {81, "x-office-document"}, {82, "x-office-drawing"}, {83, "network-workgroup"}, {84, "go-top"},
    {85, "mark-location"}, {86, "send-to"}, {87, "view-continuous"}, {88, "network-wireless"},
    {89, "find-location"}, {90, "network-server"}, {112, "view-list"}, {115, "network-server"},
    {184, "view-list"},
};

// Title bar: the named skins' images and hot images, and the other skins'.
const Entry kTitleBar[] = {
    {131, "document-new"}, {132, "document-open"}, {133, "document-save"}, {134, "document-save-as"},
    {137, "document-print"}, {129, "edit-undo"}, {130, "edit-redo"}, {138, "input-dialpad"},
    {147, "document-new"}, {146, "document-open"}, {143, "document-save"}, {144, "document-save-as"},
    {145, "document-print"}, {139, "edit-undo"}, {140, "edit-redo"}, {142, "input-dialpad"},
    {41, "document-new"}, {31, "document-open"}, {45, "document-save"}, {46, "document-save-as"},
    {42, "document-print"}, {53, "edit-undo"}, {54, "edit-redo"}, {119, "input-dialpad"},
    {8, "emblem-synchronizing"}, {141, "applications-graphics"}, {150, "open-menu"},
    {151, "dialog-information"}, {152, "zoom-in"}, {153, "preferences-system"},
};

// An index has meaning only within its list: 8 is "window-close" here but "emblem-synchronizing"
// in kTitleBar.
const Entry kFilePage[] = {
    {7, "document-open"}, {5, "document-save"}, {6, "document-save-as"}, {12, "document-print"}, {8, "window-close"},
    {17, "document-open"}, {18, "document-save"}, {19, "document-save-as"}, {20, "document-print"}, {21, "window-close"},
    {22, "dialog-information"}, {23, "document-new"}, {24, "help-contents"}, {25, "application-exit"},
    {26, "applications-graphics"}, {29, "go-previous"}, {30, "go-next"}, {27, "software-update-available"}, {28, "emblem-synchronizing"},
};

const Entry kBack35[] = {{2, "go-previous"}, {3, "go-previous"}};

// The inner table is created empty on first use. Use the returned reference at once: a later call
// for another list may rehash the outer table and leave it dangling.
QHash<int, QString>& registered(ImageList list)
{
    static QHash<int, QHash<int, QString>> lists;
    return lists[int(list)];
}

// The first match wins, so in kRibbon an entry from ribbon_images.inc hides a later one with the
// same index.
template <size_t N>
QString find(const Entry (&entries)[N], int index)
{
    for (const Entry& e : entries)
        if (e.index == index)
            return QString::fromLatin1(e.glyph);
    return {};
}

// An "svg:" glyph is wrapped in a 16 by 16 view box and scaled to the pixmap, so its 1.4 stroke is
// 4.2 pixels wide at size 48. A picture that fails to load leaves the pixmap fully transparent but
// still of the asked size.
QPixmap draw(const QString& file, int size, const QColor& color)
{
    QPixmap pm(size, size);
    pm.fill(Qt::transparent);
    QSvgRenderer svg;
    if (file.startsWith(QLatin1String("svg:")))
        svg.load(QStringLiteral("<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 16 16'><path d='%1' fill='none' "
                                "stroke='#000' stroke-width='1.4' stroke-linecap='round' stroke-linejoin='round'/></svg>")
                     .arg(file.mid(4))
                     .toUtf8());
    else
        svg.load(file);
    if (!svg.isValid())
        return pm;
    QPainter p(&pm);
    svg.render(&p, QRectF(0, 0, size, size));
    // A symbolic glyph is one colour: paint the set's over its shape.
    p.setCompositionMode(QPainter::CompositionMode_SourceIn);
    // SourceIn keeps the alpha already drawn and replaces the colour, so a half-covered edge pixel
    // stays half transparent. The black of the stroke above therefore never shows.
    p.fillRect(pm.rect(), color);
    return pm;
}

} // namespace

QString imageGlyph(ImageList list, int index)
{
    switch (list) {
    case ImageList::Ribbon:
        return find(kRibbon, index);
    case ImageList::TitleBar:
        return find(kTitleBar, index);
    case ImageList::FilePage:
        return find(kFilePage, index);
    case ImageList::Back35:
        return find(kBack35, index);
    case ImageList::Drawing:
        return registered(list).value(index);
    }
    return {};
}

void setImageGlyph(ImageList list, int index, const QString& glyph) { registered(list).insert(index, glyph); }

// The folders are tried in order and the first file found wins; "go-top" is looked for as
// actions/go-top-symbolic.svg first.
QString glyphFile(const QString& glyph)
{
    static const char* const kFolders[] = {"actions", "apps", "categories", "devices", "emblems",
                                           "mimetypes", "places", "status", "legacy", "ui"};
    for (const char* folder : kFolders) {
        const QString path = QStringLiteral("/usr/share/icons/Adwaita/scalable/%1/%2-symbolic.svg").arg(QLatin1String(folder), glyph);
        if (QFile::exists(path))
            return path;
    }
    return {};
}

QIcon listIcon(ImageList list, int index, IconSet set)
{
    const QString glyph = imageGlyph(list, index);
    if (glyph.isEmpty())
        return {};
    // Keyed by glyph and set, not by index: ribbon images 90 and 115 share one "network-server"
    // icon, and a Drawing index given another glyph needs no clearing here. A glyph without a file
    // is cached too, as a null icon, so it is not searched for again.
    static QHash<QString, QIcon> cache;
    const QString key = glyph + (set == IconSet::LightSkin ? QStringLiteral("/l") : QStringLiteral("/s"));
    const auto it = cache.constFind(key);
    if (it != cache.constEnd())
        return *it;
    const QString file = glyph.startsWith(QLatin1String("svg:")) ? glyph : glyphFile(glyph);
    // Dark strokes for light skins; light ones for the dark skins.
    const QColor color = set == IconSet::LightSkin ? QColor(0x2B, 0x57, 0x9A) : QColor(0xE8, 0xEC, 0xF2);
    QIcon icon;
    if (!file.isEmpty())
        for (int size : {16, 24, 32, 48})
            icon.addPixmap(draw(file, size, color));
    cache.insert(key, icon);
    return icon;
}

namespace {
// An object with no "imageList" property, or with a name not listed here, falls back to the
// ribbon's list.
ImageList listOf(const QObject* o)
{
    const QString name = o->property("imageList").toString();
    if (name == QLatin1String("TitleBar"))
        return ImageList::TitleBar;
    if (name == QLatin1String("FilePage"))
        return ImageList::FilePage;
    if (name == QLatin1String("Back35"))
        return ImageList::Back35;
    if (name == QLatin1String("Drawing"))
        return ImageList::Drawing;
    return ImageList::Ribbon;
}
} // namespace

void applyImages(QObject* root, IconSet set)
{
    if (!root)
        return;
    // findChildren() goes through all levels but leaves out the root itself, hence the prepend.
    QList<QObject*> objects = root->findChildren<QObject*>();
    objects.prepend(root);
    for (QObject* o : objects) {
        const QVariant index = o->property("imageIndex");
        if (!index.isValid())
            continue;
        // An index without a glyph yields a null icon, which clears whatever icon the control had.
        const QIcon icon = listIcon(listOf(o), index.toInt(), set);
        if (auto* b = qobject_cast<QAbstractButton*>(o))
            b->setIcon(icon);
        else if (auto* a = qobject_cast<QAction*>(o))
            a->setIcon(icon);
    }
}

} // namespace platform::skin
