#include "platform/report/rtf_document.h"

#include "platform/core/report_guard.h"
#include "platform/core/numtext.h"

#include <QFile>
#include <QSaveFile>

#include <fcntl.h>
#ifdef Q_OS_UNIX
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <system_error>
#include <thread>

namespace platform::report {

namespace {

// The character a "\'hh" escape names in windows-1252, the code page the
// header declares; 0 where that code page has none.
char16_t cp1252Character(int byte)
{
    static const char16_t high[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                      0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                      0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};
    if (byte >= 0x80 && byte < 0xA0)
        return high[byte - 0x80];
    return char16_t(byte);
}

int hexDigit(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    return -1;
}

// Where the ASCII form of the lines goes: first counted, then written into a
// buffer of exactly that size, so a report of many megabytes is one buffer
// filled once.
struct ByteCounter {
    qsizetype size = 0;
    void put(char) { ++size; }
    void put(const char*, qsizetype n) { size += n; }
};

struct ByteWriter {
    char* p;
    void put(char c) { *p++ = c; }
    void put(const char* s, qsizetype n)
    {
        std::memcpy(p, s, size_t(n));
        p += n;
    }
};

template <class Sink>
void putUnicodeEscape(Sink& out, char16_t unit)
{
    char buf[12];
    out.put(buf, unicodeEscape(unit, buf));
}

// A line as ASCII: characters above ASCII become \uN ?.
template <class Sink>
void putAsciiLine(Sink& out, const QString& line)
{
    for (QChar ch : line) {
        const char16_t c = ch.unicode();
        if (c > 127)
            putUnicodeEscape(out, c);
        else
            out.put(char(c));
    }
}

int hexDigit(char c) { return hexDigit(QChar(QLatin1Char(c))); }

// A stored line as it goes to the file, "\'hh" escapes of letters above ASCII
// as Unicode escapes: the fonts of the header carry no character set that
// names the code page, and some word processors then show those bytes as
// unknown characters, while every reader maps a Unicode escape to the right
// letter.
//
// The bytes of a line from `p` on, through that rule. A line written in parts
// goes through it part by part: where a part ends on a backslash that the
// bytes after it may make an escape of (`last` false: more of the line
// follows), the bytes from that backslash on are not put, and the count of
// those put and passed over is returned; the caller brings them along with
// the next part.
template <class Sink>
qsizetype putConverted(Sink& out, const char* p, qsizetype size, bool last)
{
    qsizetype run = 0; // start of the bytes not yet put
    for (qsizetype i = 0; i < size; ++i) {
        if (p[i] != '\\')
            continue;
        if (i + 3 >= size) {
            if (last)
                break; // no escape starts in the last three bytes of a line
            if (i + 1 < size && p[i + 1] != '\'') {
                ++i;
                continue;
            }
            out.put(p + run, i - run);
            return i;
        }
        if (p[i + 1] == '\'') {
            const int h = hexDigit(p[i + 2]), l = hexDigit(p[i + 3]);
            const char16_t u = (h >= 0 && l >= 0 && h * 16 + l >= 0x80) ? cp1252Character(h * 16 + l) : 0;
            if (u != 0) {
                out.put(p + run, i - run);
                putUnicodeEscape(out, u);
                i += 3;
                run = i + 1;
                continue;
            }
        }
        ++i; // the character after a backslash is never the start of an escape
    }
    out.put(p + run, size - run);
    return size;
}

template <class Sink>
void putFileLine(Sink& out, const QByteArray& line)
{
    putConverted(out, line.constData(), line.size(), true);
    out.put("\r\n", 2);
}

// `text` as a line keeps it, appended to `out`.
void appendAscii(QByteArray& out, QStringView text)
{
    const qsizetype start = out.size();
    out.resize(start + text.size());
    char* d = out.data() + start;
    const char16_t* u = text.utf16();
    for (qsizetype k = 0; k < text.size(); ++k) {
        if (u[k] > 127) {
            out.resize(d - out.constData());
            char buf[12];
            for (; k < text.size(); ++k) {
                if (u[k] > 127)
                    out.append(buf, unicodeEscape(u[k], buf));
                else
                    out.append(char(u[k]));
            }
            return;
        }
        *d++ = char(u[k]);
    }
}

struct ByteArraySink {
    QByteArray& out;
    void put(char c) { out.append(c); }
    void put(const char* s, qsizetype n) { out.append(s, n); }
};

bool isControl(QChar c) { return c.unicode() < 32 || c.unicode() == 127; }

// The reports that commits replaced, let go of on threads of their own: the
// kernel frees a file's room when its last name and holder are gone, and for
// a report of gigabytes that takes seconds (on a file system that tells the
// disk of every freed block) that the run need not wait for. Never
// destroyed: a thread may still be letting go while the program ends.
struct ReplacedReports {
    std::mutex mutex;
    std::condition_variable changed;
    int pending = 0;
    int released = 0;
};

ReplacedReports& replacedReports()
{
    static ReplacedReports* reports = new ReplacedReports;
    return *reports;
}

// The file at `path` held open, or -1: a report the commit is about to
// replace stays whole until the holder lets go of it.
int holdReplaced(const QString& path)
{
#ifdef Q_OS_UNIX
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    struct stat st {};
    if (fd >= 0 && (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))) {
        ::close(fd);
        return -1;
    }
    return fd;
#else
    Q_UNUSED(path);
    return -1;
#endif
}

// Lets go of a report the commit replaced, on a thread of its own.
void releaseReplaced(int fd)
{
#ifdef Q_OS_UNIX
    if (fd < 0)
        return;
    ReplacedReports& reports = replacedReports();
    const auto release = [&reports](int held) {
        ::close(held);
        std::lock_guard lock(reports.mutex);
        --reports.pending;
        ++reports.released;
        reports.changed.notify_all();
    };
    {
        std::lock_guard lock(reports.mutex);
        ++reports.pending;
    }
    try {
        std::thread(release, fd).detach();
    } catch (const std::system_error&) {
        release(fd);
    }
#else
    Q_UNUSED(fd);
#endif
}

// Commits `file` over `path`; the report it replaces is freed after, on a
// thread of its own. A commit that fails leaves the old report as it was.
bool commitReplacing(QSaveFile& file, const QString& path)
{
    const int old = holdReplaced(path);
    if (!file.commit()) {
#ifdef Q_OS_UNIX
        if (old >= 0)
            ::close(old);
#endif
        return false;
    }
    releaseReplaced(old);
    return true;
}

} // namespace

