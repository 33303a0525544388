/*
 * Copies RINEX observation and navigation files into a subfolder with the year, GPS week and leap
 * seconds of a chosen year, and on request a new station name and antenna height. Prosess checks
 * the edits, works out the target values and sends each file to File11o or File11n. Both stream it
 * through rewrite(), which hands them one line at a time; they recognise a line by its fields and
 * overwrite fixed columns with putAt(). Day and month stay as they are. ReadAngten, OutputName and
 * the small date functions serve the same job.
 */
#include "gnss/import/rinex/rinex_shift.h"

#include "platform/core/errors.h"
#include "platform/core/numtext.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <array>
#include <cstring>

namespace gnss_rinex {

namespace {

// The column characters of the text-line rule, on bytes.
struct FieldChars {
    std::array<bool, 256> is{};
    FieldChars()
    {
        // Bytes from 0x80 up count as column characters, so a name with accented letters stays in
        // one field.
        for (int c = 0; c < 256; ++c)
            is[size_t(c)] = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c >= 0x80
                            || std::strchr("%*+-./=?_", c) != nullptr;
        // strchr also finds the terminating zero of its string, so the loop has marked byte 0 as a
        // column character; this takes it back.
        is[0] = false;
    }
};
const FieldChars kChars;

// The fields (runs of column characters) of one line, as offsets.
struct Fields {
    struct Span {
        int begin, end;
    };
    std::array<Span, 32> spans;
    // May exceed the size of spans, so at() and length() test both limits.
    int n = 0;       // fields counted (beyond 32 only counted)
    // Cuts the line at every byte that is not a column character. "  07  1" gives n = 2 with the
    // spans {2, 4} and {6, 7}, each end being one past the field.
    void split(const char* s, int len)
    {
        n = 0;
        int i = 0;
        while (i < len) {
            while (i < len && !kChars.is[uchar(s[i])])
                ++i;
            if (i >= len)
                break;
            const int b = i;
            while (i < len && kChars.is[uchar(s[i])])
                ++i;
            if (n < int(spans.size()))
                spans[size_t(n)] = {b, i};
            ++n;
        }
    }
    // Field k counted from 1; k <= 0 or past the end gives an empty view.
    QByteArrayView at(const char* s, int k) const
    {
        if (k < 1 || k > n || k > int(spans.size()))
            return {};
        const Span& sp = spans[size_t(k - 1)];
        return QByteArrayView(s + sp.begin, sp.end - sp.begin);
    }
    // Gives -1 for a field that does not exist, so a comparison with a real width such as 4 fails.
    int length(int k) const { return k >= 1 && k <= n && k <= int(spans.size()) ? spans[size_t(k - 1)].end - spans[size_t(k - 1)].begin : -1; }
};

// Only `a` is upper-cased, so `b` has to be given in capitals.
bool eqUpper(QByteArrayView a, const char* b)
{
    const qsizetype n = qsizetype(std::strlen(b));
    if (a.size() != n)
        return false;
    for (qsizetype i = 0; i < n; ++i) {
        char c = a[i];
        if (c >= 'a' && c <= 'z')
            c = char(c - 32);
        if (c != b[i])
            return false;
    }
    return true;
}

// The fields of the header label, from the end: the label of a RINEX 2
// header line stands in columns 61 to 80 and is matched by its words.
struct Label {
    Fields f;
    // Points into the line passed in and owns nothing: a line that grows while its Label is in use
    // would leave this pointer behind.
    const char* s;
    int len;
    Label(const QByteArray& line) : s(line.constData()), len(int(line.size())) { f.split(s, len); }
    // Word i counted from the end, 0 the last.
    QByteArrayView fromEnd(int i) const { return f.at(s, std::min(f.n, int(f.spans.size())) - i); }
};

// Overwrites the line from column pos1, counted from 1, and never shifts what follows. A line too
// short is first filled with blanks: "AB" with "07" at column 5 gets four blanks and becomes "AB
// 07".
void putAt(QByteArray& line, int pos1, QByteArrayView text)
{
    const int at = pos1 - 1;
    if (line.size() < at + text.size())
        line.append(QByteArray(at + text.size() - line.size(), ' '));
    std::memcpy(line.data() + at, text.data(), size_t(text.size()));
}

// Pads with zeros but does not cut: 987 in width 4 gives "0987", while a longer number keeps all
// its digits.
QByteArray digits(int v, int width)
{
    QByteArray t = QByteArray::number(v);
    while (t.size() < width)
        t.prepend('0');
    return t;
}

// Two characters in either case, 7 as " 7" and 18 as "18", so the old number is fully covered.
QByteArray leapText(int leap) { return leap < 10 ? " " + QByteArray::number(leap) : QByteArray::number(leap).right(2); }

bool endOfHeader(const QByteArray& line) { return eqUpper(QByteArrayView(line).trimmed(), "END OF HEADER"); }

// Streams `in` to `out` through a save file; `edit` changes each line in place
// and is told whether it is a header line (the END OF HEADER line itself
// is passed over).
template <class F>
qint64 rewrite(const QString& in, const QString& out, F edit)
{
    QFile src(in);
    if (!src.open(QIODevice::ReadOnly))
        platform::fail(QStringLiteral("Không đọc được tệp: ") + in);
    // QSaveFile writes to a temporary file and replaces the target only at commit(), so a failure
    // halfway leaves an earlier output as it was.
    QSaveFile dst(out);
    if (!dst.open(QIODevice::WriteOnly))
        platform::fail(QStringLiteral("Không thể ghi vào tệp: [") + out + QStringLiteral("]"));
    qint64 lines = 0;
    bool header = true;
    // The header flag falls once and stays down, so everything after END OF HEADER reaches `edit`
    // as data.
    auto step = [&](QByteArray& l) {
        if (header && endOfHeader(l))
            header = false;
        else
            edit(l, header);
    };
    QByteArray buffer;
    buffer.reserve(1 << 20);
    QByteArray line;
    constexpr qint64 kChunk = 4 << 20;
    QByteArray chunk;
    QByteArray carry;
    for (;;) {
        chunk = src.read(kChunk);
        if (chunk.isEmpty() && carry.isEmpty())
            break;
        // An empty read marks the end. What is still in `carry` is then a last line without a line
        // break.
        const bool atEnd = chunk.isEmpty();
        if (!carry.isEmpty()) {
            // The piece cut off by the last chunk goes in front of the new one. This also rejoins
            // a "\r" at the end of one chunk with the "\n" that opens the next.
            chunk.prepend(carry);
            carry.clear();
        }
        qsizetype start = 0;
        for (;;) {
            const qsizetype nl = chunk.indexOf('\n', start);
            if (nl < 0) {
                if (atEnd && start < chunk.size()) {
                    // The last line is edited and counted like the others but gets no line break,
                    // as in the source.
                    line = chunk.mid(start);
                    ++lines;
                    step(line);
                    buffer += line;
                } else
                    carry = chunk.mid(start);
                break;
            }
            qsizetype end = nl;
            // The line ending is taken off before the edit and put back as found, line by line, so
            // the size tests in the edits see the text alone.
            const bool cr = end > start && chunk[end - 1] == '\r';
            if (cr)
                --end;
            line = chunk.mid(start, end - start);
            ++lines;
            step(line);
            buffer += line;
            buffer += cr ? "\r\n" : "\n";
            start = nl + 1;
            // Flushed a little short of the reserved 1 MiB, so a line of ordinary length does not
            // make the buffer grow.
            if (buffer.size() > (1 << 20) - 200) {
                if (dst.write(buffer) != buffer.size())
                    platform::fail(QStringLiteral("Không thể ghi vào tệp: [") + out + QStringLiteral("]"));
                buffer.clear();
            }
        }
        if (atEnd)
            break;
    }
    // commit() comes last, after the remaining lines are written; without it the output file would
    // not appear.
    if (dst.write(buffer) != buffer.size() || !dst.commit())
        platform::fail(QStringLiteral("Không thể ghi vào tệp: [") + out + QStringLiteral("]"));
    return lines;
}

} // namespace

RinexKind RinexFileKind(const QString& fileName)
{
    const QString name = QFileInfo(fileName).fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // Dot and extension together must be four characters: "abcd0010.07o" passes this test,
    // "abcd.rnx" passes it too but fails the digit test below, and "abcd.07" ends here.
    if (dot < 0 || name.size() - dot != 4)
        return RinexKind::None;
    const QString ext = name.mid(dot + 1);
    if (ext.compare(QLatin1String("OBS"), Qt::CaseInsensitive) == 0)
        return RinexKind::Observation;
    if (ext.compare(QLatin1String("NAV"), Qt::CaseInsensitive) == 0)
        return RinexKind::Navigation;
    // isDigit() also accepts digits of other scripts; the comparison with '9' leaves only 0 to 9.
    if (!ext[0].isDigit() || !ext[1].isDigit() || ext[0].unicode() > '9' || ext[1].unicode() > '9')
        return RinexKind::None;
    if (ext[2] == QLatin1Char('O') || ext[2] == QLatin1Char('o'))
        return RinexKind::Observation;
    if (ext[2] == QLatin1Char('N') || ext[2] == QLatin1Char('n'))
        return RinexKind::Navigation;
    return RinexKind::None;
}

// Counts the leap seconds in force on 1 January of `year`. One that came in July counts from the
// next year on: 2015 gives 16, 2016 gives 17, and 2017, whose own came on 1 January, gives 18.
int LeapSeconds(int year)
{
    // The year of each leap second and whether it came on 1 July (else 1 January).
    static const int leaps[][2] = {{1981, 7}, {1982, 7}, {1983, 7}, {1985, 7}, {1988, 1}, {1990, 1}, {1991, 1}, {1992, 7}, {1993, 7},
                                   {1994, 7}, {1996, 1}, {1997, 7}, {1999, 1}, {2006, 1}, {2009, 1}, {2012, 7}, {2015, 7}, {2017, 1}};
    int n = 0;
    for (const auto& l : leaps)
        if (l[0] < year || (l[0] == year && l[1] == 1))
            ++n;
    return n;
}

int GpsWeek(int day, int month, int year)
{
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (year < 1981 || month < 1 || month > 12)
        return year == 1980 && month == 1 && day >= 6 ? (day - 6) / 7 : 0;
    // Days from 6 January 1980, the start of GPS week 0, to 1 January 1981. For 1 January 2007 the
    // 26 years between add 9496 days, and 9857 / 7 gives week 1408.
    long long count = 361;
    // The upper bound on y keeps a huge year typed by the user from running the loop for long.
    for (int y = 1981; y < year && y < 100000; ++y)
        count += y % 4 == 0 ? 366 : 365;
    for (int m = 1; m < month; ++m)
        count += days[m - 1] + (m == 2 && year % 4 == 0 ? 1 : 0);
    count += day - 1;
    return int(count / 7);
}

// Collects station, receiver, antenna and antenna height from the header of an observation file. A
// file of another kind, or one that cannot be opened, gives the default header. With stopAtTime
// the date is left unread.
TRinexHeader ReadAngten(const QString& fileName, bool stopAtTime)
{
    TRinexHeader h;
    if (RinexFileKind(fileName) != RinexKind::Observation)
        return h;
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly))
        return h;
    // The guard ends the search in a file that has neither a time line nor an END OF HEADER.
    for (int guard = 0; !f.atEnd() && guard < 100000; ++guard) {
        QByteArray line = f.readLine(4096);
        while (line.endsWith('\n') || line.endsWith('\r'))
            line.chop(1);
        const Label l(line);
        const int n = l.f.n;
        // Counts values from 0, while Fields::at counts from 1.
        auto col = [&](int k) { return QString::fromLatin1(l.f.at(l.s, k + 1).toByteArray()); };
        // The station name: MARKER NAME, else MARKER NUMBER.
        const bool number = n > 2 && eqUpper(l.fromEnd(0), "NUMBER") && eqUpper(l.fromEnd(1), "MARKER");
        // MARKER NAME wins in either order: it overwrites a number read earlier, and a number is
        // taken only while no station is known. A blank name leaves hasStation false, so a number
        // further down can still fill it.
        if ((n > 1 && eqUpper(l.fromEnd(0), "NAME") && eqUpper(l.fromEnd(1), "MARKER")) || (number && !h.hasStation)) {
            h.station = QString::fromLatin1(line.left(60)).trimmed();
            h.hasStation = !h.station.isEmpty();
        }
        // A slash is a column character and "#" is not, so in "REC # / TYPE / VERS" the lone slash
        // is word 1 from the end and TYPE is word 2.
        if (n > 3 && eqUpper(l.fromEnd(0), "VERS") && eqUpper(l.fromEnd(2), "TYPE")) {
            h.receiverNumber = QString::fromLatin1(line.left(20)).trimmed();
            h.receiverType = QString::fromLatin1(line.mid(20, 20)).trimmed();
        }
        if (n > 3 && eqUpper(l.fromEnd(0), "TYPE") && eqUpper(l.fromEnd(2), "ANT"))
            h.antenna = QString::fromLatin1(line.mid(20, 20)).trimmed();
        if (n > 3 && eqUpper(l.fromEnd(0), "H/E/N") && eqUpper(l.fromEnd(1), "DELTA"))
            h.antennaHeight = col(0);
        if (n >= 5 && (eqUpper(l.fromEnd(1), "FIRST") || eqUpper(l.fromEnd(1), "LAST")) && eqUpper(l.fromEnd(3), "TIME")) {
            if (!stopAtTime) {
                h.year = int(platform::parseInt(col(0)));
                h.month = int(platform::parseInt(col(1)));
                h.day = int(platform::parseInt(col(2)));
            }
            // Ends the reading at the first time line whether or not the date was taken, so header
            // lines below it are not seen.
            break;
        }
        if (endOfHeader(line))
            break;
    }
    return h;
}

