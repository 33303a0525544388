#include "datum/exchange/xml_support.h"

#include "platform/core/encoding.h"
#include "platform/core/errors.h"
#include "platform/core/file_io.h"

#include <QDir>

#include <limits>
#include <QFileInfo>
#include <QSaveFile>
#include <QSet>
#include <QUrl>

#include <QRegularExpression>
#include <QStringDecoder>

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <optional>


namespace datum::exchange::detail {

namespace {

constexpr int kListedProblems = 50;

QString fileLabel(const QString& fileName)
{
    return fileName.isEmpty() ? QStringLiteral("Tệp") : QStringLiteral("Tệp \"%1\"").arg(fileName);
}

QString statusText(pugi::xml_parse_status status)
{
    switch (status) {
    case pugi::status_out_of_memory: return QStringLiteral("không đủ bộ nhớ");
    case pugi::status_unrecognized_tag: return QStringLiteral("thẻ không nhận ra");
    case pugi::status_bad_pi: return QStringLiteral("chỉ dẫn xử lý hỏng");
    case pugi::status_bad_comment: return QStringLiteral("chú thích hỏng");
    case pugi::status_bad_cdata: return QStringLiteral("đoạn CDATA hỏng");
    case pugi::status_bad_doctype: return QStringLiteral("khai báo DOCTYPE hỏng");
    case pugi::status_bad_pcdata: return QStringLiteral("nội dung văn bản hỏng");
    case pugi::status_bad_start_element: return QStringLiteral("thẻ mở hỏng");
    case pugi::status_bad_attribute: return QStringLiteral("thuộc tính hỏng");
    case pugi::status_bad_end_element: return QStringLiteral("thẻ đóng hỏng");
    case pugi::status_end_element_mismatch:
        return QStringLiteral("thẻ đóng không khớp với thẻ mở (tệp có thể bị cắt cụt)");
    case pugi::status_append_invalid_root:
    case pugi::status_no_document_element: return QStringLiteral("tệp trống hoặc không có phần tử gốc");
    default: return QStringLiteral("lỗi đọc XML");
    }
}

// The encoding an XML declaration names, or empty.
QByteArray declaredEncoding(QByteArrayView bytes)
{
    const QByteArrayView head = bytes.first(std::min<qsizetype>(bytes.size(), 256));
    if (!head.startsWith("<?xml"))
        return {};
    static const QRegularExpression pattern(QStringLiteral("^<\\?xml[^>]*?encoding\\s*=\\s*[\"']([A-Za-z0-9._:-]+)[\"']"));
    const auto match = pattern.match(QString::fromLatin1(head.data(), head.size()));
    return match.hasMatch() ? match.captured(1).toLatin1() : QByteArray();
}

// The bytes as UTF-8 text: a view of `bytes` when they already are, else
// the decoded text kept in `decoded`.
QByteArrayView decodeToUtf8(QByteArrayView bytes, QByteArray& decoded)
{
    platform::TextEncoding bom;
    int markLength = 0;
    if (platform::detectByteOrderMark(bytes, &bom, &markLength)) {
        if (bom == platform::TextEncoding::Utf8Bom)
            return bytes.sliced(markLength);
        decoded = platform::decodeAs(bytes, bom).toUtf8();
        return decoded;
    }
    if (platform::isValidUtf8(bytes))
        return bytes;
    const QByteArray declared = declaredEncoding(bytes);
    if (!declared.isEmpty() && declared.compare("utf-8", Qt::CaseInsensitive) != 0) {
        QStringDecoder decoder(declared.constData());
        if (decoder.isValid()) {
            const QString text = decoder(bytes);
            if (!decoder.hasError()) {
                decoded = text.toUtf8();
                return decoded;
            }
        }
    }
    decoded = platform::decodeLegacy(bytes).toUtf8();
    return decoded;
}

// Characters in [from, to) of a text, counting UTF-8 sequences once.
qsizetype charactersIn(QByteArrayView text, qsizetype from, qsizetype to)
{
    qsizetype n = 0;
    for (qsizetype i = std::max<qsizetype>(from, 0); i < to && i < text.size(); ++i)
        if ((uchar(text[i]) & 0xC0) != 0x80)
            ++n;
    return n;
}

} // namespace

void checkSize(qint64 size, const QString& fileName, const TReadLimits& limits)
{
    if (size > limits.maxBytes)
        platform::fail(QStringLiteral("%1 quá lớn để đọc: %2 MB (tối đa %3 MB).")
                           .arg(fileLabel(fileName))
                           .arg(double(size) / (1 << 20), 0, 'f', 1)
                           .arg(double(limits.maxBytes) / (1 << 20), 0, 'f', 1));
}

namespace {

void checkInputFile(const QString& fn, const TReadLimits& limits)
{
    const QFileInfo info(fn);
    if (!info.exists())
        platform::fail(QStringLiteral("Không tìm thấy tệp \"%1\".").arg(QDir::toNativeSeparators(fn)));
    checkSize(info.size(), info.fileName(), limits);
}

} // namespace

QByteArray readInputFile(const QString& fn, const TReadLimits& limits)
{
    checkInputFile(fn, limits);
    QByteArray bytes;
    QString error;
    if (!platform::readFile(fn, &bytes, &error))
        platform::fail(QStringLiteral("Không đọc được tệp \"%1\": %2").arg(QDir::toNativeSeparators(fn), error));
    return bytes;
}

QByteArray readInputStart(const QString& fn, const TReadLimits& limits, qsizetype count)
{
    checkInputFile(fn, limits);
    QFile file(fn);
    if (!file.open(QIODevice::ReadOnly))
        platform::fail(QStringLiteral("Không đọc được tệp \"%1\": %2").arg(QDir::toNativeSeparators(fn), file.errorString()));
    return file.read(count);
}

namespace {

// True when the bytes are not UTF-8 as they stand (another byte-order mark,
// or bytes that are no UTF-8).
bool needsDecoding(QByteArrayView bytes)
{
    platform::TextEncoding bom;
    int markLength = 0;
    if (platform::detectByteOrderMark(bytes, &bom, &markLength))
        return bom != platform::TextEncoding::Utf8Bom;
    return !platform::isValidUtf8(bytes);
}

bool startsWith(QByteArrayView text, qsizetype at, const char* prefix)
{
    return text.sliced(at).startsWith(QByteArrayView(prefix));
}

qsizetype findFrom(QByteArrayView text, qsizetype at, const char* what)
{
    return text.indexOf(QByteArrayView(what), at);
}

bool isXmlBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// The end of a markup that is no element ("<!--", "<![CDATA[", "<?", "<!")
// starting at `at`: the offset after it, -1 when it is not closed, with its
// status; 0 when the markup at `at` is an element's tag.
qsizetype skipOtherMarkup(QByteArrayView text, qsizetype at, pugi::xml_parse_status& status)
{
    const auto after = [&](const char* end, pugi::xml_parse_status bad) -> qsizetype {
        const qsizetype e = findFrom(text, at + 2, end);
        status = bad;
        return e < 0 ? -1 : e + qsizetype(std::strlen(end));
    };
    if (startsWith(text, at, "<!--"))
        return after("-->", pugi::status_bad_comment);
    if (startsWith(text, at, "<![CDATA["))
        return after("]]>", pugi::status_bad_cdata);
    if (startsWith(text, at, "<?"))
        return after("?>", pugi::status_bad_pi);
    if (startsWith(text, at, "<!")) {
        // A document type, with its internal subset and quoted texts.
        status = pugi::status_bad_doctype;
        int brackets = 0;
        for (qsizetype i = at + 2; i < text.size(); ++i) {
            const char c = text[i];
            if (c == '"' || c == '\'') {
                const qsizetype q = text.indexOf(c, i + 1);
                if (q < 0)
                    return -1;
                i = q;
            } else if (c == '[') {
                ++brackets;
            } else if (c == ']') {
                --brackets;
            } else if (c == '>' && brackets <= 0) {
                return i + 1;
            }
        }
        return -1;
    }
    return 0;
}

// The '>' that ends the tag opened at `at`, quoted attribute values passed
// over; -1 when the text ends first.
qsizetype tagEnd(QByteArrayView text, qsizetype at)
{
    for (qsizetype i = at + 1; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '"' || c == '\'') {
            const qsizetype q = text.indexOf(c, i + 1);
            if (q < 0)
                return -1;
            i = q;
        } else if (c == '>') {
            return i;
        }
    }
    return -1;
}

std::string_view localOf(std::string_view name)
{
    const size_t colon = name.rfind(':');
    return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

} // namespace

void TextPlaces::clear()
{
    std::vector<quint64>().swap(feeds_);
    std::vector<quint64>().swap(cont_);
    std::vector<quint32>().swap(feedCounts_);
    std::vector<quint32>().swap(contCounts_);
    size_ = 0;
}

void TextPlaces::note(const char* text, qsizetype size)
{
    // the rooms of the stretch before are used again (items one after another)
    cont_.clear();
    contCounts_.clear();
    size_ = size;
    const size_t words = size_t(size + 63) / 64;
    feeds_.assign(words, 0);
    feedCounts_.assign(words / 8 + 1, 0);
    quint32 feedsSoFar = 0, contSoFar = 0;
    for (size_t w = 0; w < words; ++w) {
        if (w % 8 == 0) {
            feedCounts_[w / 8] = feedsSoFar;
            if (!cont_.empty())
                contCounts_[w / 8] = contSoFar;
        }
        const uchar* b = reinterpret_cast<const uchar*>(text) + w * 64;
        const int n = int(std::min<qsizetype>(64, size - qsizetype(w) * 64));
        quint64 f = 0, c = 0;
        for (int j = 0; j < n; ++j) {
            f |= quint64(b[j] == '\n') << j;
            c |= quint64((b[j] & 0xC0) == 0x80) << j;
        }
        feeds_[w] = f;
        feedsSoFar += quint32(std::popcount(f));
        if (c != 0 && cont_.empty()) {
            // the first character of more than one byte: its bits from here on
            cont_.assign(words, 0);
            contCounts_.assign(words / 8 + 1, 0);
        }
        if (!cont_.empty()) {
            cont_[w] = c;
            contSoFar += quint32(std::popcount(c));
        }
    }
    // the counts of a last block begun at the end
    if (words % 8 == 0) {
        feedCounts_[words / 8] = feedsSoFar;
        if (!cont_.empty())
            contCounts_[words / 8] = contSoFar;
    }
}

qsizetype TextPlaces::rank(const std::vector<quint64>& bits, const std::vector<quint32>& counts, qsizetype at)
{
    at = std::clamp<qsizetype>(at, 0, qsizetype(bits.size()) * 64);
    const size_t word = size_t(at / 64);
    qsizetype r = counts[word / 8];
    for (size_t w = word / 8 * 8; w < word; ++w)
        r += std::popcount(bits[w]);
    if (at % 64)
        r += std::popcount(bits[word] & ((quint64(1) << (at % 64)) - 1));
    return r;
}

qsizetype TextPlaces::lastFeed(qsizetype at) const
{
    at = std::clamp<qsizetype>(at, 0, size_);
    if (at == 0)
        return -1;
    qsizetype w = (at - 1) / 64;
    quint64 bits = feeds_[size_t(w)];
    if ((at % 64) != 0)
        bits &= (quint64(1) << (at % 64)) - 1;
    for (;;) {
        if (bits)
            return w * 64 + 63 - std::countl_zero(bits);
        if (--w < 0)
            return -1;
        bits = feeds_[size_t(w)];
    }
}

XmlInput::XmlInput(QByteArrayView bytes, const QString& fileName, const TReadLimits& limits, XmlReading reading)
    : fileName_(fileName), limits_(limits)
{
    if (reading == XmlReading::Tree || needsDecoding(bytes))
        checkSize(bytes.size(), fileName, limits);
    text_ = decodeToUtf8(bytes, decoded_);
    items_ = reading == XmlReading::Items;
    if (items_)
        return;
    parseTree();
}

void XmlInput::notePlaces(qsizetype from, qsizetype to)
{
    // the line and the characters before `from`, counted on the text as it stands
    placesLine_ = lineAt(from);
    placesColumn_ = columnAt(from) - 1;
    placesFrom_ = from;
    placesTo_ = to;
    places_.note(text_.data() + from, to - from);
}

void XmlInput::parseGivenOver(QByteArray&& bytes)
{
    checkSize(bytes.size(), fileName_, limits_);
    given_ = std::move(bytes);
    text_ = decodeToUtf8(given_, decoded_);
    if (!decoded_.isEmpty())
        given_ = QByteArray();  // the decoded copy is the text
    if (text_.isEmpty() || quint64(text_.size()) >= std::numeric_limits<quint32>::max()) {
        // Nothing to parse where it lies, or places this far not counted:
        // the parser takes a copy and the text stays.
        parseTree();
        return;
    }
    QByteArray& buffer = decoded_.isEmpty() ? given_ : decoded_;
    const qsizetype skip = text_.data() - buffer.constData();  // a byte-order mark
    char* const at = buffer.data() + skip;
    text_ = QByteArrayView(at, text_.size());
    const qsizetype n = text_.size();
    // The parser rewrites nothing before the first markup: the places are
    // noted from there on (none for a text of blanks alone).
    const char* lt = static_cast<const char*>(std::memchr(at, '<', size_t(n)));
    notePlaces(lt ? lt - at : n, n);
    // Parsed with the NUL that ends the buffer as its last character, as the
    // parser's own copy ends: a text cut short is refused as in memory.
    const pugi::xml_parse_result result =
        document_.load_buffer_inplace(at, size_t(n) + 1, pugi::parse_default, pugi::encoding_utf8);
    if (!result)
        refuse(result.status, std::min<qsizetype>(qsizetype(result.offset), n));
    textLetGo_ = true;
}

XmlInput::XmlInput(QByteArray&& bytes, const QString& fileName, const TReadLimits& limits, XmlReading reading)
    : fileName_(fileName), limits_(limits)
{
    if (reading == XmlReading::Tree) {
        parseGivenOver(std::move(bytes));
        return;
    }
    if (needsDecoding(bytes))
        checkSize(bytes.size(), fileName, limits);
    given_ = std::move(bytes);
    text_ = decodeToUtf8(given_, decoded_);
    if (!decoded_.isEmpty())
        given_ = QByteArray();  // the decoded copy is the text
    items_ = true;
    QByteArray& buffer = decoded_.isEmpty() ? given_ : decoded_;
    if (text_.isEmpty() || quint64(text_.size()) >= std::numeric_limits<quint32>::max())
        return;  // items copied as they are parsed
    const qsizetype skip = text_.data() - buffer.constData();  // a byte-order mark
    inPlace_ = buffer.data() + skip;
    text_ = QByteArrayView(inPlace_, text_.size());
}

void XmlInput::parseTree()
{
    // Default options: no DOCTYPE node, no entity beyond the five of XML and
    // character references; the parser itself does not recurse. The parser
    // works on its own copy, so line numbers are counted on the text as read.
    const pugi::xml_parse_result result =
        document_.load_buffer(text_.data(), size_t(text_.size()), pugi::parse_default, pugi::encoding_utf8);
    if (!result)
        refuse(result.status, qsizetype(result.offset));
}

void XmlInput::refuse(pugi::xml_parse_status status, qsizetype at)
{
    if (stream_) {
        // The line and column on the file as it was read: the window may
        // hold items the parser has rewritten.
        int line = 1, column = 1;
        readRest(std::clamp<qsizetype>(at, 0, text_.size()), &line, &column);
        platform::fail(QStringLiteral("%1 không phải XML hợp lệ: %2 ở dòng %3, cột %4.")
                           .arg(fileLabel(fileName_), statusText(status))
                           .arg(line)
                           .arg(column));
    }
    const qsizetype offset = std::clamp<qsizetype>(at, 0, text_.size());
    platform::fail(QStringLiteral("%1 không phải XML hợp lệ: %2 ở dòng %3, cột %4.")
                       .arg(fileLabel(fileName_), statusText(status))
                       .arg(lineAt(offset))
                       .arg(columnAt(offset)));
}

void XmlInput::forEachItem(const std::vector<std::string_view>& names,
                           const std::function<void(const pugi::xml_node&)>& visit)
{
    QByteArrayView text = text_;
    qsizetype n = text.size();
    std::vector<std::string> open;  // the elements around, outside any item
    bool anyElement = false;
    qsizetype pos = 0;
    // A file read through a window: what the markup at `from` needs lies
    // beyond the window, which moves on to keep it and read more.
    const auto readOn = [&](qsizetype from) {
        const qsizetype moved = refill(from);
        pos = std::max<qsizetype>(pos - moved, 0);  // nothing but text lay between pos and `from`
        text = text_;
        n = text.size();
    };
    for (;;) {
        const qsizetype lt = text.indexOf('<', pos);
        if (lt < 0) {
            if (more()) {
                readOn(std::max<qsizetype>(0, std::min(pos, n - 1)));  // the last character stays, for a message at the end
                continue;
            }
            break;
        }
        // Room to tell the markup at lt from the others ("<![CDATA[").
        if (n - lt < 16 && more()) {
            readOn(lt);
            continue;
        }
        pugi::xml_parse_status status = pugi::status_ok;
        if (const qsizetype skipped = skipOtherMarkup(text, lt, status)) {
            if (skipped < 0 && more()) {
                readOn(lt);
                continue;
            }
            checkMarkup(lt, skipped < 0 ? n : skipped, !open.empty(), false, skipped >= 0);
            if (skipped < 0)
                refuse(status, lt);
            pos = skipped;
            continue;
        }
        if (startsWith(text, lt, "</")) {
            const qsizetype gt = text.indexOf('>', lt);
            if (gt < 0 && more()) {
                readOn(lt);
                continue;
            }
            if (gt < 0)
                refuse(pugi::status_bad_end_element, lt);
            std::string_view name(text.data() + lt + 2, size_t(gt - lt - 2));
            while (!name.empty() && isXmlBlank(name.back()))
                name.remove_suffix(1);
            if (open.empty() || open.back() != name)
                refuse(pugi::status_end_element_mismatch, lt + 2);
            open.pop_back();
            pos = gt + 1;
            continue;
        }
        const qsizetype gt = tagEnd(text, lt);
        if (gt < 0 && more()) {
            readOn(lt);
            continue;
        }
        qsizetype nameEnd = lt + 1;
        while (nameEnd < n && !isXmlBlank(text[nameEnd]) && text[nameEnd] != '/' && text[nameEnd] != '>')
            ++nameEnd;
        if (nameEnd == lt + 1)
            refuse(pugi::status_unrecognized_tag, lt + 1);
        const std::string_view name(text.data() + lt + 1, size_t(nameEnd - lt - 1));
        if (gt < 0) {
            checkMarkup(lt, n, !open.empty(), false, false);
            refuse(pugi::status_bad_start_element, lt);
        }
        anyElement = true;
        const bool empty = text[gt - 1] == '/';
        if (std::find(names.begin(), names.end(), localOf(name)) == names.end()) {
            checkMarkup(lt, gt + 1, !open.empty(), !empty, true);
            if (!empty)
                open.emplace_back(name);
            pos = gt + 1;
            continue;
        }
        // The item runs to the end tag that closes it; the parser checks what lies between.
        qsizetype end = gt + 1;
        bool closed = true;  // the item ends with its end tag, not with the text
        if (!empty) {
            int depth = 1;
            end = n;  // unless its end tag comes
            closed = false;
            for (qsizetype i = gt + 1; depth > 0;) {
                const qsizetype l = text.indexOf('<', i);
                if (l < 0)
                    break;
                if (const qsizetype skipped = skipOtherMarkup(text, l, status)) {
                    if (skipped < 0)
                        break;
                    i = skipped;
                    continue;
                }
                const qsizetype g = tagEnd(text, l);
                if (g < 0)
                    break;
                if (text[l + 1] == '/')
                    --depth;
                else if (text[g - 1] != '/')
                    ++depth;
                i = g + 1;
                if (depth == 0) {
                    end = i;
                    closed = true;
                }
            }
            if (!closed && more()) {
                readOn(lt);
                continue;
            }
        }
        if (end - lt > limits_.maxBytes)
            tooLarge(lt, end);
        base_ = lt;
        pugi::xml_parse_result result;
        // The parser reads the last character it is given apart, and its own
        // copy of an item ends in a NUL after it: an item parsed where it
        // lies is given a NUL after its last byte (the buffer's own at the
        // text's end, else the next byte's place, put back once the item is
        // read), so it is read and refused as the same bytes in memory are,
        // a NUL inside it or a cut at the end of the text included.
        struct PutBack {
            char* at = nullptr;
            char kept = 0;
            ~PutBack()
            {
                if (at)
                    *at = kept;
            }
        } after;
        if (inPlace_) {
            notePlaces(lt, end);
            if (end < n) {
                after.at = inPlace_ + end;
                after.kept = *after.at;
                *after.at = 0;
            }
            result = document_.load_buffer_inplace(inPlace_ + lt, size_t(end - lt) + 1, pugi::parse_default,
                                                   pugi::encoding_utf8);
        } else {
            result = document_.load_buffer(text.data() + lt, size_t(end - lt), pugi::parse_default, pugi::encoding_utf8);
        }
        if (!result)
            refuse(result.status, std::min<qsizetype>(lt + qsizetype(result.offset), end));
        visit(document_.document_element());
        document_.reset();
        base_ = 0;
        pos = end;
        if (inPlace_) {
            // Past the item: the lines and characters are counted on from its
            // end (its places stay for what is asked inside it).
            const int line = lineAt(end);
            const qsizetype column = columnAt(end) - 1;
            lineOffset_ = end;
            line_ = line;
            lineColumn_ = column;
            columnKnown_ = true;
        }
    }
    // Where the parser of a whole document points: the last character.
    if (!open.empty())
        refuse(pugi::status_end_element_mismatch, std::max<qsizetype>(n - 1, 0));
    if (!anyElement)
        refuse(pugi::status_no_document_element, std::max<qsizetype>(n - 1, 0));
}

void XmlInput::tooLarge(qsizetype from, qsizetype to)
{
    if (stream_)
        readRest(from, nullptr, nullptr);
    qsizetype nameEnd = from + 1;
    while (nameEnd < to && nameEnd - from < 64 && !isXmlBlank(text_[nameEnd]) && text_[nameEnd] != '/' && text_[nameEnd] != '>')
        ++nameEnd;
    platform::fail(QStringLiteral("%1 có phần tử %2> ở dòng %3 quá lớn để đọc: %4 MB (tối đa %5 MB).")
                       .arg(fileLabel(fileName_), QString::fromUtf8(text_.data() + from, nameEnd - from))
                       .arg(lineAt(from))
                       .arg(double(to - from) / (1 << 20), 0, 'f', 1)
                       .arg(double(limits_.maxBytes) / (1 << 20), 0, 'f', 1));
}

void XmlInput::checkMarkup(qsizetype from, qsizetype to, bool inside, bool startTag, bool complete)
{
    // The markup alone, inside an element when it stands in one, a start tag
    // closed at once; markup that does not end is looked at up to the limit.
    if (to - from > limits_.maxBytes) {
        if (complete)
            tooLarge(from, to);
        to = from + qsizetype(limits_.maxBytes);
    }
    std::string piece;
    piece.reserve(size_t(to - from) + 8);
    if (inside)
        piece += "<_>";
    if (startTag) {
        piece.append(text_.data() + from, size_t(to - from - 1));
        piece += "/>";
    } else {
        piece.append(text_.data() + from, size_t(to - from));
    }
    if (inside)
        piece += "</_>";
    pugi::xml_document alone;
    const pugi::xml_parse_result result = alone.load_buffer(piece.data(), piece.size(), pugi::parse_default, pugi::encoding_utf8);
    if (result || result.status == pugi::status_no_document_element)
        return;
    const qsizetype at = qsizetype(result.offset) - (inside ? 3 : 0);
    refuse(result.status, std::clamp<qsizetype>(from + at, from, to));
}

int XmlInput::lineAt(qsizetype offset) const
{
    if (inPlaces(offset))
        return placesLine_ + int(places_.feeds(offset - placesFrom_));
    offset = std::clamp<qsizetype>(offset, 0, text_.size());
    const char* const t = text_.data();
    if (offset >= lineOffset_) {
        const char* const from = t + lineOffset_;
        const char* const to = t + offset;
        const qsizetype feeds = qsizetype(std::count(from, to, '\n'));
        line_ += int(feeds);
        if (feeds > 0) {
            const char* last = to;
            while (last[-1] != '\n')
                --last;
            lineColumn_ = charactersIn(text_, last - t, offset);
            columnKnown_ = true;
        } else {
            lineColumn_ += charactersIn(text_, lineOffset_, offset);
        }
    } else {
        line_ -= int(std::count(t + offset, t + lineOffset_, '\n'));
        columnKnown_ = false;
    }
    lineOffset_ = offset;
    return line_;
}

int XmlInput::columnAt(qsizetype offset) const
{
    if (inPlaces(offset)) {
        const qsizetype at = offset - placesFrom_;
        const qsizetype feed = places_.lastFeed(at);
        if (feed >= 0)
            return 1 + int(at - feed - 1 - places_.continuing(feed + 1, at));
        return 1 + int(placesColumn_ + at - places_.continuing(0, at));
    }
    lineAt(offset);
    if (columnKnown_)
        return 1 + int(lineColumn_);
    offset = std::clamp<qsizetype>(offset, 0, text_.size());
    const qsizetype start = offset == 0 ? 0 : text_.first(offset).lastIndexOf('\n') + 1;
    return 1 + int(charactersIn(text_, start, offset));
}

int XmlInput::lineOf(const pugi::xml_node& node) const
{
    const ptrdiff_t offset = node.offset_debug();
    if (offset < 0)
        return 0;
    return lineAt(base_ + qsizetype(offset));
}

void XmlInput::problem(const pugi::xml_node& node, const QString& text)
{
    if (problems_.size() < kListedProblems)
        problems_.append(QStringLiteral("Dòng %1: %2").arg(lineOf(node)).arg(text));
    else
        ++unlisted_;
}

QStringList XmlInput::takeProblems()
{
    QStringList list = std::move(problems_);
    if (unlisted_ > 0)
        list.append(QStringLiteral("Và %1 mục khác bị bỏ qua.").arg(unlisted_));
    problems_.clear();
    unlisted_ = 0;
    return list;
}

std::string_view localName(const pugi::xml_node& node)
{
    const std::string_view name = node.name();
    const size_t colon = name.rfind(':');
    return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

pugi::xml_node childNamed(const pugi::xml_node& node, std::string_view name)
{
    for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling())
        if (child.type() == pugi::node_element && localName(child) == name)
            return child;
    return {};
}

std::string rawTextOf(const pugi::xml_node& node)
{
    std::string text;
    for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling())
        if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata)
            text += child.value();
    return text;
}

