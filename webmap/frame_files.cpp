// The page's files and the map-side builders of the frame.

#include "common/a_string_list.h"
#include "platform/core/dialogs.h"
#include "platform/core/errors.h"
#include "platform/core/numtext.h"
#include "webmap/cad_mirror.h"
#include "webmap/colours.h"
#include "webmap/frame_google_maps.h"
#include "datum/exchange/exchange.h"
#include "datum/exchange/features.h"
#include "datum/exchange/map_document.h"
#include "datum/exchange/read_pages.h"
#include "platform/core/progress.h"

#include <QDateTime>
#include <algorithm>
#include <cmath>
#include <optional>

#include <QFileInfo>

namespace webmap {

// Starts an empty, opaque line and leaves it in PolylineItem. It is not drawn here: ArcToPlyline
// adds the vertices first and then hands PolylineItem to CreateMapPolyline.
TPolylineItem* TFrameGoogleMaps::CreatePolyLineHouse(Colour colour, int width)
{
    TPolylineItem* p = map.Polylines.Add();
    p->Clickable = true;
    p->Color = colour;
    p->Width = width;
    p->HoverColor = ColorHover(Setup.ColorLine);
    p->Opacity = 255;
    PolylineItem = p;
    return p;
}

void TFrameGoogleMaps::AddPline(double B, double L)
{
    // Without a current line the point is dropped silently.
    if (TPolylineItem* p = currentLine())
        p->Path.push_back({B, L});
}

void TFrameGoogleMaps::AddPlygon(double B, double L)
{
    if (TPolygonItem* p = currentPolygon())
        p->Path.push_back({B, L});
}

void TFrameGoogleMaps::ArcToPlyline(Colour colour, int width, double X, double Y, double R, double start,
                                    double swept)
{
    CreatePolyLineHouse(colour, width);
    // The arc is sampled in the plane and each point is converted on its own, so the kind,
    // meridian, zone and parameter set in force at the call decide where it lands.
    for (const auto& [x, y] : ArcPoints(X, Y, R, start, swept)) {
        double B = 0, L = 0;
        XYtoBL(settings, x, y, B, L);
        AddPline(B, L);
    }
    map.CreateMapPolyline(PolylineItem);
}

TMarker* TFrameGoogleMaps::MarkerAndPanto(const QString& text, const QString& icon, double lat, double lon)
{
    TMarker* m = map.Markers.Add();
    m->Title = m->MapLabel.Text = text;
    m->Icon = icon;
    m->Latitude = lat;
    m->Longitude = lon;
    m->MapLabel.Color = ColorNen;
    m->MapLabel.FontColor = ColorText;
    map.CreateMapMarker(m);
    map.MapPanTo(lat, lon);
    return m;
}

MarkerListResult TFrameGoogleMaps::LoadCSVMarkers(const QString& fileName, platform::GridModel* list)
{
    MarkerListResult r = ReadMarkerList(map, fileName, list);
    // With no marker on the map there is nothing to show, and both the position texts and the view
    // stay as they are.
    if (const TMarker* first = map.Markers[0]) {
        ELatitude = platform::formatGeneral(first->Latitude);
        ELongitude = platform::formatGeneral(first->Longitude);
        map.MapPanTo(first->Latitude, first->Longitude);
    }
    return r;
}

MapDocumentSettings TFrameGoogleMaps::documentSettings() const
{
    MapDocumentSettings s;
    s.IDHetoado = settings.kind;
    s.IDTinhthanh = IDTinhthanh;
    s.Kinhtuyentrucdo = settings.meridianDegrees;
    s.Kinhtuyentrucphut = settings.meridianMinutes;
    s.IDMuichieu = settings.zone;
    // QD05_2007 is stored as 0 and any other set as 1. applyDocumentSettings reads every value but
    // 0 as GeoTools, so the two must change together.
    s.IDThamso = settings.set == datum::Vn2000Set::QD05_2007 ? 0 : 1;
    return s;
}

void TFrameGoogleMaps::applyDocumentSettings(const MapDocumentSettings& s)
{
    settings.kind = s.IDHetoado;
    IDTinhthanh = s.IDTinhthanh;
    settings.meridianDegrees = s.Kinhtuyentrucdo;
    settings.meridianMinutes = s.Kinhtuyentrucphut;
    settings.zone = s.IDMuichieu;
    settings.set = s.IDThamso == 0 ? datum::Vn2000Set::QD05_2007 : datum::Vn2000Set::GeoTools;
    ShowHead();
    changed();
}

bool TFrameGoogleMaps::Open(const QString& fileName, QString* error)
{
    FileName = fileName;
    try {
        Doctoado(GridNhapTF, fileName);
    } catch (const platform::Failure& e) {
        if (error)
            *error = e.message();
        changed();
        return false;
    }
    // The record starts from the page's present choices before LoadIni fills it in.
    MapDocumentSettings s = documentSettings();
    LoadIni(DocumentIniName(fileName), s);
    applyDocumentSettings(s);
    // Cleared last, so that filling the grid does not count as an edit by the user.
    GridNhapTF.setModified(false);
    return true;
}

bool TFrameGoogleMaps::SaveAS(const QString& fileName, QString* error)
{
    // Only Yes goes on. No and Cancel both return false and leave `error` untouched, so a refusal
    // brings no message.
    if (QFileInfo::exists(fileName) &&
        platform::askQuestion(QStringLiteral("Ghi tệp"),
                              QStringLiteral("Tệp tin đã tồn tại, bạn muốn ghi đè vào tệp tin %1").arg(fileName),
                              platform::DialogButtons::YesNoCancel) != platform::DialogAnswer::Yes)
        return false;
    try {
        Ghitoado(GridNhapTF, fileName);
        SaveIni(DocumentIniName(fileName), documentSettings());
    } catch (const platform::Failure& e) {
        if (error)
            *error = e.message();
        return false;
    }
    // The new name is taken over only once both the grid and the settings are written. After a
    // failure the page keeps its former name and its modified mark.
    FileName = fileName;
    GridNhapTF.setModified(false);
    return true;
}

bool TFrameGoogleMaps::Save(QString* error)
{
    // A page that has no name yet gives false without a message.
    if (FileName.isEmpty())
        return false;
    try {
        Ghitoado(GridNhapTF, FileName);
        SaveIni(DocumentIniName(FileName), documentSettings());
    } catch (const platform::Failure& e) {
        if (error)
            *error = e.message();
        return false;
    }
    GridNhapTF.setModified(false);
    return true;
}

} // namespace webmap