// Returns the message to show, or empty text when the edit can be written. A blank name or height
// is accepted, since File11o then leaves the file's own value.
QString CheckEdit(const TRinexEdit& edit)
{
    if (!edit.edited)
        return {};
    const QString name = edit.station.trimmed();
    // The name is written one byte per character into fixed columns, so only printable ASCII
    // passes.
    for (QChar c : name)
        if (c.unicode() < 0x20 || c.unicode() > 0x7e)
            return QStringLiteral("Tên điểm \"%1\" có ký tự không ghi được vào tệp RINEX (chỉ dùng chữ không dấu)").arg(name);
    if (name.size() > 60)
        return QStringLiteral("Tên điểm \"%1\" dài quá 60 ký tự, không ghi được vào tệp RINEX").arg(name);
    const QString height = edit.antennaHeight.trimmed();
    if (!height.isEmpty()) {
        bool ok = false;
        const double h = platform::parseDouble(height, &ok);
        // The limit is the width of the field: "1.5" becomes "1.5000", 6 characters of the 14
        // there are.
        if (!ok || platform::formatFixed(h, 4).size() > 14)
            return QStringLiteral("Chiều cao ăng ten \"%1\" không phải là số ghi được vào tệp RINEX").arg(height);
    }
    return {};
}

// Puts the last two digits of the target year into the extension: "abcd0010.13o" with 2007 becomes
// "abcd0010.07o". Names ending in OBS or NAV have no digit after the dot and stay as they are, as
// does every name when the year is not of four digits.
QString OutputName(const QString& fileName, int targetYear)
{
    const QFileInfo info(fileName);
    const QString name = info.fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    const RinexKind kind = RinexFileKind(name);
    if (kind == RinexKind::None || targetYear <= 999 || targetYear > 9999 || !name[dot + 1].isDigit())
        return name;
    return name.left(dot) + QLatin1Char('.') + QString::number(targetYear).right(2)
           + (kind == RinexKind::Observation ? QLatin1Char('o') : QLatin1Char('n'));
}

