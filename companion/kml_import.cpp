/*
 * Reads KML, KMZ and GPX files into objects, draws those objects through a conversion given by the
 * caller, and separately matches named placemarks to rows of a common-point table. Drawing takes
 * what a load function returned, including its GPX flag, so the two steps can run apart. The
 * matching works on names and indices alone and touches neither file nor drawing.
 */
#include "companion/kml_import.h"

#include "datum/exchange/exchange.h"
#include "datum/exchange/features.h"

#include "platform/core/errors.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QHash>
#include <QSet>

#include <algorithm>
#include <memory>
#include <utility>

namespace companion {

namespace ex = datum::exchange;
namespace dk = datum::drawing_kml;

namespace {

// The features are taken, not copied: a long line is held once.
TReadObjects fromFeatures(ex::TFeatureRead&& r, bool gpx, const QString& path)
{
    TReadObjects out;
    out.gpx = gpx;
    out.file = path;
    // Copied before r is moved from on the next line; the other order would read a moved-from
    // object.
    out.problems = r.problems;
    out.objects = dk::ListLineD(std::move(r), dk::vostelImportRules(), gpx);
    return out;
}

} // namespace

TReadObjects LoadfileKML(const QString& path) { return fromFeatures(ex::LoadFeatures(path), false, path); }
TReadObjects LoadfileGPX(const QString& path) { return fromFeatures(ex::LoadGpxFeatures(path), true, path); }

TReadObjects LoadImportFile(const QString& path)
{
    // Any suffix other than gpx, or none, goes to the KML reader.
    return QFileInfo(path).suffix().compare(QLatin1String("gpx"), Qt::CaseInsensitive) == 0 ? LoadfileGPX(path)
                                                                                            : LoadfileKML(path);
}

namespace {

template <typename Objects>
int drawObjects(platform::cad::CadDocument& doc, bool gpx, Objects&& objects, const Wgs84ToPlane& toPlane,
                const TDrawOptions& options)
{
    dk::TImportOptions o;
    o.textHeight = options.textHeight;
    o.pointMarks = options.markPoints;
    o.gpxFile = gpx;
    if (const auto stop = options.stopRequested) {
        // The window works every few tens of milliseconds.
        auto since = std::make_shared<QElapsedTimer>();
        // The timer is shared so that copies of this function keep one clock. It is not valid
        // until first started, so the first call asks at once; after that, calls at 10 or 29 ms
        // return false without asking, and one at 30 ms asks again.
        o.stopRequested = [stop, since] {
            if (since->isValid() && since->elapsed() < 30)
                return false;
            since->start();
            return stop();
        };
    }
    o.stopMessage = QStringLiteral("Dừng vẽ giữa chừng");
    o.progress = options.progress;
    return dk::DrawFeatures(
        doc, std::forward<Objects>(objects),
        [&toPlane](double B, double L, double H, double& x, double& y, double& z) {
            double X = 0, Y = 0, H1 = 0;
            if (!toPlane(B, L, H, X, Y, H1))
                return false;
            // The conversion gives X north and Y east, while the drawing has x east and y north,
            // so the two are swapped here.
            x = Y;
            y = X;
            z = H1;
            return true;
        },
        dk::vostelImportRules(), o);
}

} // namespace

int DrawCAD(platform::cad::CadDocument& doc, const TReadObjects& read, const Wgs84ToPlane& toPlane,
            const TDrawOptions& options)
{
    return drawObjects(doc, read.gpx, read.objects, toPlane, options);
}

int DrawCAD(platform::cad::CadDocument& doc, TReadObjects&& read, const Wgs84ToPlane& toPlane,
            const TDrawOptions& options)
{
    return drawObjects(doc, read.gpx, std::move(read.objects), toPlane, options);
}

std::vector<TKmlNamedPoint> LoadKmlNamedPoints(const QString& path)
{
    const ex::TExchangeRead r = ex::LoadfileKML(path);
    std::vector<TKmlNamedPoint> out;
    // The size test keeps back() off an empty list and makes sure the latitude and longitude taken
    // belong to the same vertex. Names are trimmed here, so later comparisons need only fold case.
    for (const ex::TLine1& g : r.ListLine1)
        if (!g.Ten.trimmed().isEmpty() && !g.B.empty() && g.L.size() == g.B.size())
            out.push_back({g.Ten.trimmed(), g.B.back(), g.L.back()});
    return out;
}

// Rows are settled from top to bottom in one pass, and the result starts with one fill for each
// row, in order. With entries A, B, a and rows filled "b" then blank, the first row gets entry 1,
// the blank one gets entry 0 and its name, and "a" is passed over because A is now held: {1,
// false}, {0, true}.
std::vector<TKmlRowFill> AssignKmlPoints(const std::vector<TCommonRowKey>& rows,
                                         const std::vector<TKmlNamedPoint>& entries)
{
    std::vector<TKmlRowFill> out;
    out.reserve(std::max(rows.size(), entries.size()));
    std::vector<QString> upper;     // the entries' names, upper case
    upper.reserve(entries.size());
    QHash<QString, int> firstOfName;
    firstOfName.reserve(qsizetype(entries.size()));
    for (const TKmlNamedPoint& e : entries)
        upper.push_back(e.name.toUpper());
    // insert() replaces an existing value, so going backwards leaves the lowest index for each
    // name.
    for (size_t k = entries.size(); k-- > 0;)   // from the last, so the first of a name stays
        firstOfName.insert(upper[k], int(k));
    QSet<QString> above;      // system-1 names of the rows above, upper case
    std::vector<bool> used(entries.size(), false);
    // An entry once used or named above stays so, so the search for the
    // first free one goes on from where it last stopped.
    size_t next = 0;
    // Returns the entry without claiming it: the caller must mark it used or add its name to
    // `above`, or the next call returns the same one.
    const auto firstFree = [&]() -> int {
        while (next < entries.size() && (used[next] || above.contains(upper[next])))
            ++next;
        return next < entries.size() ? int(next) : -1;
    };
    for (const TCommonRowKey& row : rows) {
        TKmlRowFill f;
        if (row.filled) {
            const QString name = row.name1.trimmed().toUpper();
            // A used entry is not refused here, so two filled rows of one name both get it. With
            // no match the entry stays -1.
            if (const auto it = firstOfName.constFind(name); it != firstOfName.cend()) {
                f.entry = it.value();
                used[size_t(f.entry)] = true;
            }
            // Held even when no entry matched.
            above.insert(name);
        } else {
            f.entry = firstFree();
            f.takesName = f.entry >= 0;
            if (f.entry >= 0) {
                used[size_t(f.entry)] = true;
                // Holding the name keeps a later entry that repeats it from being given to another
                // row.
                above.insert(upper[size_t(f.entry)]);
            } else if (!row.name1.trimmed().isEmpty()) {
                above.insert(row.name1.trimmed().toUpper());
            }
        }
        out.push_back(f);
    }
    // Entries still free become extra rows after the given ones. Each pass claims the entry it
    // got, which is what ends the loop; entries repeating a held name get no row.
    for (int k = firstFree(); k >= 0; k = firstFree()) {
        used[size_t(k)] = true;
        above.insert(upper[size_t(k)]);
        out.push_back({k, true});
    }
    return out;
}

} // namespace companion