namespace webmap {

void TFrameGoogleMaps::Newfile()
{
    FileName.clear();
    // Check boxes and texts are removed while their rows still exist; row 0 is left alone. The
    // grid is then cut to row 0 and two fresh rows, and the modified mark is cleared after all
    // these changes.
    for (int r = 1; r < GridNhapTF.rowCount(); ++r)
        for (int c = 0; c < GridNhapTF.columnCount(); ++c) {
            GridNhapTF.removeCheckBox(c, r);
            GridNhapTF.setCell(c, r, QString());
        }
    GridNhapTF.setRowCount(3);
    for (int r = 1; r < 3; ++r)
        addGridRow(r);
    GridNhapTF.setModified(false);
    changed();
}

QString TFrameGoogleMaps::ExportFileName(const QString& chosen, const QString& ext)
{
    const qsizetype slash = std::max(chosen.lastIndexOf(u'/'), chosen.lastIndexOf(u'\\'));
    const qsizetype dot = chosen.lastIndexOf(u'.');
    // The dot must lie beyond the first character of the last path part. With ".kml",
    // "/a.b/map.csv" becomes "/a.b/map.kml", while "/a.b/map" and "/a/.map" keep their whole text
    // and become "/a.b/map.kml" and "/a/.map.kml".
    const QString base = dot > slash + 1 ? chosen.left(dot) : chosen;
    return base + ext;
}

void TFrameGoogleMaps::DeleteSelectedMarker()
{
    MmEvents << QStringLiteral("DeleteMarker , ID :") + QString::number(DeleteMarker);
    // -1 means no marker is chosen, and an index past the end is ignored. The event line is
    // written in either case.
    if (DeleteMarker != -1 && DeleteMarker < map.Markers.Count())
        map.DeleteMapMarker(DeleteMarker);
    changed();
}

namespace {

namespace ex = datum::exchange;

constexpr double kEarthRadius = 6378137.0;
constexpr double kPi = 3.14159265358979323846;

std::vector<ex::TMapVertex> vertices(const std::vector<LatLon>& path)
{
    std::vector<ex::TMapVertex> v;
    v.reserve(path.size());
    for (const LatLon& p : path)
        v.push_back({p.lat, p.lon});
    return v;
}

// A circle as the 72-sided ring the drawing also hatches it with.
std::vector<ex::TMapVertex> circleRing(const TPolygonItem& g)
{
    std::vector<ex::TMapVertex> v;
    // The radius in metres as degrees of latitude: 1000 m gives about 0.00898.
    const double dB = g.Radius / kEarthRadius * 180 / kPi;
    // A degree of longitude shrinks with the cosine of the latitude, so at 60 degrees dL is twice
    // dB. The lower bound keeps the division finite at the poles.
    const double dL = dB / std::max(1e-9, std::cos(g.Center.lat * kPi / 180));
    // The vertices run from due east towards north in steps of 5 degrees. The first one is not
    // repeated at the end, so the ring is left open.
    for (int i = 0; i < 72; ++i) {
        const double t = 2 * kPi * i / 72;
        v.push_back({g.Center.lat + dB * std::sin(t), g.Center.lon + dL * std::cos(t)});
    }
    return v;
}

// Copies the map's shapes into the form the file writers take. Saving works from this copy because
// events run between objects, and the live map could change under the writer.
ex::TMapDocument mapDocument(const WebMap& map)
{
    ex::TMapDocument d;
    // A shape of too few points is none yet (the next house or line drawing
    // starts empty, a line given up after one click keeps one point): it is
    // not written, where readers refuse it or show a dot.
    for (const auto& g : map.Polygons) {
        ex::TMapPolygon p;
        p.path = g->PolygonType == TPolygonType::ptCircle ? circleRing(*g) : vertices(g->Path);
        if (p.path.size() < 3)
            continue;
        p.border = g->BorderColor;
        // Opacities are cut to one byte; 0 to 255 pass unchanged.
        p.borderAlpha = g->BorderOpacity & 0xFF;
        p.fill = g->BackgroundColor;
        p.fillAlpha = g->BackgroundOpacity & 0xFF;
        p.width = g->BorderWidth;
        p.garminColor = ColortoColorGPX(g->BorderColor);
        d.polygons.push_back(std::move(p));
    }
    for (const auto& l : map.Polylines) {
        if (l->Path.size() < 2)
            continue;
        ex::TMapPolyline p;
        p.path = vertices(l->Path);
        p.colour = l->Color;
        p.alpha = l->Opacity & 0xFF;
        p.width = l->Width;
        p.garminColor = ColortoColorGPX(l->Color);
        d.polylines.push_back(std::move(p));
    }
    for (const auto& m : map.Markers) {
        ex::TMapMarker k;
        // A marker without a title is still named in the file, by its label text.
        k.name = m->Title.isEmpty() ? m->MapLabel.Text : m->Title;
        k.B = m->Latitude;
        k.L = m->Longitude;
        k.icon = m->Icon;
        d.markers.push_back(std::move(k));
    }
    return d;
}

// Status panel 3 and the progress bar while a map file is read or written;
// both are put back however the work ends.
class MapFileProgress {
public:
    // The stop flag belongs to the caller, is held by reference and must outlive this object. It
    // is cleared here so that a request left from an earlier job cannot end this one.
    MapFileProgress(const QString& text, bool& stop) : stop_(stop)
    {
        stop_ = false;
        platform::setProgress(0, 100);
        platform::setStatusText(3, text);
    }
    ~MapFileProgress()
    {
        platform::setProgress(0, 0);
        platform::setStatusText(3, QString());
    }
    // Copies are forbidden because the destructor of a copy would reset the status panel and the
    // bar while the work still runs.
    MapFileProgress(const MapFileProgress&) = delete;
    MapFileProgress& operator=(const MapFileProgress&) = delete;