QString textOf(const pugi::xml_node& node)
{
    const std::string raw = rawTextOf(node);
    return QString::fromUtf8(raw.data(), qsizetype(raw.size())).trimmed();
}

std::string_view trimmed(std::string_view text)
{
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!text.empty() && blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && blank(text.back()))
        text.remove_suffix(1);
    return text;
}

bool readNumber(std::string_view text, double& value)
{
    text = trimmed(text);
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
        if (!text.empty() && (text.front() == '+' || text.front() == '-'))
            return false;
    }
    if (text.empty())
        return false;
    double v = 0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), v, std::chars_format::general);
    if (result.ec != std::errc() || result.ptr != text.data() + text.size() || !std::isfinite(v))
        return false;
    value = v;
    return true;
}

QString escapeXml(const QString& text)
{
    QString out;
    out.reserve(text.size() + 8);
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        const char16_t u = c.unicode();
        switch (u) {
        case u'&': out += QLatin1String("&amp;"); continue;
        case u'<': out += QLatin1String("&lt;"); continue;
        case u'>': out += QLatin1String("&gt;"); continue;
        case u'"': out += QLatin1String("&quot;"); continue;
        default: break;
        }
        if (c.isHighSurrogate() && i + 1 < n && text[i + 1].isLowSurrogate()) {
            out += c;
            out += text[++i];
            continue;
        }
        const bool allowed = (u >= 0x20 || u == u'\t' || u == u'\n' || u == u'\r') && !c.isSurrogate() && u != 0xFFFE
                             && u != 0xFFFF;
        out += allowed ? c : QChar(0xFFFD);
    }
    return out;
}