qint64 File11o(const QString& in, const QString& out, const TRinexTarget& target, const TRinexEdit& edit)
{
    // Checked before the files are opened. The padding below relies on it, since a name over 60
    // characters would give a negative count of blanks.
    const QString refused = CheckEdit(edit);
    if (!refused.isEmpty())
        platform::fail(refused);
    // Without a four-digit year the dates pass through unchanged, while the name and height are
    // still written.
    const bool dates = target.year > 999 && target.year <= 9999;
    const QByteArray year = QByteArray::number(target.year);
    const QByteArray yy = year.right(2);
    QByteArray name;
    if (edit.edited && !edit.station.trimmed().isEmpty()) {
        name = edit.station.trimmed().toLatin1();
        // Filled to the whole 60 columns, so no end of a longer old name is left behind.
        name.append(QByteArray(60 - name.size(), ' '));
    }
    QByteArray height;
    // Right-justified in 14 columns with four decimals, which covers the old height and leaves the
    // two offsets after it alone.
    if (edit.edited && !edit.antennaHeight.trimmed().isEmpty())
        height = platform::formatFixed(platform::parseDoubleOr(edit.antennaHeight.trimmed()), 4).toLatin1().rightJustified(14, ' ');
    Fields f;
    return rewrite(in, out, [&](QByteArray& line, bool header) {
        if (header) {
            // The size tests below keep each putAt() within the line, so it does not grow while
            // `l` points into it.
            const Label l(line);
            const int n = l.f.n;
            if (!name.isEmpty() && n > 1 && eqUpper(l.fromEnd(1), "MARKER")
                && (eqUpper(l.fromEnd(0), "NAME") || eqUpper(l.fromEnd(0), "NUMBER")) && line.size() >= 60)
                putAt(line, 1, name);
            if (!height.isEmpty() && n >= 4 && eqUpper(l.fromEnd(0), "H/E/N") && eqUpper(l.fromEnd(1), "DELTA") && line.size() >= 60)
                putAt(line, 1, height);
            if (dates && line.size() >= 7 && !line.startsWith(':') && n >= 4 && eqUpper(l.fromEnd(3), "TIME")
                && (eqUpper(l.fromEnd(1), "FIRST") || eqUpper(l.fromEnd(1), "LAST")))
                putAt(line, 3, year);
            if (dates && n >= 2 && line.size() > 50 && eqUpper(l.fromEnd(1), "LEAP") && eqUpper(l.fromEnd(0), "SECONDS"))
                putAt(line, 5, leapText(target.leap));
            return;
        }
        if (!dates || line.size() <= 6)
            return;
        f.split(line.constData(), int(line.size()));
        // An epoch line has at least five fields, which passes over shorter data lines.
        if (f.n <= 4)
            return;
        // The width of the first field tells the form of the date: after ">" the year stands in
        // columns 3 to 6, a first field of four characters is a full year, and one or two are a
        // short year. A wider one, such as the measured value 23619095.450, leaves the line
        // untouched.
        if (line.startsWith('>'))
            putAt(line, 3, year);
        else if (f.length(1) == 4)
            putAt(line, 2, year);
        else if (f.length(1) <= 2)
            putAt(line, 2, yy);
    });
}

