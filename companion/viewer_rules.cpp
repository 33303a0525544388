/*
 * Turns file names, save filters, sizes and hints into the values the viewer works with, keeping
 * no state between calls. Extensions are the common key: names and save filters are both reduced
 * to an extension, looked up in one table, and turned back into a name by the kind's own
 * extension. Only replacementPath touches the disk, where it may create a folder.
 */
#include "viewer_rules.h"

#include <QDir>
#include <QFileInfo>

#include <cmath>

namespace companion {

// The axes swap on output: x=500000, y=2300000 shows as "X=2300000.000; Y=500000.000; ...".
// QString::number writes a decimal point whatever the system's locale.
QString pointerText(double x, double y, double z, const QString& units)
{
    QString text = QStringLiteral("X=%1; Y=%2; Z=%3")
                       .arg(QString::number(y, 'f', 3), QString::number(x, 'f', 3), QString::number(z, 'f', 3));
    if (!units.isEmpty())
        text += QStringLiteral(" (") + units + QLatin1Char(')');
    return text;
}

ExportKind exportKindOfExtension(const QString& extension)
{
    QString e = extension.toLower();
    if (e.startsWith(QLatin1Char('.')))
        e.remove(0, 1);
    // "jpg" and "jpeg" share a kind, so the way back through extensionOfKind yields ".jpg" for
    // both.
    static const std::pair<const char*, ExportKind> table[] = {
        {"bmp", ExportKind::Bmp}, {"jpg", ExportKind::Jpeg}, {"jpeg", ExportKind::Jpeg}, {"png", ExportKind::Png},
        {"dxf", ExportKind::Dxf}, {"dwg", ExportKind::Dwg}, {"svg", ExportKind::Svg}, {"pdf", ExportKind::Pdf},
        {"plt", ExportKind::Hpgl}, {"emf", ExportKind::Emf}, {"wmf", ExportKind::Wmf}, {"cgm", ExportKind::Cgm},
        {"swf", ExportKind::Swf},
    };
    for (const auto& [name, kind] : table)
        if (e == QLatin1String(name))
            return kind;
    return ExportKind::None;
}

ExportKind exportKindOfPath(const QString& path)
{
    // Only the file name is searched, so a dot in a folder does not count: "v1.2/plan" has no
    // kind.
    const QString name = QFileInfo(path).fileName();
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? ExportKind::None : exportKindOfExtension(name.mid(dot));
}

QString extensionOfKind(ExportKind kind)
{
    // There is no default branch, which lets a compiler warn when a new kind is not handled here.
    switch (kind) {
    case ExportKind::Bmp: return QStringLiteral(".bmp");
    case ExportKind::Jpeg: return QStringLiteral(".jpg");
    case ExportKind::Png: return QStringLiteral(".png");
    case ExportKind::Dxf: return QStringLiteral(".dxf");
    case ExportKind::Dwg: return QStringLiteral(".dwg");
    case ExportKind::Svg: return QStringLiteral(".svg");
    case ExportKind::Pdf: return QStringLiteral(".pdf");
    case ExportKind::Hpgl: return QStringLiteral(".plt");
    case ExportKind::Emf: return QStringLiteral(".emf");
    case ExportKind::Wmf: return QStringLiteral(".wmf");
    case ExportKind::Cgm: return QStringLiteral(".cgm");
    case ExportKind::Swf: return QStringLiteral(".swf");
    case ExportKind::None: break;
    }
    return {};
}

// EMF and WMF count as pictures and are refused as well, so a true answer here does not mean the
// kind can be written.
bool isPictureKind(ExportKind kind)
{
    return kind == ExportKind::Bmp || kind == ExportKind::Jpeg || kind == ExportKind::Png || kind == ExportKind::Emf
           || kind == ExportKind::Wmf;
}

bool isRefusedKind(ExportKind kind)
{
    return kind == ExportKind::Emf || kind == ExportKind::Wmf || kind == ExportKind::Cgm || kind == ExportKind::Swf;
}

QString refusedKindMessage(ExportKind kind)
{
    // mid(1) drops the dot: ".emf" is named as "EMF".
    return QStringLiteral("Không ghi được định dạng %1 trên máy này. Bản vẽ ghi được dưới dạng DXF, PNG, JPEG, "
                          "BMP, SVG, PDF và HPGL (*.plt).")
        .arg(extensionOfKind(kind).mid(1).toUpper());
}

// Two entries share the label "Metafiles" and differ only in their pattern, which is why
// kindOfSaveFilter reads the pattern and not the label.
QStringList saveDialogFilters()
{
    return {
        QStringLiteral("Autocad DWG (*.dwg)"),  QStringLiteral("Autocad DXF (*.dxf)"),
        QStringLiteral("Bitmaps (*.bmp)"),      QStringLiteral("JPEG images (*.jpg)"),
        QStringLiteral("Metafiles (*.emf)"),    QStringLiteral("Metafiles (*.wmf)"),
        QStringLiteral("PNG (*.png)"),          QStringLiteral("SVG (*.svg)"),
        QStringLiteral("CGM (*.cgm)"),          QStringLiteral("PDF (*.pdf)"),
        QStringLiteral("HPGL (*.plt)"),         QStringLiteral("SWF (*.swf)"),
    };
}

ExportKind kindOfSaveFilter(const QString& filter)
{
    const int star = filter.indexOf(QStringLiteral("*."));
    if (star < 0)
        return ExportKind::None;
    // In "JPEG images (*.jpg)" the star is at 13 and the scan stops at the bracket, at 18, so four
    // characters from 14 give ".jpg". A "*.*" pattern leaves only "." and so no kind.
    int end = star + 2;
    while (end < filter.size() && filter.at(end).isLetterOrNumber())
        ++end;
    return exportKindOfExtension(filter.mid(star + 1, end - star - 1));
}

QString exportFileName(const QString& path, ExportKind kind)
{
    // Any extension of the same kind is kept: "a.jpeg" saved as JPEG stays "a.jpeg", while "a.dwg"
    // saved as DXF becomes "a.dxf".
    if (exportKindOfPath(path) == kind && kind != ExportKind::None)
        return path;
    const int slash = std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    // A dot before the last separator belongs to a folder, so "v1.2/plan" becomes "v1.2/plan.dxf"
    // and is not cut at "v1".
    const int dot = path.lastIndexOf(QLatin1Char('.'));
    const QString stem = dot > slash ? path.left(dot) : path;
    return stem + extensionOfKind(kind);
}

QSize pictureExportSize(double drawingWidth, double drawingHeight, const QSize& screen)
{
    const double ratio = drawingHeight > 0 ? drawingWidth / drawingHeight : 1.0;
    // Written as a negation so that a ratio that is not a number also lands here and, like zero,
    // counts as 1:1. On a 1920 by 1080 screen a 100 by 200 drawing gives 540 by 1080, and a 200 by
    // 100 one 1920 by 960.
    if (!(ratio > 1.0))
        return {int(std::lround(screen.height() * (ratio > 0 ? ratio : 1.0))), screen.height()};
    return {screen.width(), int(std::lround(screen.width() / ratio))};
}

QString replacementPath(const QString& path, const QString& dataFolder)
{
    // Tested first because Qt takes an empty folder name for the current directory.
    if (dataFolder.isEmpty())
        return {};
    const QFileInfo info(path);
    // Both sides are made absolute and cleaned, so "data/../data" and "data" compare as equal.
    if (QDir::cleanPath(info.absolutePath()) == QDir::cleanPath(QFileInfo(dataFolder).absoluteFilePath()))
        return {};
    if (!QDir().mkpath(dataFolder))
        return {};
    return QDir(dataFolder).filePath(info.fileName());
}

QString elapsedText(quint32 milliseconds)
{
    // Part seconds are dropped and minutes run on past the hour: 3,725,000 ms shows as "62:05".
    const quint32 s = milliseconds / 1000;
    return QString::asprintf("%.2u:%.2u", s / 60, s % 60);
}

QString wrapHint(const QString& hint, const std::function<int(const QString&)>& width, int limit)
{
    QStringList lines;
    QString line;
    for (const QChar c : hint) {
        line += c;
        if (width(line) < limit)
            continue;
        if (c == QLatin1Char(' ') || c == QLatin1Char('\t')) {
            lines << line;
            line.clear();
            continue;
        }
        // With 10 pixels a character and a limit of 50, "ab cdef" reaches the limit at "d": "ab "
        // is closed and "cd" starts the next line.
        const int cut = std::max(line.lastIndexOf(QLatin1Char(' ')), line.lastIndexOf(QLatin1Char('\t')));
        if (cut < 0)
            continue;
        lines << line.left(cut + 1);
        line = line.mid(cut + 1);
    }
    lines << line;
    // Escaping waits until the lines are cut, so widths are measured on the text as shown and no
    // entity is split.
    for (QString& l : lines)
        l = l.toHtmlEscaped();
    return lines.join(QStringLiteral("<br>"));
}

} // namespace companion
