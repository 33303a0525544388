#include "section_stakes.h"

#include "route/setup/interpolation_run.h"

#include "platform/core/encoding.h"
#include "platform/core/freed_room.h"
#include "platform/core/text_lines.h"

#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QStringDecoder>

#include <algorithm>
#include <cmath>
#include <cstdint>


namespace route_setup {

namespace {

// The blanks that part columns (the ASCII ones).
bool blank(QChar c)
{
    const char16_t u = c.unicode();
    return u == ' ' || (u >= '\t' && u <= '\r');
}

bool number(QStringView t, double* v)
{
    bool ok = false;
    *v = t.toDouble(&ok);
    return ok && std::isfinite(*v);
}

// The stake block's reading of one line: the number of its columns (runs of
// characters between blanks) and its first three. `line` is the line's
// number from 0; false once the block has ended.
class DpfBlock {
public:
    bool take(QStringView line, qsizetype i, ChainageStake* s)
    {
        QStringView c[3];
        int n = 0;
        for (qsizetype k = 0; k < line.size();) {
            while (k < line.size() && blank(line[k]))
                ++k;
            const qsizetype b = k;
            while (k < line.size() && !blank(line[k]))
                ++k;
            if (k > b) {
                if (n < 3)
                    c[n] = line.mid(b, k - b);
                ++n;
            }
        }
        if (n < 2) {
            ended_ = i >= 2;
            return false;
        }
        if (n < 3 || !number(c[1], &s->Lt) || !number(c[2], &s->h))
            return false;
        s->Ten = c[0].toString();
        return true;
    }
    bool ended() const { return ended_; }

private:
    bool ended_ = false;
};

// The lines of a text file as its whole text decoded by the reading rule
// (platform::decodeText) would give them, cut at CR LF, LF or CR, read
// `block` bytes at a time: only the bytes since the last line end and their
// decoded text are held. A piece is decoded whole up to its last LF (the
// bytes after it wait for the next block); an LF never stands inside a
// character of any of the encodings read, so each piece decodes as it does
// within the whole text.
class BlockLines {
public:
    BlockLines(QIODevice& in, qsizetype block) : in_(in), block_(std::max<qsizetype>(block, 1))
    {
        // the encoding as decodeText finds it: a byte-order mark, else
        // UTF-8 when the first 64 KB are UTF-8 (and then the whole text,
        // found while it is read), else the legacy code page
        constexpr qsizetype kProbe = 64 * 1024;
        QByteArray head;
        while (head.size() < kProbe + 1) {
            const QByteArray more = in_.read(kProbe + 1 - head.size());
            if (more.isEmpty())
                break;
            head += more;
        }
        int mark = 0;
        if (platform::detectByteOrderMark(head, &encoding_, &mark)) {
            mark_ = mark;
        } else {
            qsizetype probe = std::min(head.size(), kProbe);
            while (probe < head.size() && probe > 0 && (uchar(head[probe]) & 0xC0) == 0x80)
                --probe;
            encoding_ = platform::isValidUtf8(QByteArrayView(head).first(probe)) ? platform::TextEncoding::Utf8
                                                                                  : platform::TextEncoding::Legacy;
            checking_ = encoding_ == platform::TextEncoding::Utf8;
        }
    }

