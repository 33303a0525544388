#include "aline_file.h"

#include "common/column_rules.h"
#include "platform/core/numtext.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string_view>
#include <utility>
#include <vector>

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

// The value of a line of one column (0 when it is no number); false when
// the line has not exactly one column.
bool one(QStringView line, double* v)
{
    const Cols c(line);
    if (c.count() != 1)
        return false;
    *v = c.at(0);
    return true;
}

bool two(QStringView line, double* x, double* y)
{
    const Cols c(line);
    if (c.count() != 2)
        return false;
    *x = c.at(0);
    *y = c.at(1);
    return true;
}

void vertices(QStringView line, TPline* p)
{
    if (Cols(line).count() <= 3)
        return;
    p->x.clear(), p->y.clear(), p->t.clear();
    qsizetype b = 0;
    for (qsizetype i = 0; i <= line.size(); ++i) {
        if (i < line.size() && line[i] != QLatin1Char('\t') && line[i] != QLatin1Char(' '))
            continue;
        const Cols c(line.mid(b, i - b));
        if (c.count() == 3) {
            p->x.push_back(c.at(0));
            p->y.push_back(c.at(1));
            p->t.push_back(c.at(2));
        }
        b = i + 1;
    }
}

// A value the file gives (-0 too: it is written back as read).
bool given(double v) { return v != 0 || std::signbit(v); }
bool anyGiven(const double* v, int n) { return std::any_of(v, v + n, given); }

enum class Key { None, Line, Pline, Arc };

Key keyOf(QStringView line)
{
    const QStringView k = line.trimmed();
    if (k == QLatin1String("LINE"))
        return Key::Line;
    if (k == QLatin1String("PLINE"))
        return Key::Pline;
    if (k == QLatin1String("ARC"))
        return Key::Arc;
    return Key::None;
}

// The elements of `n` lines, line(i) giving line i. An element's piece is
// made only when the file gives it a value that is not 0, and a vertex
// name equal to the one before shares its text, so an element read from a
// keyword line with no values of its own holds no memory but its record.
// `elements` is their number when known (else they are counted first).
// How far back an element's vertex record is looked for among those read.
constexpr size_t kSharedLookBack = 4;

