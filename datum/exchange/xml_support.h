#pragma once
// What the GPX and KML codecs share: the bounded XML input with its messages,
// name and number helpers on the parsed tree, and the XML escape of written text.

#include "datum/exchange/exchange.h"

#include <QFile>
#include <QIODevice>
#include <pugixml.hpp>

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace datum::exchange::detail {

// How a document is read: as one tree, or item by item (the elements of a
// few names, each parsed alone, the rest only checked as it is passed).
enum class XmlReading { Tree, Items };

// Where the lines and the characters of a stretch of text stand, noted
// before the parser rewrites the stretch where it lies: a bit for each byte
// that is a line feed and one for each that continues a character (the
// second only where the stretch holds any), with their counts every 512
// bytes; a quarter of the stretch's bytes at most. The line and column of
// any byte of it are then told as on the text as read.
class TextPlaces {
public:
    void note(const char* text, qsizetype size);
    void clear();
    // Line feeds among the first `at` bytes.
    qsizetype feeds(qsizetype at) const { return rank(feeds_, feedCounts_, at); }
    // The last line feed before `at`, or -1.
    qsizetype lastFeed(qsizetype at) const;
    // Bytes in [from, to) that continue a character.
    qsizetype continuing(qsizetype from, qsizetype to) const
    {
        return cont_.empty() ? 0 : rank(cont_, contCounts_, to) - rank(cont_, contCounts_, from);
    }

private:
    static qsizetype rank(const std::vector<quint64>& bits, const std::vector<quint32>& counts, qsizetype at);
    std::vector<quint64> feeds_, cont_;
    std::vector<quint32> feedCounts_, contCounts_;  // set bits before each 8 words
    qsizetype size_ = 0;
};

// A parsed document. The bytes are decoded first (byte-order mark, else UTF-8,
// else the encoding the XML declaration names, else the legacy code page), so
// the tree is UTF-8 throughout. The bytes must outlive the object. Throws
// platform::Failure when the input is not well-formed XML, or too large: a
// tree, or input that needs decoding, above the limit; read by items, only
// an item above the limit (so the memory is that of one item, whatever the
// length of the file).
class XmlInput {
public:
    XmlInput(QByteArrayView bytes, const QString& fileName, const TReadLimits& limits,
             XmlReading reading = XmlReading::Tree);
    // Bytes given over, as a tree or item by item, parsed where they lie: the
    // tree's texts are the bytes themselves, rewritten by the parser, and no
    // copy of them is ever made (of the tree nor of an item). Where the lines
    // and characters of what is parsed stand is noted before (TextPlaces), so
    // a refusal names the line and column, and a passed item its line, as the
    // same bytes read in memory do.
    XmlInput(QByteArray&& bytes, const QString& fileName, const TReadLimits& limits,
             XmlReading reading = XmlReading::Tree);
    // A file read item by item (XmlReading::Items) through a window of
    // memory of its own that holds the markup being read and moves on, so a
    // file of a million items is never held whole: what it makes of the
    // file, items, problems and refusals alike, is what the constructors
    // above make of its bytes. The file is read to the size it had when it
    // was opened; a file cut short while it is read is refused, as
    // InputFile refuses it. Throws NotUtf8 instead of anything else when
    // the file is not UTF-8 as it stands (another byte-order mark, or bytes
    // that are no UTF-8): it is decoded whole then, by the constructors above.
    struct NotUtf8 {};
    XmlInput(const QString& path, const QString& fileName, const TReadLimits& limits);
    ~XmlInput();
    // The bytes the window of a file read item by item holds room for (0 for the others).
    qsizetype windowBytes() const;
    // The tree's texts lie in memory of the input's own (the bytes given over,
    // or each item's own copy), which nothing reads again once the tree is
    // walked: a reader may give back what it has read of a text (read_pages.h).
    bool ownsTexts() const { return textLetGo_ || items_; }
    XmlInput(const XmlInput&) = delete;
    XmlInput& operator=(const XmlInput&) = delete;

    // The tree (XmlReading::Tree).
    const pugi::xml_document& document() const { return document_; }
    // XmlReading::Items: every element whose local name is one of `names`,
    // in document order, at any depth (not inside another item), each as its
    // own tree that lives during the call. Throws platform::Failure, naming
    // the line and column, where the document is not well-formed.
    void forEachItem(const std::vector<std::string_view>& names, const std::function<void(const pugi::xml_node&)>& visit);
    // 1-based line of a node in the decoded text.
    int lineOf(const pugi::xml_node& node) const;
    // Notes an item passed over; the list stays short, the rest are counted.
    void problem(const pugi::xml_node& node, const QString& text);
    QStringList takeProblems();

private:
    [[noreturn]] void refuse(pugi::xml_parse_status status, qsizetype offset);
    int lineAt(qsizetype offset) const;
    // 1-based column (characters from the line's start) of an offset.
    int columnAt(qsizetype offset) const;
    // Refuses the markup at [from, to) where the parser refuses it alone.
    void checkMarkup(qsizetype from, qsizetype to, bool inside, bool startTag, bool complete);
    [[noreturn]] void tooLarge(qsizetype from, qsizetype to);
    // Notes the places of [from, to) of the text, about to be parsed where it lies.
    void notePlaces(qsizetype from, qsizetype to);
    bool inPlaces(qsizetype offset) const { return placesFrom_ >= 0 && offset >= placesFrom_ && offset <= placesTo_; }

    // The window of a file read item by item.
    struct Stream;
    std::unique_ptr<Stream> stream_;
    // True while the file has bytes beyond the window.
    bool more() const;
    // Moves the window on: its bytes from `keep` on stay, at its start, and
    // more are read after them. Returns `keep`, how far the offsets moved.
    qsizetype refill(qsizetype keep);
    // Reads the bytes after the window, for a refusal: throws NotUtf8 when
    // they are no UTF-8; the line and column of window offset `at`.
    void readRest(qsizetype at, int* line, int* column);

    QString fileName_;
    TReadLimits limits_;
    void parseTree();
    void parseGivenOver(QByteArray&& bytes);

    QByteArray given_;      // bytes given over: the tree's own texts once parsed
    QByteArray decoded_;    // the text when the input needed decoding
    QByteArrayView text_;   // the UTF-8 text parsed: decoded_ or the caller's bytes
    // The text given over was parsed where it lay as one tree: its places are
    // noted from its first markup on (nothing before is rewritten).
    bool textLetGo_ = false;
    bool items_ = false;  // read item by item
    // Items parsed where they lie: the text, writable (its terminating NUL
    // after it). The stretch rewritten last (the tree's, or the item being
    // read) with its places, its first line and the characters before it on
    // that line.
    char* inPlace_ = nullptr;
    TextPlaces places_;
    qsizetype placesFrom_ = -1, placesTo_ = -1;
    int placesLine_ = 1;
    qsizetype placesColumn_ = 0;
    pugi::xml_document document_;
    qsizetype base_ = 0;    // where the tree's text starts in text_
    // A known place in the text: the lines are counted from the last one
    // asked (and the characters before it on its line, when it lies past an
    // item rewritten where it lay).
    mutable qsizetype lineOffset_ = 0;
    mutable int line_ = 1;
    mutable qsizetype lineColumn_ = 0;
    mutable bool columnKnown_ = true;
    QStringList problems_;
    int unlisted_ = 0;
};

// A file's bytes for reading: read whole, within the limit or above it (for
// readers by items). Throws platform::Failure when the file is missing or
// unreadable.
class InputFile {
public:
    InputFile(const QString& fn, const TReadLimits& limits);
    ~InputFile();
    QByteArrayView bytes() const { return bytes_; }
    // The bytes given over to their reader (the file is held whole in memory
    // of its own, never mapped, so a file cut short by another program while
    // it is read is refused, not a crash); bytes() is empty after.
    QByteArray take();

private:
    QFile file_;
    QByteArray held_;
    QByteArrayView bytes_;
};

// The KML members of a KMZ package: "doc.kml" (else `bareName` + ".kml")
// and the members its network links name, relative to the linking member,
// at most kMaxLinkDepth links deep, each once, all of them together within
// the limit. `readOne` reads a member's bytes (`root` for the package's own
// document; the bytes are the callee's to keep or let go) and gives its links as written. A link to a network address, to a
// file outside the package or to a member it does not hold is not followed
// and is named in `problems`. Throws platform::Failure when the package holds
// neither root member or inflates past the limit.
void readKmzMembers(const platform::ArchiveReader& archive, const QString& bareName, const QString& label,
                    const TReadLimits& limits, QStringList& problems,
                    const std::function<QStringList(QByteArray&& bytes, const QString& member, bool root)>& readOne);

// The whole file, refused with a message when it is missing, unreadable or
// larger than the limit.
QByteArray readInputFile(const QString& fn, const TReadLimits& limits);
// The first `count` bytes of the file, refused as readInputFile refuses it.
QByteArray readInputStart(const QString& fn, const TReadLimits& limits, qsizetype count);
// Refuses `size` bytes of `fileName` when above the limit.
void checkSize(qint64 size, const QString& fileName, const TReadLimits& limits);

// The element's name without its namespace prefix ("gpx:wpt" -> "wpt").
std::string_view localName(const pugi::xml_node& node);
// The first child element of that local name, or an empty node.
pugi::xml_node childNamed(const pugi::xml_node& node, std::string_view name);
// All text and CDATA children joined, trimmed.
QString textOf(const pugi::xml_node& node);
// The same as raw UTF-8, untrimmed.
std::string rawTextOf(const pugi::xml_node& node);

std::string_view trimmed(std::string_view text);
// A real in "." notation ("21.5", "-.5", "+2", "1e3"), blanks around allowed;
// false for anything else, and for infinities and NaN.
bool readNumber(std::string_view text, double& value);

// Visits the elements below `root` in document order without recursion.
// `visit` returns true to descend into the element.
template <typename Visit>
void walkElements(const pugi::xml_node& root, Visit&& visit)
{
    pugi::xml_node node = root.first_child();
    while (node) {
        const bool descend = node.type() == pugi::node_element && visit(node);
        if (descend && node.first_child()) {
            node = node.first_child();
            continue;
        }
        while (node && node != root && !node.next_sibling())
            node = node.parent();
        if (!node || node == root)
            break;
        node = node.next_sibling();
    }
}

// Text for element content and double-quoted attribute values: & < > " escaped;
// characters XML 1.0 cannot hold at all (controls other than tab, line feed
// and carriage return, unpaired surrogates, U+FFFE, U+FFFF) become U+FFFD.
QString escapeXml(const QString& text);

// Lines of a written file, as UTF-8 with a byte-order mark and CRLF line ends:
// held in memory (take), or streamed to a device as they are made (finish).
class XmlLines {
public:
    explicit XmlLines(size_t expected)
    {
        out_.reserve(expected);
        out_ += "\xEF\xBB\xBF";
    }
    // Lines written to `device` in blocks; nothing is held beyond one block.
    explicit XmlLines(QIODevice& device) : device_(&device)
    {
        out_.reserve(kBlock + 4096);
        out_ += "\xEF\xBB\xBF";
    }
    // Starts a line with `count` (at most 16) blanks or tabs.
    XmlLines& pad(int count, char pad = ' ')
    {
        out_.append(size_t(count), pad);
        return *this;
    }
    XmlLines& raw(const char* text)
    {
        out_ += text;
        return *this;
    }
    XmlLines& raw(const QByteArray& text)
    {
        out_.append(text.constData(), size_t(text.size()));
        return *this;
    }
    // Text escaped for XML (escapeXml), as UTF-8.
    XmlLines& text(QStringView text);
    void end()
    {
        out_ += "\r\n";
        spill();
    }
    // Within a long line: writes out a full block.
    void spill()
    {
        if (device_ && out_.size() >= kBlock)
            flush();
    }
    QByteArray take() const { return QByteArray(out_.data(), qsizetype(out_.size())); }
    // Writes what is left to the device; false when any write fell short.
    bool finish()
    {
        flush();
        return !failed_;
    }

private:
    static constexpr size_t kBlock = size_t(1) << 18;
    void flush();

    std::string out_;
    QIODevice* device_ = nullptr;
    bool failed_ = false;
};

// Writes `fn` as the lines `write` makes, streamed through a temporary file
// that replaces fn only when every line was written (an old file stays whole
// when the write fails or `write` throws). Throws platform::Failure with the reason.
void writeStreamed(const QString& fn, const std::function<void(XmlLines&)>& write);

} // namespace datum::exchange::detail
