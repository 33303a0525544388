/*
 * Reads the cells of a BIFF5 or BIFF8 workbook stream as texts. open() comes first: it walks the
 * globals and gathers the code page, date base, formats, shared strings and worksheet list.
 * readSheet() then walks one sheet's records and uses those tables to turn cells into text.
 * Records cuts the stream into records, Pieces reads values that run over CONTINUE records, and
 * CellGrid files the texts by row and column. The record data are views into stream_, not copies,
 * so it must not change while a walk runs.
 */
#include "biff_workbook.h"

#include "platform/core/encoding.h"
#include "platform/core/numtext.h"

#include <QDate>
#include <QStringDecoder>
#include <QtEndian>

#include <cmath>
#include <cstring>

namespace platform::xls {

namespace {

// Record types.
constexpr uint16_t kFormula = 0x0006;
constexpr uint16_t kEof = 0x000A;
constexpr uint16_t kDateMode = 0x0022;
constexpr uint16_t kFilePass = 0x002F;
constexpr uint16_t kContinue = 0x003C;
constexpr uint16_t kCodePage = 0x0042;
constexpr uint16_t kBoundSheet = 0x0085;
constexpr uint16_t kMulRk = 0x00BD;
constexpr uint16_t kRString = 0x00D6;
constexpr uint16_t kXf = 0x00E0;
constexpr uint16_t kSst = 0x00FC;
constexpr uint16_t kLabelSst = 0x00FD;
constexpr uint16_t kNumber = 0x0203;
constexpr uint16_t kLabel = 0x0204;
constexpr uint16_t kBoolErr = 0x0205;
constexpr uint16_t kString = 0x0207;
constexpr uint16_t kArray = 0x0221;
constexpr uint16_t kTable = 0x0236;
constexpr uint16_t kRk = 0x027E;
constexpr uint16_t kFormat = 0x041E;
constexpr uint16_t kSharedFormula = 0x04BC;
constexpr uint16_t kBof = 0x0809;

// The second word of a BOF record tells what its substream holds; open() checks it for the globals
// and for the listed worksheets.
constexpr uint16_t kBofGlobals = 0x0005;
constexpr uint16_t kBofWorksheet = 0x0010;

// These readers check no bounds: the caller must have compared the record's size first. The data
// may lie at odd addresses, which qFromLittleEndian accepts from a byte pointer.
uint16_t u16(QByteArrayView b, qsizetype at) { return qFromLittleEndian<uint16_t>(b.data() + at); }
uint32_t u32(QByteArrayView b, qsizetype at) { return qFromLittleEndian<uint32_t>(b.data() + at); }
double f64(QByteArrayView b, qsizetype at)
{
    const uint64_t bits = qFromLittleEndian<uint64_t>(b.data() + at);
    double d;
    std::memcpy(&d, &bits, 8);
    return d;
}

// The records of a stream from a position on.
class Records {
public:
    // End means fewer than four bytes are left, so no header fits; Broken means a header announces
    // more data than the stream holds.
    enum Result { Got, End, Broken };
    Records(QByteArrayView stream, qsizetype at) : s_(stream), at_(at) {}

    Result next(uint16_t* type, QByteArrayView* data)
    {
        // A header is four bytes, type then length. A start position outside the stream ends up
        // here as well.
        if (at_ < 0 || at_ + 4 > s_.size())
            return End;
        const uint16_t length = u16(s_, at_ + 2);
        // The position does not move on Broken, so asking again gives Broken again.
        if (at_ + 4 + length > s_.size())
            return Broken;
        *type = u16(s_, at_);
        *data = s_.sliced(at_ + 4, length);
        at_ += 4 + length;
        return Got;
    }
    // The CONTINUE records that follow, taken.
    void continuations(std::vector<QByteArrayView>* parts)
    {
        // Stops in front of the first record of another type, which the caller's next() then
        // reads.
        while (at_ + 4 <= s_.size() && u16(s_, at_) == kContinue) {
            uint16_t type;
            QByteArrayView data;
            if (next(&type, &data) != Got)
                return; // the broken record is met again by the caller's next()
            parts->push_back(data);
        }
    }

private:
    QByteArrayView s_;
    qsizetype at_;
};

// Bytes that run on over CONTINUE records. Strings that cross into the next
// record carry a fresh option byte there (their characters may change width);
// everything else runs on byte by byte.
class Pieces {
public:
    explicit Pieces(std::vector<QByteArrayView> parts) : parts_(std::move(parts)) {}

