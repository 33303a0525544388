#include "aline_file.h"

#include "common/column_rules.h"
#include "platform/core/numtext.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace route_setup {
namespace {

QString num(double v) { return platform::formatGeneral(v, 15); }
QString pair(double x, double y) { return num(x) + QLatin1Char('\t') + num(y); }

// The columns of a line by the normal column rule: its runs of column
// characters, as views into the line (no copies: a long route reads 10^5
// lines).
struct Cols {
    QStringView c[4];
    int n = 0;   // the number of runs (counted past 4, kept up to 4)
    explicit Cols(QStringView line)
    {
        qsizetype b = -1;
        for (qsizetype i = 0; i <= line.size(); ++i) {
            const bool in = i < line.size() && IsColumnChar(line[i].unicode(), ColumnRule::Normal);
            if (in && b < 0)
                b = i;
            else if (!in && b >= 0) {
                if (n < 4)
                    c[n] = line.mid(b, i - b);
                ++n;
                b = -1;
            }
        }
    }
    int count() const { return n; }
    double at(int k) const { return platform::parseDoubleOr(c[k], 0.0); }
};

void one(const QString& line, double* v)
{
    const Cols c(line);
    if (c.count() == 1)
        *v = c.at(0);
}

bool two(const QString& line, double* x, double* y)
{
    const Cols c(line);
    if (c.count() != 2)
        return false;
    *x = c.at(0);
    *y = c.at(1);
    return true;
}

void name(const QString& line, QString* s)
{
    const Cols c(line);
    if (c.count() == 1)
        *s = c.c[0].toString();
}

void vertices(const QString& line, TPline* p)
{
    if (Cols(line).count() <= 3)
        return;
    p->x.clear(), p->y.clear(), p->t.clear();
    const QString s = line + QLatin1Char(' ');
    QString token;
    for (QChar ch : s) {
        if (ch == QLatin1Char('\t') || ch == QLatin1Char(' ')) {
            const Cols c(token);
            if (c.count() == 3) {
                p->x.push_back(c.at(0));
                p->y.push_back(c.at(1));
                p->t.push_back(c.at(2));
            }
            token.clear();
        } else {
            token.append(ch);
        }
    }
}

} // namespace

QStringList AlineLines(const AlineList& route)
{
    QStringList out;
    for (const TAline& e : route) {
        const auto head = [&](const char* key) {
            out << QString::fromLatin1(key) << pair(e.Xd, e.Yd) << num(e.BK);
        };
        if (e.Cl == 1) {
            head("LINE");
            out << num(e.Ln) << num(e.GocA) << num(e.GocB) << e.Di << num(e.Le) << num(e.Lt)
                << pair(e.l.x1, e.l.y1) << pair(e.l.x2, e.l.y2);
        }
        if (e.CPl == 1) {
            head("PLINE");
            out << num(e.Le) << num(e.GocA) << num(e.GocB) << e.Di << num(e.Lt) << pair(e.Pl.xnd, e.Pl.ynd)
                << pair(e.Pl.xnc, e.Pl.ync);
            if (e.Pl.x.empty()) {
                out << QStringLiteral("0");
            } else {
                QString v;
                for (size_t i = 0; i < e.Pl.x.size(); ++i) {
                    if (i)
                        v += QLatin1Char(' ');
                    v += num(e.Pl.x[i]) + QLatin1Char(',') + num(e.Pl.y[i]) + QLatin1Char(',')
                       + num(i < e.Pl.t.size() ? e.Pl.t[i] : 0.0);
                }
                out << v;
            }
        }
        if (e.CAc == 1) {
            head("ARC");
            out << num(e.Ln) << num(e.GocA) << num(e.GocB) << e.Di << num(e.Le) << num(e.Lt)
                << pair(e.AC.xb, e.AC.yb) << pair(e.AC.xm, e.AC.ym) << pair(e.AC.xe, e.AC.ye)
                << pair(e.AC.Xtam, e.AC.Ytam);
        }
    }
    return out;
}