qint64 File11n(const QString& in, const QString& out, const TRinexTarget& target)
{
    const bool dates = target.year > 999 && target.year <= 9999;
    const QByteArray year = QByteArray::number(target.year);
    QByteArray yy = year.right(2);
    // Here the short year is written with a leading blank: 2007 gives " 7", where File11o writes
    // "07".
    if (yy.startsWith('0'))
        yy[0] = ' ';
    const QByteArray week = digits(target.week, 4);
    Fields f;
    // Lines of the current record since its first line (0: the first line).
    int recordLine = -1;
    return rewrite(in, out, [&](QByteArray& line, bool header) {
        if (header) {
            const Label l(line);
            const int n = l.f.n;
            if (dates && n >= 6 && line.size() > 59 && eqUpper(l.fromEnd(4), "DELTA-UTC"))
                putAt(line, 56, week);
            if (dates && n >= 6 && line.size() > 59 && eqUpper(l.fromEnd(2), "TIME") && eqUpper(l.fromEnd(1), "SYSTEM"))
                putAt(line, 47, week);
            if (dates && n >= 2 && line.size() > 50 && eqUpper(l.fromEnd(1), "LEAP") && eqUpper(l.fromEnd(0), "SECONDS"))
                putAt(line, 5, leapText(target.leap));
            return;
        }
        f.split(line.constData(), int(line.size()));
        // The first line of a record holds satellite, date and time and so has more than five
        // fields; an orbit line holds at most four numbers. The count therefore restarts here.
        if (f.n > 5) {
            recordLine = 0;
            if (!dates)
                return;
            // The satellite is field 1 and the year field 2. After "G05" the year starts in column
            // 5; otherwise the width of field 2 decides between four digits and two, both from
            // column 4.
            if (line.startsWith('G'))
                putAt(line, 5, year);
            else if (f.length(2) == 4)
                putAt(line, 4, year);
            else if (f.length(2) >= 1 && f.length(2) <= 2)
                putAt(line, 4, yy);
            return;
        }
        if (recordLine < 0)
            return;
        ++recordLine;
        // Broadcast orbit 5 carries the GPS week of the ephemeris as a D19.12
        // number in columns 42 to 60.
        if (recordLine == 5 && dates && line.size() >= 62) {
            auto at = [&](int pos1) { return pos1 <= line.size() ? line[pos1 - 1] : '\0'; };
            // A digit 3 or 4 in column 61 means that the exponent ends one column later than
            // usual, so every position below moves by one.
            const bool far = at(61) == '4' || at(61) == '3';
            const int shift = far ? 1 : 0;
            const char d = at(57 + shift), plus = at(58 + shift), e = at(60 + shift);
            // The week is replaced only where the exponent is found in its place as D+0 or E+0 and
            // a digit; any other layout leaves the line as it is.
            if ((d == 'D' || d == 'E') && plus == '+' && at(59 + shift) == '0') {
                const QByteArray w = QByteArray::number(target.week);
                // The exponent stays, so the digits must suit it. Week 1408 goes in as 1408 after
                // "0." when the exponent is 4, and as "1.408" from one column before the point
                // when it is 3.
                if (e == '4')
                    putAt(line, 45 + shift, digits(target.week, 4).right(4));
                else if (e == '3' && w.size() == 4)
                    putAt(line, 43 + shift, w.left(1) + "." + w.mid(1));
                else if (e == '3' && w.size() == 3)
                    putAt(line, 45 + shift, w);
            }
        }
    });
}

