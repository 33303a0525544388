/*
 * Proposes the table row for a clicked survey point and puts the confirmed row into the drawing as
 * a block. AddPointState ties one point to the next: ProposeAddPointRow reads the number, the last
 * text and the next elevation from it, and InsertClickedPoint stores new ones after each entry it
 * accepts. The state behind addPointState is a single object that lasts for the whole run.
 */
#include "drawing/add_point.h"

#include "common/angles.h"
#include "common/names.h"
#include "drawing/point_blocks.h"
#include "platform/cad/document.h"
#include "platform/core/numtext.h"

#include <QDir>
#include <QRandomGenerator>

#include <cmath>
#include <exception>

namespace drawing {

AddPointState& addPointState()
{
    static AddPointState s;
    return s;
}

void ResetAddPointState(AddPointState& s)
{
    // Only the number and the text start again; AddPointNextH and ChenD keep their values.
    s.AddPointNumber = 1;
    s.AddPointLastText.clear();
}

RandomBelow DefaultRandomBelow()
{
    // A bound below 1 is caught before the cast, which would turn a negative one into a huge
    // unsigned range.
    return [](qint64 bound) -> qint64 { return bound < 1 ? 0 : qint64(QRandomGenerator::global()->bounded(quint64(bound))); };
}

double NextRandomElevation(double H, int decimals, double range, const RandomBelow& random)
{
    const int k = decimals <= 2 ? 2 : decimals;
    const double scale = std::pow(10.0, k);
    const double bound = std::round(range * scale);
    // NaN fails these comparisons and gives 0, and the upper limit keeps the cast in range and r
    // exact as a double. With H = 12.37, two decimals and range 0.45 the bound is 45, so r is 0 to
    // 44 and the result 12.00 to 12.44.
    const qint64 r = random && bound >= 1 && bound < 9e15 ? random(qint64(bound)) : 0;
    return std::trunc(H) + double(r) / scale;
}

AddPointRow ProposeAddPointRow(int mode, const AddPointState& s, double pickY, double pickX, double pickZ, bool random)
{
    AddPointRow row;
    row.headers = {QStringLiteral("Điểm"), QStringLiteral("X(m)"), QStringLiteral("Y(m)"), QStringLiteral("H(m)"),
                   QStringLiteral("Mô tả")};
    row.cells[4] = s.AddPointLastText;
    row.cells[0] = s.AddPointNumber > 0 ? QString::number(s.AddPointNumber) : QStringLiteral("1");
    row.cells[1] = platform::formatGeneral(pickY);
    row.cells[2] = platform::formatGeneral(pickX);
    // A picked height of exactly 0 counts as no height, and only then does the random elevation or
    // "0" step in.
    row.cells[3] = pickZ != 0 ? platform::formatGeneral(pickZ)
                              : random ? platform::formatGeneral(s.AddPointNextH) : QStringLiteral("0");
    const QString n = row.cells[0].trimmed();
    switch (mode) {
    case 4:
    case 5:
        row.headers[0] = QStringLiteral("TT");
        row.headers[4] = QStringLiteral("Tên điểm");
        // Number 1 starts a series, DC1 or GPS1; for later numbers the name is derived from the
        // last text, so a name the user edited carries on from the edit.
        row.cells[4] = n == QLatin1String("1") ? (mode == 4 ? QStringLiteral("DC") : QStringLiteral("GPS")) + n
                                               : NextPointName(row.cells[4]);
        break;
    case 6:
        row.headers[0] = QStringLiteral("TT");
        row.headers[4] = QStringLiteral("Tên đỉnh");
        row.cells[4] = QStringLiteral("D") + n;
        row.column = 4;
        break;
    case 7:
        row.headers[0] = QStringLiteral("TT");
        row.headers[4] = QStringLiteral("Tên cọc");
        row.cells[4] = QStringLiteral("C") + n;
        row.column = 4;
        break;
    default:
        break;
    }
    return row;
}

namespace {

bool strictNumber(const QString& text, double* v)
{
    bool ok = false;
    *v = platform::parseDouble(text.trimmed(), &ok);
    return ok && std::isfinite(*v);
}

// Unlike strictNumber, this reads unreadable text as 0 instead of refusing the entry.
double cellNumber(const QString& text) { return platform::parseDoubleOr(text.trimmed(), 0.0); }

} // namespace

AddPointOutcome InsertClickedPoint(platform::cad::CadDocument& doc, const AddPointEntry& e, AddPointState& s,
                                   const QString& supportFolder, const RandomBelow& random, QString* why)
{
    const auto bad = [why](const QString& text) {
        if (why)
            *why = text;
        return AddPointOutcome::BadEntry;
    };
    double scale = 0, rotation = 0;
    // Scale, rotation and number are all checked before the first write to s, which is what leaves
    // the proposals untouched on BadEntry.
    if (!strictNumber(e.scale, &scale))
        return bad(QStringLiteral("Cỡ chữ \"%1\" không phải là số").arg(e.scale.trimmed()));
    try {
        rotation = DotDmsTextToRad(e.rotation.trimmed());
    } catch (const std::exception&) {
        return bad(QStringLiteral("Góc xoay \"%1\" không phải là số").arg(e.rotation.trimmed()));
    }
    bool ok = false;
    const QString name = e.cells[0].trimmed();
    const qint64 number = platform::parseInt(name, &ok);
    if (!ok || number < INT_MIN || number > INT_MAX)
        return bad(QStringLiteral("Số thứ tự điểm \"%1\" không phải là số nguyên").arg(name));
    s.AddPointNumber = int(number);
    const QString description = e.cells[4].trimmed();
    const double X = cellNumber(e.cells[1]), Y = cellNumber(e.cells[2]), H = cellNumber(e.cells[3]);
    const double range = cellNumber(e.range);
    const int decimals = e.decimals;

    const QString file = e.blockFile.trimmed();
    // An empty file name must not reach filePath, which would return the Support folder itself; -1
    // leads to NoBlock instead.
    const int block = file.isEmpty() ? -1 : doc.AddBlockFile(QDir(supportFolder).filePath(file));
    AddPointOutcome outcome = AddPointOutcome::NoBlock;
    if (block >= 0) {
        const QString blockName = ExtractBaseName(file);
        const QString upper = file.toUpper();
        platform::cad::EntityId id = 0;
        switch (e.mode) {
        case 1:
            id = InsertSurveyPointBlock(doc, blockName, X, Y, H, scale, rotation, name, description, decimals,
                                        e.blankZeroHeight);
            break;
        case 2:
        case 3:
            id = InsertPointxBlock(doc, name, X, Y, H, scale, rotation, description, blockName, decimals,
                                   e.blankZeroHeight);
            break;
        case 4:
            // The kind follows the chosen file, whatever its letter case, and falls back to the
            // mode's own: traverse points are DCC2 unless the file is GPS.DWG, and mode 5 does the
            // reverse.
            id = InsertControlPointBlock(doc, description, X, Y, H, scale, rotation,
                                         upper == QLatin1String("GPS.DWG") ? QStringLiteral("GPS") : QStringLiteral("DCC2"),
                                         blockName, decimals, e.blankZeroHeight);
            break;
        case 5:
            id = InsertControlPointBlock(doc, description, X, Y, H, scale, rotation,
                                         upper == QLatin1String("DCC2.DWG") ? QStringLiteral("DCC2") : QStringLiteral("GPS"),
                                         blockName, decimals, e.blankZeroHeight);
            break;
        case 6:
        case 7:
            // These blocks receive no height or number, yet H still feeds the next random
            // elevation below.
            id = InsertDescBlock(doc, blockName, description, X, Y, scale, rotation);
            break;
        default:
            break;
        }
        // An id of 0 means nothing was inserted, as with a mode outside 1 to 7, and the outcome
        // stays NoBlock.
        if (id)
            outcome = AddPointOutcome::Inserted;
    }
    // Runs for NoBlock too, so after number 7 the next proposal is 8 whether or not a block went
    // in.
    s.AddPointNumber += 1;
    s.AddPointLastText = description;
    s.AddPointNextH = NextRandomElevation(H, decimals, range, random);
    return outcome;
}

} // namespace drawing