template <typename LineAt>
AlineList parse(qsizetype n, LineAt line, AlineStart* start, qsizetype elements = -1)
{
    AlineList out;
    if (elements < 0) {
        elements = 0;
        for (qsizetype i = 0; i < n; ++i)
            elements += keyOf(line(i)) != Key::None;
    }
    out.reserve(size_t(elements));
    size_t named = SIZE_MAX;   // the last element given a name
    for (qsizetype i = 0; i < n; ++i) {
        const Key key = keyOf(line(i));
        if (key == Key::None)
            continue;
        bool nameGiven = false;
        const bool isLine = key == Key::Line, isPl = key == Key::Pline, isArc = key == Key::Arc;
        TAline e;
        // the vertex values read into one record, shared with the element
        // before when the same
        ElementVertex v;
        v.Xd = v.Yd = 0;
        v.GocA = v.GocB = 0;
        e.Cl = isLine, e.CPl = isPl, e.CAc = isArc;
        const qsizetype last = i + (isArc ? 12 : 10);
        bool startOk = false;
        double sx = 0, sy = 0;
        if (last < n) {
            const auto L = [&](int k) { return line(i + k); };
            two(L(1), &v.Xd, &v.Yd);
            one(L(2), &v.BK);
            one(L(4), &v.GocA);
            one(L(5), &v.GocB);
            const Cols name(L(6));
            if (name.count() == 1) {
                if (named < out.size() && name.c[0] == out[named].Di())
                    e.shareDi(out[named]);
                else
                    e.setDi(name.c[0].toString());
                nameGiven = true;
            }
            // the piece's coordinates, kept when one of its values is given
            double p[8] = {};
            if (isLine) {
                one(L(3), &v.Ln);
                one(L(7), &e.Le);
                one(L(8), &e.Lt);
                startOk = two(L(9), &p[0], &p[1]);
                two(L(10), &p[2], &p[3]);
                if (given(e.Le) || anyGiven(p, 4))
                    e.l() = Tline{p[0], p[1], p[2], p[3], e.Le};
            } else if (isPl) {
                one(L(3), &e.Le);
                one(L(7), &e.Lt);
                startOk = two(L(8), &p[0], &p[1]);
                two(L(9), &p[2], &p[3]);
                TPline pl;
                vertices(L(10), &pl);
                v.Ln = e.Le;
                if (given(e.Le) || given(e.Lt) || !pl.x.empty() || anyGiven(p, 4)) {
                    pl.xnd = p[0], pl.ynd = p[1], pl.xnc = p[2], pl.ync = p[3];
                    pl.l = e.Le;
                    pl.Lnd = e.Lt;
                    e.Pl() = std::move(pl);
                }
            } else {
                one(L(3), &v.Ln);
                one(L(7), &e.Le);
                one(L(8), &e.Lt);
                startOk = two(L(9), &p[0], &p[1]);
                two(L(10), &p[2], &p[3]);
                two(L(11), &p[4], &p[5]);
                two(L(12), &p[6], &p[7]);
                if (given(v.BK) || given(e.Le) || anyGiven(p, 8))
                    e.AC() = TArc{p[0], p[1], p[2], p[3], p[4], p[5], v.BK, e.Le, p[6], p[7]};
            }
            sx = p[0], sy = p[1];
        }
        if (out.empty() && start) {
            start->hasPoint = startOk;
            if (startOk) {
                start->RouteStartX = sx;
                start->RouteStartY = sy;
            }
            start->RouteStartChainage = e.Lt;
        }
        // shared with one of the last few elements when the same: a file
        // written back from a flood of bare keywords alternates two kinds
        // of element (a vertex name "ARC" starts one of its own when read)
        const TAline* like = out.empty() ? nullptr : &out.back();
        for (size_t back = 1; back <= kSharedLookBack && back <= out.size(); ++back) {
            const TAline& o = out[out.size() - back];
            if (o.vertex().sameBits(v) && o.Di() == e.Di() && o.Di().isNull() == e.Di().isNull()) {
                like = &o;
                break;
            }
        }
        e.setVertex(v, like);
        out.push_back(std::move(e));
        if (nameGiven)
            named = out.size() - 1;
    }
    return out;
}

