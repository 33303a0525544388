#include "profile/editor/file_lines.h"

#include "common/angles.h"
#include "common/column_rules.h"
#include "common/list_text.h"
#include "platform/core/errors.h"
#include "platform/core/encoding.h"
#include "platform/core/file_io.h"
#include "platform/core/numtext.h"
#include "platform/core/progress.h"
#include "platform/core/text_lines.h"

#include <QFile>
#include <QSaveFile>
#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

namespace profile::detail {

using platform::GridModel;

namespace {

// Loads `fileName` into either kind of lines as the file the faults are in,
// the document taking the encoding the load chose.
template <typename Lines>
bool loadInto(ProfileDocument& d, const QString& fileName, Lines& lines)
{
    if (!QFileInfo(fileName).isFile())
        return false;
    SetLogFileName(fileName);
    lines.LoadFromFile(fileName);
    d.encoding = lines.Encoding();
    return true;
}

} // namespace

bool loadLines(ProfileDocument& d, const QString& fileName, aStringList& lines)
{
    return loadInto(d, fileName, lines);
}

namespace {

[[noreturn]] void unreadable(const QString& fileName, const QFile& f)
{
    platform::fail(QStringLiteral("Không đọc được tệp: ") + fileName + QStringLiteral(" (") + f.errorString()
                   + QLatin1Char(')'));
}

void openOrFail(QFile& f, const QString& fileName)
{
    if (!f.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        unreadable(fileName, f);
}

// Hands `piece` the file from its start in pieces that end after a line feed
// (the last may end without one), read 1 MB at a time: a line feed is never
// inside a character of the encodings read this way, nor between the CR and
// LF of a break. Only a line longer than a block is held over whole. A
// piece that returns false ends the walk.
template <class F>
void forEachPiece(QFile& f, const QString& fileName, F&& piece)
{
    f.seek(0);
    // One buffer for the pass, no larger than the file: a block read of its
    // own would make (and clear) a megabyte for every pass over a small file.
    QByteArray buffer(qsizetype(std::clamp<qint64>(f.size() + 1, 4096, 1 << 20)), Qt::Uninitialized);
    QByteArray rest;
    for (;;) {
        const qint64 got = f.read(buffer.data(), buffer.size());
        if (got <= 0) {
            // the end, or a file cut short while read: it ends where it stands
            if (got < 0 || f.error() != QFileDevice::NoError)
                unreadable(fileName, f);
            if (!rest.isEmpty())
                piece(rest.constData(), rest.constData() + rest.size());
            return;
        }
        const QByteArrayView block(buffer.constData(), qsizetype(got));
        const char* b = block.data();
        const char* lf = static_cast<const char*>(memrchr(b, '\n', size_t(block.size())));
        if (!lf) {
            rest.append(block);
            continue;
        }
        const qsizetype cut = (lf - b) + 1;
        if (rest.isEmpty()) {
            if (!piece(b, b + cut))
                return;
        } else {
            // the line begun in the blocks before ends at the first break;
            // the whole lines after it are given in place, not copied on
            const qsizetype head = (static_cast<const char*>(memchr(b, '\n', size_t(cut))) - b) + 1;
            rest.append(b, head);
            if (!piece(rest.constData(), rest.constData() + rest.size()))
                return;
            rest.clear();
            if (head < cut && !piece(b + head, b + cut))
                return;
        }
        rest.append(b + cut, block.size() - cut);
    }
}

} // namespace

bool loadLines(ProfileDocument& d, const QString& fileName, aLineText& lines)
{
    return loadInto(d, fileName, lines);
}

bool BlockLines::open(ProfileDocument& d, const QString& fileName)
{
    if (!QFileInfo(fileName).isFile())
        return false;
    SetLogFileName(fileName);
    fileName_ = fileName;
    count_ = 0;
    platform::pumpEventsNow();
    QFile f(fileName);
    openOrFail(f, fileName);
    const QByteArray head = f.read(4);
    platform::TextEncoding bom;
    int markLength = 0;
    const bool hasBom = platform::detectByteOrderMark(head, &bom, &markLength);
    const bool dxf = QFileInfo(fileName).suffix().compare(QLatin1String("DXF"), Qt::CaseInsensitive) == 0;
    platform::TextEncoding encoding = bom;
    if (!hasBom) {
        bool valid = true;
        forEachPiece(f, fileName, [&](const char* b, const char* e) {
            valid = platform::isValidUtf8(QByteArrayView(b, e - b));
            return valid;
        });
        encoding = valid ? platform::TextEncoding::Utf8 : platform::TextEncoding::Legacy;
    }
    utf8_ = encoding == platform::TextEncoding::Utf8 || encoding == platform::TextEncoding::Utf8Bom;
    const bool cp1258 = encoding == platform::TextEncoding::Legacy
                     && platform::legacyCodePage().compare(QLatin1String("windows-1258"), Qt::CaseInsensitive) == 0;
    whole_ = dxf || (!utf8_ && !cp1258);
    if (whole_) {
        f.close();
        held_.LoadFromFile(fileName);
        encoding = held_.Encoding();
        count_ = held_.Count();
    }
    encoding_ = encoding;
    d.encoding = encoding;
    return true;
}

void BlockLines::forEach(const std::function<void(int, QString&)>& line, bool last)
{
    pass([&](int i, QString& text) {
        line(i, text);
        return true;
    }, last);
}

void BlockLines::forEachWhile(const std::function<bool(int, QString&)>& line)
{
    pass(line, false);
}

bool BlockLines::pass(const std::function<bool(int, QString&)>& line, bool last)
{
    if (whole_) {
        for (int i = 0; i < held_.Count(); ++i) {
            QString text = last ? std::exchange(held_[i], QString()) : held_[i];
            if (!line(i, text))
                return false;
        }
        if (last)
            held_ = aStringList();
        return true;
    }
    QFile f(fileName_);
    openOrFail(f, fileName_);
    int n = 0;
    bool going = true;
    QString text;
    const auto take = [&](const char* b, const char* e) {
        text = utf8_ ? QString::fromUtf8(b, e - b) : platform::decodeWindows1258(QByteArrayView(b, e - b));
        going = line(n++, text);
    };
    bool first = true;
    forEachPiece(f, fileName_, [&](const char* p, const char* end) {
        if (!going)
            return false;
        if (first && encoding_ == platform::TextEncoding::Utf8Bom && end - p >= 3
            && std::memcmp(p, "\xEF\xBB\xBF", 3) == 0)
            p += 3;
        first = false;
        // the breaks of the whole-file load: CR LF, LF, or a CR alone
        while (going && p < end) {
            const char* lf = static_cast<const char*>(std::memchr(p, '\n', size_t(end - p)));
            const char* stop = lf ? lf : end;
            const char* cr = static_cast<const char*>(std::memchr(p, '\r', size_t(stop - p)));
            if (cr && (cr + 1 < stop || !lf)) {
                take(p, cr);
                p = cr + 1;
            } else if (cr) {
                take(p, cr);
                p = lf + 1;
            } else if (lf) {
                take(p, lf);
                p = lf + 1;
            } else {
                take(p, end);
                p = end;
            }
        }
        return going;
    });
    if (going)
        count_ = n;
    return going;
}

void saveLines(const ProfileDocument& d, aStringList& lines, const QString& fileName)
{
    lines.SaveToFile(fileName, d.encoding);
}

namespace {

constexpr qsizetype kWrittenBlock = qsizetype(1) << 16;

// True when the text holds half of a surrogate pair alone.
bool hasLoneSurrogate(QStringView text)
{
    const QChar* p = text.data();
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        if (!p[i].isSurrogate())
            continue;
        if (p[i].isHighSurrogate() && i + 1 < n && p[i + 1].isLowSurrogate())
            ++i;
        else
            return true;
    }
    return false;
}

// Writes the file through a temporary one beside it, block by block; the
// old file stays whole when a write fails.
class BlockFile {
public:
    explicit BlockFile(const QString& fileName) : file_(fileName), fileName_(fileName)
    {
        if (!file_.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
            failed();
    }
    void write(const QByteArray& bytes)
    {
        if (file_.write(bytes) != bytes.size()) {
            const QString error = file_.errorString();
            file_.cancelWriting();
            failed(error);
        }
    }
    void cancel() { file_.cancelWriting(); }
    void commit()
    {
        if (!file_.commit())
            failed();
    }

private:
    [[noreturn]] void failed(const QString& error) const
    {
        platform::fail(QStringLiteral("Không thể ghi vào tệp: ") + fileName_ + QStringLiteral(" (") + error
                       + QLatin1Char(')'));
    }
    [[noreturn]] void failed() const { failed(file_.errorString()); }

    QSaveFile file_;
    QString fileName_;
};

// The UTF-8 bytes of a text with no lone half of a surrogate pair, in a
// block of their size and `room` bytes more: toUtf8() takes room for three
// bytes a character and keeps it, three times a long line's bytes. Encoded
// a piece at a time, a pair never parted.
QByteArray utf8Exactly(QStringView text, qsizetype room)
{
    qsizetype n = 0;
    for (QChar c : text) {
        const char16_t u = c.unicode();
        n += u < 0x80 ? 1 : u < 0x800 || QChar::isSurrogate(u) ? 2 : 3;
    }
    QByteArray out;
    out.reserve(n + room);
    constexpr qsizetype kPiece = qsizetype(1) << 14;
    for (qsizetype i = 0; i < text.size();) {
        qsizetype k = std::min(kPiece, text.size() - i);
        if (i + k < text.size() && text[i + k - 1].isHighSurrogate())
            ++k;
        out += text.sliced(i, k).toUtf8();
        i += k;
    }
    return out;
}

} // namespace

void WrittenLines::Add(QStringView line)
{
    if (!asText_ && hasLoneSurrogate(line)) {
        // UTF-8 cannot hold it: the lines so far back to their text (which
        // they are exactly, having no lone surrogate), and text from here.
        for (const QByteArray& b : bytes_)
            text_.push_back(QString::fromUtf8(b));
        bytes_ = {};
        asText_ = true;
    }
    if (asText_) {
        addText(line);
        return;
    }
    // (a line and its break encode as the line and then the break: the
    // break ends any pair the line's last character could start)
    QByteArray encoded = line.size() >= kWrittenBlock ? utf8Exactly(line, 2) : line.toUtf8();
    if (encoded.size() >= kWrittenBlock) {
        encoded += "\r\n";
        bytes_.push_back(std::move(encoded));
        return;
    }
    if (bytes_.empty() || bytes_.back().size() + encoded.size() + 2 > kWrittenBlock) {
        bytes_.emplace_back();
        bytes_.back().reserve(kWrittenBlock);
    }
    QByteArray& block = bytes_.back();
    block += encoded;
    block += "\r\n";
}

void WrittenLines::Add(QStringView head, QStringView tail, QStringView end)
{
    // (the parts encode apart as they do together unless a pair is parted,
    // which a part with a lone half of one would be)
    if (tail.size() < kWrittenBlock || asText_ || hasLoneSurrogate(head) || hasLoneSurrogate(tail)
        || hasLoneSurrogate(end)) {
        QString line;
        line.reserve(head.size() + tail.size() + end.size());
        line += head;
        line += tail;
        line += end;
        Add(QStringView(line));
        return;
    }
    // a long tail is a block of its own, the head ending the block before
    // (a block is written as it is; the code page is cut in pieces anyway)
    const QByteArray first = head.toUtf8();
    if (bytes_.empty() || bytes_.back().size() + first.size() > kWrittenBlock)
        bytes_.push_back(first);
    else
        bytes_.back() += first;
    QByteArray encoded = utf8Exactly(tail, 3 * end.size() + 2);
    encoded += end.toUtf8();
    encoded += "\r\n";
    bytes_.push_back(std::move(encoded));
}

void WrittenLines::addText(QStringView line)
{
    if (text_.empty() || text_.back().size() >= kWrittenBlock) {
        text_.emplace_back();
        text_.back().reserve(std::max(kWrittenBlock, line.size()) + 2);
    }
    QString& block = text_.back();
    block += line;
    block += QLatin1String("\r\n");
}

void WrittenLines::save(const ProfileDocument& d, const QString& fileName) const { save(d.encoding, fileName); }

void WrittenLines::save(platform::TextEncoding preferred, const QString& fileName) const
{
    using platform::TextEncoding;
    static const QByteArray mark("\xEF\xBB\xBF");
    const auto inUtf8 = [&](bool withMark) {
        BlockFile out(fileName);
        if (withMark)
            out.write(mark);
        for (const QByteArray& block : bytes_)
            if (!block.isEmpty())
                out.write(block);
        for (const QString& block : text_)
            out.write(block.toUtf8());
        out.commit();
    };
    if (preferred == TextEncoding::Utf8 || preferred == TextEncoding::Utf8Bom) {
        // (no character of these encodings spans a line break, so the
        // blocks encode as the whole text does)
        inUtf8(preferred == TextEncoding::Utf8Bom);
    } else if (preferred == TextEncoding::Legacy) {
        // each block in the code page, in pieces of whole lines; a text the
        // code page cannot hold is written in UTF-8 with a mark
        bool lossless = true;
        {
            BlockFile out(fileName);
            const auto put = [&](QStringView text) {
                const QByteArray b = platform::encodeLegacy(text, &lossless);
                if (lossless)
                    out.write(b);
            };
            for (size_t k = 0; k < bytes_.size() && lossless; ++k) {
                const QByteArray& block = bytes_[k];
                // a block of one long line is taken a piece at a time, each
                // ending before a character of ASCII (no letter and its marks
                // are parted, no code page's sequence cut in two)
                qsizetype at = 0;
                while (at < block.size() && lossless) {
                    qsizetype end = std::min(block.size(), at + kWrittenBlock);
                    if (end < block.size()) {
                        qsizetype cut = end;
                        while (cut > at && uchar(block[cut]) >= 0x80)
                            --cut;
                        if (cut == at) {
                            cut = end;
                            while (cut < block.size() && uchar(block[cut]) >= 0x80)
                                ++cut;
                        }
                        end = cut;
                    }
                    put(QString::fromUtf8(block.constData() + at, end - at));
                    at = end;
                }
            }
            for (size_t k = 0; k < text_.size() && lossless; ++k)
                put(text_[k]);
            if (lossless)
                out.commit();
            else
                out.cancel();
        }
        if (!lossless)
            inUtf8(true);
    } else {
        QString text;
        for (const QByteArray& block : bytes_)
            text += QString::fromUtf8(block);
        for (const QString& block : text_)
            text += block;
        QString error;
        if (!platform::writeFileAtomically(fileName, platform::encodeForWrite(text, preferred), &error))
            platform::fail(QStringLiteral("Không thể ghi vào tệp: ") + fileName + QStringLiteral(" (") + error
                           + QLatin1Char(')'));
    }
}

void addPoleLine(const ProfileDocument& d, int i, WrittenLines& lines)
{
    const GridModel& g = d.GridTracdoc;
    const QStringView desc = g.cellView(kColDesp, i);
    if (desc.trimmed().isEmpty()) {
        lines.Add(poleFields(d, i));
        return;
    }
    auto orDefault = [&](int col, const char* def) {
        const QString c = g.cell(col, i);
        return c.trimmed().isEmpty() ? QString::fromLatin1(def) : c;
    };
    const QStringList f{QStringLiteral("POLE"), g.cell(kColTen, i), g.cell(kColLt, i), g.cell(kColH, i),
                        orDefault(kColGoc, "1800000"), orDefault(kColBK, "0"), orDefault(kColLN, "0"),
                        orDefault(kColDi, "NO"), orDefault(kColOff, "0")};
    lines.Add(QString(f.join(QLatin1Char('\t')) + QLatin1Char('\t')), desc);
}

QString poleFields(const ProfileDocument& d, int i)
{
    const GridModel& g = d.GridTracdoc;
    auto orDefault = [&](int col, const char* def) {
        const QString c = g.cell(col, i);
        return c.trimmed().isEmpty() ? QString::fromLatin1(def) : c;
    };
    QStringList f{QStringLiteral("POLE"), g.cell(kColTen, i), g.cell(kColLt, i), g.cell(kColH, i),
                  orDefault(kColGoc, "1800000"), orDefault(kColBK, "0"), orDefault(kColLN, "0"),
                  orDefault(kColDi, "NO"), orDefault(kColOff, "0")};
    const QString desc = g.cell(kColDesp, i);
    if (!desc.trimmed().isEmpty())
        f.append(desc);
    return f.join(QLatin1Char('\t'));
}

QString takeJoined(QStringList& f, int from)
{
    if (f.size() == from + 1)
        return std::move(f[from]);
    qsizetype n = 0;
    for (qsizetype k = from; k < f.size(); ++k)
        n += f[k].size() + 1;
    QString out;
    out.reserve(n);
    for (qsizetype k = from; k < f.size(); ++k) {
        if (k > from)
            out += QLatin1Char('\t');
        out += f[k];
        f[k] = QString();
    }
    return out;
}

void putPoleFields(ProfileDocument& d, int q, const QStringList& f)
{
    putPoleFields(d, q, QStringList(f));
}

void putPoleFields(ProfileDocument& d, int q, QStringList&& f)
{
    GridModel& g = d.GridTracdoc;
    ensureRow(g, q);
    // The row written whole, its other cells as they are: its text is made
    // once, of its size.
    QStringList cells = g.rowCells(q);
    if (cells.size() <= kColDesp)
        cells.resize(kColDesp + 1); // (cells past the grid's are not written)
    cells[0] = QString::number(q);
    auto field = [&](int k) { return k < f.size() ? f[k] : QString(); };
    for (int c = 1; c <= 8; ++c) {
        QString v = field(c);
        bool ok = false;
        const double x = NumberOf(v, &ok);
        if (c == kColGoc && ok && (x == 1800000 || x == 18000 || x == 180))
            v.clear();
        else if ((c == kColBK || c == kColLN) && ok && x == 0)
            v.clear();
        else if (c == kColDi && v.trimmed() == QLatin1String("NO"))
            v.clear();
        cells[c] = v;
    }
    // The description: the fields from the tenth joined by tabs, made once
    // and mended in place.
    cells[kColDesp] = f.size() > 9 ? WithoutLastStar(takeJoined(f, 9)) : QString();
    g.setRowCells(q, cells);
}

void ensureRow(GridModel& g, int r)
{
    if (r >= g.rowCount())
        g.setRowCount(r + 1);
}

void SectionRows::restart()
{
    rows_[0].clear();
    rows_[1].clear();
    stored_[0] = stored_[1] = 0;
    emptied_ = true;
}

void SectionRows::put(bool left, int row, CellRow cells)
{
    std::vector<CellRow>& rows = rows_[left ? 0 : 1];
    if (int(rows.size()) < row)
        rows.resize(size_t(row));
    rows[size_t(row - 1)] = std::move(cells);
}

void SectionRows::putStored(bool left, int row)
{
    int& n = stored_[left ? 0 : 1];
    n = std::max(n, row);
}

const QString& SectionRows::rowNumber(int n)
{
    while (numbers_.size() <= n)
        numbers_.append(QString::number(numbers_.size()));
    return numbers_[n];
}

void SectionRows::finish(ProfileDocument& d, GridModel& left, GridModel& right, void (*show)(ProfileDocument&, GridModel&),
                         const StoredRows* storedLeft, const StoredRows* storedRight)
{
    for (int side = 0; side < 2; ++side) {
        GridModel& g = side == 0 ? left : right;
        if (emptied_) {
            g.clear();
            show(d, g);
        }
        for (size_t r = 0; r < rows_[side].size(); ++r)
            PutRow(g, int(r) + 1, rows_[side][r]);
        const StoredRows* stored = side == 0 ? storedLeft : storedRight;
        for (int r = 1; stored && r <= stored_[side] && r < stored->size(); ++r)
            PutRow(g, r, (*stored)[r]);
    }
}

void startStake(ProfileDocument& d, int q, ClearedRows* cleared)
{
    GridModel& g = d.GridTracdoc;
    AddCheck(g, kColCong, q, false);
    AddCheck(g, kColVeTN, q, false);
    if (d.settings.sCheckBox5)
        AddCheck(g, kColCat, q, false);
    if (d.stakeCount() < q + 1) {
        while (d.stakeCount() < q + 1)
            cleared ? AddNew(d, *cleared) : AddNew(d);
    } else {
        cleared ? RenewStake(d, q, *cleared) : RenewStake(d, q);
    }
}

void readCurveLine(ProfileDocument& d, const QStringList& f, int line0, bool shortestTexts, bool dcxSides,
                   ReadFaults* faults)
{
    if (!d.ListAddC)
        d.ListAddC.emplace();
    auto field = [&](int k) { return k < f.size() ? f[k].trimmed() : QString(); };
    auto number = [&](int k, const char* what) {
        bool ok = false;
        const double v = NumberOf(field(k), &ok);
        if (!ok && faults)
            faults->add(QStringLiteral("* Dòng thứ %1: %2 của đường cong không phải số").arg(line0 + 1).arg(QString::fromUtf8(what)),
                        line0);
        return v;
    };
    const double lt = number(1, "lý trình");
    const double D = std::trunc(number(2, "phần độ"));
    const double M = std::trunc(number(3, "phần phút"));
    const double S = number(4, "phần giây");
    const double BK = NumberOf(field(5));
    const double LN = NumberOf(field(6));
    const QString side = field(0);
    const double a = DmsToRad(D, M, S);
    TAddC c;
    c.lt = lt;
    c.BK = BK;
    c.LN = LN;
    c.Di = field(7);
    const bool right = side.toUpper() == QLatin1String("P");
    c.Gocc = dcxSides ? (right ? 2 * M_PI - a : a) : ModelAngle(side, a);
    d.ListAddC->push_back(c);
    const int k = int(d.ListAddC->size());
    GridModel& g = d.GridBYTC;
    ensureRow(g, k);
    // the row written whole: its text is made once, of its size
    g.setRowCells(k, {QString::number(k), side, shortestTexts ? platform::formatShortest(lt) : field(1), field(2),
                      field(3), shortestTexts ? platform::formatShortest(S) : field(4), field(5), field(6), field(7)});
}

namespace {

// A curve line's fields as CurveFields gives them, but of a tab-separated
// line only the first eight (side, chainage, degrees, minutes, seconds,
// radius, transition, name: all a curve reads), so a line of a million
// fields makes eight texts. The list is CurveFields' own up to its eighth
// field, and holds at least two fields exactly when CurveFields' does.
QStringList firstCurveFields(QStringView line)
{
    constexpr int kRead = 8;
    if (!line.contains(QLatin1Char('\t')))
        return CurveFieldsUpTo(line, kRead);
    QStringView t = line;
    while (!t.isEmpty() && (t.back() == QLatin1Char('\r') || t.back() == QLatin1Char('\n')))
        t.chop(1);
    QStringList f;
    f.reserve(kRead + 2);
    bool blankAfter = true; // the fields after the first kRead hold only blanks
    for (qsizetype from = 0;;) {
        const qsizetype tab = t.indexOf(QLatin1Char('\t'), from);
        f.append((tab < 0 ? t.mid(from) : t.mid(from, tab - from)).toString());
        if (tab < 0)
            break;
        from = tab + 1;
        if (f.size() == kRead) {
            const QStringView rest = t.mid(from);
            blankAfter = std::all_of(rest.begin(), rest.end(), [](QChar c) { return c.isSpace(); });
            break;
        }
    }
    // OwnFields drops the blank fields at the end of a line
    if (blankAfter)
        while (!f.isEmpty() && f.back().trimmed().isEmpty())
            f.removeLast();
    SplitPackedCurveAngle(f);
    return f;
}

} // namespace

void readCompanionCurves(ProfileDocument& d, const QString& fileName, bool hadCurves, bool shortestTexts,
                         bool dcxSides, ReadFaults* faults)
{
    const int dot = int(fileName.lastIndexOf(QLatin1Char('.')));
    const QString companion = (dot > 0 ? fileName.left(dot) : fileName) + QStringLiteral(".AddC");
    if (!hadCurves) {
        // A document without curve lines never keeps the curves of the one
        // before it.
        d.ListAddC.emplace();
        if (QFileInfo(companion).isFile()) {
            // Read twice in blocks, never held: a line's fields are made as
            // it is read, and the curves' list and grid take their room
            // once, counted in the first pass. The document keeps the
            // encoding of its own file.
            const platform::TextEncoding encoding = d.encoding;
            BlockLines lines;
            if (lines.open(d, companion)) {
                d.encoding = encoding;
                int curves = 0;
                lines.forEach([&](int, QString& line) {
                    if (firstCurveFields(line).size() >= 2)
                        ++curves;
                });
                d.ListAddC->reserve(size_t(curves));
                d.GridBYTC.reserveRows(std::max(d.GridBYTC.rowCount(), curves + 2));
                lines.forEach([&](int i, QString& line) {
                    const QStringList f = firstCurveFields(line);
                    line = QString();
                    if (f.size() >= 2)
                        readCurveLine(d, f, i, shortestTexts, dcxSides, faults);
                }, true);
            }
            SetLogFileName(fileName);
        }
    }
    const int n = d.ListAddC ? int(d.ListAddC->size()) : 0;
    d.GridBYTC.setRowCount(std::max(2, n + (dcxSides ? 2 : 1)));
    ShowYTC(d);
}

namespace {

// The curves of a positive chainage, a line each, into either kind of
// lines a save gathers.
template <typename Lines>
void addCurveLines(const ProfileDocument& d, Lines& lines)
{
    if (!d.ListAddC)
        return;
    for (const TAddC& c : *d.ListAddC)
        if (c.lt > 0)
            lines.Add(CurveLine(c));
}

} // namespace

void writeCurves(const ProfileDocument& d, aStringList& lines)
{
    addCurveLines(d, lines);
}

void writeCurves(const ProfileDocument& d, WrittenLines& lines)
{
    addCurveLines(d, lines);
}

QString fieldsTail(QStringView line, int k)
{
    if (line.contains(QLatin1Char('\t'))) {
        // the text after the k-th tab: the tab-separated fields from k
        // joined again, without a list of them all
        QStringView t = line;
        while (!t.isEmpty() && (t.back() == QLatin1Char('\r') || t.back() == QLatin1Char('\n')))
            t.chop(1);
        qsizetype from = 0;
        for (int tabs = 0; tabs < k; ++tabs) {
            const qsizetype tab = t.indexOf(QLatin1Char('\t'), from);
            if (tab < 0)
                return QString();
            from = tab + 1;
        }
        return t.sliced(from).toString();
    }
    const QStringView t = line.trimmed();
    // Where column k starts depends on the columns up to it alone: it is
    // found in the text up to the first character of column k + 2 (the
    // columns of a line of a million words are never all laid out).
    QStringView head = t;
    int runs = 0;
    bool inRun = false;
    for (qsizetype i = 0; i < t.size(); ++i) {
        const bool in = IsColumnChar(t[i].unicode(), ColumnRule::Normal);
        if (in && !inRun && ++runs == k + 2) {
            head = t.left(i + 1);
            break;
        }
        inRun = in;
    }
    int first = 0;
    if (!ColumnSpan(head, k, nullptr, &first, nullptr))
        return QString();
    return t.sliced(first - 1).toString();
}

std::vector<SidePoint> sidePoints(const StoredRows& rows, bool cumulative)
{
    std::vector<SidePoint> out;
    double c = 0;
    for (qsizetype r = 1; r < rows.size(); ++r) {
        const QString dist = rows.cell(r, 1).trimmed(), h = rows.cell(r, 2).trimmed();
        if (dist.isEmpty() || h.isEmpty()) {
            if (r >= 3)
                break;
            continue;
        }
        bool ok = false;
        const double d = NumberOf(dist, &ok);
        if (!ok || !std::isfinite(d))
            continue;
        bool okh = false;
        double e = NumberOf(h, &okh);
        if (!okh || !std::isfinite(e))
            e = 0;
        c = cumulative ? d : c + d;
        out.push_back({c, e, rows.cell(r, 3).trimmed()});
    }
    return out;
}

void StakeMatcher::setWindow(const ProfileDocument& d)
{
    double step = 0;
    const GridModel& g = d.GridTracdoc;
    for (int r = 1; r + 1 < g.rowCount(); ++r) {
        bool a = false, b = false;
        const double x = NumberOf(g.cell(kColLt, r), &a), y = NumberOf(g.cell(kColLt, r + 1), &b);
        if (a && b)
            step = std::max(step, std::fabs(y - x));
    }
    window = std::max(NumberOf(d.settings.sEdit1), step) + 0.5;
}

int StakeMatcher::match(ProfileDocument& d, const QString& raw, int i, ReadFaults* faults)
{
    const QString name = raw.trimmed();
    GridModel& g = d.GridTracdoc;
    if (!indexed) {
        for (int r = 1; r < g.rowCount() && r < d.stakeCount(); ++r)
            rowsByName[g.cell(kColTen, r).trimmed().toUpper()].push_back(r);
        indexed = true;
    }
    const auto named = rowsByName.constFind(name.toUpper());
    const std::vector<int> none;
    const std::vector<int>& rows = named == rowsByName.cend() ? none : *named;
    for (auto it = std::lower_bound(rows.begin(), rows.end(), searchRow); it != rows.end(); ++it) {
        const int r = *it;
        bool ok = false;
        const double c = NumberOf(g.cell(kColLt, r), &ok);
        if (anyAccepted && !(ok && std::fabs(c - lastChainage) < window))
            continue;
        searchRow = r + 1;
        lastChainage = c;
        anyAccepted = true;
        return r;
    }
    const int row = anyAccepted ? searchRow : 1;
    const QString rowName = g.cell(kColTen, row);
    if (faults)
        faults->add(QStringLiteral("* Tên cọc trắc ngang %1, không có trong trắc dọc hoặc sai tên (%2) ; dòng: %3").arg(name, rowName).arg(i + 1),
                    i);
    if (row < g.rowCount()) {
        g.setCellColor(kColTen, row, platform::kGridRed);
        g.setComment(kColTen, row, QStringLiteral("Tên cọc trắc ngang %1, không có trong trắc dọc hoặc sai tên (%2)").arg(name, rowName));
        g.setCurrentCell(kColTen, row);
    }
    return -1;
}

} // namespace profile::detail