bool SaveAline(const AlineList& route, const QString& path, QString* error)
{
    if (route.empty())
        return true;
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly)) {
        if (error)
            *error = f.errorString();
        return false;
    }
    const QStringList lines = AlineLines(route);
    QByteArray bytes;
    bytes.reserve(lines.size() * 24);
    for (const QString& l : lines) {
        bytes += l.toLatin1();
        bytes += "\r\n";
    }
    f.write(bytes);
    if (!f.commit()) {
        if (error)
            *error = f.errorString();
        return false;
    }
    return true;
}

AlineList ParseAline(const QStringList& lines, AlineStart* start)
{
    AlineList out;
    const int n = int(lines.size());
    out.reserve(size_t(n / 11 + 1));
    for (int i = 0; i < n; ++i) {
        const QString key = lines.at(i).trimmed();
        const bool isLine = key == QLatin1String("LINE"), isPl = key == QLatin1String("PLINE"),
                   isArc = key == QLatin1String("ARC");
        if (!isLine && !isPl && !isArc)
            continue;
        TAline e;
        e.Xd = e.Yd = 0;
        e.GocA = e.GocB = 0;
        e.Cl = isLine, e.CPl = isPl, e.CAc = isArc;
        const int last = i + (isArc ? 12 : 10);
        bool startOk = false;
        if (last < n) {
            const auto L = [&](int k) -> const QString& { return lines.at(i + k); };
            two(L(1), &e.Xd, &e.Yd);
            one(L(2), &e.BK);
            one(L(4), &e.GocA);
            one(L(5), &e.GocB);
            name(L(6), &e.Di);
            if (isLine) {
                one(L(3), &e.Ln);
                one(L(7), &e.Le);
                one(L(8), &e.Lt);
                startOk = two(L(9), &e.l.x1, &e.l.y1);
                two(L(10), &e.l.x2, &e.l.y2);
                e.l.l = e.Le;
            } else if (isPl) {
                one(L(3), &e.Le);
                one(L(7), &e.Lt);
                startOk = two(L(8), &e.Pl.xnd, &e.Pl.ynd);
                two(L(9), &e.Pl.xnc, &e.Pl.ync);
                vertices(L(10), &e.Pl);
                e.Ln = e.Le;
                e.Pl.l = e.Le;
                e.Pl.Lnd = e.Lt;
            } else {
                one(L(3), &e.Ln);
                one(L(7), &e.Le);
                one(L(8), &e.Lt);
                startOk = two(L(9), &e.AC.xb, &e.AC.yb);
                two(L(10), &e.AC.xm, &e.AC.ym);
                two(L(11), &e.AC.xe, &e.AC.ye);
                two(L(12), &e.AC.Xtam, &e.AC.Ytam);
                e.AC.r = e.BK;
                e.AC.l = e.Le;
            }
        }
        if (out.empty() && start) {
            start->hasPoint = startOk;
            if (startOk) {
                start->RouteStartX = e.startX();
                start->RouteStartY = e.startY();
            }
            start->RouteStartChainage = e.Lt;
        }
        out.push_back(std::move(e));
    }
    return out;
}

bool LoadAline(const QString& path, AlineList* route, AlineStart* start)
{
    QFile f(path);
    if (!f.exists() || !f.open(QIODevice::ReadOnly))
        return false;
    const QString text = QString::fromLatin1(f.readAll());
    *route = ParseAline(text.split(QLatin1Char('\n')), start);
    return true;
}

QString SideFileName(const QString& drawingFile, const QString& extension, const QString& dataFolder)
{
    if (drawingFile.trimmed().isEmpty())
        return QDir(dataFolder).filePath(QStringLiteral("Drawing") + extension);
    const QFileInfo fi(drawingFile);
    const QString base = fi.fileName().contains(QLatin1Char('.'))
                             ? fi.fileName().left(fi.fileName().lastIndexOf(QLatin1Char('.')))
                             : fi.fileName();
    return fi.dir().filePath(base + extension);
}

} // namespace route_setup