namespace {

// The member a link names, relative to the folder of the member that holds
// it; empty when it leaves the package or names no member path at all.
QString linkedMember(const QString& from, QString href)
{
    href = href.trimmed();
    const int cut = href.indexOf(u'#');
    if (cut >= 0)
        href.truncate(cut);
    if (href.contains(u'%'))
        href = QUrl::fromPercentEncoding(href.toUtf8());
    if (href.isEmpty() || href.startsWith(u'/') || href.contains(u'\\') || href.contains(u':'))
        return {};
    QStringList parts = from.split(u'/');
    parts.removeLast();
    for (const QString& p : href.split(u'/')) {
        if (p.isEmpty() || p == QLatin1String("."))
            continue;
        if (p == QLatin1String("..")) {
            if (parts.isEmpty())
                return {};
            parts.removeLast();
            continue;
        }
        parts.push_back(p);
    }
    const QString member = parts.join(u'/');
    return platform::isInnerMemberPath(member) ? member : QString();
}

bool isNetworkAddress(const QString& href)
{
    const int colon = href.indexOf(u':');
    // "C:/x.kml" is a drive, not a scheme; both are outside the package.
    return colon > 1 && !href.left(colon).contains(u'/');
}

} // namespace

void readKmzMembers(const platform::ArchiveReader& archive, const QString& bareName, const QString& label,
                    const TReadLimits& limits, QStringList& problems,
                    const std::function<QStringList(QByteArray&& bytes, const QString& member, bool root)>& readOne)
{
    QString root;
    std::optional<QByteArray> rootBytes;
    for (const QString& member : {QStringLiteral("doc.kml"), bareName + QStringLiteral(".kml")})
        if ((rootBytes = archive.readMemberAtMost(member, limits.maxBytes))) {
            root = member;
            break;
        }
    if (!rootBytes)
        platform::fail(QStringLiteral("Tệp KMZ \"%1\" không có \"doc.kml\" hay \"%2.kml\".").arg(label, bareName));
    QSet<QString> seen{root};
    struct Pending {
        QString member;
        int depth;
    };
    std::vector<Pending> stack{{root, 0}};
    qint64 budget = limits.maxBytes;  // what every member of the package inflates to, together
    bool first = true;
    while (!stack.empty()) {
        const Pending at = stack.back();
        stack.pop_back();
        std::optional<QByteArray> bytes;
        if (first)
            bytes = std::move(rootBytes);
        else if (budget > 0)
            bytes = archive.readInnerMemberAtMost(at.member, budget);
        else
            platform::fail(QStringLiteral("Tệp KMZ \"%1\" quá lớn để đọc: các tệp KML trong đó vượt %2 MB.")
                               .arg(label)
                               .arg(double(limits.maxBytes) / (1 << 20), 0, 'f', 1));
        if (!bytes) {
            problems.push_back(QStringLiteral("%1: bỏ qua liên kết tới \"%2\": tệp nén không có tệp này.").arg(label, at.member));
            continue;
        }
        budget -= bytes->size();
        const QStringList links = readOne(std::move(*bytes), at.member, first);
        bytes.reset();
        first = false;
        // Links are read in the order written: the last pushed is read first.
        for (qsizetype k = links.size() - 1; k >= 0; --k) {
            const QString& href = links[k];
            const QString member = linkedMember(at.member, href);
            QString why;
            if (isNetworkAddress(href.trimmed()))
                why = QStringLiteral("địa chỉ mạng không được mở");
            else if (member.isEmpty())
                why = QStringLiteral("tệp nằm ngoài tệp nén");
            else if (at.depth + 1 > kMaxLinkDepth)
                why = QStringLiteral("liên kết lồng quá %1 mức").arg(kMaxLinkDepth);
            if (!why.isEmpty()) {
                problems.push_back(QStringLiteral("%1: bỏ qua liên kết \"%2\": %3.").arg(label, href.trimmed(), why));
                continue;
            }
            if (seen.contains(member))
                continue;  // read already, or a link back to a member on the way
            seen.insert(member);
            stack.push_back({member, at.depth + 1});
        }
    }
}

