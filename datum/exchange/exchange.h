#pragma once
// The one reader and writer of GPX 1.1, KML 2.2 and KMZ files: points traded
// with hand-held GPS receivers and map viewers. Every caller (the conversion
// page, the drawing-to-KML tools, the web map, the companion) links this.
//
// Coordinates are WGS-84: latitude B and longitude L in decimal degrees
// (north and east positive), height H in metres. A caller maps them to its own
// grids and systems.
//
// Reading parses the XML, so attribute order, line layout, namespace prefixes
// and CDATA do not matter. The reader is bounded: GPX and KML are read item
// by item (a waypoint, route, track or placemark at a time), so an item above
// the size limit is refused, not a long file; a KMZ member above the limit is
// refused; the document is walked without recursion, and no DTD, external
// entity or entity definition is ever processed (an undefined reference such
// as "&x;" stays as written). A document that is not well-formed XML is
// refused with a message naming the line and column; an item that cannot be
// read (a coordinate that is no number) is passed over and named in
// `problems`, so nothing is dropped without a word.
//
// Writing follows the line layout that receivers and viewers expect, UTF-8
// with a byte-order mark, every text escaped for XML.

#include "platform/archive/archive.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace datum::exchange {

// What a group of points was in its file.
enum class TGroupKind {
    Waypoint,  // GPX wpt: one point
    Route,     // GPX rte
    Track,     // GPX trk (all its segments), or a KML gx:Track
    Point,     // KML Point
    Line,      // KML LineString
    Ring,      // KML LinearRing, alone or as a boundary of a Polygon
};

// One group of points read from a file: a GPX waypoint, route or track, or one
// coordinates element of a KML placemark (a placemark with several
// geometries gives several groups, each with the placemark's name).
struct TLine1 {
    QString Ten;          // the group's name; empty when the file gives none
    QString description;  // GPX desc (or cmt), KML description; may be empty
    TGroupKind kind = TGroupKind::Waypoint;
    std::vector<double> B, L, H;  // latitude, longitude (degrees), height (metres); same length
};

struct TExchangeRead {
    std::vector<TLine1> ListLine1;  // in file order
    QStringList problems;           // items passed over, each with its line
};

struct TReadLimits {
    // An item (waypoint, route, track, placemark), a KMZ member, or a file
    // that needs decoding to UTF-8, above this is refused.
    qint64 maxBytes = qint64(256) << 20;
    // A file read item by item is read this many bytes at a time (at least 16).
    qint64 readChunk = qint64(1) << 20;
};

// GPX waypoints, routes and tracks. `fileName` names the file in messages.
// Throws platform::Failure when the text is not well-formed XML or too large.
TExchangeRead readGpx(QByteArrayView bytes, const QString& fileName = {}, const TReadLimits& limits = {});
// KML placemarks anywhere in the document (folders at any depth).
TExchangeRead readKml(QByteArrayView bytes, const QString& fileName = {}, const TReadLimits& limits = {});
// The KML of a KMZ archive, read by member name in memory: "doc.kml", else
// `kmzBareName` + ".kml" (the archive's own name without folder and
// extension), and the KML members of the same archive its network links name
// ("layers/roads.kml"), at most kMaxLinkDepth links deep, each once. Nothing
// is extracted; a link to a network address or outside the archive is not
// followed and is named in `problems`. Throws platform::Failure when neither
// root member exists.
inline constexpr int kMaxLinkDepth = 8;
TExchangeRead readKmz(const platform::ArchiveReader& archive, const QString& kmzBareName,
                      const QString& fileName = {}, const TReadLimits& limits = {});

// The files themselves. LoadfileKML reads a ".kmz" (any letter case) as a zip
// archive, anything else as KML. Throw platform::Failure when the file cannot
// be read, with the reason.
TExchangeRead LoadfileGPX(const QString& fn, const TReadLimits& limits = {});
TExchangeRead LoadfileKML(const QString& fn, const TReadLimits& limits = {});

// One point as a grid gets it.
struct TPlacedPoint {
    QString name;
    QString description;
    double B = 0, L = 0, H = 0;
};

// The label base of a group: its name, or "P" for a nameless group of one
// point and "PL" for a larger one.
QString groupLabelBase(const TLine1& group);
// Every point of every group in order, the k-th point of a group (from 1)
// named base + "_" + k: a waypoint M1 gives M1_1, the fourth point of a
// nameless route PL_4, a nameless KML point (group "Point") Point_1.
std::vector<TPlacedPoint> placePoints(const std::vector<TLine1>& groups);

// --- writing ------------------------------------------------------------------

