#pragma once
// What the drawing-to-KML walker makes of single entities: curves sampled
// into points, drawing texts as labels, image sizes from their first bytes,
// colours and opacities as KML writes them, and the block table of the walk
// that places each block's figures by its inserts.
//
// In the point lists below x is the north (drawing Y), y the east (drawing
// X), after the program's convention.

#include "platform/cad/entity.h"

#include <QByteArrayView>
#include <QChar>
#include <QHash>
#include <QString>

#include <vector>

namespace platform::cad {
class CadDocument;
}

namespace datum::drawing_kml {

// --- sampling ----------------------------------------------------------------

// Sampling step (radians) of an arc of radius r: 3° from r 200 on, coarser below.
double ArcStepAngle(double r);
// A full circle from `start` (radians): n + 1 points with the last on the first.
void CircleToPoints(std::vector<double>& x, std::vector<double>& y, std::vector<double>& H, double start, double r,
                    double z, double cx, double cy);
// An arc counter-clockwise from `start` over `sweep` (radians): both ends included.
void ArcToPoints(std::vector<double>& x, std::vector<double>& y, std::vector<double>& H, double sweep, double start,
                 double r, double z, double cx, double cy);
// An ellipse of the drawing (its centre, major axis end, ratio and parameters),
// at most 150 steps; both ends included, a closed one ends on its start.
void EllipseToPoints(std::vector<double>& x, std::vector<double>& y, std::vector<double>& H,
                     const platform::cad::Entity& ellipse);
// The centre, radius and start and end angles of a bulged segment; false for a
// straight one. The arc runs counter-clockwise from start to end.
bool BulgeArcCentre(double x1, double y1, double x2, double y2, double bulge, double& cx, double& cy, double& R,
                    double& start, double& end);
// A polyline's vertices with its bulged segments sampled, from each segment's
// first vertex to its second; a closed one ends on its first point (two
// bulged vertices make the circle they draw).
void BulgePolylineToPoints(const std::vector<platform::cad::PolyVertex>& v, bool closed, std::vector<double>& x,
                           std::vector<double>& y, std::vector<double>& H);
void GetBoundingBox(const std::vector<double>& x, const std::vector<double>& y, double& Xbl, double& Ybl,
                    double& Xtr, double& Ytr);

// A block point (north x, east y, height) placed by an insert:
// insert + R(angle)·S·(p − base).
void BlockPointToDrawing(double x, double y, double h, double insX, double insY, double insZ, double baseX,
                         double baseY, double baseZ, double sx, double sy, double sz, double angle, double& X,
                         double& Y, double& Z);

// --- texts, colours, images -------------------------------------------------------

// A drawing text as a label: "&" to "+", control characters and "<", ">" out,
// a multi-line text's format codes out, and TCVN3 byte strings to Unicode:
// those of a multi-line text whose font is a ".Vn" one, the others when
// `tcvn3Font` says their style's font is (a text with letters beyond U+00FF
// is Unicode already and stays).
QString CleanCadText(const QString& text, bool tcvn3Font = true);

// A coordinate label ("X: 2345678.12"): longer than 5 characters, second
// character " ", ":" or "=", last a digit. Returns its first letter, else 0.
QChar coordinateLabel(const QString& text);
// Two attribute values that form one label ("ELT" 12 and "ELP" .35 -> "12.35");
// empty when `firstTag` and `secondTag` are no pair.
QString joinAttributePair(const QString& firstTag, const QString& first, const QString& secondTag,
                          const QString& second);

// An opacity in percent as a byte, halves to even (50 % -> 128, 70 % -> 178).
int alphaOfPercent(double percent);
// The KML colour text of a colour value 0x00BBGGRR: alpha then the value in
// six lower-case hex digits ((0x808080, 70) -> "46808080").
QString KmlColor(quint32 color, int alpha);
// A drawing colour index as 0x00BBGGRR.
quint32 aciToBgr(int index);
// A true colour 0xRRGGBB as 0x00BBGGRR.
quint32 rgbToBgr(quint32 rgb);

// Pixel width and height from an image's first bytes; false when the bytes do
// not hold them. GetImageSize takes BMP and JPEG.
bool GetPngSize(QByteArrayView bytes, quint16& width, quint16& height);
bool GetGifSize(QByteArrayView bytes, quint16& width, quint16& height);
bool GetImageSize(QByteArrayView bytes, quint16& width, quint16& height);

// The two label icons, as packed into a KMZ.
inline const QString kTextIcon = QStringLiteral("text_0.png");
inline const QString kPointIcon = QStringLiteral("Point.png");
QByteArray labelIconPng(const QString& name);

// --- the block table ---------------------------------------------------------

struct TPLineK {
    int Sty = 1;        // 1 line, 2 filled polygon
    int Fi = 0;         // fill flag
    int Close = 0;
    int Cl = 7;         // colour index 0-255
    QString Layer;
    QString Color, CoLorF;  // KML line colour; fill colour, empty unless filled
    double Net = 0;     // width as read: line weight, or polyline width
    double Xtr = 0, Ytr = 0, Xbl = 0, Ybl = 0;  // extents (with 1e-6 margin)
    std::vector<double> x, y, H;  // north, east, height
};

struct TPointK {
    int Cl = 7;
    QString Text;       // trimmed; empty for points
    QString Layer;
    QString Color;
    QString Symbol;     // "text_0.png" or "Point.png" (the icon's file name)
    double x = 0, y = 0, H = 0;
};

struct TBlockK {
    QString Block_Name;
    double Xb = 0, Yb = 0, Zb = 0;  // base point: north, east, height
    std::vector<TPLineK> Pl;
    std::vector<TPointK> Text;
    bool Ibl = false;   // an insert of the drawing used it
};

struct TBlockTable {
    std::vector<TBlockK> blocks;
    QHash<QString, int> byName;  // exact name
    const TBlockK* find(const QString& name) const;
};

// What the block table takes from a run's settings.
struct TBlockTableOptions {
    bool visibleOnly = true;   // entities of hidden or frozen layers left out
    bool symbols = false;      // points kept (as point labels)
    bool fillAll = false;      // closed figures filled
    int lineAlpha = 255, fillAlpha = 127;
};

// Every block definition of the drawing; layers "DEFPOINTS" (any case) and
// "DIM LONG", unnamed layers and (visibleOnly) hidden ones are left out.
TBlockTable ReadBlockDefinitions(const platform::cad::CadDocument& doc, const TBlockTableOptions& options);

} // namespace datum::drawing_kml
