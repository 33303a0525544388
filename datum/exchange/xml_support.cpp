#include "datum/exchange/xml_support.h"

#include "platform/core/encoding.h"
#include "platform/core/errors.h"
#include "platform/core/file_io.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

#include <QRegularExpression>
#include <QStringDecoder>

#include <algorithm>
#include <charconv>
#include <cmath>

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

// Characters from the start of a line up to `offset`, counting UTF-8 sequences once.
int columnAt(QByteArrayView text, qsizetype lineStart, qsizetype offset)
{
    int column = 1;
    for (qsizetype i = lineStart; i < offset && i < text.size(); ++i)
        if ((uchar(text[i]) & 0xC0) != 0x80)
            ++column;
    return column;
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

QByteArray readInputFile(const QString& fn, const TReadLimits& limits)
{
    const QFileInfo info(fn);
    if (!info.exists())
        platform::fail(QStringLiteral("Không tìm thấy tệp \"%1\".").arg(QDir::toNativeSeparators(fn)));
    checkSize(info.size(), info.fileName(), limits);
    QByteArray bytes;
    QString error;
    if (!platform::readFile(fn, &bytes, &error))
        platform::fail(QStringLiteral("Không đọc được tệp \"%1\": %2").arg(QDir::toNativeSeparators(fn), error));
    return bytes;
}

XmlInput::XmlInput(QByteArrayView bytes, const QString& fileName, const TReadLimits& limits)
{
    checkSize(bytes.size(), fileName, limits);
    text_ = decodeToUtf8(bytes, decoded_);
    // Default options: no DOCTYPE node, no entity beyond the five of XML and
    // character references; the parser itself does not recurse. The parser
    // works on its own copy, so line numbers are counted on the text as read.
    const pugi::xml_parse_result result =
        document_.load_buffer(text_.data(), size_t(text_.size()), pugi::parse_default, pugi::encoding_utf8);
    if (!result) {
        const qsizetype offset = std::clamp<qsizetype>(qsizetype(result.offset), 0, text_.size());
        const qsizetype lineStart = offset == 0 ? 0 : text_.first(offset).lastIndexOf('\n') + 1;
        const int line = int(std::count(text_.data(), text_.data() + lineStart, '\n')) + 1;
        platform::fail(QStringLiteral("%1 không phải XML hợp lệ: %2 ở dòng %3, cột %4.")
                           .arg(fileLabel(fileName), statusText(result.status))
                           .arg(line)
                           .arg(columnAt(text_, lineStart, offset)));
    }
}

int XmlInput::lineOf(const pugi::xml_node& node) const
{
    if (lineStarts_.empty()) {
        lineStarts_.push_back(0);
        for (qsizetype i = 0; i < text_.size(); ++i)
            if (text_[i] == '\n')
                lineStarts_.push_back(i + 1);
    }
    const ptrdiff_t offset = node.offset_debug();
    if (offset < 0)
        return 0;
    return int(std::upper_bound(lineStarts_.begin(), lineStarts_.end(), qsizetype(offset)) - lineStarts_.begin());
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