// One point to write.
struct TExchangeRow {
    QString name;         // written trimmed
    QString description;  // written only when not empty
    double B = 0, L = 0;  // WGS-84 latitude and longitude (degrees)
    // The latitude and longitude as written; when empty, B and L with 15
    // decimals, cut to 18 characters.
    QString latText, lonText;
    // The height as typed (metres), written trimmed. GPX: an ele element only
    // when it reads as a number other than 0; KML: "0.000" when empty or not a number.
    QString height;
    QString mark;  // KML joining: "E" or "END" ends a line, "NUT" is a node; any letter case
};

// Rows handed to a writer one at a time: `row(i, r)` fills r with row i, for
// i from 0 to count - 1, in any order and more than once (a GPX's bounds are
// taken in a first pass), so that a big export holds no list of rows.
struct TExchangeRowSource {
    size_t count = 0;
    std::function<void(size_t index, TExchangeRow& row)> row;
    // Optional: row i's B and L alone, for the first pass (else `row` is asked).
    std::function<void(size_t index, double& B, double& L)> position;
};
// The rows of a list (which must outlive the source).
TExchangeRowSource rowsOf(const std::vector<TExchangeRow>& rows);

// The text a coordinate is written with when the row gives none: 15 decimals
// of its 15 significant digits (a value typed prints as typed), cut to 18
// characters.
QString coordinateText(double degrees);

struct TGpxOptions {
    QString iconUrl;   // the waypoint symbol (sym)
    QString makerUrl;  // the address of the metadata link
    // Route name; when empty, the first row's name + " to " + the last row's name.
    QString routeName;
    QDateTime stamp;   // written as UTC; the current time when not valid
};

// GPX 1.1 with the receiver maker's extensions. `Id` 1 writes waypoints, 2
// one route.
QByteArray writeGpx(const std::vector<TExchangeRow>& rows, int Id, const TGpxOptions& options);

enum class TKmlJoin {
    None,   // points only
    Pline,  // polylines in row order, broken at marked rows ("Nối dạng Pline")
    Line,   // one line per pair of consecutive rows ("Nối dạng line")
};

struct TKmlOptions {
    QString documentName;   // the document's name element, e.g. "pts.kml"
    QString iconUrl;        // the placemark icon
    bool showIcon = true;   // write the icon reference into the two point styles
    TKmlJoin join = TKmlJoin::None;
    QDateTime stamp;        // written as UTC; the current time when not valid
};

// KML 2.2 point placemarks, with the joining lines that `join` asks for.
QByteArray writeKml(const std::vector<TExchangeRow>& rows, const TKmlOptions& options);

// The same streamed to a file as it is made, through a temporary file and a
// rename (an old file is left whole on failure or when a row source throws). SaveKML names the document after fn
// ("pts.kml" for .../pts.kml) when options.documentName is empty. Throw
// platform::Failure with the reason when the file cannot be written.
void SaveGPX1(const QString& fn, int Id, const std::vector<TExchangeRow>& rows, const TGpxOptions& options);
void SaveKML(const QString& fn, const std::vector<TExchangeRow>& rows, const TKmlOptions& options);
void SaveGPX1(const QString& fn, int Id, const TExchangeRowSource& rows, const TGpxOptions& options);
void SaveKML(const QString& fn, const TExchangeRowSource& rows, const TKmlOptions& options);

// --- a drawing's KML, KMZ and GPX -------------------------------------------------
//
// The documents a drawing export writes: placemarks with their line, polygon
// and label styles, ground overlays, GPX tracks and waypoints. They are
// streamed: what the export hands over goes to the file as it comes (through a
// private temporary folder, so no document is held in memory), and the file
// replaces an older one only when `finish` succeeds. Coordinates are written
// at the precision they carry; every text is escaped for XML.

// Colour texts of KML: alpha, blue, green, red as eight lower-case hex digits.
// The index is a drawing colour index 0-255 (others give white).
QString AciToKmlColor(int index, int alpha);
QString RgbToKmlColor(quint32 rgb, int alpha);  // 0xRRGGBB
// The colour with another alpha: the two digits of `alpha` before the last six of `color`.
QString withKmlAlpha(const QString& color, int alpha);
// Garmin's display colour of a drawing colour index ("Black" when unlisted).
QString AciToGarminColor(int index);
// A style's number in its id: "000".."009", "0010".."0099", then "100", "101"...
QString kmlStyleNumber(int n);
// The altitude mode line of an item of the height box (0 none, 1 clampToSeaFloor,
// 2 relativeToGround, 3 relativeToSeaFloor, 4 absolute); empty for item 0.
QString AltitudeModeLine(int item);
// Descriptions as viewers show them: "&" becomes "+", a carriage return a
// blank, control characters go. (Escaping for XML is the writer's.)
QString CleanKmlText(const QString& text);

struct TKmlStyleNames {
    QString Name;   // style id, "Polyline_001"
    QString NameU;  // style-map id, "InPolyline_MapPolyline_001"
};