void waitForReplacedReports()
{
    ReplacedReports& reports = replacedReports();
    std::unique_lock lock(reports.mutex);
    reports.changed.wait(lock, [&] { return reports.pending == 0; });
}

int replacedReportsReleased()
{
    ReplacedReports& reports = replacedReports();
    std::lock_guard lock(reports.mutex);
    return reports.released;
}

// Bytes of a report written while it is made, gathered a megabyte at a time;
// a full megabyte goes to the file on a thread of its own while the next one
// is made, so making a big report and writing it overlap.
struct ReportDocument::Stream {
    explicit Stream(const QString& path) : file(path), buffer(new char[kChunk]), spare(new char[kChunk]) {}
    ~Stream() { finish(); }
    static constexpr qsizetype kChunk = 1 << 20;
    QSaveFile file;
    std::unique_ptr<char[]> buffer, spare;
    qsizetype used = 0;
    QByteArray tail;    // the undecided end of the last part (putConverted)
    QByteArray scratch; // a part as ASCII

    // The writing thread and the megabyte it writes.
    std::thread writer;
    std::mutex mutex;
    std::condition_variable changed;
    qsizetype pending = 0; // bytes of `spare` to write; 0 when the writer is idle
    bool quit = false;
    bool ok = true;        // every write so far went through
    qint64 handedToDisk = 0; // bytes whose writing to the disk was begun