// ---- A file read item by item through a window ----------------------------------

struct XmlInput::Stream {
    QFile file;
    QString path;
    qint64 size = 0;       // the file's size when it was opened
    qint64 next = 0;       // where the next read begins
    qint64 textStart = 0;  // after a byte-order mark
    qint64 base = 0;       // the file offset of the window's first byte
    qint64 checked = 0;    // the file is UTF-8 up to here
    std::vector<char> window;
    qsizetype used = 0;    // bytes of the window read
    qsizetype chunk = 0;   // bytes read at a time

    [[noreturn]] void readFailed() const
    {
        platform::fail(QStringLiteral("Không đọc được tệp \"%1\": %2").arg(QDir::toNativeSeparators(path), file.errorString()));
    }
    [[noreturn]] void cutShort(qint64 got) const
    {
        platform::fail(QStringLiteral("Tệp \"%1\" bị cắt ngắn trong khi đọc (còn %2 trong %3 byte): hãy đọc lại khi chương trình khác ghi xong.")
                           .arg(QDir::toNativeSeparators(path))
                           .arg(got)
                           .arg(size));
    }
    // Reads up to `count` more bytes into the window at `used` (room there).
    void read(qsizetype count)
    {
        count = qsizetype(std::min<qint64>(count, size - next));
        while (count > 0) {
            const qint64 got = file.read(window.data() + used, count);
            if (got < 0)
                readFailed();
            if (got == 0)
                cutShort(next);
            used += qsizetype(got);
            next += got;
            count -= qsizetype(got);
        }
        window[size_t(used)] = 0;
    }
    // Checks the window's bytes read since the last check, up to the last
    // character that may go on in the next read (all of them at the end).
    bool checkUtf8()
    {
        const qsizetype from = qsizetype(checked - base);
        qsizetype cut = used;
        if (next < size) {
            qsizetype k = used;
            while (k > from && used - k < 3 && (uchar(window[size_t(k - 1)]) & 0xC0) == 0x80)
                --k;
            if (k > from && uchar(window[size_t(k - 1)]) >= 0xC0)
                cut = k - 1;
        }
        if (cut > from && !platform::isValidUtf8(QByteArrayView(window.data() + from, cut - from)))
            return false;
        checked = base + cut;
        return true;
    }
};


