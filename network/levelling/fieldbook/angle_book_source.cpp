/*
 * Reads the plane page into angles and distances, then has the field book built and written under
 * a name taken from the document's. Docsolieusodo runs the table checks first and then takes one
 * of two routes: the general layout copies the checked observations, while the single traverse
 * collects known names and rows for Doctuyendon. Taosodo joins the document's a-priori error to
 * the caller's limits, forms the stations and writes the file.
 */
#include "network/levelling/fieldbook/angle_book_source.h"

#include "common/grid_cells.h"
#include "common/names.h"
#include "network/levelling/fieldbook/angle_book_rtf.h"
#include "network/plane_engine/shared_adjustment_data.h"
#include "platform/core/errors.h"
#include "platform/core/file_io.h"
#include "platform/core/numtext.h"

#include <QRegularExpression>

namespace fieldbook {

namespace {

// The leading number of an a-priori box ("3mm", "2.5 mm"), in cm; the
// page's default when the box holds none.
double aprioriCm(const QString& box, double defaultMm)
{
    // "2.5 mm" gives 0.25 cm. Text that does not begin with a digit takes the default, so an empty
    // box with a default of 3 gives 0.3.
    static const QRegularExpression number(QStringLiteral("^\\s*([0-9]+(\\.[0-9]*)?)"));
    const auto m = number.match(box);
    return (m.hasMatch() ? m.captured(1).toDouble() : defaultMm) / 10;
}

} // namespace

AngleBookInput Docsolieusodo(plane::PlaneDocument& doc, const plane::CheckView& view)
{
    plane_engine::ResetPlaneAdjustment();
    AngleBookInput in;
    in.singleTraverse = doc.settings.singleTraverse();
    in.aprioriA = aprioriCm(doc.settings.ComboBox3, 3);
    in.aprioriB = aprioriCm(doc.settings.ComboBox4, 2);
    plane::TableChecks checks(doc, view);
    plane_engine::run::PlaneNetworkTables t;
    if (!in.singleTraverse) {
        checks.Kiemtragoc(t);
        checks.Kiemtracanh(t);
        for (const auto& a : t.angles)
            in.angles.push_back({AsciiUpper(a.left), AsciiUpper(a.middle), AsciiUpper(a.right), a.packed});
        for (const auto& d : t.distances)
            in.distances.push_back({AsciiUpper(d.from), AsciiUpper(d.to), d.distance});
        return in;
    }
    checks.Kiemtragoccanh(t);
    // Done before the rows are read, so that an empty row does not become a nameless traverse
    // point.
    RemoveEmptyGridRows(doc.Gridgoc);
    std::vector<QString> known;
    for (int r = 1; r < doc.Gridtoadogoc.rowCount(); ++r)
        known.push_back(AsciiUpper(doc.Gridtoadogoc.cell(1, r).trimmed()));
    std::vector<TraverseRow> rows;
    const int nameCol = doc.Gridgoc.columnCount() - 2;
    for (int r = 1; r < doc.Gridgoc.rowCount(); ++r) {
        TraverseRow row;
        row.name = AsciiUpper(doc.Gridgoc.cell(nameCol, r).trimmed());
        // An empty angle stays 0 and is not sent to the angle reader.
        const QString a = doc.Gridgoc.cell(1, r).trimmed();
        if (!a.isEmpty())
            row.angle = checks.DocGocDMS(plane::Grid::Goc, 1, r);
        row.distance = platform::parseDoubleOr(doc.Gridgoc.cell(2, r).trimmed(), 0);
        rows.push_back(row);
    }
    Doctuyendon(known, rows, in.angles, in.distances);
    return in;
}

QString Taosodo(plane::PlaneDocument& doc, const plane::CheckView& view, const AngleBookSettings& settings,
                BookRandom& random)
{
    AngleBookInput in = Docsolieusodo(doc, view);
    // The document's two a-priori values replace the caller's; the other limits pass through
    // unchanged.
    AngleBookSettings s = settings;
    s.AprioriDistanceA = in.aprioriA;
    s.AprioriDistanceB = in.aprioriB;
    const std::vector<TramdoQ0> stations = Timtramdo(in.angles, in.singleTraverse);
    if (stations.size() <= 1)
        return QString();
    const platform::report::ReportDocument book = angleBook(stations, in.distances, s, random);
    const QString path = fieldBookPath(doc.FileName);
    QString error;
    // A failed write leaves by exception, so a returned path stands for a written book.
    if (!platform::writeFileAtomically(path, book.toBytes(), &error))
        platform::fail(QStringLiteral("Không ghi được sổ đo ") + path + QStringLiteral(": ") + error);
    plane_engine::ResetPlaneAdjustment();
    return path;
}

} // namespace fieldbook