    void put(char c)
    {
        if (used == kChunk)
            flush();
        buffer[used++] = c;
    }
    void put(const char* s, qsizetype n)
    {
        if (used + n > kChunk) {
            flush();
            if (n > kChunk) {
                wait();
                if (ok && (file.write(s, n) != n || !file.flush()))
                    ok = false;
                else if (ok)
                    startDiskWrite(n);
                return;
            }
        }
        std::memcpy(buffer.get() + used, s, size_t(n));
        used += n;
    }
    // Hands the bytes made so far to the writer.
    void flush()
    {
        if (used == 0)
            return;
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return pending == 0; });
        std::swap(buffer, spare);
        pending = used;
        used = 0;
        if (!writer.joinable())
            writer = std::thread([this] { writeLoop(); });
        changed.notify_all();
    }
    // Until the writer has written all it was given.
    void wait()
    {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return pending == 0; });
    }
    // Writes what is made and ends the writer.
    bool finish()
    {
        flush();
        {
            std::unique_lock lock(mutex);
            changed.wait(lock, [&] { return pending == 0; });
            quit = true;
            changed.notify_all();
        }
        if (writer.joinable())
            writer.join();
        return ok;
    }
    void writeLoop()
    {
        std::unique_lock lock(mutex);
        for (;;) {
            changed.wait(lock, [&] { return pending > 0 || quit; });
            if (pending == 0)
                return;
            const qsizetype n = pending;
            const bool fine = ok;
            lock.unlock();
            const bool written = fine && file.write(spare.get(), n) == n && file.flush();
            if (written)
                startDiskWrite(n);
            lock.lock();
            if (!written)
                ok = false;
            pending = 0;
            changed.notify_all();
        }
    }
    // Begins writing the `n` bytes just written to the disk, without waiting
    // for it: the commit's sync then finds a big report mostly written, the
    // disk having worked while the report was made.
    void startDiskWrite(qsizetype n)
    {
#ifdef SYNC_FILE_RANGE_WRITE
        if (file.handle() >= 0)
            ::sync_file_range(file.handle(), handedToDisk, n, SYNC_FILE_RANGE_WRITE);
#endif
        handedToDisk += n;
    }
    // ASCII bytes of the line being made.
    void part(const char* p, qsizetype n)
    {
        if (tail.isEmpty()) {
            const qsizetype put = putConverted(*this, p, n, false);
            if (put < n)
                tail = QByteArray(p + put, n - put);
            return;
        }
        QByteArray joined = tail + QByteArray::fromRawData(p, n);
        tail.clear();
        const qsizetype put = putConverted(*this, joined.constData(), joined.size(), false);
        if (put < joined.size())
            tail = joined.mid(put);
    }
    void endLine()
    {
        putConverted(*this, tail.constData(), tail.size(), true);
        tail.clear();
        put("\r\n", 2);
    }
};

ReportDocument::ReportDocument() = default;
ReportDocument::~ReportDocument() = default;
ReportDocument::ReportDocument(ReportDocument&&) noexcept = default;
ReportDocument& ReportDocument::operator=(ReportDocument&&) noexcept = default;

void ReportDocument::Add(const QString& line)
{
    if (stream_ || lineOpen_) {
        BeginLine();
        AddToLine(line);
        EndLine();
        return;
    }
    ByteCounter counter;
    putAsciiLine(counter, line);
    QByteArray bytes(counter.size, Qt::Uninitialized);
    ByteWriter writer{bytes.data()};
    putAsciiLine(writer, line);
    lines_.push_back(std::move(bytes));
    ++count_;
}

void ReportDocument::BeginLine()
{
    if (lineOpen_)
        EndLine();
    lineOpen_ = true;
}

void ReportDocument::AddToLine(QStringView part)
{
    if (!stream_) {
        appendAscii(open_, part);
        return;
    }
    stream_->scratch.resize(0); // keeps its room: a part of every line comes through here
    appendAscii(stream_->scratch, part);
    stream_->part(stream_->scratch.constData(), stream_->scratch.size());
}

void ReportDocument::AddBytesToLine(std::string_view bytes)
{
    if (std::any_of(bytes.begin(), bytes.end(), [](char c) { return (static_cast<unsigned char>(c) & 0x80) != 0; })) {
        AddToLine(QString::fromUtf8(bytes.data(), qsizetype(bytes.size())));
        return;
    }
    if (!stream_)
        open_.append(bytes.data(), qsizetype(bytes.size()));
    else
        stream_->part(bytes.data(), qsizetype(bytes.size()));
}