XmlInput::XmlInput(const QString& path, const QString& fileName, const TReadLimits& limits)
    : fileName_(fileName), limits_(limits)
{
    items_ = true;
    stream_ = std::make_unique<Stream>();
    Stream& s = *stream_;
    s.chunk = qsizetype(std::clamp<qint64>(limits.readChunk, 16, qint64(1) << 30));
    s.path = path;
    s.file.setFileName(path);
    if (!QFileInfo::exists(path))
        platform::fail(QStringLiteral("Không tìm thấy tệp \"%1\".").arg(QDir::toNativeSeparators(path)));
    if (!s.file.open(QIODevice::ReadOnly))
        s.readFailed();
    s.size = s.file.size();
    s.window.resize(size_t(std::min<qint64>(s.size, s.chunk)) + 1);
    s.read(qsizetype(s.window.size()) - 1);
    platform::TextEncoding bom;
    int markLength = 0;
    if (platform::detectByteOrderMark(QByteArrayView(s.window.data(), s.used), &bom, &markLength)) {
        if (bom != platform::TextEncoding::Utf8Bom)
            throw NotUtf8{};
        s.textStart = s.base = s.checked = markLength;
        s.used -= markLength;
        std::memmove(s.window.data(), s.window.data() + markLength, size_t(s.used));
        s.window[size_t(s.used)] = 0;
    }
    if (!s.checkUtf8())
        throw NotUtf8{};
    text_ = QByteArrayView(s.window.data(), s.used);
    inPlace_ = s.window.data();
}