    bool byte(uint8_t* v)
    {
        // Moving on before the read, not after it, lets a number straddle two records and passes
        // over empty ones.
        settle();
        if (part_ >= parts_.size())
            return false;
        *v = uint8_t(parts_[part_][pos_++]);
        return true;
    }
    bool word(uint16_t* v)
    {
        // Low byte first: 34 12 gives 0x1234.
        uint8_t a, b;
        if (!byte(&a) || !byte(&b))
            return false;
        *v = uint16_t(a | (b << 8));
        return true;
    }
    bool dword(uint32_t* v)
    {
        uint16_t a, b;
        if (!word(&a) || !word(&b))
            return false;
        *v = uint32_t(a) | (uint32_t(b) << 16);
        return true;
    }
    bool skip(uint64_t n)
    {
        // Skipping nothing succeeds even when the data is used up, which a plain string at the
        // very end of its record relies on.
        while (n > 0) {
            settle();
            if (part_ >= parts_.size())
                return false;
            const uint64_t take = std::min<uint64_t>(n, uint64_t(parts_[part_].size() - pos_));
            pos_ += qsizetype(take);
            n -= take;
        }
        return true;
    }
    // `count` characters of a BIFF8 string, 8-bit ("compressed": the low
    // bytes of UTF-16) or 16-bit.
    bool chars(uint32_t count, bool wide, QString* out)
    {
        out->clear();
        out->reserve(qsizetype(count));
        uint32_t got = 0;
        while (got < count) {
            // settle() is not used here: it would step into the next record unnoticed, and the
            // option byte there would be read as a character.
            if (part_ >= parts_.size())
                return false;
            if (pos_ >= parts_[part_].size()) {
                ++part_;
                pos_ = 0;
                // An empty record cannot hold the option byte that has to come first.
                if (part_ >= parts_.size() || parts_[part_].isEmpty())
                    return false;
                // The width may change in mid-string. With 10 characters wanted and 4 narrow ones
                // left in this record, the first round takes 4; an option byte of 1 in the next
                // record then makes the other 6 take 12 bytes.
                wide = (uint8_t(parts_[part_][0]) & 0x01) != 0;
                pos_ = 1;
            }
            const QByteArrayView p = parts_[part_];
            // Counts whole characters: 5 bytes left hold 2 wide ones. If more are wanted, the odd
            // byte makes the next round take 0 and fail.
            const uint32_t avail = uint32_t((p.size() - pos_) / (wide ? 2 : 1));
            const uint32_t take = std::min(avail, count - got);
            if (take == 0)
                return false; // a character split between two records
            for (uint32_t i = 0; i < take; ++i) {
                if (wide) {
                    out->append(QChar(u16(p, pos_)));
                    pos_ += 2;
                } else {
                    // The cast to uchar keeps bytes from 0x80 up from turning negative: E9 becomes
                    // U+00E9.
                    out->append(QChar(uchar(p[pos_])));
                    pos_ += 1;
                }
            }
            got += take;
        }
        return true;
    }
    // Raw bytes (8-bit strings of BIFF5), on over record ends.
    bool bytes(uint32_t count, QByteArray* out)
    {
        out->clear();
        while (uint32_t(out->size()) < count) {
            // Unlike chars(), no option byte is expected at a record's start, so settle() can do
            // the crossing.
            settle();
            if (part_ >= parts_.size())
                return false;
            const qsizetype take = std::min<qsizetype>(count - uint32_t(out->size()), parts_[part_].size() - pos_);
            out->append(parts_[part_].data() + pos_, take);
            pos_ += take;
        }
        return true;
    }

private:
    void settle()
    {
        // A loop, as several empty parts may follow one another. Afterwards either an unread byte
        // is at pos_ or part_ has reached the end.
        while (part_ < parts_.size() && pos_ >= parts_[part_].size()) {
            ++part_;
            pos_ = 0;
        }
    }
    std::vector<QByteArrayView> parts_;
    size_t part_ = 0;
    qsizetype pos_ = 0;
};

// A BIFF8 string: its length (one or two bytes), option byte, run and
// extension counts, characters, then the runs and extension it carries.
bool unicodeString(Pieces& p, bool longLength, QString* out)
{
    uint16_t length = 0;
    if (longLength) {
        if (!p.word(&length))
            return false;
    } else {
        uint8_t b;
        if (!p.byte(&b))
            return false;
        length = b;
    }
    uint8_t options;
    if (!p.byte(&options))
        return false;
    uint16_t runs = 0;
    uint32_t extension = 0;
    // Both counts stand before the characters, the runs first, though what they count comes after
    // the text.
    if ((options & 0x08) && !p.word(&runs))
        return false;
    if ((options & 0x04) && !p.dword(&extension))
        return false;
    if (!p.chars(length, options & 0x01, out))
        return false;
    // Four bytes a run, so 2 runs and an extension of 10 skip 18 bytes. In the shared string table
    // the next string starts right behind, and stopping short would misread it and those after it.
    return p.skip(uint64_t(runs) * 4) && p.skip(extension);
}

// Bit 1 tells an integer in the upper 30 bits from the upper 30 bits of a double; bit 0 asks for a
// division by 100. 0xC0E7 has both set: 49383 >> 2 is 12345, which gives 123.45.
double rkValue(uint32_t rk)
{
    double d;
    if (rk & 0x02) {
        // Made signed before the shift so that negative numbers stay negative: 0xFFFFFFFE gives
        // -1.
        d = double(int32_t(rk) >> 2);
    } else {
        // The flag bits are masked out and the lower half is zero: 0x3FF00000 becomes 1.0.
        const uint64_t bits = uint64_t(rk & 0xFFFFFFFCu) << 32;
        std::memcpy(&d, &bits, 8);
    }
    return (rk & 0x01) ? d / 100.0 : d;
}

QString errorText(uint8_t code)
{
    switch (code) {
    case 0x00: return QStringLiteral("#NULL!");
    case 0x07: return QStringLiteral("#DIV/0!");
    case 0x0F: return QStringLiteral("#VALUE!");
    case 0x17: return QStringLiteral("#REF!");
    case 0x1D: return QStringLiteral("#NAME?");
    case 0x24: return QStringLiteral("#NUM!");
    case 0x2A: return QStringLiteral("#N/A");
    // An unknown code gives no text, so the cell shows as empty and the sheet still loads.
    default: return {};
    }
}

QString booleanText(uint8_t v) { return v ? QStringLiteral("TRUE") : QStringLiteral("FALSE"); }

// Built-in number formats that show dates and times.
bool isBuiltInDateFormat(uint16_t index)
{
    // Asked by numberText() when the workbook has no format text of its own for the index.
    return (index >= 14 && index <= 22) || (index >= 27 && index <= 36) || (index >= 45 && index <= 47)
        || (index >= 50 && index <= 58) || (index >= 71 && index <= 81);
}

// The cells of one sheet as they are read.
class CellGrid {
public:
    // Clears the rows, so a Sheet used before is refilled. The grid does not own the Sheet, which
    // must outlive it.
    explicit CellGrid(Sheet* sheet) : s_(sheet) { s_->rows.clear(); }
    bool put(uint32_t row, uint32_t column, const QString& text)
    {
        // Checked before any growth, so a wild row number cannot blow up the table. Callers treat
        // false as damage.
        if (row >= uint32_t(kMaxRows) || column >= uint32_t(kMaxColumns))
            return false;
        // Rows passed over come into being as empty lists: a first cell in row 4 makes five rows.
        if (s_->rows.size() <= row)
            s_->rows.resize(row + 1);
        QStringList& line = s_->rows[row];
        // A missing cell already reads as empty, so the line is not lengthened for it; inside the
        // line an empty text does replace the old one.
        if (text.isEmpty() && column >= uint32_t(line.size()))
            return true;
        while (uint32_t(line.size()) <= column)
            line.append(QString());
        line[column] = text;
        return true;
    }
    void finish()
    {
        // Drops empty cells at the end of a line but keeps the line itself, so row numbers still
        // hold.
        for (QStringList& line : s_->rows)
            while (!line.isEmpty() && line.last().isEmpty())
                line.removeLast();
    }

private:
    Sheet* s_;
};

} // namespace

bool isDateFormatText(const QString& format)
{
    // Quoted text and the character after \ _ * show themselves; brackets
    // hold colours, conditions and elapsed-time marks.
    QString s;
    // State 0 reads format signs, 1 is inside quotes, 2 drops one character after an escape. In 0"
    // days" just the 0 is left; counted in, the quoted d, y and s would outvote it and make a
    // date.
    int state = 0;
    for (QChar c : format) {
        if (state == 0) {
            if (c == u'"')
                state = 1;
            else if (c == u'\\' || c == u'_' || c == u'*')
                state = 2;
            else if (!QStringView(u"$-+/(): ").contains(c))
                s += c;
        } else if (state == 1) {
            if (c == u'"')
                state = 0;
        } else {
            state = 0;
        }
    }
    QString reduced;
    // With the last closing bracket known, an opening one behind it is not searched for in vain.
    // [Red]0.00 is reduced to 0.00.
    const qsizetype lastClose = s.lastIndexOf(u']');
    for (qsizetype i = 0; i < s.size(); ++i) {
        // An unclosed bracket stays as it is; the search for the closing one
        // ends where the skip goes on, so the whole pass stays linear.
        const qsizetype close = s[i] == u'[' && i < lastClose ? s.indexOf(u']', i + 1) : -1;
        if (close >= 0)
            i = close;
        else
            reduced += s[i];
    }
    static const QStringList plain = {QStringLiteral("0.00E+00"), QStringLiteral("##0.0E+0"), QStringLiteral("General"),
                                      QStringLiteral("GENERAL"), QStringLiteral("general"), QStringLiteral("@")};
    if (plain.contains(reduced))
        return false;
    int dates = 0, digits = 0;
    for (QChar c : reduced) {
        if (QStringView(u"ymdhsYMDHS").contains(c))
            ++dates;
        else if (c == u'0' || c == u'#' || c == u'?')
            ++digits;
    }
    // Date letters must outnumber digit places: dd/mm/yyyy counts 8 to 0 and is a date, 0.00
    // counts 0 to 3 and is not. A tie is a number.
    return dates > digits;
}

QString excelDateText(double serial, bool date1904)
{
    // Infinities and NaN must go before the cast to an integer below. An empty result tells
    // numberText() to show the plain number.
    if (!std::isfinite(serial) || serial < 0.0)
        return {};
    const double whole = std::floor(serial);
    // The first serial after 31/12/9999. The 1904 count starts 1462 days later, so its limit is
    // lower by as much.
    if (whole >= (date1904 ? 2958466.0 - 1462.0 : 2958466.0))
        return {};
    int64_t days = int64_t(whole);
    // Halves of a second go to the even second.
    int64_t seconds = int64_t(std::nearbyint((serial - whole) * 86400.0));
    // Rounding can fill up the day: 86399.6 seconds become 86400, which is midnight of the next
    // day, not 24:00:00.
    if (seconds >= 86400) {
        seconds = 0;
        ++days;
    }
    const QString time = QStringLiteral("%1:%2:%3")
                             .arg(seconds / 3600, 2, 10, QLatin1Char('0'))
                             .arg(seconds / 60 % 60, 2, 10, QLatin1Char('0'))
                             .arg(seconds % 60, 2, 10, QLatin1Char('0'));
    // Less than a day is a time alone: 0.75 gives 18:00:00 and 0 gives 00:00:00.
    if (days == 0)
        return time;
    // The 1900 count has a 29 February 1900, day 60, that the calendar lacks. The base below fits
    // from day 61 on, so earlier days are not turned into dates.
    if (!date1904 && days < 61)
        return {};
    // Day 61 is 01/03/1900 in the 1900 count; day 1 is 02/01/1904 in the 1904 count.
    const QDate date = QDate::fromJulianDay(days + (date1904 ? 2416481 : 2415019));
    const QString day = date.toString(QStringLiteral("dd/MM/yyyy"));
    return seconds == 0 ? day : day + QLatin1Char(' ') + time;
}

QString BiffWorkbook::decode8(QByteArrayView bytes) const
{
    switch (codePage_) {
    case 0:
        return decodeLegacy(bytes); // no code page given: the program's own
    case 1200:
        return QStringDecoder(QStringDecoder::Utf16LE, QStringDecoder::Flag::Stateless).decode(bytes);
    case 1258:
        return decodeWindows1258(bytes);
    // ASCII is read as Latin-1, so bytes above 0x7F still give one character each.
    case 367:
    case 20127:
        return QString::fromLatin1(bytes.data(), bytes.size());
    default:
        break;
    }
    // Builds the name Qt looks a decoder up by: 1252 gives windows-1252, 437 gives cp437.
    QByteArray name;
    if (codePage_ == 10000 || codePage_ == 32768)
        name = "macintosh";
    else if (codePage_ == 32769)
        name = "windows-1252";
    else if (codePage_ >= 1250 && codePage_ <= 1257)
        name = "windows-" + QByteArray::number(codePage_);
    else
        name = "cp" + QByteArray::number(codePage_);
    QStringDecoder decoder(name.constData(), QStringDecoder::Flag::Stateless);
    // Which names Qt knows depends on how it was built, so an unknown one falls back to
    // Windows-1258 and still gives text.
    if (decoder.isValid())
        return decoder.decode(bytes);
    return decodeWindows1258(bytes);
}

QString BiffWorkbook::numberText(double value, uint16_t xf) const
{
    // A format number outside the table is no fault: the value is shown as a plain number.
    if (xf < xfFormats_.size()) {
        const uint16_t format = xfFormats_[xf];
        const auto it = dateFormats_.constFind(format);
        // A format text from the workbook wins over the built-in meaning of the same index.
        const bool date = it != dateFormats_.constEnd() ? it.value() : isBuiltInDateFormat(format);
        if (date) {
            const QString t = excelDateText(value, date1904_);
            if (!t.isEmpty())
                return t;
        }
    }
    return formatShortest(value);
}

BiffFault BiffWorkbook::open(QByteArray stream)
{
    // Taken over before anything is read, since the views below point into stream_. The tables are
    // emptied too, so one object can open several streams in turn.
    stream_ = std::move(stream);
    sheets_.clear();
    names_.clear();
    strings_.clear();
    xfFormats_.clear();
    dateFormats_.clear();
    codePage_ = 0;
    date1904_ = false;

    Records records(stream_, 0);
    uint16_t type;
    QByteArrayView data;
    if (records.next(&type, &data) != Records::Got || type != kBof || data.size() < 4)
        return BiffFault::NotWorkbook;
    const uint16_t version = u16(data, 0);
    if (version == 0x0600)
        biff8_ = true;
    else if (version == 0x0500)
        biff8_ = false;
    else
        return BiffFault::NotWorkbook;
    // A stream that starts straight with a worksheet is refused, as it has no globals to read the
    // tables from.
    if (u16(data, 2) != kBofGlobals)
        return BiffFault::NotWorkbook;

    std::vector<std::pair<uint16_t, QByteArray>> rawFormats; // BIFF5: decoded at the end
    for (;;) {
        // Globals and sheets end with their EOF record: a stream that ends
        // first was cut short.
        const Records::Result r = records.next(&type, &data);
        if (r != Records::Got)
            return BiffFault::Damaged;
        if (type == kEof)
            break;
        switch (type) {
        case kFilePass:
            // Given up at once, because the contents of the records behind this one are encrypted.
            return BiffFault::Encrypted;
        case kCodePage:
            if (data.size() < 2)
                return BiffFault::Damaged;
            codePage_ = u16(data, 0);
            break;
        case kDateMode:
            if (data.size() < 2)
                return BiffFault::Damaged;
            date1904_ = u16(data, 0) == 1;
            break;
        case kFormat: {
            if (data.size() < 3)
                return BiffFault::Damaged;
            const uint16_t index = u16(data, 0);
            Pieces p(std::vector<QByteArrayView>{data.sliced(2)});
            if (biff8_) {
                QString text;
                if (!unicodeString(p, true, &text))
                    return BiffFault::Damaged;
                dateFormats_.insert(index, isDateFormatText(text));
            } else {
                uint8_t n;
                QByteArray raw;
                if (!p.byte(&n) || !p.bytes(n, &raw))
                    return BiffFault::Damaged;
                rawFormats.emplace_back(index, raw);
            }
            break;
        }
        case kXf:
            if (data.size() < 4)
                return BiffFault::Damaged;
            // A cell names its XF by position, so each record is kept in order, whatever its
            // format.
            xfFormats_.push_back(u16(data, 2));
            break;
        case kBoundSheet: {
            if (data.size() < 7)
                return BiffFault::Damaged;
            SheetEntry e;
            e.offset = u32(data, 0);
            e.type = uint8_t(data[5]);
            Pieces p(std::vector<QByteArrayView>{data.sliced(6)});
            if (biff8_) {
                if (!unicodeString(p, false, &e.name))
                    return BiffFault::Damaged;
            } else {
                uint8_t n;
                if (!p.byte(&n) || !p.bytes(n, &e.rawName))
                    return BiffFault::Damaged;
            }
            // Type 0 is a worksheet. Others are left out, so the index given to readSheet() counts
            // worksheets, not all the tabs of the workbook.
            if (e.type == 0)
                sheets_.push_back(e);
            break;
        }
        case kSst: {
            if (!biff8_)
                break;
            std::vector<QByteArrayView> parts{data};
            // The CONTINUE records are taken first, as the table may be cut anywhere, even inside
            // a string.
            records.continuations(&parts);
            qsizetype available = 0;
            for (QByteArrayView part : parts)
                available += part.size();
            Pieces p(std::move(parts));
            uint32_t total, unique;
            // The total is read just to get past it; the number of distinct strings drives the
            // loop.
            if (!p.dword(&total) || !p.dword(&unique))
                return BiffFault::Damaged;
            // Every string takes three bytes at least: a count beyond that is damage.
            if (uint64_t(unique) * 3 > uint64_t(available))
                return BiffFault::Damaged;
            // Memory is reserved after the check above: with 3000 bytes at hand a count of 1001 is
            // refused, so a damaged count cannot ask for gigabytes.
            strings_.clear();
            strings_.reserve(qsizetype(unique));
            for (uint32_t i = 0; i < unique; ++i) {
                QString s;
                if (!unicodeString(p, true, &s))
                    return BiffFault::Damaged;
                // Cells refer to these by position, so empty and equal strings are stored too.
                strings_.append(s);
            }
            break;
        }
        default:
            break;
        }
    }
    // Formats may stand before the code page record, and decode8() needs the code page, so BIFF5
    // texts wait until the globals are read.
    for (const auto& [index, raw] : rawFormats)
        dateFormats_.insert(index, isDateFormatText(decode8(raw)));

    // Each sheet's substream must start with a worksheet BOF where the
    // globals say.
    for (SheetEntry& e : sheets_) {
        if (!biff8_)
            e.name = decode8(e.rawName);
        // A reader of its own, so a bad offset is found here and the whole workbook refused,
        // before anyone asks for that sheet.
        Records at(stream_, qsizetype(e.offset));
        if (qsizetype(e.offset) >= stream_.size() || at.next(&type, &data) != Records::Got || type != kBof
            || data.size() < 4 || u16(data, 2) != kBofWorksheet)
            return BiffFault::Damaged;
        names_.append(e.name);
    }
    return BiffFault::None;
}

BiffFault BiffWorkbook::readSheet(int index, Sheet* sheet) const
{
    if (index < 0 || index >= int(sheets_.size()))
        return BiffFault::Damaged;
    const SheetEntry& e = sheets_[size_t(index)];
    // The sheet is written to from here on; after a fault it holds the rows read so far,
    // untrimmed.
    sheet->name = e.name;
    CellGrid cells(sheet);
    Records records(stream_, qsizetype(e.offset));
    uint16_t type;
    QByteArrayView data;
    if (records.next(&type, &data) != Records::Got || type != kBof)
        return BiffFault::Damaged;

    int depth = 1; // charts inside a sheet are substreams of their own, skipped
    bool stringPending = false; // a formula's text result comes in the next STRING record
    uint16_t pendingRow = 0, pendingColumn = 0;
    for (;;) {
        const Records::Result r = records.next(&type, &data);
        if (r != Records::Got)
            return BiffFault::Damaged;
        if (type == kBof) {
            ++depth;
            continue;
        }
        if (type == kEof) {
            // A chart's EOF takes the depth from 2 back to 1; the sheet's own takes it to 0 and
            // ends the loop.
            if (--depth == 0)
                break;
            continue;
        }
        // Cells inside a nested chart must not land in the sheet's grid.
        if (depth != 1)
            continue;
        // Between a formula and its text just these formula records may stand. Anything else would
        // leave the text without its cell.
        if (stringPending && type != kString && type != kSharedFormula && type != kArray && type != kTable)
            return BiffFault::Damaged;

        switch (type) {
        case kNumber:
            // Cell records start with row, column and XF, two bytes each; the value follows at 6,
            // so a double needs 14 bytes in all.
            if (data.size() < 14 || !cells.put(u16(data, 0), u16(data, 2), numberText(f64(data, 6), u16(data, 4))))
                return BiffFault::Damaged;
            break;
        case kRk:
            if (data.size() < 10
                || !cells.put(u16(data, 0), u16(data, 2), numberText(rkValue(u32(data, 6)), u16(data, 4))))
                return BiffFault::Damaged;
            break;
        case kMulRk: {
            if (data.size() < 6)
                return BiffFault::Damaged;
            const uint16_t row = u16(data, 0), first = u16(data, 2), last = u16(data, data.size() - 2);
            // Four bytes in front, six a cell, two at the end: columns 2 to 4 need 4 + 18 + 2 =
            // 24. Without this check the loop would read past the record.
            if (last < first || 4 + 6 * (qsizetype(last) - first + 1) + 2 > data.size())
                return BiffFault::Damaged;
            // The counter is wider than the column numbers: a 16-bit one could never pass a last
            // column of 65535.
            for (uint32_t c = first; c <= last; ++c) {
                const qsizetype at = 4 + 6 * qsizetype(c - first);
                if (!cells.put(row, c, numberText(rkValue(u32(data, at + 2)), u16(data, at))))
                    return BiffFault::Damaged;
            }
            break;
        }
        case kLabelSst: {
            // BIFF5 has no shared strings here, as open() passes over the table for it, so such a
            // cell counts as damage.
            if (data.size() < 10 || !biff8_)
                return BiffFault::Damaged;
            const uint32_t i = u32(data, 6);
            if (i >= uint32_t(strings_.size()) || !cells.put(u16(data, 0), u16(data, 2), strings_[qsizetype(i)]))
                return BiffFault::Damaged;
            break;
        }
        case kLabel:
        case kRString: {
            if (data.size() < 8)
                return BiffFault::Damaged;
            std::vector<QByteArrayView> parts{data.sliced(6)};
            // data still views the label record after this, so the row and column can be read from
            // it further down.
            records.continuations(&parts);
            Pieces p(std::move(parts));
            QString text;
            if (biff8_) {
                if (!unicodeString(p, true, &text))
                    return BiffFault::Damaged;
            } else {
                uint16_t n;
                QByteArray raw;
                if (!p.word(&n) || !p.bytes(n, &raw))
                    return BiffFault::Damaged;
                text = decode8(raw);
            }
            if (!cells.put(u16(data, 0), u16(data, 2), text))
                return BiffFault::Damaged;
            break;
        }
        case kBoolErr: {
            if (data.size() < 8)
                return BiffFault::Damaged;
            const uint8_t v = uint8_t(data[6]);
            // Byte 7 tells what byte 6 is: an error code if it is not zero, a truth value if it
            // is.
            if (!cells.put(u16(data, 0), u16(data, 2), data[7] ? errorText(v) : booleanText(v)))
                return BiffFault::Damaged;
            break;
        }
        case kFormula: {
            if (data.size() < 16)
                return BiffFault::Damaged;
            const uint16_t row = u16(data, 0), column = u16(data, 2);
            QString text;
            // The result is a double unless its top two bytes are FFFF, a bit pattern of NaN. Then
            // byte 6 gives the kind of result and byte 8 its value.
            if (u16(data, 12) == 0xFFFF) {
                switch (uint8_t(data[6])) {
                case 0: // text: in the STRING record to come
                    stringPending = true;
                    pendingRow = row;
                    pendingColumn = column;
                    break;
                case 1:
                    text = booleanText(uint8_t(data[8]));
                    break;
                case 2:
                    text = errorText(uint8_t(data[8]));
                    break;
                case 3: // an empty text
                    break;
                default:
                    return BiffFault::Damaged;
                }
            } else {
                text = numberText(f64(data, 6), u16(data, 4));
            }
            // A text result is put as empty for now, which already checks the cell's place; the
            // STRING record fills it in later.
            if (!cells.put(row, column, text))
                return BiffFault::Damaged;
            break;
        }
        case kString: {
            if (!stringPending)
                break; // no formula waits for it
            // Cleared at once, so a second STRING record is ignored and does not overwrite the
            // cell.
            stringPending = false;
            std::vector<QByteArrayView> parts{data};
            records.continuations(&parts);
            Pieces p(std::move(parts));
            QString text;
            if (biff8_) {
                if (!unicodeString(p, true, &text))
                    return BiffFault::Damaged;
            } else {
                uint16_t n;
                QByteArray raw;
                if (!p.word(&n) || !p.bytes(n, &raw))
                    return BiffFault::Damaged;
                text = decode8(raw);
            }
            // A STRING record has no row or column of its own, hence the place remembered from the
            // formula.
            if (!cells.put(pendingRow, pendingColumn, text))
                return BiffFault::Damaged;
            break;
        }
        default:
            break;
        }
    }
    // The sheet ended while a formula still waited for its text. EOF leaves the loop before the
    // check at its top, so the test is needed here too.
    if (stringPending)
        return BiffFault::Damaged;
    cells.finish();
    return BiffFault::None;
}

} // namespace platform::xls