ReportDocument::Piece ReportDocument::MakePiece(QStringView text)
{
    Piece piece;
    appendAscii(piece.ascii, text);
    ByteArraySink sink{piece.file};
    piece.clean = putConverted(sink, piece.ascii.constData(), piece.ascii.size(), false) == piece.ascii.size();
    return piece;
}

void ReportDocument::AddToLine(const Piece& part)
{
    if (!stream_)
        open_ += part.ascii;
    else if (part.clean && stream_->tail.isEmpty())
        stream_->put(part.file.constData(), part.file.size());
    else
        stream_->part(part.ascii.constData(), part.ascii.size());
}

void ReportDocument::EndLine()
{
    lineOpen_ = false;
    ++count_;
    if (stream_) {
        stream_->endLine();
        return;
    }
    lines_.push_back(std::move(open_));
    open_ = QByteArray();
}

QStringList ReportDocument::lines() const
{
    QStringList out;
    out.reserve(qsizetype(lines_.size()));
    for (const QByteArray& line : lines_)
        out.append(QString::fromLatin1(line));
    return out;
}

QString ReportDocument::text() const
{
    QString out;
    for (const QByteArray& line : lines_) {
        out += QString::fromLatin1(line);
        out += QStringLiteral("\r\n");
    }
    return out;
}

QByteArray ReportDocument::toBytes() const
{
    ByteCounter counter;
    for (const QByteArray& line : lines_)
        putFileLine(counter, line);
    QByteArray out(counter.size, Qt::Uninitialized);
    ByteWriter writer{out.data()};
    for (const QByteArray& line : lines_)
        putFileLine(writer, line);
    return out;
}

namespace {

// Bytes gathered into a buffer and written a megabyte at a time.
struct FileSink {
    QSaveFile& file;
    QByteArray buffer;
    bool ok = true;
    static constexpr qsizetype kChunk = 1 << 20;
    void put(char c)
    {
        buffer.append(c);
        if (buffer.size() >= kChunk)
            flush();
    }
    void put(const char* s, qsizetype n)
    {
        buffer.append(s, n);
        if (buffer.size() >= kChunk)
            flush();
    }
    void flush()
    {
        if (ok && !buffer.isEmpty() && file.write(buffer) != buffer.size())
            ok = false;
        buffer.resize(0);
    }
};

} // namespace