XmlInput::~XmlInput() = default;

bool XmlInput::more() const { return stream_ && stream_->next < stream_->size; }

qsizetype XmlInput::windowBytes() const { return stream_ ? qsizetype(stream_->window.capacity()) : 0; }

qsizetype XmlInput::refill(qsizetype keep)
{
    Stream& s = *stream_;
    keep = std::clamp<qsizetype>(keep, 0, s.used);
    // The lines are counted on to `keep` before the bytes before it go.
    if (lineOffset_ < keep)
        lineAt(keep);
    lineOffset_ -= keep;
    // The places of the item read last move with the window; gone with it
    // when its start goes.
    if (placesFrom_ >= 0) {
        placesFrom_ -= keep;
        placesTo_ -= keep;
        if (placesFrom_ < 0) {
            placesFrom_ = placesTo_ = -1;
            places_.clear();
        }
    }
    if (keep > 0)
        std::memmove(s.window.data(), s.window.data() + keep, size_t(s.used - keep));
    s.used -= keep;
    s.base += keep;
    // A chunk more; as much again as the window holds when the markup it
    // holds goes on beyond it, so a long one is read in a few steps.
    const qsizetype more = keep == 0 ? std::max(s.chunk, s.used) : s.chunk;
    const size_t room = size_t(s.used + more) + 1;
    if (s.window.size() < room)
        s.window.resize(std::max(room, s.window.size() + s.window.size() / 2));
    s.read(more);
    if (!s.checkUtf8())
        throw NotUtf8{};
    text_ = QByteArrayView(s.window.data(), s.used);
    inPlace_ = s.window.data();
    return keep;
}

