/*
 * Turns sheets of text into the bytes of an Excel 97-2003 workbook, built in memory as a run of
 * typed records. addSheet checks a sheet against the format's limits and keeps it in sheets_.
 * workbookBytes then passes over those sheets twice: first to number the distinct texts, then to
 * write the global records followed by a block of records for each sheet. Both passes ask
 * isPlainNumber whether a cell is a number, and their answers have to agree. The finished stream
 * is wrapped by writeCompoundFile and put on disk by save.
 */
#include "xls_workbook.h"

#include "platform/xls/compound_file.h"

#include "platform/core/file_io.h"
#include "platform/core/numtext.h"

#include <QHash>
#include <QtEndian>
#include <cstring>

namespace platform::xls {

namespace {

// The largest body a BIFF8 record may have. Only the string table can outgrow it, so sharedStrings
// is the one place that splits its data.
constexpr int kMaxRecordData = 8224;
constexpr uint16_t kCellXf = 15; // the first cell format after the 15 style formats

// An append-only buffer that writes every number little-endian, whatever the byte order of the
// machine, because the file format fixes that order.
class Bytes {
public:
    QByteArray data;
    void u8(uint8_t v) { data.append(char(v)); }
    void u16(uint16_t v)
    {
        char b[2];
        qToLittleEndian(v, b);
        data.append(b, 2);
    }
    void u32(uint32_t v)
    {
        char b[4];
        qToLittleEndian(v, b);
        data.append(b, 4);
    }
    void f64(double v)
    {
        uint64_t bits;
        // Copies the bits of the double into an integer without converting the value, so the byte
        // order can be set on the integer.
        std::memcpy(&bits, &v, 8);
        char b[8];
        qToLittleEndian(bits, b);
        data.append(b, 8);
    }
    void utf16(const QString& s)
    {
        for (QChar c : s)
            u16(c.unicode());
    }
    void raw(const char* p, int n) { data.append(p, n); }
};

// Puts the 4-byte header, type then body length, in front of the body. The length field has 16
// bits and nothing is split here, so the caller must keep the body within kMaxRecordData.
void record(Bytes& out, uint16_t type, const QByteArray& body)
{
    out.u16(type);
    out.u16(uint16_t(body.size()));
    out.data.append(body);
}

// A sheet name or font name: 8-bit length, always stored as UTF-16.
QByteArray shortString(const QString& s)
{
    Bytes b;
    // The length counts UTF-16 units and has one byte; addSheet's limit of 31 keeps sheet names
    // well inside it. The 1 that follows marks 16-bit characters.
    b.u8(uint8_t(s.size()));
    b.u8(1);
    b.utf16(s);
    return b.data;
}

// A text counts as a number only if formatting the parsed value gives the very same text back.
// "1.5" can be stored as a number, while "007" stays a string because 7 would lose its zeros.
// *value is written only on success.
bool isPlainNumber(const QString& text, double* value)
{
    if (text.isEmpty() || text.size() > 24)
        return false;
    bool ok = false;
    const double v = parseDouble(text, &ok);
    if (!ok || formatShortest(v) != text)
        return false;
    *value = v;
    return true;
}

// The shared string table split over SST and CONTINUE records. A string's
// header never splits; its characters may, and a continued part starts with
// its option byte again.
void sharedStrings(Bytes& out, const QStringList& strings, uint32_t total)
{
    // Each entry is the body of one record. The first starts with 8 bytes of counts: all string
    // cells, then distinct strings.
    std::vector<QByteArray> records(1);
    {
        Bytes head;
        head.u32(total);
        head.u32(uint32_t(strings.size()));
        records[0] = head.data;
    }
    auto room = [&] { return kMaxRecordData - int(records.back().size()); };
    for (const QString& s : strings) {
        // Keeps the 3-byte header together with at least one character. With 4 bytes left, a
        // non-empty string moves to a new record, while an empty one still fits.
        if (room() < 3 + (s.isEmpty() ? 0 : 2))
            records.emplace_back();
        Bytes h;
        h.u16(uint16_t(s.size()));
        h.u8(1);
        records.back().append(h.data);
        int done = 0;
        while (done < s.size()) {
            // Whole UTF-16 units only, so an odd last byte stays unused. A string of 10000 units
            // at the start of the table has 8224 - 8 - 3 = 8213 bytes, which take 4106 units; the
            // next record has 8223 bytes after its option byte and takes 4111, and a third takes
            // the remaining 1783.
            int fit = room() / 2;
            if (fit == 0) {
                records.emplace_back();
                records.back().append(char(1));
                fit = room() / 2;
            }
            const int n = std::min<int>(fit, int(s.size()) - done);
            Bytes chars;
            chars.utf16(s.mid(done, n));
            records.back().append(chars.data);
            done += n;
        }
    }
    // The first body goes out as SST and the later ones as CONTINUE, which a reader joins to the
    // record before them, so nothing may be written in between.
    for (size_t i = 0; i < records.size(); ++i)
        record(out, i == 0 ? 0x00FC : 0x003C, records[i]);
}

// The body of the record that opens each part of the stream. The caller passes 0x0005 for the
// workbook globals and 0x0010 for a worksheet.
QByteArray bof(uint16_t kind)
{
    Bytes b;
    b.u16(0x0600);
    b.u16(kind);
    b.u16(0x0DBB);
    b.u16(0x07CC);
    b.u32(0);
    b.u32(0x06);
    return b.data;
}

} // namespace

// Stores the sheet only after all checks have passed, so a refused sheet leaves the writer
// unchanged. The error pointer may be null.
bool Writer::addSheet(const Sheet& sheet, QString* error)
{
    auto fail = [&](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    static const QString forbidden = QStringLiteral(":\\/?*[]");
    if (sheet.name.isEmpty() || sheet.name.size() > 31)
        return fail(QStringLiteral("Tên trang \"") + sheet.name + QStringLiteral("\" phải có từ 1 đến 31 ký tự"));
    for (QChar c : sheet.name)
        if (forbidden.contains(c))
            return fail(QStringLiteral("Tên trang \"") + sheet.name + QStringLiteral("\" có ký tự không cho phép"));
    // Excel does not tell sheet names apart by case, so "Data" and "data" clash.
    for (const Sheet& s : sheets_)
        if (s.name.compare(sheet.name, Qt::CaseInsensitive) == 0)
            return fail(QStringLiteral("Trang \"") + sheet.name + QStringLiteral("\" đã có trong tệp"));
    if (int(sheet.rows.size()) > kMaxRows)
        return fail(QStringLiteral("Bảng có %1 dòng; tệp Excel 97-2003 chỉ chứa được %2 dòng")
                        .arg(sheet.rows.size())
                        .arg(kMaxRows));
    // Empty cells past the last column are accepted; workbookBytes stops at kMaxColumns and never
    // reaches them.
    for (const QStringList& r : sheet.rows)
        for (int c = kMaxColumns; c < r.size(); ++c)
            if (!r[c].isEmpty())
                return fail(QStringLiteral("Bảng có hơn %1 cột; tệp Excel 97-2003 chỉ chứa được %1 cột").arg(kMaxColumns));
    // This limit also keeps every string length within the 16-bit field that sharedStrings writes.
    for (const QStringList& r : sheet.rows)
        for (const QString& t : r)
            if (t.size() > 32767)
                return fail(QStringLiteral("Một ô có hơn 32767 ký tự, quá giới hạn của tệp Excel 97-2003"));
    sheets_.push_back(sheet);
    return true;
}

QByteArray Writer::workbookBytes() const
{
    // Shared strings of all sheets.
    QStringList strings;
    // Maps a text to its position in strings. Repeated texts share one entry but still count in
    // total: cells A, B, A give a total of 3, two strings and the indexes 0, 1, 0.
    QHash<QString, uint32_t> index;
    uint32_t total = 0;
    for (const Sheet& s : sheets_)
        for (const QStringList& r : s.rows)
            for (const QString& t : r) {
                double v;
                if (t.isEmpty() || isPlainNumber(t, &v))
                    continue;
                ++total;
                if (!index.contains(t)) {
                    index.insert(t, uint32_t(strings.size()));
                    strings.append(t);
                }
            }

    // A workbook must hold at least one sheet, so an empty writer yields a blank Sheet1. The work
    // is done on a copy because the method is const.
    std::vector<Sheet> sheets = sheets_;
    if (sheets.empty())
        sheets.push_back(Sheet{QStringLiteral("Sheet1"), {}});

    Bytes g;
    record(g, 0x0809, bof(0x0005));
    {
        Bytes b;
        b.u16(1200); // UTF-16
        record(g, 0x0042, b.data);
    }
    {
        Bytes b;
        for (uint16_t v : {0, 0, 0x4000, 0x2000, 0x38, 0, 0, 1, 0x258})
            b.u16(v);
        record(g, 0x003D, b.data);
    }
    for (int i = 0; i < 5; ++i) {
        Bytes b;
        // The height is in twentieths of a point, so 200 is 10 points; the 400 below is normal
        // weight.
        b.u16(200);
        b.u16(0);
        b.u16(0x7FFF);
        b.u16(400);
        b.u16(0);
        b.u8(0);
        b.u8(0);
        b.u8(0);
        b.u8(0);
        b.data.append(shortString(QStringLiteral("Arial")));
        record(g, 0x0031, b.data);
    }
    static const unsigned char styleXf[20] = {0, 0, 0, 0, 0xF5, 0xFF, 0x20, 0, 0, 0xF4, 0, 0, 0, 0, 0, 0, 0, 0, 0xC0, 0x20};
    static const unsigned char cellXf[20] = {0, 0, 0, 0, 0x01, 0x00, 0x20, 0, 0, 0x00, 0, 0, 0, 0, 0, 0, 0, 0, 0xC0, 0x20};
    // The fifteen style formats take indexes 0 to 14, which puts the single cell format at
    // kCellXf. Another format added before it would shift that index.
    for (int i = 0; i < 15; ++i)
        record(g, 0x00E0, QByteArray(reinterpret_cast<const char*>(styleXf), 20));
    record(g, 0x00E0, QByteArray(reinterpret_cast<const char*>(cellXf), 20));
    {
        Bytes b;
        b.u16(0x8000);
        b.u8(0);
        b.u8(0xFF);
        record(g, 0x0293, b.data);
    }
    std::vector<int> sheetOffsetAt;
    for (const Sheet& s : sheets) {
        Bytes b;
        // The position of the field to patch: the record starts at the current end of g and its
        // body 4 bytes later. It is kept as an offset because appending may move the buffer.
        sheetOffsetAt.push_back(int(g.data.size()) + 4);
        b.u32(0); // patched below
        b.u8(0);
        b.u8(0);
        b.data.append(shortString(s.name));
        record(g, 0x0085, b.data);
    }
    sharedStrings(g, strings, total);
    record(g, 0x000A, {});

    for (size_t si = 0; si < sheets.size(); ++si) {
        const Sheet& s = sheets[si];
        // The stream now ends exactly where this sheet's opening record will start, so the patch
        // has to come before that record is appended.
        qToLittleEndian(uint32_t(g.data.size()), g.data.data() + sheetOffsetAt[si]);
        record(g, 0x0809, bof(0x0010));
        // Both stay -1 on a sheet without content. The dimensions are written as one past the last
        // used index, so such a sheet gets 0 and 0, and its cell loop below does not run.
        int lastRow = -1, lastCol = -1;
        for (int r = 0; r < int(s.rows.size()); ++r)
            for (int c = 0; c < std::min<int>(kMaxColumns, int(s.rows[r].size())); ++c)
                if (!s.rows[r][c].isEmpty()) {
                    lastRow = std::max(lastRow, r);
                    lastCol = std::max(lastCol, c);
                }
        {
            Bytes b;
            b.u32(0);
            b.u32(uint32_t(lastRow + 1));
            b.u16(0);
            b.u16(uint16_t(lastCol + 1));
            b.u16(0);
            record(g, 0x0200, b.data);
        }
        {
            Bytes b;
            // The two values differ in bit 0x0200, which marks a sheet as selected; only the first
            // sheet has it.
            b.u16(si == 0 ? 0x06B6 : 0x04B6);
            b.u16(0);
            b.u16(0);
            b.u16(0x40);
            b.u16(0);
            b.u16(0);
            b.u16(0);
            b.u32(0);
            record(g, 0x023E, b.data);
        }
        for (int r = 0; r <= lastRow; ++r)
            for (int c = 0; c < std::min<int>(kMaxColumns, int(s.rows[r].size())); ++c) {
                const QString& t = s.rows[r][c];
                if (t.isEmpty())
                    continue;
                Bytes b;
                b.u16(uint16_t(r));
                b.u16(uint16_t(c));
                b.u16(kCellXf);
                double v;
                // Must give the same answer as in the first pass. A text missing from index would
                // get 0 from value() and show the first shared string.
                if (isPlainNumber(t, &v)) {
                    b.f64(v);
                    record(g, 0x0203, b.data);
                } else {
                    b.u32(index.value(t));
                    record(g, 0x00FD, b.data);
                }
            }
        record(g, 0x000A, {});
    }
    // Streams under 4096 bytes would belong in the mini stream; padding keeps
    // the document to one stream kind.
    if (g.data.size() < 4096)
        g.data.append(QByteArray(4096 - g.data.size(), '\0'));
    return writeCompoundFile(QStringLiteral("Workbook"), g.data);
}

bool Writer::save(const QString& path, QString* error) const
{
    return writeFileAtomically(path, workbookBytes(), error);
}

} // namespace platform::xls
