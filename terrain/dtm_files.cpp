#include "terrain/dtm_files.h"

#include "terrain/dtm.h"

#include "common/a_string_list.h"
#include "platform/core/dialogs.h"
#include "platform/core/file_io.h"
#include "platform/core/numtext.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <cmath>

namespace terrain {
namespace {

const QString kCaption = QStringLiteral("BRELKO2019");

QString num(double v) { return platform::formatGeneral(v, 15); }

QString pairPath(const QString& drawingPath, const QString& kind, bool own)
{
    const QFileInfo fi(drawingPath);
    const QDir dir = fi.absoluteDir();
    return own ? dir.filePath(fi.completeBaseName() + QLatin1Char('.') + kind) : dir.filePath(kind);
}

bool readLines(const QString& path, QStringList* lines)
{
    platform::DecodedText text;
    if (!platform::readTextFile(path, &text)) return false;
    *lines = text.text.split(QRegularExpression(QStringLiteral("\r\n|\n|\r")));
    if (!lines->isEmpty() && lines->back().isEmpty()) lines->removeLast();
    return true;
}

} // namespace

QString VertexFileText(const TDTM& dtm)
{
    QString s = QStringLiteral("East-Y(m)  North-X(m)  Elevation-Z(m)\r\n");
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

void ReadVertexLines(TDTM& dtm, const QStringList& lines)
{
    aStringList list(lines);
    int n = 0;
    for (int i = 1; i < list.Count(); ++i) {
        if (list.NumberOfColumn(i) != 3) continue;
        ++n;
        if (dtm.Vertex.size() <= size_t(n)) dtm.Vertex.resize(size_t(n) + 1);
        // A field that is no (finite) number reads as 0.
        const auto number = [&](int c) {
            const double v = list.GetDouble(i, c);
            return std::isfinite(v) ? v : 0.0;
        };
        dtm.Vertex[size_t(n)] = {number(0), number(1), number(2)};
    }
    // The last line read is the open slot again; an empty file leaves the empty model.
    dtm.tPoints = std::max(n, 1);
    if (dtm.Vertex.size() <= size_t(dtm.tPoints)) dtm.Vertex.resize(size_t(dtm.tPoints) + 1);
    dtm.UpdateRange();
    dtm.Changed();
}

int ReadTriangleLines(TDTM& dtm, const QStringList& lines)
{
    aStringList list(lines);
    dtm.Triangle.assign(1, dTriangle{});
    int dropped = 0;
    for (int i = 1; i < list.Count(); ++i) {
        if (list.NumberOfColumn(i) != 7) break;
        dTriangle t;
        t.vv0 = list.GetInteger(i, 0);
        t.vv1 = list.GetInteger(i, 1);
        t.vv2 = list.GetInteger(i, 2);
        t.xc = list.GetDouble(i, 3);
        t.yc = list.GetDouble(i, 4);
        t.r = list.GetDouble(i, 5);
        t.PreCalc = list.GetInteger(i, 6);
        const auto valid = [&](int v) { return v >= 1 && v < dtm.tPoints; };
        if (!valid(t.vv0) || !valid(t.vv1) || !valid(t.vv2)) {
            ++dropped;
            continue;
        }
        dtm.Triangle.push_back(t);
    }
    if (dtm.Triangle.size() == 1) dtm.Triangle.clear();
    dtm.Changed();
    return dropped;
}

QString TinEditFileText(const TDTM& dtm)
{
    QString s = QStringLiteral("KIND X Y ...\r\n");
    const auto fields = [&](const QString& kind, std::initializer_list<double> values) {
        s += kind;
        for (double v : values) s += QLatin1Char(' ') + num(v);
        s += QStringLiteral("\r\n");
    };
    for (const TBreakline& b : dtm.Breaklines)
        fields(QStringLiteral("BREAKLINE"), {b.x, b.y, b.z, b.x1, b.y1, b.z1});
    for (const TTinEdit& e : dtm.HandEdits) {
        if (e.kind == TTinEdit::Flip)
            fields(QStringLiteral("FLIP"), {e.x[0], e.y[0], e.x[1], e.y[1], e.x[2], e.y[2], e.x[3], e.y[3]});
        else
            fields(QStringLiteral("REMOVE"), {e.x[0], e.y[0], e.x[1], e.y[1], e.x[2], e.y[2]});
    }
    return s;
}

void ReadTinEditLines(TDTM& dtm, const QStringList& lines)
{
    dtm.Breaklines.clear();
    dtm.HandEdits.clear();
    for (int i = 1; i < lines.size(); ++i) {
        const QStringList f = lines[i].split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (f.isEmpty()) continue;
        std::vector<double> v;
        bool ok = true;
        for (qsizetype k = 1; k < f.size() && ok; ++k) {
            v.push_back(f[k].toDouble(&ok));
            ok = ok && std::isfinite(v.back());
        }
        if (!ok) continue;
        if (f[0] == QLatin1String("BREAKLINE") && v.size() == 6) {
            dtm.Breaklines.push_back({v[0], v[1], v[2], v[3], v[4], v[5]});
        } else if ((f[0] == QLatin1String("FLIP") && v.size() == 8) || (f[0] == QLatin1String("REMOVE") && v.size() == 6)) {
            TTinEdit e;
            e.kind = v.size() == 8 ? TTinEdit::Flip : TTinEdit::Remove;
            for (size_t k = 0; k < v.size() / 2; ++k) {
                e.x[k] = v[2 * k];
                e.y[k] = v[2 * k + 1];
            }
            dtm.HandEdits.push_back(e);
        }
    }
}

QString VertexFilePath(const QString& drawingPath) { return pairPath(drawingPath, QStringLiteral("Vertex"), true); }
QString TriangleFilePath(const QString& drawingPath) { return pairPath(drawingPath, QStringLiteral("Triangle"), true); }
QString TinEditFilePath(const QString& drawingPath) { return pairPath(drawingPath, QStringLiteral("TinEdit"), true); }

bool SaveDTM(const TDTM& dtm, const QString& drawingPath)
{
    QString error;
    bool ok = true;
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
    for (bool own : {true, false})
        if (QFileInfo::exists(pairPath(drawingPath, QStringLiteral("Vertex"), own)) &&
            QFileInfo::exists(pairPath(drawingPath, QStringLiteral("Triangle"), own)))
            return true;
    return false;
}

bool LoadDTM(TDTM& dtm, const QString& drawingPath)
{
    bool own = QFileInfo::exists(VertexFilePath(drawingPath)) && QFileInfo::exists(TriangleFilePath(drawingPath));
    const QString vertexPath = pairPath(drawingPath, QStringLiteral("Vertex"), own);
    const QString trianglePath = pairPath(drawingPath, QStringLiteral("Triangle"), own);
    bool ok = true;
    QStringList lines;
    if (QFileInfo::exists(vertexPath)) {
        if (readLines(vertexPath, &lines)) ReadVertexLines(dtm, lines);
        else ok = false;
    }
    if (ok && QFileInfo::exists(trianglePath)) {
        if (readLines(trianglePath, &lines)) ok = ReadTriangleLines(dtm, lines) == 0;
        else ok = false;
    }
    // The pair holds neither breaklines nor edits: its own third file does.
    dtm.Breaklines.clear();
    dtm.HandEdits.clear();
    const QString editPath = TinEditFilePath(drawingPath);
    if (ok && own && QFileInfo::exists(editPath)) {
        if (readLines(editPath, &lines)) ReadTinEditLines(dtm, lines);
        else ok = false;
    }
    if (!ok) platform::showError(kCaption, QStringLiteral("Quá trình mở tệp có lỗi"));
    return ok;
}

} // namespace terrain