void XmlInput::readRest(qsizetype at, int* line, int* column)
{
    Stream& s = *stream_;
    // Read once more from the start of the text: the bytes not checked yet
    // must be UTF-8 (else the file is decoded whole, and its refusal is
    // that reading's), and the lines and characters before `at` are counted.
    const qint64 target = s.base + at;
    QFile f(s.path);
    if (!f.open(QIODevice::ReadOnly) || !f.seek(s.textStart))
        return;
    std::vector<char> chunk(static_cast<size_t>(s.chunk));
    qint64 pos = s.textStart;
    int lines = 1, characters = 1;
    QByteArray carried;  // the start of a character that goes on in the next read
    while (pos < s.size) {
        const qint64 got = f.read(chunk.data(), std::min<qint64>(s.chunk, s.size - pos));
        if (got <= 0)
            break;
        const char* b = chunk.data();
        for (qint64 k = 0; k < got && pos + k < target; ++k) {
            if (b[k] == '\n') {
                ++lines;
                characters = 1;
            } else if ((uchar(b[k]) & 0xC0) != 0x80) {
                ++characters;
            }
        }
        if (pos + got > s.checked) {
            const qint64 from = std::max<qint64>(pos, s.checked) - pos;
            QByteArray piece = carried + QByteArray(b + from, qsizetype(got - from));
            qsizetype cut = piece.size();
            if (pos + got < s.size) {
                qsizetype k = cut;
                while (k > 0 && cut - k < 3 && (uchar(piece[k - 1]) & 0xC0) == 0x80)
                    --k;
                if (k > 0 && uchar(piece[k - 1]) >= 0xC0)
                    cut = k - 1;
            }
            if (!platform::isValidUtf8(QByteArrayView(piece.constData(), cut)))
                throw NotUtf8{};
            carried = piece.mid(cut);
        }
        pos += got;
    }
    if (line)
        *line = lines;
    if (column)
        *column = characters;
}