// The lines of a file as the reader sees them: cut at each '\n' (a '\r'
// before it stays in the line; the columns pass over it), each byte one
// Latin-1 character, the last after the last '\n'. Read forward in blocks;
// only the last kLines lines handed out are held, never the whole file.
class FileLines {
public:
    explicit FileLines(QFile& f) : f_(f) {}
    // The number of lines and of keyword lines (as keyOf finds them), from
    // one pass over the file's bytes; then back to its start.
    std::pair<qsizetype, qsizetype> count()
    {
        qsizetype n = 0, keys = 0;
        QByteArray rest;
        const auto take = [&](const char* b, const char* e) {
            ++n;
            keys += isKeyword(b, e);
        };
        for (QByteArray block; !(block = f_.read(blockSize())).isEmpty();) {
            const char* b = block.constData();
            const char* end = b + block.size();
            for (const char* nl; (nl = static_cast<const char*>(std::memchr(b, '\n', size_t(end - b))));) {
                if (rest.isEmpty()) {
                    take(b, nl);
                } else {
                    rest.append(b, nl - b);
                    take(rest.constBegin(), rest.constEnd());
                    rest.clear();
                }
                b = nl + 1;
            }
            // a line's start held over to the next block, no more of it than
            // a keyword line can be told by
            if (rest.size() < 64)
                rest.append(b, std::min<qsizetype>(end - b, 64));
        }
        take(rest.constBegin(), rest.constEnd());
        rewind();
        return {n, keys};
    }
    void rewind()
    {
        f_.seek(0);
        buf_.clear();
        pos_ = 0;
        next_ = 0;
        atEnd_ = ended_ = false;
    }
    // Line i, one of the kLines before the furthest yet asked for or after
    // it; a line past the file's end (it changed while read) is empty.
    QStringView line(qsizetype i)
    {
        while (next_ <= i) {
            QString& s = ring_[size_t(next_ % kLines)];
            if (!readLine(s))
                s.resize(0);
            ++next_;
        }
        if (i + kLines < next_)
            return {};
        return ring_[size_t(i % kLines)];
    }

private:
    static constexpr qsizetype kLines = 16;
    static constexpr qint64 kBlock = 1 << 18;   // bytes read at a time
    // a block, or what is left of the file when less (a small file takes
    // small rooms); past its known end a little, to find the end or what
    // was added
    qint64 blockSize() const
    {
        const qint64 left = f_.size() - f_.pos();
        return left > 0 ? std::min(left, kBlock) : 4096;
    }
    // QChar::isSpace of a Latin-1 character
    static bool space(uchar c) { return c == ' ' || (c >= '\t' && c <= '\r') || c == 0x85 || c == 0xa0; }
    static bool isKeyword(const char* b, const char* e)
    {
        while (b < e && space(uchar(*b)))
            ++b;
        while (e > b && space(uchar(e[-1])))
            --e;
        const std::string_view k(b, size_t(e - b));
        return k == "LINE" || k == "PLINE" || k == "ARC";
    }
    bool readLine(QString& out)
    {
        if (ended_)
            return false;
        for (;;) {
            const qsizetype nl = buf_.indexOf('\n', pos_);
            if (nl < 0 && !atEnd_) {
                // a read that gives nothing (the end, or a file cut short
                // while read) ends the file where it stands
                const QByteArray more = f_.read(blockSize());
                buf_.remove(0, pos_);
                pos_ = 0;
                if (more.isEmpty())
                    atEnd_ = true;
                else
                    buf_.append(more);
                continue;
            }
            const qsizetype e = nl >= 0 ? nl : buf_.size();
            out = QLatin1StringView(buf_.constData() + pos_, e - pos_);   // in the room it has
            pos_ = e + 1;
            ended_ = nl < 0;
            return true;
        }
    }
    QFile& f_;
    QByteArray buf_;
    qsizetype pos_ = 0;
    qsizetype next_ = 0;   // the next line to read
    bool atEnd_ = false;   // nothing more to read
    bool ended_ = false;   // the last line has been read
    QString ring_[kLines];
};

} // namespace

namespace {

// The lines of the file, each handed to `out` (`out << line`) in order.
template <typename Out>
void alineLines(const AlineList& route, Out& out)
{
    for (const TAline& e : route) {
        const auto head = [&](const char* key) {
            out << QString::fromLatin1(key) << pair(e.Xd(), e.Yd()) << num(e.BK());
        };
        if (e.Cl == 1) {
            head("LINE");
            out << num(e.Ln()) << num(e.GocA()) << num(e.GocB()) << e.Di() << num(e.Le) << num(e.Lt)
                << pair(e.l().x1, e.l().y1) << pair(e.l().x2, e.l().y2);
        }
        if (e.CPl == 1) {
            head("PLINE");
            out << num(e.Le) << num(e.GocA()) << num(e.GocB()) << e.Di() << num(e.Lt) << pair(e.Pl().xnd, e.Pl().ynd)
                << pair(e.Pl().xnc, e.Pl().ync);
            if (e.Pl().x.empty()) {
                out << QStringLiteral("0");
            } else {
                QString v;
                for (size_t i = 0; i < e.Pl().x.size(); ++i) {
                    if (i)
                        v += QLatin1Char(' ');
                    v += num(e.Pl().x[i]) + QLatin1Char(',') + num(e.Pl().y[i]) + QLatin1Char(',')
                       + num(i < e.Pl().t.size() ? e.Pl().t[i] : 0.0);
                }
                out << v;
            }
        }
        if (e.CAc == 1) {
            head("ARC");
            out << num(e.Ln()) << num(e.GocA()) << num(e.GocB()) << e.Di() << num(e.Le) << num(e.Lt)
                << pair(e.AC().xb, e.AC().yb) << pair(e.AC().xm, e.AC().ym) << pair(e.AC().xe, e.AC().ye)
                << pair(e.AC().Xtam, e.AC().Ytam);
        }
    }
}

} // namespace