TRinexRun Prosess(const QString& folder, const QStringList& files, const std::vector<TRinexRow>& rows, const QString& yearText,
                  int firstMonth, int firstDay)
{
    TRinexRun run;
    // All rows are checked before the folder is made, so a refused edit stops the run with nothing
    // written.
    for (const TRinexRow& row : rows) {
        const QString refused = CheckEdit(row.edit);
        if (!refused.isEmpty())
            platform::fail(refused);
    }
    run.outputFolder = QDir(folder).filePath(QStringLiteral("CHTIME"));
    if (!QDir().mkpath(run.outputFolder) || !QFileInfo(run.outputFolder).isDir())
        platform::fail(QStringLiteral("Không tạo được thư mục: \"%1\", các tệp không được dịch thời gian").arg(run.outputFolder));
    bool ok = false;
    const int year = int(platform::parseInt(yearText.trimmed(), &ok));
    TRinexTarget target;
    // A year that cannot be read becomes 0, which turns off the date changes and the renaming but
    // still lets the edits through.
    target.year = ok ? year : 0;
    // One week, that of the first day given, serves every file of the run.
    target.week = GpsWeek(firstDay, firstMonth, target.year);
    target.leap = LeapSeconds(target.year);
    for (const QString& file : files) {
        const QFileInfo info(file);
        if (!info.isFile())
            continue;
        const RinexKind kind = RinexFileKind(file);
        if (kind == RinexKind::None)
            continue;
        const TRinexRow* row = nullptr;
        // Matched by name without the last extension and without regard to case, so "abcd0010.13o"
        // and "abcd0010.13n" share a row. The first match wins, and a file with no row is skipped.
        for (const TRinexRow& r : rows)
            if (QFileInfo(r.file).completeBaseName().toUpper() == info.completeBaseName().toUpper()) {
                row = &r;
                break;
            }
        if (!row)
            continue;
        const QString out = QDir(run.outputFolder).filePath(OutputName(file, target.year));
        // Skips a file that would be its own output, as when the output folder itself holds the
        // input and the name does not change.
        if (QFileInfo(out).absoluteFilePath() == info.absoluteFilePath())
            continue;
        // Only observation files take the row's name and height. A failure here ends the run, and
        // the files already written stay.
        const qint64 lines = kind == RinexKind::Observation ? File11o(file, out, target, row->edit) : File11n(file, out, target);
        ++run.count;
        run.memo << QStringLiteral("%1. Xử lý file: %2, Tổng số dòng: %3").arg(run.count).arg(info.fileName()).arg(lines);
    }
    return run;
}

// Looks at the folder's own files only, sorted without regard to case, and returns full paths.
QStringList RinexFilesOf(const QString& folder)
{
    QStringList out;
    const QDir dir(folder);
    QStringList names = dir.entryList(QDir::Files, QDir::Name | QDir::IgnoreCase);
    for (const QString& n : names)
        if (RinexFileKind(n) != RinexKind::None)
            out << dir.filePath(n);
    return out;
}

// Years up to 1985 give 0, meaning no proposal, so the result never falls before 1980, when GPS
// weeks begin: 1986 gives 1980 and 2013 gives 2007.
int ProposedYear(int year) { return year > 1985 ? year - 6 : 0; }

} // namespace gnss_rinex