InputFile::InputFile(const QString& fn, const TReadLimits& limits) : file_(fn)
{
    const QFileInfo info(fn);
    if (!info.exists())
        platform::fail(QStringLiteral("Không tìm thấy tệp \"%1\".").arg(QDir::toNativeSeparators(fn)));
    if (!file_.open(QIODevice::ReadOnly))
        platform::fail(QStringLiteral("Không đọc được tệp \"%1\": %2").arg(QDir::toNativeSeparators(fn), file_.errorString()));
    const qint64 size = file_.size();
    if (size == 0)
        return;
    if (size <= limits.maxBytes) {
        file_.close();
        held_ = readInputFile(fn, limits);
        bytes_ = held_;
        return;
    }
    // A larger file is read item by item from memory of its own, never from a
    // mapping: a file that another program cuts short while it is read would
    // end the program through a mapping; here it is refused with a message.
    if (size > std::numeric_limits<qsizetype>::max() / 2)
        checkSize(size, info.fileName(), limits);
    held_.resize(qsizetype(size));
    qint64 got = 0;
    while (got < size) {
        const qint64 n = file_.read(held_.data() + got, size - got);
        if (n < 0)
            platform::fail(QStringLiteral("Không đọc được tệp \"%1\": %2").arg(QDir::toNativeSeparators(fn), file_.errorString()));
        if (n == 0)
            platform::fail(QStringLiteral("Tệp \"%1\" bị cắt ngắn trong khi đọc (còn %2 trong %3 byte): hãy đọc lại khi chương trình khác ghi xong.")
                               .arg(QDir::toNativeSeparators(fn))
                               .arg(got)
                               .arg(size));
        got += n;
    }
    file_.close();
    bytes_ = held_;
}

InputFile::~InputFile() = default;

QByteArray InputFile::take()
{
    bytes_ = {};
    return std::move(held_);
}

XmlLines& XmlLines::text(QStringView text)
{
    // escapeXml and the UTF-8 encoding in one pass, with no text between: at
    // most six bytes a code unit ("&quot;").
    const qsizetype n = text.size();
    const size_t start = out_.size();
    out_.resize(start + size_t(n) * 6);
    char* p = out_.data() + start;
    const auto put = [&p](char32_t c) {
        if (c < 0x80) {
            *p++ = char(c);
        } else if (c < 0x800) {
            *p++ = char(0xC0 | (c >> 6));
            *p++ = char(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            *p++ = char(0xE0 | (c >> 12));
            *p++ = char(0x80 | ((c >> 6) & 0x3F));
            *p++ = char(0x80 | (c & 0x3F));
        } else {
            *p++ = char(0xF0 | (c >> 18));
            *p++ = char(0x80 | ((c >> 12) & 0x3F));
            *p++ = char(0x80 | ((c >> 6) & 0x3F));
            *p++ = char(0x80 | (c & 0x3F));
        }
    };
    const auto word = [&p](const char* w, size_t len) {
        std::memcpy(p, w, len);
        p += len;
    };
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t u = text[i].unicode();
        switch (u) {
        case u'&': word("&amp;", 5); continue;
        case u'<': word("&lt;", 4); continue;
        case u'>': word("&gt;", 4); continue;
        case u'"': word("&quot;", 6); continue;
        default: break;
        }
        if (u >= 0x20 && u < 0x80) {
            *p++ = char(u);
            continue;
        }
        if (QChar::isHighSurrogate(u) && i + 1 < n && QChar::isLowSurrogate(text[i + 1].unicode())) {
            put(QChar::surrogateToUcs4(u, text[++i].unicode()));
            continue;
        }
        const bool allowed = (u >= 0x20 || u == u'\t' || u == u'\n' || u == u'\r') && !QChar::isSurrogate(u)
                             && u != 0xFFFE && u != 0xFFFF;
        put(allowed ? char32_t(u) : char32_t(0xFFFD));
    }
    out_.resize(size_t(p - out_.data()));
    return *this;
}

void XmlLines::flush()
{
    if (!device_ || out_.empty())
        return;
    if (!failed_ && device_->write(out_.data(), qint64(out_.size())) != qint64(out_.size()))
        failed_ = true;
    out_.clear();
}

void writeStreamed(const QString& fn, const std::function<void(XmlLines&)>& write)
{
    const auto failed = [&fn](const QString& reason) {
        platform::fail(QStringLiteral("Không ghi được tệp \"%1\": %2").arg(QFileInfo(fn).fileName(), reason));
    };
    QSaveFile file(fn);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) // XmlLines writes in large blocks
        failed(file.errorString());
    XmlLines x(file);
    write(x); // a throw drops the temporary file with `file`
    if (!x.finish()) {
        const QString reason = file.errorString();
        file.cancelWriting();
        failed(reason);
    }
    if (!file.commit())
        failed(file.errorString());
}

} // namespace datum::exchange::detail