bool ReportDocument::save(const QString& path, QString* error) const
{
    // A report the user edited is replaced only when the user says so.
    if (!platform::mayReplaceReport(path)) {
        if (error)
            *error = QStringLiteral("Báo cáo đã sửa được giữ nguyên, kết quả mới không ghi vào tệp: ") + path;
        return false;
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    FileSink sink{file, {}};
    sink.buffer.reserve(FileSink::kChunk + 4096);
    for (const QByteArray& line : lines_)
        putFileLine(sink, line);
    sink.flush();
    if (!sink.ok) {
        if (error)
            *error = file.errorString();
        file.cancelWriting();
        return false;
    }
    if (!commitReplacing(file, path)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

bool ReportDocument::write(const QString& path, const std::function<void(ReportDocument&)>& build, QString* error)
{
    // A report the user edited is replaced only when the user says so.
    if (!platform::mayReplaceReport(path)) {
        if (error)
            *error = QStringLiteral("Báo cáo đã sửa được giữ nguyên, kết quả mới không ghi vào tệp: ") + path;
        return false;
    }
    ReportDocument document;
    document.stream_ = std::make_unique<Stream>(path);
    Stream& stream = *document.stream_;
    if (!stream.file.open(QIODevice::WriteOnly)) {
        if (error)
            *error = stream.file.errorString();
        return false;
    }
    build(document);
    if (document.lineOpen_)
        document.EndLine();
    if (!stream.finish()) {
        if (error)
            *error = stream.file.errorString();
        stream.file.cancelWriting();
        return false;
    }
    if (!commitReplacing(stream.file, path)) {
        if (error)
            *error = stream.file.errorString();
        return false;
    }
    return true;
}

QString trimProjectName(QStringView text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && (text[begin].isSpace() || isControl(text[begin])))
        ++begin;
    while (end > begin && (text[end - 1].isSpace() || isControl(text[end - 1])))
        --end;
    return text.mid(begin, end - begin).toString();
}

QString F(double x, int width, int decimals) { return platform::formatFixed(x, decimals, width); }

QString I(long long value, int width) { return platform::formatInt(value, width); }

QString padCut(const QString& name, int n, int m)
{
    // Counted in composed letters, so a tone mark is never cut from its vowel.
    return (name.normalized(QString::NormalizationForm_C) + QString(n, QLatin1Char(' '))).left(m);
}

QString colourTable()
{
    static const int colours[17][3] = {
        {0, 0, 0},     {255, 0, 0},   {0, 128, 0},     {0, 0, 255},     {255, 255, 0},   {255, 0, 255},
        {128, 0, 128}, {128, 0, 0},   {0, 255, 0},     {0, 255, 255},   {0, 128, 128},   {0, 0, 128},
        {255, 255, 255}, {192, 192, 192}, {128, 128, 128}, {0, 0, 0},   {128, 128, 0}};
    QString out = QStringLiteral("{\\colortbl");
    for (const auto& c : colours)
        out += QStringLiteral("\\red%1\\green%2\\blue%3;").arg(c[0]).arg(c[1]).arg(c[2]);
    out += QLatin1Char('}');
    return out;
}

namespace {
// The author and operator written into every report's information group.
const QString kReportAuthor = QStringLiteral("Brelko");
} // namespace

void WriteReportHeader(ReportDocument& document)
{
    document.Add(QStringLiteral(R"({\rtf1\ansi\deff0\uc1\ansicpg1252\deftab720)")
                 + QStringLiteral(R"({\fonttbl{\f0\fnil\fcharset1 Times New Roman;}{\f1\fnil\fcharset0 Times New Roman;}{\f2\fnil\fcharset163 Times New Roman;}{\f3\fnil\fcharset238 Times New Roman;}{\f4\fnil\fcharset2 Wingdings;}{\f5\fnil\fcharset2 Symbol;}})")
                 + colourTable()
                 + QStringLiteral(R"(\wpprheadfoot1\paperw11907\paperh16839\margl1276\margr567\margt1134\margb1134\headery720\footery720\pgbrdrhead\pgbrdrfoot\pgbrdropt32\ftnbj\sftnbj\sftnrstcont\nocolbal\sftnnar\saftnnar\fet0\endnhere\sectdefaultcl)")
                 + QStringLiteral(R"({\*\generator WPTools_8.000-PRM;})")
                 + QStringLiteral(R"({\info{\*\author )") + kReportAuthor + QStringLiteral("}"));
    document.Add(QStringLiteral(R"({\*\operator )") + kReportAuthor + QStringLiteral("}"));
    document.Add(QStringLiteral(R"(}{\stylesheet)"));
    document.Add(QStringLiteral(R"({\s1\li0\fi0\ri0\sb0\sa0\ql\vertalt\fs20 Normal;})"));
    document.Add(QStringLiteral(R"({\s2\li0\fi0\ri0\sb0\sa0\ql\vertalt\fs26 Default Paragraph Font;}})"));
    document.Add(QStringLiteral(R"({\wpparflg64\plain\fs24   \par)"));
}

void CloseReport(ReportDocument& document) { document.Add(QStringLiteral("}}")); }

namespace {
TableStyle tableStyle(QString rowWords, int borderWidth, QString verticalAlign, QString paragraph)
{
    TableStyle s;
    s.rowWords = std::move(rowWords);
    s.borderWidth = borderWidth;
    s.verticalAlign = std::move(verticalAlign);
    s.paragraph = std::move(paragraph);
    return s;
}

// A table's head stays on the page of its first row: a page never ends on it.
const QString kKeepWithNext = QStringLiteral("\\keepn");

const QString kCellParagraph = QStringLiteral(R"(\pard\intbl\itap1\li0\fi0\ri0\sb0\sa0\qc\wpparflg64\clshdnil\plain\fs24)");
} // namespace

TableStyle ruledTableStyle()
{
    return tableStyle(QStringLiteral(R"(\trgaph108\trpaddfl3\trpaddl108\trpaddfr3\trpaddr108\trbrdrl\brdrs\brdrw10\trbrdrr\brdrs\brdrw10\trbrdrt\brdrs\brdrw10\trbrdrb\brdrs\brdrw10\trbrdrv\brdrs\brdrw10\trbrdrh\brdrs\brdrw10\trftsWidth3\trwWidth)"),
                      10, QStringLiteral(R"(\clvertalc)"), kCellParagraph);
}

TableStyle lightTableStyle()
{
    return tableStyle(QStringLiteral(R"(\trgaph100\trpaddfl3\trpaddl100\trpaddfr3\trpaddr100\trftsWidth3\trwWidth)"), 15,
                      QStringLiteral(R"(\clvertalt)"), kCellParagraph);
}

TableStyle listTableStyle()
{
    return tableStyle(QStringLiteral(R"(\trgaph10\trpaddfl3\trpaddl10\trpaddfr3\trpaddr10\trftsWidth3\trwWidth)"), 12,
                      QStringLiteral(R"(\clvertalt)"),
                      QStringLiteral(R"(\pard\intbl\li0\fi0\ri0\sb0\sa0\qc\wpparflg64\clshdnil\plain\fs24)"));
}

TableCell headerCell(ReportLanguage language, int width, const QString& borders,
                     const QString& english, const QString& vietnamese)
{
    TableCell c;
    c.width = width;
    c.borders = borders;
    c.text = pick(language, english, vietnamese);
    return c;
}

TableCell headerCell(ReportLanguage language, int width, const QString& borders, const ReportText& text)
{
    return headerCell(width, borders, text.in(language));
}

TableCell headerCell(int width, const QString& borders, const QString& text)
{
    TableCell c;
    c.width = width;
    c.borders = borders;
    c.text = text;
    return c;
}

TableCell dataCell(int width)
{
    TableCell c;
    c.width = width;
    c.borders = QStringLiteral("brtl");
    return c;
}

RtfTable::RtfTable(TableStyle style, int indent, int width, QString start)
    : style_(std::move(style)), indent_(indent), width_(width), start_(std::move(start))
{
}

void RtfTable::addHeaderRow(const std::vector<TableCell>& cells) { headerRows_.push_back(cells); }

void RtfTable::setDataCells(std::vector<TableCell> cells) { dataCells_ = std::move(cells); }

void RtfTable::addRow(const QStringList& texts)
{
    ++rowCount_;
    if (target_)
        writeRow(texts);
    else
        rows_.push_back(texts);
}

void RtfTable::addRow(std::span<const std::string_view> cells)
{
    if (target_) {
        ++rowCount_;
        writeRow(cells);
        return;
    }
    QStringList texts;
    texts.reserve(qsizetype(cells.size()));
    for (std::string_view cell : cells)
        texts << QString::fromUtf8(cell.data(), qsizetype(cell.size()));
    addRow(texts);
}

void RtfTable::begin(ReportDocument& document)
{
    const QString definition = rowDefinition(dataCells_, false);
    const QString first = dataCells_.empty() ? style_.paragraph : paragraphOf(dataCells_.front());
    QString head = start_;
    for (const auto& row : headerRows_) {
        head += rowDefinition(row, true);
        for (const TableCell& cell : row) {
            head += paragraphOf(cell);
            head += kKeepWithNext;
            head += QLatin1Char(' ');
            head += cell.text;
            head += QStringLiteral("\\cell");
        }
        head += QStringLiteral("\\row}{");
    }
    head += definition;
    head += first;
    head += QLatin1Char(' ');
    target_ = &document;
    document.BeginLine();
    document.AddToLine(head);
    rowLead_ = ReportDocument::MakePiece(QString(QStringLiteral("\\cell\\row}{") + definition + first + QLatin1Char(' ')));
    cellLeads_.clear();
    for (size_t c = 1; c < dataCells_.size(); ++c)
        cellLeads_.push_back(
            ReportDocument::MakePiece(QString(QStringLiteral("\\cell") + paragraphOf(dataCells_[c]) + QLatin1Char(' '))));
    streamedRows_ = 0;
    std::vector<QStringList> held;
    held.swap(rows_);
    for (const QStringList& row : held)
        writeRow(row);
}

template <typename Put>
void RtfTable::writeCells(size_t given, Put put)
{
    if (streamedRows_ > 0)
        target_->AddToLine(rowLead_);
    const size_t columns = std::max<size_t>(1, dataCells_.size());
    for (size_t c = 0; c < columns; ++c) {
        if (c > 0)
            target_->AddToLine(cellLeads_[c - 1]);
        if (c < given)
            put(c);
    }
    ++streamedRows_;
}

void RtfTable::writeRow(const QStringList& texts)
{
    writeCells(size_t(texts.size()), [&](size_t c) { target_->AddToLine(texts[qsizetype(c)]); });
}

void RtfTable::writeRow(std::span<const std::string_view> cells)
{
    writeCells(cells.size(), [&](size_t c) { target_->AddBytesToLine(cells[c]); });
}

void RtfTable::finish(const QString& end)
{
    if (!target_)
        return;
    // A table without data rows still has one empty data row.
    if (streamedRows_ == 0)
        writeRow(QStringList());
    target_->AddToLine(end);
    target_->EndLine();
    target_ = nullptr;
}

QString RtfTable::paragraphOf(const TableCell& cell) const
{
    return cell.paragraph.isEmpty() ? style_.paragraph : cell.paragraph;
}

QString RtfTable::rowDefinition(const std::vector<TableCell>& cells, bool header) const
{
    QString out = QStringLiteral("\\trowd\\trleft") + QString::number(indent_);
    out += header ? style_.headerRowHeight : style_.dataRowHeight;
    if (header)
        out += QStringLiteral("\\trhdr");
    out += style_.rowWords + QString::number(width_);
    const QString w = QString::number(style_.borderWidth);
    int right = indent_;
    for (const TableCell& cell : cells) {
        // Borders always in the order bottom, right, top, left.
        if (cell.borders.contains(QLatin1Char('b')))
            out += QStringLiteral("\\clbrdrb\\brdrs\\brdrw") + w;
        if (cell.borders.contains(QLatin1Char('r')))
            out += QStringLiteral("\\clbrdrr\\brdrs\\brdrw") + w;
        if (cell.borders.contains(QLatin1Char('t')))
            out += QStringLiteral("\\clbrdrt\\brdrs\\brdrw") + w;
        if (cell.borders.contains(QLatin1Char('l')))
            out += QStringLiteral("\\clbrdrl\\brdrs\\brdrw") + w;
        right += cell.width;
        out += QStringLiteral("\\clshdnil\\clftsWidth3\\clwWidth") + QString::number(cell.width);
        out += cell.merge;
        out += cell.verticalAlign.isEmpty() ? style_.verticalAlign : cell.verticalAlign;
        out += QStringLiteral("\\cellx") + QString::number(right);
    }
    return out;
}

QString RtfTable::build(const QString& end) const
{
    const QString definition = rowDefinition(dataCells_, false);
    const QString first = dataCells_.empty() ? style_.paragraph : paragraphOf(dataCells_.front());
    // One table can be megabytes: size the text once.
    qsizetype rowSize = definition.size() + 16;
    for (const TableCell& cell : dataCells_)
        rowSize += paragraphOf(cell).size() + 8;
    qsizetype textSize = 0;
    for (const QStringList& row : rows_)
        for (const QString& t : row)
            textSize += t.size();
    QString out;
    out.reserve(start_.size() + 4096 * qsizetype(headerRows_.size() + 1)
                + rowSize * qsizetype(std::max<size_t>(1, rows_.size())) + textSize + end.size());
    out += start_;
    for (const auto& row : headerRows_) {
        out += rowDefinition(row, true);
        for (const TableCell& cell : row) {
            out += paragraphOf(cell);
            out += kKeepWithNext;
            out += QLatin1Char(' ');
            out += cell.text;
            out += QStringLiteral("\\cell");
        }
        out += QStringLiteral("\\row}{");
    }
    out += definition;
    out += first;
    out += QLatin1Char(' ');
    // A table without data rows still has one empty data row.
    const qsizetype rows = std::max<qsizetype>(1, qsizetype(rows_.size()));
    for (qsizetype r = 0; r < rows; ++r) {
        if (r > 0) {
            out += QStringLiteral("\\cell\\row}{");
            out += definition;
            out += first;
            out += QLatin1Char(' ');
        }
        const QStringList empty;
        const QStringList& texts = rows_.empty() ? empty : rows_[size_t(r)];
        for (size_t c = 0; c < std::max<size_t>(1, dataCells_.size()); ++c) {
            if (c > 0) {
                out += QStringLiteral("\\cell");
                out += paragraphOf(dataCells_[c]);
                out += QLatin1Char(' ');
            }
            if (qsizetype(c) < texts.size())
                out += texts[qsizetype(c)];
        }
    }
    out += end;
    return out;
}

// ---- Headings and blocks that stay on one page ------------------------

using namespace Qt::StringLiterals;

namespace {

// The end of the control word that starts at `at` (its letters, then an
// optional number and the one blank that ends it).
qsizetype wordEnd(const QString& line, qsizetype at)
{
    qsizetype j = at + 1;
    while (j < line.size() && line[j].isLetter() && line[j].unicode() < 128)
        ++j;
    if (j < line.size() && (line[j] == u'-' || line[j].isDigit())) {
        ++j;
        while (j < line.size() && line[j].isDigit())
            ++j;
    }
    return j;
}

bool startsWithWord(const QString& line, qsizetype at, QLatin1StringView word)
{
    return line.mid(at).startsWith(word) && wordEnd(line, at) == at + word.size();
}

// True when the line holds the control word `word` (not as text: "\\" and
// the letters of a longer word do not count).
bool hasWord(const QString& line, QLatin1StringView word)
{
    for (qsizetype i = 0; i < line.size(); ++i) {
        if (line[i] != u'\\')
            continue;
        if (i + 1 < line.size() && !line[i + 1].isLetter()) {
            ++i; // a control symbol: "\\", "\{", "\}", "\'"
            continue;
        }
        if (startsWithWord(line, i, word))
            return true;
    }
    return false;
}

// `line` with `words` put among its paragraph words.
QString withParagraphWords(const QString& line, const QString& words)
{
    qsizetype at = 0;
    if (line.startsWith(u'{'))
        at = 1; // the body's opening group: the words go inside it
    bool afterWord = false;
    if (startsWithWord(line, at, "\\pard"_L1)) {
        at += 5;
        afterWord = true;
        if (startsWithWord(line, at, "\\plain"_L1))
            at += 6;
    }
    QString out = line;
    // A blank after \pard or \plain ends that word and now ends ours; text
    // anywhere else needs a blank of its own to end ours.
    const bool text = at >= line.size() || (line[at] != u'\\' && line[at] != u'{');
    out.insert(at, text && !(afterWord && at < line.size() && line[at] == u' ') ? words + u' ' : words);
    return out;
}

} // namespace

QString keptWithNext(const QString& line)
{
    if (hasWord(line, "\\keepn"_L1))
        return line;
    return withParagraphWords(line, u"\\keepn"_s);
}

QStringList keptTogether(const QStringList& lines)
{
    QStringList out;
    out.reserve(lines.size());
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (i + 1 == lines.size()) {
            out.push_back(lines[i]);
            break;
        }
        QString words;
        if (!hasWord(lines[i], "\\keep"_L1))
            words += u"\\keep"_s;
        if (!hasWord(lines[i], "\\keepn"_L1))
            words += u"\\keepn"_s;
        out.push_back(words.isEmpty() ? lines[i] : withParagraphWords(lines[i], words));
    }
    return out;
}

void AddHeading(ReportDocument& document, const QString& line) { document.Add(keptWithNext(line)); }

void AddKeptTogether(ReportDocument& document, const QStringList& lines)
{
    for (const QString& line : keptTogether(lines))
        document.Add(line);
}

} // namespace platform::report
