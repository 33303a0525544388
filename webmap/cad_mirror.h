#pragma once
// The map page's drawing: what is drawn on the web map is mirrored into the
// page's CAD drawing as it is drawn (lines, polylines, polygons with their
// fill, houses with their roof figure, markers as survey-point blocks or
// texts, poles), and every object of the map can be put into it at once.
//
// Map positions become plane X (northing), Y (easting) in metres by the
// page's coordinate kind; the drawing point is (x = Y, y = X, z = 0). The
// blocks come from the program's "Support" folder (gps1.dxf, Ton.dxf ...).

#include "platform/cad/document.h"
#include "webmap/frame_google_maps.h"

#include <QString>

#include <functional>
#include <vector>

namespace webmap {

// The hatch scale of a fill opacity (0-255): 0 for no hatch, 1 above 200,
// else 510 / opacity rounded half to even (200 gives 3, 60 and 68 give 8).
double HatchScale(int opacity);

// A house of four corners in the plane (X northing, Y easting): the corners,
// the long side's roof block scale and angle, the centre and the ridge ends.
struct HouseFigure {
    double X[4], Y[4];
    bool longIs12 = false;     // the long side runs P1 -> P2 (else P0 -> P1)
    double scale = 0.0;        // roof block: long side / 20, at most 5
    double angle = 0.0;        // radians from the drawing's x axis, counter-clockwise
    double CX = 0.0, CY = 0.0; // centre
    double RAX = 0.0, RAY = 0.0, RBX = 0.0, RBY = 0.0;  // ridge ends
};
// Completes 3 corners to a parallelogram (P3 = P2 + P0 - P1) and works out the
// figure of 3 or 4 corners. `n` is 3 or 4.
HouseFigure HouseFigureOf(const double* X, const double* Y, int n);

// The long-side rule for houses of five or more corners (the longest side
// gives the roof block's scale and angle): scale and angle as HouseFigure.
void LongSideRule(const std::vector<double>& X, const std::vector<double>& Y, double& scale, double& angle);

// The points of an arc in the plane (X, Y metres; directions grid azimuths in
// radians from north towards east): n = swept / 0.0698 rounded half to even
// points, the first at `start`, spaced 0.0698 rad.
std::vector<std::pair<double, double>> ArcPoints(double X, double Y, double R, double start, double swept);

// One distinct style met by the bulk export, with its layer name.
struct TLayers {
    int Cl = 0;   // colour index of the line or text
    int ClF = 0;  // colour index of the fill or text background
    int w = 0;    // line weight
    QString La;   // layer name
};

class CadMirror : public DrawingMirror {
public:
    // `support`: the folder of the block drawings ("Support" beside the program).
    CadMirror(TFrameGoogleMaps& frame, platform::cad::CadDocument& doc, QString support);

    TFrameGoogleMaps& f;
    platform::cad::CadDocument& doc;
    QString support;
    // The drawing frame's refresh: `full` zooms to the extents (the first
    // mirror after the frame was made), else a plain update.
    std::function<void(bool full)> refresh;
    bool ZoomCad = false;
    // The house-type text height of the settings.
    double MapHouseTypeTextHeight = 2.0;
    QString MapHouseLayer = QStringLiteral("Nha");

    // Entities of the shape being drawn (0: none).
    platform::cad::EntityId hEntPl = 0, hEntPg = 0, hEntPh = 0, hEntP = 0, hEntVt = 0;

    // ---- live mirroring of the frame's current items
    void DrawPolyLineToCad();
    void DrawPolyLineToCadClose();
    void DrawPolyGonToCad();
    void DrawLineToCad();
    // Draws the current house and completes its figure on the map. `KN` the house
    // type ("3", "2", "1", "4" or a text); for five or more corners the digits
    // become "B", "G", "T" there.
    void DrawNhaToCad(QString& KN);
    bool MarkerToCad();
    bool ImportBlock(int index);
    void InsertMarkerToCad();
    void AddMarkerToCad();
    void AddDinhToCad(const QString& name);
    void InsertBlockCad();
    // Every polygon, polyline and marker of the map into the drawing, one layer
    // a style. False with the message when the map holds nothing.
    bool AllObjectToCad();

    // ---- the page's interface
    void polyline(const TPolylineItem& item, bool closed) override;
    void polygon(const TPolygonItem& item) override;
    void marker(const TMarker& m) override;
    void house(const TPolylineItem& item, const QString& houseType) override;
    void slopeLine(double x1, double y1, double x2, double y2) override;
    void pole(const TMarker& m, int idc) override;
    void newShape() override { hEntPl = hEntPg = hEntPh = 0; }

private:
    const TMarker* lastMarker_ = nullptr;
    void toPlane(double lat, double lon, double& X, double& Y) const;
    void layer(const QString& name, int colour, int weight, int linetype = 1);
    void done();
    bool markerBlock(const TMarker& m);
    int blockFile(const QString& name);
    platform::cad::EntityId polylineOf(const std::vector<LatLon>& path, bool closed, double width, size_t count);
    platform::cad::EntityId polygonEntity(const TPolygonItem& pg);
    void hatch(const TPolygonItem& pg, platform::cad::EntityId boundary);
    TPolylineItem* housePolyline(Colour colour, int width, const std::vector<std::pair<double, double>>& planePoints);
    void houseLabel(const QString& type, double CX, double CY, int roofBlock, double scale, double angle);
};

// The page's mirror when its drawing may not exist yet: each call asks
// `target` for the mirror of the drawing (made on demand), none: no drawing output.
class DrawingMirrorLink : public DrawingMirror {
public:
    std::function<CadMirror*()> target;
    void polyline(const TPolylineItem& item, bool closed) override { if (auto* m = get()) m->polyline(item, closed); }
    void polygon(const TPolygonItem& item) override { if (auto* m = get()) m->polygon(item); }
    void marker(const TMarker& mk) override { if (auto* m = get()) m->marker(mk); }
    void house(const TPolylineItem& item, const QString& type) override { if (auto* m = get()) m->house(item, type); }
    void slopeLine(double x1, double y1, double x2, double y2) override { if (auto* m = get()) m->slopeLine(x1, y1, x2, y2); }
    void pole(const TMarker& mk, int idc) override { if (auto* m = get()) m->pole(mk, idc); }
    void newShape() override { if (auto* m = get()) m->newShape(); }

private:
    CadMirror* get() const { return target ? target() : nullptr; }
};

} // namespace webmap
