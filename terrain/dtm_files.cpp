/*
 * Turns a terrain model into text and back, and keeps that text in files beside its drawing.
 * SaveDTM builds the text from the model's lists and writes vertices, then triangles, then
 * breaklines and hand edits, stopping at the first failed write. LoadDTM takes the same order,
 * because the triangle reader checks corner numbers against the tPoints the vertex reader has just
 * set. The vertex and triangle readers end by telling the model that its lists changed, so its
 * lookup state follows. The text builders and line readers touch no files themselves; only the
 * save and load functions show the error dialogs.
 */
#include "terrain/dtm_files.h"

#include "terrain/dtm.h"

#include "common/column_rules.h"
#include "platform/core/dialogs.h"
#include "platform/core/file_io.h"
#include "platform/core/numtext.h"
#include "platform/core/text_lines.h"

#include <QDir>
#include <QFileInfo>

#include <cmath>

namespace terrain {
namespace {

const QString kCaption = QStringLiteral("BRELKO2019");

// Fifteen digits leave nine decimals to a coordinate such as 500000.123456789, far finer than the
// 1e-6 m within which the model takes two vertices as one.
QString num(double v) { return platform::formatGeneral(v, 15); }

// With own set, just the last extension is replaced: "plan.v2.dxf" gives "plan.v2.Vertex", so it
// does not share files with "plan.v1.dxf". Without it, the bare kind is the file name in the same
// folder.
QString pairPath(const QString& drawingPath, const QString& kind, bool own)
{
    const QFileInfo fi(drawingPath);
    const QDir dir = fi.absoluteDir();
    return own ? dir.filePath(fi.completeBaseName() + QLatin1Char('.') + kind) : dir.filePath(kind);
}

// A file's text; its lines are walked as views of it, so a file of many
// short lines costs its text, not a string of its own for each line.
bool readText(const QString& path, QString* text)
{
    // Decoded into a local first, so a failed read leaves the caller's text as it was.
    platform::DecodedText decoded;
    if (!platform::readTextFile(path, &decoded)) return false;
    *text = std::move(decoded.text);
    return true;
}

// A column of a laid-out line as the line list reads it: a whole number, or
// a number (0 when it is none).
int wholeAt(QStringView line, const ColumnLayout& l, int c)
{
    return ParseColumnInt(NumberText(l.column(line, c), ColumnRule::Normal), nullptr);
}
double numberAt(QStringView line, const ColumnLayout& l, int c)
{
    return ParseColumnDouble(NumberText(l.column(line, c), ColumnRule::Normal), nullptr);
}

} // namespace

QString VertexFileText(const TDTM& dtm)
{
    QString s = QStringLiteral("East-Y(m)  North-X(m)  Elevation-Z(m)\r\n");
    // The bound includes tPoints, so the open slot is written too. The reader depends on this:
    // three vertices have tPoints 4 and give four lines, and counting four lines gives tPoints 4
    // again. The size test guards a list shorter than tPoints.
    for (int i = 1; i <= dtm.tPoints && i < int(dtm.Vertex.size()); ++i) {
        const dVertex& v = dtm.Vertex[size_t(i)];
        s += num(v.x) + QLatin1Char(' ') + num(v.y) + QLatin1Char(' ') + num(v.z) + QStringLiteral("\r\n");
    }
    return s;
}

QString TriangleFileText(const TDTM& dtm)
{
    QString s = QStringLiteral("VV0  VV1  VV2 XC YC R PRE\r\n");
    for (size_t i = 1; i < dtm.Triangle.size(); ++i) {
        const dTriangle& t = dtm.Triangle[i];
        s += QString::number(t.vv0) + QLatin1Char(' ') + QString::number(t.vv1) + QLatin1Char(' ') +
             QString::number(t.vv2) + QLatin1Char(' ') + num(t.xc) + QLatin1Char(' ') + num(t.yc) +
             QLatin1Char(' ') + num(t.r) + QLatin1Char(' ') + QString::number(t.PreCalc) + QStringLiteral("\r\n");
    }
    return s;
}

void ReadVertexLines(TDTM& dtm, QStringView text)
{
    // Counts accepted lines, not file lines, so a line passed over leaves no gap in the numbering
    // that the triangles refer to.
    int n = 0;
    ColumnLayout l;
    platform::forEachLine(text, [&](int i, QStringView line) {
        if (i == 0) return;
        ComputeColumns(line, ColumnRule::Normal, l);
        if (l.count != 3) return;
        ++n;
        // Grows one entry at a time and never shrinks: entries left from a longer model stay in
        // the list, and tPoints marks where the model ends.
        if (dtm.Vertex.size() <= size_t(n)) dtm.Vertex.resize(size_t(n) + 1);
        // A field that is no (finite) number reads as 0.
        const auto number = [&](int c) {
            const double v = numberAt(line, l, c);
            return std::isfinite(v) ? v : 0.0;
        };
        dtm.Vertex[size_t(n)] = {number(0), number(1), number(2)};
    });
    // The last line read is the open slot again; an empty file leaves the empty model.
    dtm.tPoints = std::max(n, 1);
    // With no line read, n is 0 and tPoints 1, so the list needs two entries: the placeholder and
    // the open slot.
    if (dtm.Vertex.size() <= size_t(dtm.tPoints)) dtm.Vertex.resize(size_t(dtm.tPoints) + 1);
    dtm.UpdateRange();
    dtm.Changed();
}

int ReadTriangleLines(TDTM& dtm, QStringView text)
{
    // Entry 0 is the placeholder, so the first triangle pushed gets number 1.
    dtm.Triangle.assign(1, dTriangle{});
    int dropped = 0;
    ColumnLayout l;
    platform::forEachLine(text, [&](int i, QStringView line) {
        if (i == 0) return true;
        ComputeColumns(line, ColumnRule::Normal, l);
        // Returning false ends the walk here, whereas the vertex reader passes over a bad line and
        // goes on.
        if (l.count != 7) return false;
        dTriangle t;
        t.vv0 = wholeAt(line, l, 0);
        t.vv1 = wholeAt(line, l, 1);
        t.vv2 = wholeAt(line, l, 2);
        t.xc = numberAt(line, l, 3);
        t.yc = numberAt(line, l, 4);
        t.r = numberAt(line, l, 5);
        t.PreCalc = wholeAt(line, l, 6);
        // tPoints itself is the open slot, not a vertex: with tPoints 4, corners 1 to 3 pass and 0
        // or 4 drop the triangle. The vertices must therefore be read first.
        const auto valid = [&](int v) { return v >= 1 && v < dtm.tPoints; };
        if (!valid(t.vv0) || !valid(t.vv1) || !valid(t.vv2)) {
            ++dropped;
            return true;
        }
        dtm.Triangle.push_back(t);
        return true;
    });
    // A list holding just the placeholder goes back to empty, the state of a model without
    // triangles.
    if (dtm.Triangle.size() == 1) dtm.Triangle.clear();
    dtm.Changed();
    return dropped;
}

QString TinEditFileText(const TDTM& dtm)
{
    QString s = QStringLiteral("KIND X Y ...\r\n");
    // One line: the kind, then a blank before each number, which is how ReadTinEditLines splits
    // it.
    const auto fields = [&](const QString& kind, std::initializer_list<double> values) {
        s += kind;
        for (double v : values) s += QLatin1Char(' ') + num(v);
        s += QStringLiteral("\r\n");
    };
    for (const TBreakline& b : dtm.Breaklines)
        fields(QStringLiteral("BREAKLINE"), {b.x, b.y, b.z, b.x1, b.y1, b.z1});
    // List order is kept, since the edits are made again in sequence and a later one may rest on
    // the triangles an earlier one left.
    for (const TTinEdit& e : dtm.HandEdits) {
        if (e.kind == TTinEdit::Flip)
            fields(QStringLiteral("FLIP"), {e.x[0], e.y[0], e.x[1], e.y[1], e.x[2], e.y[2], e.x[3], e.y[3]});
        else
            fields(QStringLiteral("REMOVE"), {e.x[0], e.y[0], e.x[1], e.y[1], e.x[2], e.y[2]});
    }
    return s;
}

void ReadTinEditLines(TDTM& dtm, QStringView text)
{
    dtm.Breaklines.clear();
    dtm.HandEdits.clear();
    // No line of a kept form has more than a kind and eight numbers.
    constexpr size_t kMostNumbers = 8;
    // Kept outside the walk so that its storage is reused from line to line.
    std::vector<double> v;
    platform::forEachLine(text, [&](int i, QStringView line) {
        if (i == 0) return;
        QStringView kind;
        v.clear();
        bool ok = true;
        // Splits at blanks, and a run of them counts as one. The first field becomes the kind and
        // the rest must be numbers; the first that is not ends the loop and the whole line is
        // passed over.
        for (qsizetype at = 0; ok && at < line.size();) {
            if (line[at] == u' ') {
                ++at;
                continue;
            }
            qsizetype end = line.indexOf(u' ', at);
            if (end < 0) end = line.size();
            const QStringView field = line.sliced(at, end - at);
            at = end;
            if (kind.isNull()) {
                kind = field;
                continue;
            }
            // Tested before the push, so a ninth number rejects the line and the list never
            // outgrows eight, however long the line is.
            if (v.size() == kMostNumbers) {
                ok = false;
                break;
            }
            v.push_back(field.toDouble(&ok));
            ok = ok && std::isfinite(v.back());
        }
        if (kind.isNull() || !ok) return;
        if (kind == QLatin1String("BREAKLINE") && v.size() == 6) {
            dtm.Breaklines.push_back({v[0], v[1], v[2], v[3], v[4], v[5]});
        } else if ((kind == QLatin1String("FLIP") && v.size() == 8) || (kind == QLatin1String("REMOVE") && v.size() == 6)) {
            TTinEdit e;
            // The test above ties each kind to its count, so eight numbers can only be a flip
            // here.
            e.kind = v.size() == 8 ? TTinEdit::Flip : TTinEdit::Remove;
            // Numbers 2k and 2k + 1 are corner k: a flip's eight fill corners 0 to 3, a removal's
            // six fill 0 to 2 and leave corner 3 at zero.
            for (size_t k = 0; k < v.size() / 2; ++k) {
                e.x[k] = v[2 * k];
                e.y[k] = v[2 * k + 1];
            }
            dtm.HandEdits.push_back(e);
        }
    });
}

QString VertexFilePath(const QString& drawingPath) { return pairPath(drawingPath, QStringLiteral("Vertex"), true); }
QString TriangleFilePath(const QString& drawingPath) { return pairPath(drawingPath, QStringLiteral("Triangle"), true); }
QString TinEditFilePath(const QString& drawingPath) { return pairPath(drawingPath, QStringLiteral("TinEdit"), true); }

bool SaveDTM(const TDTM& dtm, const QString& drawingPath)
{
    QString error;
    bool ok = true;
    // tPoints is one more than the vertex count, so this asks for at least two vertices.
    if (dtm.tPoints > 2)
        ok = platform::writeTextFile(VertexFilePath(drawingPath), VertexFileText(dtm), platform::TextEncoding::Legacy,
                                     &error);
    if (ok && dtm.hasTriangles())
        ok = platform::writeTextFile(TriangleFilePath(drawingPath), TriangleFileText(dtm),
                                     platform::TextEncoding::Legacy, &error);
    // written with the pair, empty or not, so an older file never stands for this model's edits
    if (ok && (dtm.tPoints > 2 || dtm.hasTriangles()))
        ok = platform::writeTextFile(TinEditFilePath(drawingPath), TinEditFileText(dtm),
                                     platform::TextEncoding::Legacy, &error);
    if (!ok) platform::showError(kCaption, QStringLiteral("Ghi các thông số lỗi"));
    return ok;
}

bool HasDTMFiles(const QString& drawingPath)
{
    // Both files must exist under the same naming; "plan.Vertex" beside a bare "Triangle" is no
    // pair.
    for (bool own : {true, false})
        if (QFileInfo::exists(pairPath(drawingPath, QStringLiteral("Vertex"), own)) &&
            QFileInfo::exists(pairPath(drawingPath, QStringLiteral("Triangle"), own)))
            return true;
    return false;
}

bool LoadDTM(TDTM& dtm, const QString& drawingPath)
{
    // One flag picks both paths, so vertices of one pair are never joined with triangles of the
    // other. A missing file is not an error: with neither present the result is true.
    bool own = QFileInfo::exists(VertexFilePath(drawingPath)) && QFileInfo::exists(TriangleFilePath(drawingPath));
    const QString vertexPath = pairPath(drawingPath, QStringLiteral("Vertex"), own);
    const QString trianglePath = pairPath(drawingPath, QStringLiteral("Triangle"), own);
    bool ok = true;
    QString text;
    if (QFileInfo::exists(vertexPath)) {
        if (readText(vertexPath, &text)) ReadVertexLines(dtm, text);
        else ok = false;
    }
    if (ok && QFileInfo::exists(trianglePath)) {
        // A single left-out triangle makes the load fail, though the good ones stay in the model,
        // and the edits are then not read.
        if (readText(trianglePath, &text)) ok = ReadTriangleLines(dtm, text) == 0;
        else ok = false;
    }
    // The pair holds neither breaklines nor edits: its own third file does.
    dtm.Breaklines.clear();
    // Cleared even after a failure, so breaklines and edits of the model held before cannot be
    // applied to the one just read.
    dtm.HandEdits.clear();
    const QString editPath = TinEditFilePath(drawingPath);
    // The edit file carries the drawing's name, so it belongs to the drawing's own pair and is not
    // applied to a bare one.
    if (ok && own && QFileInfo::exists(editPath)) {
        if (readText(editPath, &text)) ReadTinEditLines(dtm, text);
        else ok = false;
    }
    if (!ok) platform::showError(kCaption, QStringLiteral("Quá trình mở tệp có lỗi"));
    return ok;
}

} // namespace terrain