    // Between objects: pending events run, a stop request ends the work.
    void step(int done, int total)
    {
        // Events run before the flag is read, since a stop request can arrive through them. The
        // failure then unwinds the loop in progress up to the function that owns this object.
        platform::pumpEvents();
        if (stop_)
            platform::fail(QStringLiteral("Dừng giữa chừng"));
        // The product is formed in 64 bits, as an int would overflow above 21474836 objects. A
        // total of 0 shows as 0 percent.
        platform::setProgress(total > 0 ? int(qint64(done) * 100 / total) : 0, 100);
    }

private:
    bool& stop_;
};

// Widths of the map are whole pixels: halves to the even neighbour.
int mapWidth(double w) { return int(platform::roundToInt(std::isnan(w) ? 0.0 : std::clamp(w, 0.0, 1000.0))); }

// A KML colour text of the file; nullopt when absent or unreadable.
std::optional<Colour> kmlColour(const QString& text, int& alpha)
{
    if (text.trimmed().isEmpty())
        return std::nullopt;
    int a = 255;
    const auto c = KMLToColor(text.trimmed(), a);
    // KMLToColor answers a text of the wrong length with colour 0, which would pass for black; the
    // size test turns that into no colour. `alpha` is written only on success, so the caller's
    // default survives.
    if (!c || text.trimmed().size() != 8)
        return std::nullopt;
    alpha = a;
    return c;
}

} // namespace

bool TFrameGoogleMaps::SaveFileKML(const QString& fileName, QString* message)
{
    const ex::TMapDocument d = mapDocument(map);
    // Shapes with too few points are already left out, so a map holding only an unfinished line
    // also counts as having nothing to export.
    if (d.empty()) {
        if (message)
            *message = QStringLiteral("Trên bản đồ không có đối tượng nào để xuất.");
        return false;
    }
    try {
        // Declared inside the try block, so the status panel and the bar are put back before the
        // handler runs.
        MapFileProgress progress(QStringLiteral("Đang ghi định dạng KML..."), Stop);
        ex::TMapKmlOptions o;
        o.progress = [&](int done, int total) { progress.step(done, total); };
        ex::SaveMapKml(fileName, d, o);
    } catch (const platform::Failure& e) {
        if (message)
            *message = e.message();
        return false;
    }
    if (message)
        message->clear();
    return true;
}

bool TFrameGoogleMaps::SaveFileGPX(const QString& fileName, QString* message)
{
    const ex::TMapDocument d = mapDocument(map);
    if (d.empty()) {
        if (message)
            *message = QStringLiteral("Trên bản đồ không có đối tượng nào để xuất.");
        return false;
    }
    try {
        MapFileProgress progress(QStringLiteral("Đang ghi định dạng GPX..."), Stop);
        ex::TMapGpxOptions o;
        // GpxClock, when set, supplies the start time in place of the system clock, which lets a
        // caller get repeatable times.
        o.start = GpxClock ? GpxClock() : QDateTime::currentDateTimeUtc();
        o.progress = [&](int done, int total) { progress.step(done, total); };
        ex::SaveMapGpx(fileName, d, o);
    } catch (const platform::Failure& e) {
        if (message)
            *message = e.message();
        return false;
    }
    if (message)
        message->clear();
    return true;
}

bool TFrameGoogleMaps::OpenKML(const QString& fileName, bool withIcons, QString* message)
{
    // Only the ending decides, in either letter case: every name that does not end in ".gpx" goes
    // to the KML reader.
    return fileName.endsWith(QLatin1String(".gpx"), Qt::CaseInsensitive) ? LoadfileGPX(fileName, withIcons, message)
                                                                         : LoadfileKML(fileName, withIcons, message);
}

namespace {

// Where the map looks after a read: the mean of the counted positions.
struct MeanPosition {
    double B = 0, L = 0;
    int n = 0;
    void add(double b, double l)
    {
        B += b;
        L += l;
        ++n;
    }
};

void finishRead(WebMap& map, const MeanPosition& mean)
{
    // When nothing was counted the centre stays where it is, which also avoids dividing by zero.
    // The zoom is set either way.
    if (mean.n > 0)
        map.MapPanTo(mean.B / mean.n, mean.L / mean.n);
    map.setZoom(13);
}

// A ring without the vertex that repeats its first one.
// A feature's points as a map path, its lists let go as they are read: the
// heights first (the map has none), then the latitudes and longitudes page
// by page behind the path made at its size, so a line of 10^7 points is
// never held twice.
std::vector<LatLon> takePath(ex::TFeature& f)
{
    // Swapping with an empty temporary gives up the memory; clear() would keep the capacity.
    std::vector<double>().swap(f.H);
    // Lists of unequal length are read only as far as both have a value.
    const size_t n = std::min(f.B.size(), f.L.size());
    std::vector<LatLon> path;
    path.reserve(n);
    // 2^19 bytes of 8-byte doubles are 65536 values for each release.
    constexpr size_t kStep = (size_t(1) << 19) / sizeof(double);
    size_t given = 0;
    for (size_t i = 0; i < n; ++i) {
        path.push_back({f.B[i], f.L[i]});
        // `given` is the first index not yet released. Each release covers given to i in both
        // lists, and those values must not be read again. A rest shorter than one step goes when
        // the lists are swapped away below.
        if (i + 1 - given >= kStep) {
            ex::giveBackPages(f.B.data() + given, f.B.data() + i + 1);
            ex::giveBackPages(f.L.data() + given, f.L.data() + i + 1);
            given = i + 1;
        }
    }
    std::vector<double>().swap(f.B);
    std::vector<double>().swap(f.L);
    return path;
}

std::vector<LatLon> ringPath(ex::TFeature& f)
{
    std::vector<LatLon> path = takePath(f);
    // A ring A B C A becomes A B C. Only one exactly equal end vertex is dropped, and a single
    // point is kept.
    if (path.size() > 1 && path.back() == path.front())
        path.pop_back();
    return path;
}

} // namespace

// What a file read puts on the map, gathered before it is drawn in one batch.
struct MapReadBatch {
    MeanPosition mean;
    std::vector<TMarker> markers;
    std::vector<TPolylineItem> lines;
    std::vector<TPolygonItem> polygons;
    QStringList notes;   // a stop first, then what the reader passed over
};

namespace {

// A file's features under the progress line `text`, each handed to `take`;
// a stop keeps what was taken before it. False with the reader's message
// when the file cannot be read.
bool readBatch(const std::function<ex::TFeatureRead()>& load, const QString& text, bool& stop,
               const std::function<void(ex::TFeature&, MapReadBatch&)>& take, MapReadBatch& batch, QString* message)
{
    ex::TFeatureRead read;
    // The two try blocks mean different things. A failure while loading leaves nothing to draw and
    // returns false; one in the loop below counts as a stop and still returns true with a partial
    // batch.
    try {
        read = load();
    } catch (const platform::Failure& e) {
        if (message)
            *message = e.message();
        return false;
    }
    QString stopped;
    try {
        MapFileProgress progress(text, stop);
        const int total = int(read.features.size());
        int done = 0;
        // each feature let go once taken: the map's objects grow as the
        // features read go
        for (ex::TFeature& f : read.features) {
            // The stop test comes before the feature is taken: a stop at the fourth feature keeps
            // the first three.
            progress.step(done++, total);
            take(f, batch);
            f = ex::TFeature();
        }
    } catch (const platform::Failure& e) {
        stopped = e.message();  // what was read before the stop is drawn
    }
    batch.notes = read.problems;
    if (!stopped.isEmpty())
        batch.notes.prepend(stopped);
    return true;
}

} // namespace

void TFrameGoogleMaps::drawRead(MapReadBatch& batch, bool polygons, QString* message)
{
    // Has to be worked out before CreateBatch, because the lists are moved into that call and can
    // no longer be relied on afterwards.
    const bool any = !batch.markers.empty() || !batch.lines.empty() || !batch.polygons.empty();
    map.CreateBatch(std::move(batch.markers), std::move(batch.lines), std::move(batch.polygons));
    // The current line is looked up in the map itself once the batch is in, as the batch no longer
    // owns the items.
    if (map.Polylines.Count())
        PolylineItem = map.Polylines[map.Polylines.Count() - 1];
    if (polygons && map.Polygons.Count())
        PolygonItem = map.Polygons[map.Polygons.Count() - 1];
    if (any)
        enableDelete();
    finishRead(map, batch.mean);
    if (message)
        *message = batch.notes.join(u'\n');
    changed();
}

// `take` turns one feature into a marker, a polygon or a line and adds it to the batch. readBatch
// calls it feature by feature, and drawRead draws the whole batch at once. Colours and widths the
// file does not give come from the page's own settings or from fixed defaults.
bool TFrameGoogleMaps::LoadfileKML(const QString& fileName, bool withIcons, QString* message)
{
    MapReadBatch batch;
    const auto take = [&](ex::TFeature& f, MapReadBatch& b) {
        const ex::TFeature::Look& look = f.look;
        int alpha = 255, fillAlpha = 255, hoverAlpha = 255;
        const std::optional<Colour> border = kmlColour(look.border, alpha);
        const std::optional<Colour> fill = kmlColour(look.fill, fillAlpha);
        const std::optional<Colour> hover = kmlColour(look.highlight, hoverAlpha);
        bool widthRead = false;
        const double width = platform::parseDouble(look.width, &widthRead);
        if (f.kind == ex::TFeatureKind::Point) {
            TMarker m;
            m.Title = m.MapLabel.Text = f.name;
            m.Latitude = f.B[0];
            m.Longitude = f.L[0];
            m.Icon = look.icon.trimmed();
            // An icon named in the file wins; the current symbol steps in only when the caller
            // asks for icons. Without either, no icon size is set.
            if (m.Icon.isEmpty() && withIcons)
                m.Icon = CurrentSymbol;
            if (!m.Icon.isEmpty())
                m.setIconSize(20);
            m.MapLabel.Color = m.MapLabel.BorderColor = ColorNen;
            m.MapLabel.FontColor = border ? *border : RGB(255, 0, 0);
            m.MapLabel.OffsetTop = 25;
            m.DropAnimation = true;
            // The order number starts at 1 within each read.
            m.Zindex = int(b.markers.size()) + 1;
            b.mean.add(m.Latitude, m.Longitude);
            b.markers.push_back(std::move(m));
        } else if (f.kind == ex::TFeatureKind::Ring) {
            TPolygonItem p;
            p.Path = ringPath(f);
            // Returning before the mean is updated keeps a discarded shape from pulling the view
            // towards it.
            if (p.Path.size() < 2)
                return;
            p.BorderColor = border ? *border : FPolygon.ColorBorder;
            p.BorderOpacity = border ? alpha : 255;
            p.BackgroundColor = fill ? *fill : FPolygon.ColorBackground;
            // The dialog's text is a percentage, so "40%" gives 102 of 255.
            p.BackgroundOpacity = fill ? fillAlpha : OpacityFromText(FPolygon.EdDomoBG);
            // A readable width wins, rounded and held within 0 to 1000, so "2.5" gives 2.
            // Otherwise a feature whose look was found gets 2, and one without a look gets the
            // page's width.
            p.BorderWidth = widthRead ? mapWidth(width) : look.found ? 2 : FPolygon.SEWidth;
            p.HoverBorderColor = p.HoverBackgroundColor = hover ? *hover : ColorHover(p.BorderColor);
            // One vertex from the middle of the list stands for the ring, so each shape weighs the
            // same in the mean however many vertices it has.
            b.mean.add(p.Path[p.Path.size() / 2].lat, p.Path[p.Path.size() / 2].lon);
            b.polygons.push_back(std::move(p));
        } else {
            TPolylineItem p;
            p.Path = takePath(f);
            if (p.Path.size() < 2)
                return;
            p.Color = border ? *border : FPolyline.ColorBorder;
            p.Opacity = border ? alpha : 255;
            p.Width = widthRead ? mapWidth(width) : look.found ? 2 : FPolyline.SEWidth;
            p.HoverColor = hover ? *hover : ColorHover(p.Color);
            // With two vertices the middle index would be the end point, so the midpoint is used
            // instead.
            if (p.Path.size() == 2)
                b.mean.add((p.Path[0].lat + p.Path[1].lat) / 2, (p.Path[0].lon + p.Path[1].lon) / 2);
            else
                b.mean.add(p.Path[p.Path.size() / 2].lat, p.Path[p.Path.size() / 2].lon);
            b.lines.push_back(std::move(p));
        }
    };
    // On false nothing has been drawn and readBatch has already filled the message.
    if (!readBatch([&] { return ex::LoadFeatures(fileName); }, QStringLiteral("Đang đọc đối tượng KML và vẽ..."), Stop, take, batch,
                   message))
        return false;
    drawRead(batch, true, message);
    return true;
}

bool TFrameGoogleMaps::LoadfileGPX(const QString& fileName, bool withIcons, QString* message)
{
    MapReadBatch batch;
    const auto take = [&](ex::TFeature& f, MapReadBatch& b) {
        // A route or track without a point draws nothing.
        if (f.B.empty())
            return;
        if (f.kind == ex::TFeatureKind::Point) {
            TMarker m;
            m.Title = m.MapLabel.Text = f.name;
            m.Latitude = f.B[0];
            m.Longitude = f.L[0];
            // Icons here come only from the current symbol, and only when the caller asks for
            // them.
            m.Icon = withIcons ? CurrentSymbol : QString();
            m.MapLabel.Color = m.MapLabel.BorderColor = RGB(97, 128, 77);
            m.MapLabel.FontColor = RGB(255, 255, 255);
            m.DropAnimation = true;
            m.Zindex = int(b.markers.size()) + 1;
            b.mean.add(m.Latitude, m.Longitude);
            b.markers.push_back(std::move(m));
        } else {
            TPolylineItem p;
            p.Path = takePath(f);
            // A track without a colour name becomes white, the same colour that an unknown name
            // gives.
            p.Color = f.garminColor.isEmpty() ? RGB(255, 255, 255) : ColorGPXtoColor(f.garminColor);
            p.Width = 1;
            // Routes turn red under the pointer and all other lines blue.
            p.HoverColor = f.gpxLayer == QLatin1String("Route") ? RGB(255, 0, 0) : RGB(0, 0, 255);
            // The first point stands for the line in the mean; the return for empty features above
            // comes before this access. Unlike in the KML reader, a line of one point is kept.
            b.mean.add(p.Path[0].lat, p.Path[0].lon);
            b.lines.push_back(std::move(p));
        }
    };
    if (!readBatch([&] { return ex::LoadGpxFeatures(fileName); }, QStringLiteral("Đang đọc đối tượng GPX và vẽ..."), Stop, take, batch,
                   message))
        return false;
    // No polygons come from this reader, so false leaves the current polygon as it was.
    drawRead(batch, false, message);
    return true;
}

} // namespace webmap
