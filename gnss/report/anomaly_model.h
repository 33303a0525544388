#pragma once
// The height-anomaly model of the report from coordinates and of the package
// readers that need normal heights: a triangulated network of anomaly values
// on the grid of central meridian 105 degrees, scale 0.9996 (WGS-84), kept in
// the password-protected archive "Geodata/Geodata.dat" beside the program.
//
// Archive members (plain text, first line a free header):
//   "VertexGEO"    easting northing anomaly      (m; a line of exactly three
//                                                 columns is the next vertex, 1, 2, ...)
//   "TriangleGEO"  v0 v1 v2 xc yc r precalc      (vertex numbers, then the
//                                                 circumcircle, which is not used)
// The members are read into memory by name (never extracted), parsed once
// per file time and indexed by a uniform grid; the password is the setting
// "GeodataModelPassword" and appears in no message.

#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

namespace gnss_report {

class TAnomalyModel {
public:
    struct Vertex {
        double x = 0, y = 0, z = 0; // easting, northing, anomaly (m)
    };
    struct Triangle {
        int v[3] = {0, 0, 0};       // 0-based vertex indexes
    };

    // Parses the two members' texts. Lines that are not a vertex are passed
    // over; the triangle list ends at the first line without seven columns,
    // and a triangle naming a vertex the model lacks is left out. Triangles
    // that overlap so much that the lookup index would pass its bound (a few
    // cells per triangle) raise platform::Failure with the reason.
    static TAnomalyModel parse(QByteArrayView vertexText, QByteArrayView triangleText);

    int vertexCount() const { return int(vertices_.size()); }
    int triangleCount() const { return int(triangles_.size()); }

    // Getdithuongdocao: the anomaly (m) at grid northing X and easting Y (m):
    // a vertex's own value within 1e-6 m of it, else the linear value in the
    // first triangle (file order) that holds the point, its edges within
    // 1e-6 m included; MissingValue outside every triangle, and for a model
    // of fewer than two triangles.
    double lookup(double X, double Y) const;

private:
    bool interpolate(const Triangle& t, double X, double Y, double* value) const;
    void buildIndex();

    std::vector<Vertex> vertices_;
    std::vector<Triangle> triangles_;
    // The index: cells of the bounding box, each with the triangles whose box
    // meets it, in file order.
    double x0_ = 0, y0_ = 0, cell_ = 1;
    int nx_ = 0, ny_ = 0;
    std::vector<int> cellStart_, cellTriangles_;
};

// What loading the archive found.
struct TAnomalyLoad {
    bool present = false;   // the archive exists
    bool loaded = false;    // a model was read
    bool newError = false;  // `error` was not reported before for this file time
    QString error;          // why it could not be read
    std::shared_ptr<const TAnomalyModel> model;
};

// LoadFileDATA: the model of the archive at `path` with `password`, read
// again only when the file's time or size changed.
TAnomalyLoad LoadFileDATA(const QString& path, const QByteArray& password);

// The program's archive "Geodata/Geodata.dat" beside the program.
QString AnomalyArchivePath();

// Installs the program's model in the compiler's seam (anomaly.h), so the
// package readers and the report from coordinates look points up in it, with
// the password the settings hold now. The archive is read on first use and
// again after it changed; a model that
// cannot be read is said once through `report` (per file time) and gives no
// values, never the values of an older model.
void InstallAnomalyModel(std::function<void(const QString& message)> report);

} // namespace gnss_report