struct TKmlDocumentOptions {
    QString documentName;        // the name element: the KML file's name
    int lineAlpha = 255;         // 0-255
    int fillAlpha = 127;
    double widthMin = 1, widthMax = 10;  // style widths are held in these limits
    bool fillAllPolygons = false;        // "Tô màu tất cả đa giác"
    bool extrude = false;                // "Mở rộng các chiều xuống mặt đất"
    int altitudeMode = 0;                // AltitudeModeLine item
    bool symbols = false;                // "Chèn ký hiệu": point styles carry their icon
    // With symbols, every point style gets its icon element, an empty icon
    // too (the companion's labels); otherwise only styles with an icon do.
    bool iconForEveryPointStyle = false;
    // Style ids numbered with three digits, "000".."099", then 100, 101...
    // (the companion's); otherwise as kmlStyleNumber.
    bool threeDigitStyleIds = false;
    // Heights with this many fixed decimals (the companion's 3, so 123.456 m
    // stays 123.456); below 0, 4 significant digits.
    int heightDecimals = -1;
    QString symbolScale = QStringLiteral("0.7");  // label scale of a document written in parts
    qint64 maxLines = 0;         // body lines per part file; 0 writes one body
    // The view: the drawing's centre in WGS-84 when it converted, and its diagonal (m).
    bool centreKnown = false;
    double centreB = 0, centreL = 0, diagonal = 0;
};

// One KML document being written to `path`.
class TKmlDocumentWriter {
public:
    // Throws platform::Failure when the temporary folder cannot be made.
    TKmlDocumentWriter(const QString& path, const TKmlDocumentOptions& options);
    ~TKmlDocumentWriter();
    TKmlDocumentWriter(const TKmlDocumentWriter&) = delete;
    TKmlDocumentWriter& operator=(const TKmlDocumentWriter&) = delete;

    // A line (kind 1) or polygon (kind 2) style, registered once per set of
    // arguments; "Polyline_000" and "Polygon_000" are the defaults every style
    // map highlights with. A new polygon style of a closed figure while all
    // polygons are filled takes the line colour at the fill opacity.
    TKmlStyleNames RegisterStyleK(const QString& color, const QString& fill, int kind, int fi, const QString& width,
                                  bool closedFigure = false);
    // A label style of a colour and an icon (may be empty).
    TKmlStyleNames RegisterStyleP(const QString& color, const QString& symbol);

    // A line or (polygon) an outer ring; nothing with fewer than two points,
    // and no polygon of fewer than three corners (false when nothing was
    // written). A polygon's ring is closed when its last point is not its first.
    bool WriteLinePlacemark(const std::vector<double>& B, const std::vector<double>& L, const std::vector<double>& H,
                            const QString& name, const QString& styleMap, const QString& description, bool polygon);
    // A polygon with holes: rings[0] outside, the others inside; each ring's
    // points as latitude, longitude pairs (height 0). False, nothing written,
    // when the outer ring has fewer than three corners; such a hole is left out.
    bool WritePolygonPlacemark(const std::vector<std::vector<std::pair<double, double>>>& rings, const QString& name,
                               const QString& styleMap, const QString& description);
    // A label; the name is written as given (clean it first), none when empty.
    void WritePointPlacemark(const QString& name, const QString& styleMap, const QString& description, double H,
                             double L, double B);
    // An image laid on the ground between the four bounds (degrees).
    void WriteGroundOverlay(const QString& name, double north, double south, double east, double west,
                            int pixelWidth, int drawOrder, const QString& href);

    // Writes the head, the styles, the body parts and the foot, and puts the
    // file in place. Throws platform::Failure with the reason (the old file,
    // if any, stays whole).
    void finish();
    // The body parts written so far (1 unless the document was cut).
    int partCount() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

struct TGpxDocumentOptions {
    QString makerUrl;        // the metadata link
    QDateTime start;         // the run's time (UTC); waypoints follow it second by second
    bool boundsKnown = false;  // the metadata is written only with its bounds
    double minLat = 0, minLon = 0, maxLat = 0, maxLon = 0;
};

// One GPX 1.1 document of waypoints, then tracks, being written to `path`.
class TGpxDocumentWriter {
public:
    TGpxDocumentWriter(const QString& path, const TGpxDocumentOptions& options);
    ~TGpxDocumentWriter();
    TGpxDocumentWriter(const TGpxDocumentWriter&) = delete;
    TGpxDocumentWriter& operator=(const TGpxDocumentWriter&) = delete;

    // "Track<n>" in the Garmin colour of the index (white shows as "Black").
    void WriteGpxTrack(const std::vector<double>& B, const std::vector<double>& L, int colorIndex);
    // A waypoint; false (nothing written) at latitude or longitude 0. An empty
    // name becomes "001", "002"...; the elevation is H when it is given. No
    // time is written: the drawing holds none.
    bool WriteGpxWaypoint(const QString& name, double B, double L, std::optional<double> H);
    void finish();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace datum::exchange