QStringList AlineLines(const AlineList& route)
{
    QStringList out;
    alineLines(route, out);
    return out;
}

namespace {

// The lines as Latin-1 bytes, each ended by CR LF, appended as they are
// made; with a device, handed to it a block at a time, so no more than a
// block of the file is ever held.
struct AlineSink {
    QByteArray bytes;
    QIODevice* device = nullptr;
    static constexpr qsizetype kBlock = qsizetype(1) << 18;
    AlineSink& operator<<(const QString& l)
    {
        bytes += l.toLatin1();
        bytes += "\r\n";
        if (device && bytes.size() >= kBlock)
            flush();
        return *this;
    }
    void flush()
    {
        device->write(bytes);
        bytes.resize(0);
    }
};

} // namespace

QByteArray AlineBytes(const AlineList& route)
{
    // each line written as it is made: no list of them all, and no room
    // guessed ahead (a bare keyword's element takes a tenth of a drawn one's)
    AlineSink out;
    alineLines(route, out);
    return std::move(out.bytes);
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
    AlineSink out;
    out.device = &f;
    out.bytes.reserve(AlineSink::kBlock + 4096);
    alineLines(route, out);
    out.flush();
    if (!f.commit()) {
        if (error)
            *error = f.errorString();
        return false;
    }
    return true;
}

AlineList ParseAline(const QStringList& lines, AlineStart* start)
{
    return parse(lines.size(), [&](qsizetype i) { return QStringView(lines.at(i)); }, start);
}

namespace {

// The lines of a text as views of it, cut at each '\n' as the list of its
// lines split there holds them, handed out in order: only the last kLines
// are kept.
class TextLines {
public:
    explicit TextLines(QStringView text) : text_(text) {}
    QStringView line(qsizetype i)
    {
        while (next_ <= i) {
            QStringView& v = ring_[size_t(next_ % kLines)];
            if (pos_ > text_.size()) {
                v = {};
            } else {
                const qsizetype nl = text_.indexOf(u'\n', pos_);
                const qsizetype e = nl < 0 ? text_.size() : nl;
                v = text_.sliced(pos_, e - pos_);
                pos_ = e + 1;
            }
            ++next_;
        }
        return i + kLines < next_ ? QStringView() : ring_[size_t(i % kLines)];
    }

private:
    static constexpr qsizetype kLines = 16;
    QStringView text_;
    qsizetype pos_ = 0;
    qsizetype next_ = 0;
    QStringView ring_[kLines];
};

} // namespace

AlineList ParseAline(QStringView text, AlineStart* start)
{
    const qsizetype n = text.count(u'\n') + 1;
    qsizetype elements = 0;
    TextLines counted(text);
    for (qsizetype i = 0; i < n; ++i)
        elements += keyOf(counted.line(i)) != Key::None;
    TextLines lines(text);
    return parse(n, [&](qsizetype i) { return lines.line(i); }, start, elements);
}

bool LoadAline(const QString& path, AlineList* route, AlineStart* start)
{
    QFile f(path);
    if (!f.exists() || !f.open(QIODevice::ReadOnly))
        return false;
    // The lines are read from the file as they are reached, a few at a
    // time: the reader holds its elements and no copy of the file.
    FileLines lines(f);
    const auto [n, elements] = lines.count();
    *route = parse(n, [&](qsizetype i) { return lines.line(i); }, start, elements);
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