    // Each line in order, with its number from 0, while `f` says go on;
    // false when the text proved not to be UTF-8 on the way (the reading is
    // then to be made again: the legacy code page reads it).
    template <typename F>
    bool forEach(F f)
    {
        in_.seek(mark_);
        first_ = true;
        QByteArray buf;
        qsizetype scanned = 0, i = 0;
        bool going = true;
        for (;;) {
            // read into the room the bytes had: the same rooms serve every
            // block, so the rows' names are not left among freed blocks
            const qsizetype had = buf.size();
            buf.resize(had + block_);
            const qint64 got = in_.read(buf.data() + had, block_);
            buf.resize(had + std::max<qint64>(got, 0));
            const bool end = got <= 0;
            qsizetype cut = end ? buf.size() : lastLf(buf, scanned);
            scanned = buf.size();
            if (cut < 0)
                continue;
            const QByteArrayView piece = QByteArrayView(buf).first(cut);
            bool bad = false;
            const QStringView text = decode(piece, &bad);
            if (bad) {
                checking_ = false;
                encoding_ = platform::TextEncoding::Legacy;
                return false;
            }
            if (going) {
                QStringView t(text);
                qsizetype b = 0;
                for (qsizetype e = b; going; ++e) {
                    while (e < t.size() && t[e] != QLatin1Char('\n') && t[e] != QLatin1Char('\r'))
                        ++e;
                    if (e == t.size()) {
                        if (end)
                            going = f(t.mid(b, e - b), i++);
                        break;
                    }
                    going = f(t.mid(b, e - b), i++);
                    // a piece ends at an LF, so a CR LF is never cut
                    if (t[e] == QLatin1Char('\r') && e + 1 < t.size() && t[e + 1] == QLatin1Char('\n'))
                        ++e;
                    b = e + 1;
                }
            }
            if (end) {
                checking_ = false;   // UTF-8 throughout
                return true;
            }
            if (!going && !checking_)
                return true;
            buf.remove(0, cut);
            scanned = buf.size();
        }
    }

private:
    // The end of the last LF in buf (from `from` on), or -1.
    qsizetype lastLf(const QByteArray& buf, qsizetype from) const
    {
        using platform::TextEncoding;
        if (encoding_ == TextEncoding::Utf16LE || encoding_ == TextEncoding::Utf16BE) {
            const bool le = encoding_ == TextEncoding::Utf16LE;
            for (qsizetype k = (buf.size() & ~qsizetype(1)) - 2; k >= (from & ~qsizetype(1)); k -= 2)
                if (buf[k + (le ? 0 : 1)] == '\n' && buf[k + (le ? 1 : 0)] == 0)
                    return k + 2;
            return -1;
        }
        const qsizetype k = QByteArrayView(buf).sliced(from).lastIndexOf('\n');
        return k < 0 ? -1 : from + k + 1;
    }
    QStringView decode(QByteArrayView piece, bool* bad)
    {
        using platform::TextEncoding;
        if (encoding_ == TextEncoding::Legacy) {
            text_ = platform::decodeLegacy(piece);
            return text_;
        }
        // the first piece decodes as the whole text would (a mark at its
        // start passed over too); a mark at a later piece's start is text
        const bool first = first_;
        first_ = false;
        if (first && encoding_ == TextEncoding::Utf8Bom) {
            text_ = QString::fromUtf8(piece);
            return text_;
        }
        const bool utf16 = encoding_ == TextEncoding::Utf16LE || encoding_ == TextEncoding::Utf16BE;
        QStringDecoder d(encoding_ == TextEncoding::Utf16LE   ? QStringDecoder::Utf16LE
                         : encoding_ == TextEncoding::Utf16BE ? QStringDecoder::Utf16BE
                                                              : QStringDecoder::Utf8,
                         first ? QStringDecoder::Flag::Stateless
                               : QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
        text_.resize(utf16 ? piece.size() / 2 + 2 : piece.size() + 2);
        const QChar* e = d.appendToBuffer(text_.data(), piece);
        text_.truncate(e - text_.constData());
        *bad = checking_ && d.hasError();
        return text_;
    }

    QIODevice& in_;
    qsizetype block_;
    platform::TextEncoding encoding_ = platform::TextEncoding::Utf8;
    qint64 mark_ = 0;
    bool checking_ = false;   // UTF-8 so far, the rest still to be seen
    QString text_;            // the piece decoded
    bool first_ = true;       // the next piece is the text's first
};

} // namespace

std::vector<ChainageStake> ParseDpfStakes(const QStringList& lines)
{
    std::vector<ChainageStake> out;
    DpfBlock block;
    ChainageStake s;
    for (qsizetype i = 0; i < lines.size() && !block.ended(); ++i)
        if (block.take(lines[i], i, &s))
            out.push_back(s);
    return out;
}

std::vector<ChainageStake> ParseDpfStakes(QStringView text)
{
    std::vector<ChainageStake> out;
    DpfBlock block;
    ChainageStake s;
    platform::forEachLine(text, [&](int i, QStringView line) {
        if (block.take(line, i, &s))
            out.push_back(s);
        return !block.ended();
    });
    return out;
}

namespace {

// The rows in ascending chainage, equal ones in their order (what a stable
// sort of the rows gives): sorted through their places, then moved there.
template <typename Place>
void sortInPlace(StakeList& rows)
{
    const size_t n = rows.size();
    std::vector<Place> at(n);
    for (size_t i = 0; i < n; ++i)
        at[i] = Place(i);
    std::stable_sort(at.begin(), at.end(), [&](Place a, Place b) { return rows[a].Lt < rows[b].Lt; });
    for (size_t i = 0; i < n; ++i) {
        if (at[i] == i)
            continue;
        TTD held = std::move(rows[i]);
        size_t k = i;
        while (at[k] != i) {
            const size_t from = at[k];
            rows[k] = std::move(rows[from]);
            at[k] = Place(k);
            k = from;
        }
        rows[k] = std::move(held);
        at[k] = Place(k);
    }
}

// The rows of a chainage file read from `in` (the stake block of a ".dpf"
// when `heights`, else a ".sta"), twice: counted, `room(rows)` called, then
// each handed to `keep`.
template <typename Room, typename Keep>
void readRows(QIODevice& in, bool heights, qsizetype block, Room room, Keep keep)
{
    BlockLines lines(in, block);
    for (bool keeping : {false, true}) {
        size_t rows = 0;
        DpfBlock dpf;
        ChainageStake s;
        const auto take = [&](QStringView line, qsizetype i) {
            const bool row = heights ? dpf.take(line, i, &s) : StaValue(line, &s.Lt);
            if (row && keeping)
                keep(s);
            rows += row;
            return !dpf.ended();
        };
        while (!lines.forEach(take)) {
            // not UTF-8 after all: counted again in the legacy code page
            rows = 0;
            dpf = DpfBlock();
            s = ChainageStake();
        }
        if (!keeping)
            room(rows);
    }
}

bool chainageFileKind(const QString& path, bool* heights)
{
    const QString ext = QFileInfo(path).suffix().toUpper();
    if (ext != QLatin1String("DPF") && ext != QLatin1String("STA"))
        return false;
    *heights = ext == QLatin1String("DPF");
    return true;
}

} // namespace

bool ReadChainageLines(QIODevice& in, bool heights, std::vector<ChainageStake>* out, qsizetype block)
{
    out->clear();
    readRows(
        in, heights, block, [&](size_t rows) { out->reserve(rows); }, [&](const ChainageStake& s) { out->push_back(s); });
    return true;
}

bool ReadChainageStakes(QIODevice& in, bool heights, StakeList* out, qsizetype block)
{
    out->clear();
    readRows(
        in, heights, block, [&](size_t rows) { out->reserve(rows); },
        [&](const ChainageStake& s) {
            TTD& t = out->emplace_back();
            t.Lt = s.Lt;
            t.h = s.h;
            if (!s.Ten.isNull())
                t.setTen(s.Ten);
        });
    return true;
}

bool LoadChainageFile(const QString& path, std::vector<ChainageStake>* out, bool* heights)
{
    bool h = false;
    if (!chainageFileKind(path, &h))
        return false;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    *heights = h;
    return ReadChainageLines(f, h, out);
}

bool LoadChainageStakes(const QString& path, StakeList* out, bool* heights)
{
    bool h = false;
    if (!chainageFileKind(path, &h))
        return false;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    *heights = h;
    return ReadChainageStakes(f, h, out);
}

StakeList TinhtoadochitietLoadiem(const AlineList& route, const StakeGeometry& g, StakeList rows,
                                  std::vector<double>* outside)
{
    const size_t n = rows.size();
    const auto before = [](const TTD& a, const TTD& b) { return a.Lt < b.Lt; };
    if (!std::is_sorted(rows.begin(), rows.end(), before)) {
        if (n <= UINT32_MAX)
            sortInPlace<std::uint32_t>(rows);
        else
            sortInPlace<size_t>(rows);
    }

    // Each stake is made over its own row: the rows staked so far are the
    // stakes, and the list never holds more than its rows.
    const ElementFinder elements(route);
    const PolylineRuns runs(route);
    // The chainages no element holds are counted first, so a fresh list of
    // those off the route takes its room once rather than by doubling (a
    // list that already holds some still grows by doubling).
    if (outside) {
        size_t off = 0;
        for (size_t i = 0; i < n; ++i)
            off += elements.find(rows[i].Lt) >= route.size();
        const size_t want = outside->size() + off;
        if (want > outside->capacity())
            outside->reserve(outside->empty() ? want : std::max(want, 2 * outside->capacity()));
    }
    size_t made = 0;
    for (size_t i = 0; i < n; ++i) {
        const double s = rows[i].Lt;
        if (made > 0 && std::abs(rows[made - 1].Lt - s) < 1e-5)
            continue;
        // the earlier element at a boundary
        const size_t k = elements.find(s);
        TTD st;
        double heading = 0;
        if (!PointOnElement(route, k, s, &st.x, &st.y, &heading, &runs)) {
            if (outside)
                outside->push_back(s);
            continue;
        }
        st.Lt = s;
        st.shareTen(rows[i]);
        st.h = rows[i].h;
        st.TinhTD = true;
        CompleteStake(route, k, g, st, made > 0 ? &rows[made - 1] : nullptr, &runs);
        if (rows[i].hasTen())
            st.shareTen(rows[i]);
        rows[made++] = std::move(st);
    }
    rows.erase(rows.begin() + std::ptrdiff_t(made), rows.end());
    // A list of which most rows were off the route or repeats keeps the
    // room of its stakes alone, not of every row it was read from.
    if (made < n / 2)
        rows.shrink_to_fit();
    return rows;
}

StakeList TinhtoadochitietLoadiem(const AlineList& route, const StakeGeometry& g, std::vector<ChainageStake> chainages,
                                  std::vector<double>* outside)
{
    std::stable_sort(chainages.begin(), chainages.end(),
                     [](const ChainageStake& a, const ChainageStake& b) { return a.Lt < b.Lt; });
    // The rows are kept as their chainages alone (and their names and
    // heights where they have any) while the stakes take their room, then
    // staked in place.
    const size_t n = chainages.size();
    std::vector<double> lt(n);
    for (size_t i = 0; i < n; ++i)
        lt[i] = chainages[i].Lt;
    const bool named = std::any_of(chainages.begin(), chainages.end(), [](const ChainageStake& c) { return !c.Ten.isNull(); });
    const bool heights = std::any_of(chainages.begin(), chainages.end(),
                                     [](const ChainageStake& c) { return c.h != 0 || std::signbit(c.h); });
    std::vector<CompactText> names;
    std::vector<double> h;
    if (named) {
        names.reserve(n);
        for (ChainageStake& c : chainages) {
            names.emplace_back().set(c.Ten);
            c.Ten = QString();
        }
    }
    if (heights) {
        h.reserve(n);
        for (const ChainageStake& c : chainages)
            h.push_back(c.h);
    }
    std::vector<ChainageStake>().swap(chainages);
    // the rows' room goes back to the system before the stakes take theirs,
    // not kept by the allocator beside them
    platform::giveBackFreedRoom(n * sizeof(ChainageStake));
    StakeList rows(n);
    for (size_t i = 0; i < n; ++i) {
        rows[i].Lt = lt[i];
        if (heights)
            rows[i].h = h[i];
        if (named)
            rows[i].setTen(std::move(names[i]));
    }
    std::vector<double>().swap(lt);
    std::vector<double>().swap(h);
    std::vector<CompactText>().swap(names);
    return TinhtoadochitietLoadiem(route, g, std::move(rows), outside);
}

} // namespace route_setup
