/*
 * Turns the bytes of an RTF file into a QTextDocument in two passes. In the first, a lexer cuts
 * the bytes into tokens and the parser gathers them, under a stack of group states, into runs,
 * paragraphs, cells, rows and tables, queued as blocks in document order. The second takes the
 * blocks off the queue and writes them through a cursor, looking up fonts, colours and lists in
 * the tables the first pass filled. So the parse must be finished before the page or the document
 * is asked for, and the byte array must outlive the parser, which holds only a reference to it.
 */
#include "rtf_reader.h"
#include "paged_output.h"

#include "platform/core/encoding.h"

#include <QBuffer>
#include <QColor>
#include <QImage>
#include <QPointer>
#include <QStringDecoder>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>
#include <QTextTable>
#include <QUrl>

#include <algorithm>
#include <deque>
#include <limits>
#include <map>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace platform::rtf {

// Everything Qt would draw by itself is turned off, because insertTable() sets borders, padding
// and shading cell by cell. Qt's default border and cell spacing would add lines and gaps to the
// column widths taken from the file.
QTextTableFormat plainTableFormat()
{
    QTextTableFormat tf;
    tf.setBorder(0);
    tf.setBorderStyle(QTextFrameFormat::BorderStyle_None);
    tf.setCellSpacing(0);
    tf.setCellPadding(0);
    // Neighbouring cells share one edge line instead of drawing two side by side.
    tf.setBorderCollapse(true);
    tf.setMargin(0);
    return tf;
}

namespace {

// ---- the model the parser fills before the document is built -------------

struct Border {
    // The style word sets this flag, the width and colour words leave it alone, so the three may
    // come in any order. insertTable() draws a border only when it is on and wider than 0.
    bool on = false;
    // Twenty twips make a point, so the default is half a point.
    int width = 10;   // twips
    int color = 0;    // colour table index, 0 = automatic (black)
    bool dotted = false;
    bool dashed = false;
    bool doubled = false;
    bool operator==(const Border&) const = default;
};

// The words before a \cellx fill one of these, and \cellx sets the right edge and files a copy in
// the row. No width is stored: a cell reaches from the edge before it to its own right edge.
struct CellDef {
    int right = 0;    // right edge, twips from the row's origin
    Border left, top, rightBorder, bottom;
    // Tells a border that was stated to be off from one that was not mentioned. With the flag set
    // the cell's own border wins, even when it draws nothing; without it insertTable() takes the
    // row's border for that side.
    bool hasBorder[4] = {false, false, false, false};  // explicitly given: l, t, r, b
    // Zero and below mean no colour: color() then gives its fallback, and shadePercent may supply
    // a grey instead.
    int shadeColor = -1;
    int shadePercent = 0;   // \clshdng, in hundredths of a percent
    // vFirst opens a vertical merge and a vMerge cell in the row below joins it. A vMerge cell
    // with no open merge above its column becomes a cell of its own.
    bool vFirst = false, vMerge = false;
    bool hFirst = false, hMerge = false;
    int vAlign = 0;   // 0 top, 1 centre, 2 bottom
    // -1 is not given, so that a given 0 can mean no padding. insertTable() then turns to the
    // row's padding and, for left and right, to gaph.
    int pad[4] = {-1, -1, -1, -1};   // \clpadl, t, r, b
};

// Stays in force until the next \trowd: endRow() copies it and does not clear it, so a row that
// brings no definition of its own is laid out like the row before it.
struct RowDef {
    int left = 0;
    int gaph = 0;
    int paddLeft = -1, paddRight = -1, paddTop = -1, paddBottom = -1;
    bool header = false;
    int align = 0;    // 0 left, 1 centre, 2 right
    int height = 0;   // \trrh
    // The index is the Side argument of the rowBorder handlers in textWords(). insertTable() reads
    // 0 to 3 for the outer edges and 4 and 5 between cells, so the order must stay the same in all
    // three places.
    Border borders[6];  // left, top, right, bottom, inner horizontal, inner vertical
    std::vector<CellDef> cells;
};

// Equality decides in appendText() whether new text may join the last run. A field added here must
// take part in the comparison, or text of two different looks would end up in one run with the
// look of the first.
struct CharState {
    // -1 stands for the default font of \deff, which is looked up when the state is used and not
    // copied into it.
    int font = -1;
    // As \fs gives it: 24 is 12 points.
    int halfPoints = 24;
    bool bold = false;
    bool italic = false;
    int underline = QTextCharFormat::NoUnderline;
    bool strike = false;
    int vpos = 0;          // 1 superscript, 2 subscript
    int color = 0;         // 0 automatic
    int background = -1;
    int caps = 0;          // 1 all capitals, 2 small capitals
    bool hidden = false;
    bool symbolMapped = false;  // text was mapped out of a symbol font
    bool operator==(const CharState&) const = default;
};

// Distances are in twips. The state is read when the paragraph ends, so what counts is the
// formatting in force at \par or \cell, not at the paragraph's first character. \pard puts all of
// it back to these defaults.
struct ParaState {
    int align = 0;         // 0 left, 1 centre, 2 right, 3 justified
    int li = 0, ri = 0, fi = 0, sb = 0, sa = 0;
    // Line spacing as blockFormat() reads it: 0 leaves the normal height, above 0 is a least
    // height or, with slmult, a multiple of 240, and below 0 is an exact height.
    int sl = 0;
    bool slmult = false;
    bool intbl = false;
    int itap = 0;
    bool pageBreakBefore = false;
    bool keepNext = false;
    bool keepTogether = false;
    int shading = -1;      // colour index
    int shadingPercent = 0;
    QList<QTextOption::Tab> tabs;
    // The word for the kind of a tab stop comes before the \tx that places it. \tx uses the kind
    // up and goes back to a left tab.
    int pendingTabType = QTextOption::LeftTab;
    // lists: a list of the list table (\ls, \ilvl) or an older paragraph
    // numbering (\pn: its kind as \levelnfc has it, 23 a bullet)
    int ls = 0;
    int ilvl = 0;
    // -1 means no older numbering. From 0 on it wins over ls in listKind().
    int pnKind = -1;
    int pnLevel = 0;
};

// Either a stretch of text with one format and one link target, or one picture, whose text stays
// empty.
struct Run {
    QString text;
    CharState ch;
    QString href;
    bool isImage = false;
    QImage image;
    // The picture's bytes as the file holds them, for PNG and JPEG only; empty for other kinds.
    // insertParagraph() attaches them to the image beside the decoded picture.
    QByteArray imageBytes;
    QByteArray imageType;
    QSizeF imageSize;      // layout units
};

// The mark is the character format in force where the paragraph ends. It gives the paragraph its
// block character format, and the first paragraph of a cell also gives the cell its text size.
struct Paragraph {
    ParaState para;
    CharState mark;
    std::vector<Run> runs;
    // Can be true when the paragraph state has no break, because a \page before the paragraph also
    // sets it. endCell() clears it.
    bool pageBreakBefore = false;
};

// endRow() adds definitions until there is one for each cell, so def.cells is never shorter than
// cells; it may be longer.
struct Row {
    RowDef def;
    std::vector<std::vector<Paragraph>> cells;
};

// Rows keep their own edges, which need not agree from row to row. insertTable() finds the common
// columns.
struct Table {
    std::vector<Row> rows;
};

struct Block {
    bool isTable = false;
    Paragraph para;
    Table table;
};

// A font the text names but the table lacks has no entry here; its text is then read in the
// document's code page.
struct FontEntry {
    QString name;
    // codePageOfCharset() has no case for 1, so a font without \fcharset uses the document's code
    // page.
    int charset = 1;
    int codePage = 0;      // \cpg, 0 when not given
};

// What the bytes and words of a group are for. An inner group starts with the destination of the
// group around it, so Skip holds for everything nested in a skipped group until that group's brace
// closes.
enum class Dest { Text, Skip, FontTable, ColorTable, Pict, FieldInst, ListTable, ListOverrides, ParaNumbering };

// A list of the list table: the number kind of each level (\levelnfc:
// 0 1 2 3, 1 I, 2 i, 3 A, 4 a, 23 bullet, 255 none).
struct ListDef {
    int kinds[9] = {0, 0, 0, 0, 0, 0, 0, 0, 0};
};

// Fields can stand inside fields, so the open ones form a stack. The instruction is gathered piece
// by piece and acted on only when \fldrslt arrives.
struct Field {
    QString instruction;
    QString href;
    bool symbol = false;
};

// All that a closing brace must put back. The last element of the stack is the current group.
struct GroupState {
    CharState ch;
    ParaState para;
    Dest dest = Dest::Text;
    int uc = 1;
    QString href;
    // True only for the group in which \field stood. openGroup() clears it in the copy, so a field
    // leaves the stack once, with its own group.
    bool ownsField = false;
};

// ---- code pages -----------------------------------------------------------

int codePageOfCharset(int charset, int ansiCodePage)
{
    // Charsets without a case, 1 among them, follow the code page the file's header gives.
    switch (charset) {
    case 0: return 1252;
    case 2: return 42;    // symbol
    case 77: return 10000;
    case 128: return 932;
    case 129: return 949;
    case 134: return 936;
    case 136: return 950;
    case 161: return 1253;
    case 162: return 1254;
    case 163: return 1258;
    case 177: return 1255;
    case 178: return 1256;
    case 186: return 1257;
    case 204: return 1251;
    case 222: return 874;
    case 238: return 1250;
    case 255: return 437;
    default: return ansiCodePage;
    }
}

// Needs all the bytes of a stretch at once, since a character of the East Asian pages may take two
// of them. The result is composed, so a letter followed by a combining accent becomes one
// character: e and U+0301 give U+00E9.
QString decodeCodePage(const QByteArray& bytes, int codePage)
{
    // This page writes Vietnamese tone marks as bytes of their own after the letter. Without the
    // composing step, one visible letter would be two characters in the document.
    if (codePage == 1258)
        return platform::decodeWindows1258(bytes).normalized(QString::NormalizationForm_C);
    QByteArray name;
    switch (codePage) {
    case 42: return QString::fromLatin1(bytes);   // mapped later by the symbol table
    case 932: name = "Shift_JIS"; break;
    case 936: name = "GBK"; break;
    case 949: name = "windows-949"; break;
    case 950: name = "Big5"; break;
    case 10000: name = "macintosh"; break;
    case 437: name = "IBM437"; break;
    case 850: name = "IBM850"; break;
    case 65001: name = "UTF-8"; break;
    // The other pages follow the naming pattern: 1250 gives windows-1250.
    default: name = "windows-" + QByteArray::number(codePage); break;
    }
    // Stateless, because each call is a closed stretch: a character cut off at its end must not
    // wait for bytes of another stretch.
    QStringDecoder decoder(name.constData(), QStringDecoder::Flag::Stateless);
    // The page number may be damaged, or the converter missing from the Qt build. The bytes are
    // then read as windows-1252 and, failing that, as Latin-1, so they still become text.
    if (!decoder.isValid())
        decoder = QStringDecoder("windows-1252", QStringDecoder::Flag::Stateless);
    if (!decoder.isValid())
        return QString::fromLatin1(bytes);
    return QString(decoder.decode(bytes)).normalized(QString::NormalizationForm_C);
}

// The Greek letters and signs of the Symbol font at their byte positions.
QChar mapSymbolFont(QChar c)
{
    // Indexed by the letter's distance from A, so both tables must keep exactly 26 entries in
    // letter order.
    static const char16_t upper[26] = {0x391, 0x392, 0x3A7, 0x394, 0x395, 0x3A6, 0x393, 0x397, 0x399,
                                       0x3D1, 0x39A, 0x39B, 0x39C, 0x39D, 0x39F, 0x3A0, 0x398, 0x3A1,
                                       0x3A3, 0x3A4, 0x3A5, 0x3C2, 0x3A9, 0x39E, 0x3A8, 0x396};
    static const char16_t lower[26] = {0x3B1, 0x3B2, 0x3C7, 0x3B4, 0x3B5, 0x3C6, 0x3B3, 0x3B7, 0x3B9,
                                       0x3D5, 0x3BA, 0x3BB, 0x3BC, 0x3BD, 0x3BF, 0x3C0, 0x3B8, 0x3C1,
                                       0x3C3, 0x3C4, 0x3C5, 0x3D6, 0x3C9, 0x3BE, 0x3C8, 0x3B6};
    char16_t u = c.unicode();
    // Symbol characters may be stored in the private use area, at 0xF000 plus the byte. 0xF061
    // becomes 0x61, the letter a, which the table below turns into U+03B1.
    if (u >= 0xF020 && u <= 0xF0FF)
        u -= 0xF000;
    if (u >= 'A' && u <= 'Z')
        return QChar(upper[u - 'A']);
    if (u >= 'a' && u <= 'z')
        return QChar(lower[u - 'a']);
    switch (u) {
    case 0xA3: return QChar(0x2264);
    case 0xA5: return QChar(0x221E);
    case 0xAC: return QChar(0x2190);
    case 0xAE: return QChar(0x2192);
    case 0xB0: return QChar(0xB0);
    case 0xB1: return QChar(0xB1);
    case 0xB3: return QChar(0x2265);
    case 0xB4: return QChar(0xD7);
    case 0xB6: return QChar(0x2202);
    case 0xB8: return QChar(0xF7);
    case 0xB9: return QChar(0x2260);
    case 0xBB: return QChar(0x2248);
    case 0xD6: return QChar(0x221A);
    case 0xE5: return QChar(0x2211);
    default: return QChar(u);
    }
}

// ---- the lexer -------------------------------------------------------------

// One token of RTF: a brace, a control word with its parameter, a control
// symbol, a code-page byte (\'hh), binary data (\binN) or a byte of text.
// Line ends outside control words are not tokens.
struct Token {
    // The parser hands the same Token to each call, and the lexer sets only the fields of the kind
    // it returns. The other fields hold what an earlier token left, so look at kind first.
    enum Kind { GroupOpen, GroupClose, Word, Symbol, Hex, Binary, Text } kind = Text;
    // Points into the lexer's bytes and owns nothing.
    std::string_view word;     // Word
    bool hasParam = false;     // Word
    // The lowest int is left out of the range, so a handler can change the sign without overflow,
    // as blockFormat() does for a negative line spacing.
    int param = 0;             // Word, clamped to the int range
    char byte = 0;             // Symbol, Text
    int hex = 0;               // Hex
    bool hexOk = false;        // Hex: two hex digits
    QByteArray binary;         // Binary
};

// Goes forward once. Between calls i_ stands on the first byte not yet given out, and groups are
// not its concern: unbalanced braces come out as they are.
class Lexer {
public:
    explicit Lexer(const QByteArray& data) : data_(data), n_(int(data.size())) {}

    // The next token; false at the end (also at a backslash or a \' cut off by it).
    bool next(Token& t)
    {
        while (i_ < n_) {
            const char c = data_[i_];
            if (c == '{' || c == '}') {
                t.kind = c == '{' ? Token::GroupOpen : Token::GroupClose;
                ++i_;
                return true;
            }
            // control() does the stepping from here, as the length of the token depends on what
            // follows the backslash.
            if (c == '\\')
                return control(t);
            ++i_;
            // A bare line end only wraps the source. A paragraph ends at \par, or at a backslash
            // right before the line end.
            if (c == '\r' || c == '\n')
                continue;
            t.kind = Token::Text;
            t.byte = c;
            return true;
        }
        return false;
    }

private:
    static bool letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
    static bool digit(char c) { return c >= '0' && c <= '9'; }

    // Called with i_ on the backslash, and leaves it behind the whole token. False means the file
    // ends inside the token.
    bool control(Token& t)
    {
        ++i_;
        if (i_ >= n_) {
            i_ = n_;
            return false;
        }
        const char d = data_[i_];
        if (letter(d)) {
            const int start = i_;
            while (i_ < n_ && letter(data_[i_]))
                ++i_;
            t.word = std::string_view(data_.constData() + start, size_t(i_ - start));
            bool negative = false;
            long long value = 0;
            t.hasParam = false;
            // A minus belongs to the word only when a digit follows. In \li-720 it is the sign of
            // the number; in \b-x the word ends before it and the minus is text.
            if (i_ < n_ && data_[i_] == '-' && i_ + 1 < n_ && digit(data_[i_ + 1])) {
                negative = true;
                ++i_;
            }
            while (i_ < n_ && digit(data_[i_])) {
                t.hasParam = true;
                // Further digits are read past but no longer added. The value stays below ten
                // times this limit, so a number of any length cannot overflow 64 bits.
                if (value < 100000000000LL)
                    value = value * 10 + (data_[i_] - '0');
                ++i_;
            }
            // One space ends the word and is part of it. A second space is text and comes out as
            // the next token.
            if (i_ < n_ && data_[i_] == ' ')
                ++i_;
            t.param = int(std::clamp<long long>(negative ? -value : value, -2147483647LL, 2147483647LL));
            // A negative count becomes 0 and a count past the end is cut to what is left: \bin500
            // with 20 bytes to go gives 20. Data must be taken out here, since its bytes may look
            // like braces and backslashes and would upset the groups.
            if (t.word == "bin" && t.hasParam) {
                // \binN: the next N bytes are data, whatever they hold
                const int len = std::max(0, std::min(t.param, n_ - i_));
                t.kind = Token::Binary;
                t.binary = data_.mid(i_, len);
                i_ += len;
                return true;
            }
            t.kind = Token::Word;
            return true;
        }
        if (d == '\'') {
            // The quote needs two bytes after it. A shorter rest cannot be an escape and ends the
            // reading.
            if (i_ + 2 >= n_) {
                i_ = n_;
                return false;
            }
            bool ok = false;
            t.hex = data_.mid(i_ + 1, 2).toInt(&ok, 16);
            t.hexOk = ok;
            t.kind = Token::Hex;
            // The quote and both digits are passed even when they are no hex number; the parser
            // drops such a token by hexOk.
            i_ += 3;
            return true;
        }
        ++i_;
        t.kind = Token::Symbol;
        t.byte = d;
        return true;
    }

    const QByteArray& data_;
    const int n_;
    int i_ = 0;
};

// ---- the parser -------------------------------------------------------------

// Takes the lexer's tokens and fills the model: braces open and close groups
// (each with its character, paragraph and destination state), control words
// go to the handler of the destination they stand in (the text's words are one
// table, textWords()), bytes of text are decoded by the current code page.
// build() then makes the QTextDocument from the model.
class Parser {
public:
    explicit Parser(const QByteArray& bytes) : data_(bytes) {}

    // To be called once. It pushes the outermost group state that st() depends on.
    void run();
    void build(QTextDocument* document);
    PageSetup page() const;

private:
    // The parameter of a control word: "\\b" and "\\b1" turn on, "\\b0" off.
    struct Param {
        bool has = false;
        // 0 when the word has no number, so handlers that need one test has or look for a value
        // above 0.
        int value = 0;
        bool on() const { return !has || value != 0; }
    };
    using WordHandler = void (*)(Parser&, Param);
    // The words of the document's text, each with its handler.
    static const std::unordered_map<std::string_view, WordHandler>& textWords();
    static bool skippedDestination(std::string_view word);

    // tokens
    void controlWord(std::string_view word, bool hasParam, int param);
    void colorTableWord(std::string_view w, Param a);
    void fontTableWord(std::string_view w, Param a);
    void pictWord(std::string_view w, Param a);
    void fieldInstWord(std::string_view w, Param a);
    void listTableWord(std::string_view w, Param a);
    void listOverrideWord(std::string_view w, Param a);
    void paraNumberingWord(std::string_view w, Param a);
    void startParaNumbering();
    void setBorderStyle(std::string_view w);
    void controlSymbol(char c);
    void textByte(char c);
    void hexByte(int value);
    void openGroup();
    void closeGroup();
    void flushBytes();
    void appendText(const QString& text);

    // structure
    void endParagraph();
    void endCell();
    void endRow();
    void closeTable();
    void finishPict();
    void startFieldResult();
    Border* borderTarget();

    // The reference may dangle once stack_ grows, so it must not be kept across openGroup().
    GroupState& st() { return stack_.back(); }
    int currentCodePage() const;
    bool currentFontIsSymbol() const;

    // document building
    QTextCharFormat charFormat(const CharState& ch) const;
    QTextBlockFormat blockFormat(const Paragraph& p) const;
    QColor color(int index, const QColor& fallback) const;
    // The cursor must stand in an empty block, which this paragraph then fills; no block is made
    // here.
    void insertParagraph(QTextCursor& cursor, const Paragraph& p, QTextDocument* document, bool firstInCell = false);
    void insertTable(QTextCursor& cursor, const Table& table, QTextDocument* document);
    int listKind(const ParaState& para) const;   // \levelnfc of its list, -1 none
    void joinList(QTextCursor& cursor, const ParaState& para, QTextDocument* document);

    // handlers of the word table, by what they set
    template <char16_t C> static void insertChar(Parser& p, Param) { p.appendText(QString(QChar(C))); }
    template <int CodePage> static void codePage(Parser& p, Param) { p.ansiCodePage_ = CodePage; }
    // A size of 0 or less, or a word without its number, leaves the size as it was.
    template <int PageSetup::*F> static void pageSize(Parser& p, Param a) { if (a.value > 0) p.page_.*F = a.value; }
    // Unlike a size, a margin of 0 is valid, and a negative one becomes 0.
    template <int PageSetup::*F> static void pageMargin(Parser& p, Param a) { p.page_.*F = std::max(0, a.value); }
    // the page words of a section count for the first section only
    template <int PageSetup::*F> static void sectionPageSize(Parser& p, Param a) { if (p.sections_ == 0) pageSize<F>(p, a); }
    template <int PageSetup::*F> static void sectionPageMargin(Parser& p, Param a) { if (p.sections_ == 0) pageMargin<F>(p, a); }
    template <bool CharState::*F> static void charFlag(Parser& p, Param a) { p.st().ch.*F = a.on(); }
    template <int Style> static void underline(Parser& p, Param a)
    {
        // Any underline word with a 0 takes the underline away, whichever kind was on.
        p.st().ch.underline = a.on() ? Style : QTextCharFormat::NoUnderline;
    }
    template <int Pos> static void verticalPosition(Parser& p, Param a) { p.st().ch.vpos = a.on() ? Pos : 0; }
    template <int Caps> static void capitals(Parser& p, Param a) { p.st().ch.caps = a.on() ? Caps : 0; }
    template <int Align> static void paraAlign(Parser& p, Param) { p.st().para.align = Align; }
    template <int ParaState::*F> static void paraValue(Parser& p, Param a) { p.st().para.*F = a.value; }
    template <int ParaState::*F> static void paraNonNegative(Parser& p, Param a) { p.st().para.*F = std::max(0, a.value); }
    template <bool ParaState::*F> static void paraFlag(Parser& p, Param a) { p.st().para.*F = a.on(); }
    template <int Type> static void tabType(Parser& p, Param) { p.st().para.pendingTabType = Type; }
    template <int RowDef::*F> static void rowValue(Parser& p, Param a) { p.rowDef_.*F = a.value; }
    template <int Align> static void rowAlign(Parser& p, Param) { p.rowDef_.align = Align; }
    // The words for style, width and colour come after the word for the side, so the side is
    // remembered by pointer and they write through it.
    template <int Side> static void rowBorder(Parser& p, Param) { p.border_ = &p.rowDef_.borders[Side]; }
    template <Border CellDef::*F, int Side> static void cellBorder(Parser& p, Param)
    {
        p.border_ = &(p.cellDef_.*F);
        p.cellDef_.hasBorder[Side] = true;
    }
    template <int CellDef::*F> static void cellValue(Parser& p, Param a) { p.cellDef_.*F = a.value; }
    template <bool CellDef::*F> static void cellFlag(Parser& p, Param) { p.cellDef_.*F = true; }
    template <int Side> static void cellPad(Parser& p, Param a) { p.cellDef_.pad[Side] = a.value; }
    template <int Align> static void cellVerticalAlign(Parser& p, Param) { p.cellDef_.vAlign = Align; }

    const QByteArray& data_;
    // run() pushes the first state and closeGroup() never takes the last one off, so st() has an
    // element for the whole parse.
    std::vector<GroupState> stack_;
    std::map<int, FontEntry> fonts_;
    // The font being defined, -1 before the first \f of the table. The words that describe a font
    // do nothing while it is -1.
    int fontEntryNumber_ = -1;
    QString fontEntryName_;
    QByteArray fontEntryBytes_;
    std::vector<QColor> colors_;   // index 0 is automatic (invalid colour)
    int red_ = 0, green_ = 0, blue_ = 0;
    // Tells an entry without colour words, which is the automatic colour, from black given as
    // three zeros.
    bool colorGiven_ = false;
    int defaultFont_ = 0;
    int ansiCodePage_ = 1252;

    // Bytes waiting to be decoded together, all of one code page. A two-byte character comes as
    // two escapes, so neither may be decoded alone. They must be flushed before anything else is
    // added to the text, or the order would change.
    QByteArray pendingBytes_;
    int pendingCodePage_ = 1252;
    int skipCount_ = 0;
    // Set by \* and used up by the next control word, whatever that word is.
    bool starPending_ = false;

    // pictures
    QByteArray pictHex_;
    QByteArray pictType_;
    // Goal sizes are in twips and scales in percent.
    int picW_ = 0, picH_ = 0, picGoalW_ = 0, picGoalH_ = 0, picScaleX_ = 100, picScaleY_ = 100;

    std::vector<Field> fields_;
    // Makes the resource name of each picture its own; two pictures with one name would show the
    // same image.
    int imageCounter_ = 0;

    // lists: the list table by \listid, the overrides (\ls) by number
    std::map<int, ListDef> lists_;
    std::map<int, int> listOverrides_;
    // Gathers one list until its \listid, which files it under its number.
    ListDef listEntry_;
    // The level being read, -1 before the first \listlevel. Levels carry no number and are counted
    // as they come.
    int listLevel_ = -1;
    int overrideList_ = 0;
    // the lists made while building, by (\ls, level); the running older
    // numbering. The document deletes a list that loses its last paragraph
    // (a merged table cell's): the next paragraph of it starts a new one.
    std::map<std::pair<int, int>, QPointer<QTextList>> builtLists_;
    QPointer<QTextList> pnList_;
    // Kind and level the last paragraph's older numbering had, or -1 and -1 when it had none.
    // joinList() goes on with pnList_ only while this stays the same.
    std::pair<int, int> lastPn_{-1, -1};
    static constexpr size_t kMaxDepth = 2000;
    // Open braces beyond kMaxDepth that have no state on the stack. closeGroup() must use these up
    // first, to keep the remaining braces matched.
    int overflow_ = 0;

    // page
    PageSetup page_;
    // Only noted while reading, as the paper size may come after it. run() turns the page at the
    // end.
    bool landscape_ = false;
    int sections_ = 0;

    // body
    std::deque<Block> blocks_;   // taken by build() one at a time
    // The paragraph being filled. It has no paragraph formatting yet; endParagraph() or endCell()
    // adds that.
    Paragraph current_;
    // Set by \page and carried to the next paragraph that endParagraph() closes.
    bool pendingPageBreak_ = false;
    RowDef rowDef_;
    CellDef cellDef_;
    // Points into rowDef_ or cellDef_. Both are assigned to in place, so the pointer does not
    // dangle, but \trowd and \cellx reset it, or later border words would write into the next
    // definition.
    Border* border_ = nullptr;
    // Takes the border words that belong to no side of a row or cell, so that they change nothing
    // in the table.
    Border scratchBorder_;
    // The finished cells of the open row, while cellParas_ holds the finished paragraphs of the
    // open cell. When both are empty no row is open.
    std::vector<std::vector<Paragraph>> rowCells_;
    std::vector<Paragraph> cellParas_;
    Table table_;
};

void Parser::run()
{
    stack_.push_back(GroupState{});
    colors_.clear();
    Lexer lexer(data_);
    Token t;
    while (lexer.next(t)) {
        switch (t.kind) {
        case Token::GroupOpen:
            flushBytes();
            openGroup();
            break;
        case Token::GroupClose:
            flushBytes();
            closeGroup();
            break;
        case Token::Binary:
            flushBytes();
            // The marker tells finishPict() that raw bytes follow and not hex digits. Binary data
            // outside a picture is dropped; the lexer has already gone past it.
            if (st().dest == Dest::Pict)
                pictHex_.append("#BIN#").append(t.binary);
            break;
        case Token::Word:
            // \u is never one of the characters an earlier \u stands in for
            if (t.word != "u" && skipCount_ > 0) {
                --skipCount_;
                break;
            }
            // The waiting bytes were written under the state before this word, so they are decoded
            // before the word can change the font or the destination.
            if (t.word != "u")
                flushBytes();
            controlWord(t.word, t.hasParam, t.param);
            break;
        case Token::Hex:
            if (skipCount_ > 0) {
                --skipCount_;
                break;
            }
            if (t.hexOk)
                hexByte(t.hex);
            break;
        case Token::Symbol:
            if (skipCount_ > 0 && t.byte != '\r' && t.byte != '\n') {
                --skipCount_;
                break;
            }
            flushBytes();
            controlSymbol(t.byte);
            break;
        case Token::Text:
            if (skipCount_ > 0) {
                --skipCount_;
                break;
            }
            textByte(t.byte);
            break;
        }
    }
    // The file may stop right after text, with no brace or word to flush it.
    flushBytes();
    // Whatever is still open belongs to the document.
    if (!current_.runs.empty())
        endParagraph();
    // A file cut off inside a row still gives up the cells it has. The order matters: the open
    // cell goes into the row, the row into the table, and closeTable() then queues the table.
    if (!cellParas_.empty() || !rowCells_.empty()) {
        if (!cellParas_.empty())
            endCell();
        endRow();
    }
    closeTable();
    // Swapped only while the page is still upright. 11906 by 16838 becomes 16838 by 11906, but a
    // file that already gives the turned size keeps it.
    if (landscape_ && page_.paperWidth < page_.paperHeight)
        std::swap(page_.paperWidth, page_.paperHeight);
}

PageSetup Parser::page() const { return page_; }

void Parser::openGroup()
{
    // Nesting deeper than any writer goes is damage (or an attack on memory):
    // the extra braces are counted and otherwise ignored.
    if (stack_.size() >= kMaxDepth) {
        ++overflow_;
        return;
    }
    GroupState copy = stack_.back();
    // If the inner group counted as owner too, closing it would drop a field that is still being
    // read.
    copy.ownsField = false;
    stack_.push_back(copy);
    skipCount_ = 0;
}

void Parser::closeGroup()
{
    skipCount_ = 0;
    // The braces past the limit are the innermost ones, so they close first, without touching the
    // stack.
    if (overflow_ > 0) {
        --overflow_;
        return;
    }
    if (stack_.size() <= 1)
        return;   // unbalanced: ignore the extra brace
    const GroupState closing = stack_.back();
    stack_.pop_back();
    const Dest parent = stack_.back().dest;
    // Inner groups of a picture have the same destination, so the picture is finished only on the
    // way out of its own group. The state is already popped, and the picture takes the character
    // format of the text around it.
    if (closing.dest == Dest::Pict && parent != Dest::Pict)
        finishPict();
    // Usually the semicolon has already stored the name and emptied the buffer. This catches an
    // entry that ends without one, and leaves a name that is already there.
    if (closing.dest == Dest::FontTable && parent == Dest::FontTable) {
        // one font entry in braces ends
        if (fontEntryNumber_ >= 0 && (!fontEntryName_.isEmpty() || !fontEntryBytes_.isEmpty())) {
            flushBytes();
            FontEntry& f = fonts_[fontEntryNumber_];
            if (f.name.isEmpty())
                f.name = fontEntryName_.trimmed();
        }
        fontEntryName_.clear();
        fontEntryBytes_.clear();
    }
    // The group that opened the field is closing, so the field on top is the finished one and the
    // field around it is current again.
    if (closing.ownsField && !fields_.empty())
        fields_.pop_back();
}

// The font's own \cpg wins over its charset, and the charset over the document's page. A font the
// table does not have uses the document's page.
int Parser::currentCodePage() const
{
    const GroupState& g = stack_.back();
    const int font = g.ch.font >= 0 ? g.ch.font : defaultFont_;
    auto it = fonts_.find(font);
    if (it == fonts_.end())
        return ansiCodePage_;
    if (it->second.codePage > 0)
        return it->second.codePage;
    return codePageOfCharset(it->second.charset, ansiCodePage_);
}

// Both the charset and the name must fit. Other fonts of charset 2 hold other signs at the same
// bytes, and mapping them as Greek would change the text.
bool Parser::currentFontIsSymbol() const
{
    const GroupState& g = stack_.back();
    const int font = g.ch.font >= 0 ? g.ch.font : defaultFont_;
    auto it = fonts_.find(font);
    return it != fonts_.end() && it->second.charset == 2
           && it->second.name.contains(QLatin1String("Symbol"), Qt::CaseInsensitive);
}

void Parser::flushBytes()
{
    if (pendingBytes_.isEmpty())
        return;
    const QByteArray bytes = pendingBytes_;
    pendingBytes_.clear();
    if (st().dest == Dest::FontTable) {
        fontEntryName_ += decodeCodePage(bytes, pendingCodePage_);
        return;
    }
    appendText(decodeCodePage(bytes, pendingCodePage_));
}

void Parser::textByte(char c)
{
    const Dest dest = st().dest;
    if (dest == Dest::Skip)
        return;
    // Kept as it comes, blanks included; finishPict() picks out the hex digits.
    if (dest == Dest::Pict) {
        pictHex_.append(c);
        return;
    }
    if (dest == Dest::ColorTable) {
        // The semicolon ends one entry. A table that starts with a lone semicolon gives index 0 an
        // invalid colour, which is how the automatic colour is stored; \red255\green0\blue0; then
        // becomes index 1.
        if (c == ';') {
            colors_.push_back(colorGiven_ ? QColor(red_, green_, blue_) : QColor());
            red_ = green_ = blue_ = 0;
            colorGiven_ = false;
        }
        return;
    }
    if (dest == Dest::FontTable) {
        // The semicolon ends the font's name. The waiting bytes are decoded first, since they may
        // be the name's last letters.
        if (c == ';') {
            flushBytes();
            if (fontEntryNumber_ >= 0) {
                FontEntry& f = fonts_[fontEntryNumber_];
                f.name = fontEntryName_.trimmed();
            }
            fontEntryName_.clear();
            return;
        }
        // A raw byte from 0x80 on means the same as its escape, so it takes the same way and waits
        // for its neighbours.
        if (static_cast<unsigned char>(c) >= 0x80) {
            hexByte(static_cast<unsigned char>(c));
            return;
        }
        flushBytes();
        fontEntryName_ += QLatin1Char(c);
        return;
    }
    if (dest == Dest::FieldInst) {
        if (!fields_.empty())
            fields_.back().instruction += QLatin1Char(c);
        return;
    }
    if (c == '\t') {
        flushBytes();
        appendText(QStringLiteral("\t"));
        return;
    }
    if (static_cast<unsigned char>(c) >= 0x80) {
        hexByte(static_cast<unsigned char>(c));
        return;
    }
    // Bytes still waiting stand before this character in the text, so they go out first.
    flushBytes();
    appendText(QString(QLatin1Char(c)));
}

void Parser::hexByte(int value)
{
    const Dest dest = st().dest;
    if (dest == Dest::Skip || dest == Dest::ColorTable)
        return;
    if (dest == Dest::Pict) {
        return;   // escapes do not occur in picture data
    }
    if (dest == Dest::FieldInst) {
        if (!fields_.empty())
            fields_.back().instruction += decodeCodePage(QByteArray(1, char(value)), currentCodePage());
        return;
    }
    int cp = currentCodePage();
    if (dest == Dest::FontTable) {
        // The page comes from the font being defined and not from the font in use, so that a name
        // in its own script is read by its own charset.
        auto it = fonts_.find(fontEntryNumber_);
        cp = it == fonts_.end() ? ansiCodePage_ : codePageOfCharset(it->second.charset, ansiCodePage_);
    }
    if (!pendingBytes_.isEmpty() && cp != pendingCodePage_)
        flushBytes();
    // The page is kept with the bytes, because the font may have changed by the time they are
    // decoded.
    pendingCodePage_ = cp;
    pendingBytes_.append(char(value));
}

void Parser::appendText(const QString& text)
{
    GroupState& g = st();
    if (g.dest == Dest::FontTable) {
        fontEntryName_ += text;
        return;
    }
    if (g.dest == Dest::FieldInst) {
        if (!fields_.empty())
            fields_.back().instruction += text;
        return;
    }
    // Text of skipped groups and of the colour, picture and list tables ends here, so callers need
    // not check the destination.
    if (g.dest != Dest::Text || text.isEmpty())
        return;
    CharState ch = g.ch;
    QString t = text;
    // Done on the text and not on the font, so the document holds real Greek letters that can be
    // searched. The flag tells charFormat() to leave the symbol font.
    if (currentFontIsSymbol()) {
        for (QChar& c : t)
            c = mapSymbolFont(c);
        ch.symbolMapped = true;
    }
    // Text often arrives one character at a time. Joining it to the last run gives one run for
    // each change of format or link instead of one for each character.
    if (!current_.runs.empty()) {
        Run& last = current_.runs.back();
        if (!last.isImage && last.ch == ch && last.href == g.href) {
            last.text += t;
            return;
        }
    }
    Run r;
    r.text = t;
    r.ch = ch;
    r.href = g.href;
    current_.runs.push_back(std::move(r));
}

Border* Parser::borderTarget()
{
    return border_ ? border_ : &scratchBorder_;
}

void Parser::controlSymbol(char c)
{
    switch (c) {
    case '\\':
    case '{':
    case '}':
        // In an instruction or a font name the escaped character is plain data: two backslashes
        // stand for one.
        if (st().dest == Dest::FieldInst) {
            if (!fields_.empty())
                fields_.back().instruction += QLatin1Char(c);
        } else if (st().dest == Dest::FontTable) {
            fontEntryName_ += QLatin1Char(c);
        } else {
            appendText(QString(QLatin1Char(c)));
        }
        break;
    case '~': appendText(QString(QChar(0xA0))); break;
    case '_': appendText(QString(QChar(0x2011))); break;
    case '-': break;   // optional hyphen
    case '*': starPending_ = true; break;
    case '\r':
    // Goes through controlWord() so that the destination rules hold: inside a skipped group no
    // paragraph ends. Of a \r\n pair the \r comes here and the \n is dropped by the lexer, so one
    // paragraph ends and not two.
    case '\n': controlWord("par", false, 0); break;
    case '\t': appendText(QStringLiteral("\t")); break;
    default: break;
    }
}

// A group marked \* is skipped when its word is unknown. These words also come without the mark,
// and a destination that is neither marked nor listed here would have its text put into the body.
bool Parser::skippedDestination(std::string_view w)
{
    // destinations that are not shown: their groups are read over
    static constexpr std::string_view skipped[] = {
        "info", "stylesheet", "header", "headerl", "headerr", "headerf", "footer", "footerl",
        "footerr", "footerf", "footnote", "annotation", "pnseclvl", "objdata", "objclass",
        "nonshppict", "listtext", "pntext", "revtbl", "filetbl", "txe", "xe", "tc",
        "private", "userprops", "do", "template", "atnid", "atnauthor", "atrfstart", "atrfend",
        "shpinst", "fontemb", "fontfile", "themedata", "colorschememapping", "latentstyles",
        "datastore", "xmlnstbl", "rsidtbl", "mmathPr", "generator", "docvar", "pgdsctbl",
        "nesttableprops", "picprop", "blipuid", "falt", "panose", "keywords", "operator", "author",
        "title", "subject", "comment", "doccomm"};
    return std::find(std::begin(skipped), std::end(skipped), w) != std::end(skipped);
}

void Parser::controlWord(std::string_view w, bool hasParam, int param)
{
    GroupState& g = st();
    // Cleared before the first return, so a mark cannot carry over to a later word.
    const bool star = starPending_;
    starPending_ = false;

    // No word brings a skipped group back; only its closing brace ends the skipping.
    if (g.dest == Dest::Skip)
        return;

    // "\*" destinations: a field instruction is read, a picture's own group
    // goes on, the rest is skipped.
    if (star) {
        if (w == "fldinst")
            g.dest = Dest::FieldInst;
        else if (w == "listtable")
            g.dest = Dest::ListTable;
        else if (w == "listoverridetable")
            g.dest = Dest::ListOverrides;
        else if (w == "pn" && g.dest == Dest::Text)
            startParaNumbering();
        else if (w != "shppict")
            g.dest = Dest::Skip;
        return;
    }
    if (skippedDestination(w)) {
        g.dest = Dest::Skip;
        return;
    }

    const Param a{hasParam, param};
    // A word can mean different things by destination: \f starts an entry in the font table and
    // selects a font in the text. So these destinations do not fall through to the text's words.
    switch (g.dest) {
    case Dest::ColorTable: colorTableWord(w, a); return;
    case Dest::FontTable: fontTableWord(w, a); return;
    case Dest::Pict: pictWord(w, a); return;
    case Dest::FieldInst: fieldInstWord(w, a); return;
    case Dest::ListTable: listTableWord(w, a); return;
    case Dest::ListOverrides: listOverrideWord(w, a); return;
    case Dest::ParaNumbering: paraNumberingWord(w, a); return;
    default: break;
    }

    const auto& table = textWords();
    const auto it = table.find(w);
    // Exact words come first. \brdrw and \brdrcf have their own handlers and must not be taken for
    // a line style by the prefix test that follows.
    if (it != table.end())
        it->second(*this, a);
    else if (w.starts_with("brdr"))
        setBorderStyle(w);
    // Everything else is a word this reader does not show.
}

void Parser::colorTableWord(std::string_view w, Param a)
{
    if (w == "red") { red_ = a.value; colorGiven_ = true; }
    else if (w == "green") { green_ = a.value; colorGiven_ = true; }
    else if (w == "blue") { blue_ = a.value; colorGiven_ = true; }
}

void Parser::fontTableWord(std::string_view w, Param a)
{
    if (w == "f") {
        fontEntryNumber_ = a.value;
        fontEntryName_.clear();
        // A number defined twice starts again from an empty entry, so nothing of the first
        // definition is left.
        fonts_[a.value] = FontEntry{};
    } else if (w == "fcharset" && fontEntryNumber_ >= 0) {
        fonts_[fontEntryNumber_].charset = a.value;
    } else if (w == "cpg" && fontEntryNumber_ >= 0) {
        fonts_[fontEntryNumber_].codePage = a.value;
    } else if (w == "u" && a.has) {
        fontEntryName_ += QChar(char16_t(a.value < 0 ? a.value + 65536 : a.value));
        skipCount_ = st().uc;
    }
}

void Parser::pictWord(std::string_view w, Param a)
{
    // The kind is only a first hint for finishPict(), which lets Qt look at the bytes when the
    // named format fails.
    if (w == "pngblip") pictType_ = "png";
    else if (w == "jpegblip") pictType_ = "jpeg";
    else if (w == "emfblip" || w == "wmetafile" || w == "macpict" || w == "pmmetafile") pictType_ = "meta";
    else if (w == "dibitmap" || w == "wbitmap") pictType_ = "dib";
    else if (w == "picw") picW_ = a.value;
    else if (w == "pich") picH_ = a.value;
    else if (w == "picwgoal") picGoalW_ = a.value;
    else if (w == "pichgoal") picGoalH_ = a.value;
    else if (w == "picscalex") picScaleX_ = a.value;
    else if (w == "picscaley") picScaleY_ = a.value;
}

void Parser::listTableWord(std::string_view w, Param a)
{
    if (w == "list") {
        listEntry_ = ListDef{};
        listLevel_ = -1;
    } else if (w == "listlevel") {
        ++listLevel_;
    } else if ((w == "levelnfc" || w == "levelnfcn") && listLevel_ >= 0 && listLevel_ < 9) {
        // Levels past the ninth are counted but not stored, as kinds has nine places.
        listEntry_.kinds[listLevel_] = a.value;
    } else if (w == "listid") {
        // Files what has been gathered so far, so the levels must come before the \listid. A list
        // without one is not kept.
        lists_[a.value] = listEntry_;
    }
}

void Parser::listOverrideWord(std::string_view w, Param a)
{
    // Each entry gives \listid and then \ls, which is the number paragraphs use. A paragraph so
    // finds its list in two steps, from \ls to the list's id and from there to its levels.
    if (w == "listoverride") overrideList_ = 0;
    else if (w == "listid") overrideList_ = a.value;
    else if (w == "ls") listOverrides_[a.value] = overrideList_;
}

// Writes into the state of the group around it. This group's own copy goes at its closing brace,
// before the paragraph ends and its state is read.
void Parser::startParaNumbering()
{
    // {\*\pn ...}: the paragraph's numbering, its words in its own group
    ParaState& para = stack_[stack_.size() >= 2 ? stack_.size() - 2 : 0].para;
    // Plain digits hold until a word for another kind follows.
    para.pnKind = 0;
    para.pnLevel = 0;
    st().dest = Dest::ParaNumbering;
}

void Parser::paraNumberingWord(std::string_view w, Param a)
{
    // the paragraph the numbering group stands in is the group around it
    if (stack_.size() < 2)
        return;
    ParaState& para = stack_[stack_.size() - 2].para;
    // The same numbers as \levelnfc, so joinList() needs one switch for both sorts of list. \pnlvl
    // counts from 1: \pnlvl3 gives level 2, and values outside 1 to 9 go to the nearer end.
    if (w == "pnlvlblt") para.pnKind = 23;
    else if (w == "pndec") para.pnKind = 0;
    else if (w == "pnucrm") para.pnKind = 1;
    else if (w == "pnlcrm") para.pnKind = 2;
    else if (w == "pnucltr") para.pnKind = 3;
    else if (w == "pnlcltr") para.pnKind = 4;
    else if (w == "pnlvl") para.pnLevel = std::clamp(a.value - 1, 0, 8);
}

void Parser::fieldInstWord(std::string_view w, Param a)
{
    if (w == "u" && a.has && !fields_.empty()) {
        fields_.back().instruction += QChar(char16_t(a.value < 0 ? a.value + 65536 : a.value));
        skipCount_ = st().uc;
    }
}

void Parser::setBorderStyle(std::string_view w)
{
    Border* b = borderTarget();
    b->on = true;
    // All three flags are set anew, so the last style word wins. A style not named here leaves
    // them false and is drawn as a solid line.
    b->dotted = w == "brdrdot";
    b->dashed = w == "brdrdash" || w == "brdrdashsm" || w == "brdrdashd" || w == "brdrdashdd";
    b->doubled = w == "brdrdb";
}

const std::unordered_map<std::string_view, Parser::WordHandler>& Parser::textWords()
{
    // Built at the first call and shared by all parsers. The keys are views of string literals,
    // which live as long as the program.
    static const auto table = [] {
        std::unordered_map<std::string_view, WordHandler> t;
        auto add = [&t](std::initializer_list<std::string_view> words, WordHandler h) {
            for (std::string_view w : words) {
                // emplace() keeps the first handler when a word is listed twice, so the second
                // would silently do nothing; the assertion shows it in a debug build.
                [[maybe_unused]] const bool fresh = t.emplace(w, h).second;
                Q_ASSERT(fresh);
            }
        };
        auto nothing = [](Parser&, Param) {};

        // header and document-wide words
        add({"rtf", "sectd", "nestrow"}, nothing);
        add({"fonttbl"}, [](Parser& p, Param) { p.st().dest = Dest::FontTable; p.fontEntryNumber_ = -1; });
        add({"colortbl"}, [](Parser& p, Param) {
            p.st().dest = Dest::ColorTable;
            // Colour numbers count from the start of the table, so entries of an earlier table
            // must go.
            p.colors_.clear();
            p.colorGiven_ = false;
        });
        add({"deff"}, [](Parser& p, Param a) { p.defaultFont_ = a.value; });
        add({"ansicpg"}, [](Parser& p, Param a) { if (a.value > 0) p.ansiCodePage_ = a.value; });
        add({"mac"}, &codePage<10000>);
        add({"pc"}, &codePage<437>);
        add({"pca"}, &codePage<850>);
        add({"uc"}, [](Parser& p, Param a) { p.st().uc = std::max(0, a.value); });
        add({"u"}, [](Parser& p, Param a) {
            p.flushBytes();
            p.appendText(QString(QChar(char16_t(a.value < 0 ? a.value + 65536 : a.value))));
            p.skipCount_ = p.st().uc;
        });
        add({"pict"}, [](Parser& p, Param) {
            p.st().dest = Dest::Pict;
            // Nothing of the picture before may carry over, above all its scale and goal size.
            p.pictHex_.clear();
            p.pictType_.clear();
            p.picW_ = p.picH_ = p.picGoalW_ = p.picGoalH_ = 0;
            p.picScaleX_ = p.picScaleY_ = 100;
        });
        add({"field"}, [](Parser& p, Param) {
            p.fields_.push_back(Field{});
            // Marks this group as the one whose closing brace takes the field off the stack.
            p.st().ownsField = true;
        });
        add({"fldrslt"}, [](Parser& p, Param) { p.startFieldResult(); });

        // the page
        add({"paperw"}, &pageSize<&PageSetup::paperWidth>);
        add({"deftab"}, [](Parser& p, Param a) {
            if (a.value >= 15 && a.value <= 14400)   // a hundredth of an inch to ten inches
                p.page_.defaultTab = a.value;
        });
        add({"paperh"}, &pageSize<&PageSetup::paperHeight>);
        add({"margl"}, &pageMargin<&PageSetup::marginLeft>);
        add({"margr"}, &pageMargin<&PageSetup::marginRight>);
        add({"margt"}, &pageMargin<&PageSetup::marginTop>);
        add({"margb"}, &pageMargin<&PageSetup::marginBottom>);
        add({"landscape"}, [](Parser& p, Param) { p.landscape_ = true; });
        add({"pgwsxn"}, &sectionPageSize<&PageSetup::paperWidth>);
        add({"pghsxn"}, &sectionPageSize<&PageSetup::paperHeight>);
        add({"marglsxn"}, &sectionPageMargin<&PageSetup::marginLeft>);
        add({"margrsxn"}, &sectionPageMargin<&PageSetup::marginRight>);
        add({"margtsxn"}, &sectionPageMargin<&PageSetup::marginTop>);
        add({"margbsxn"}, &sectionPageMargin<&PageSetup::marginBottom>);
        add({"lndscpsxn"}, [](Parser& p, Param) { if (p.sections_ == 0) p.landscape_ = true; });

        // breaks and special characters
        add({"par", "nestcell"}, [](Parser& p, Param) { p.endParagraph(); });
        // The count goes up after the paragraph, and from then on the page words for sections are
        // ignored.
        add({"sect"}, [](Parser& p, Param) { p.endParagraph(); ++p.sections_; });
        add({"page"}, [](Parser& p, Param) {
            // A break in the middle of a paragraph parts it: the text so far becomes a paragraph
            // and the rest starts the new page. Without text before the break no empty paragraph
            // is made.
            if (!p.current_.runs.empty())
                p.endParagraph();
            p.pendingPageBreak_ = true;
        });
        add({"cell"}, [](Parser& p, Param) { p.endCell(); });
        add({"row"}, [](Parser& p, Param) { p.endRow(); });
        // U+2028 is the character by which QTextDocument breaks a line within a paragraph.
        add({"line"}, &insertChar<0x2028>);
        add({"tab"}, &insertChar<u'\t'>);
        add({"emdash"}, &insertChar<0x2014>);
        add({"endash"}, &insertChar<0x2013>);
        add({"bullet"}, &insertChar<0x2022>);
        add({"lquote"}, &insertChar<0x2018>);
        add({"rquote"}, &insertChar<0x2019>);
        add({"ldblquote"}, &insertChar<0x201C>);
        add({"rdblquote"}, &insertChar<0x201D>);
        add({"emspace"}, &insertChar<0x2003>);
        add({"enspace"}, &insertChar<0x2002>);
        add({"qmspace"}, &insertChar<0x2005>);
        add({"zwj"}, &insertChar<0x200D>);
        add({"zwnj"}, &insertChar<0x200C>);

        // character formatting
        add({"plain"}, [](Parser& p, Param) { p.st().ch = CharState{}; });
        add({"f"}, [](Parser& p, Param a) { p.st().ch.font = a.value; });
        add({"fs"}, [](Parser& p, Param a) { if (a.value > 0) p.st().ch.halfPoints = a.value; });
        add({"b"}, &charFlag<&CharState::bold>);
        add({"i"}, &charFlag<&CharState::italic>);
        add({"strike", "striked"}, &charFlag<&CharState::strike>);
        add({"v"}, &charFlag<&CharState::hidden>);
        add({"ul", "ulw", "uldb", "ulth"}, &underline<QTextCharFormat::SingleUnderline>);
        add({"uld", "ulthd"}, &underline<QTextCharFormat::DotLine>);
        add({"uldash", "ulthdash", "ulldash"}, &underline<QTextCharFormat::DashUnderline>);
        add({"uldashd"}, &underline<QTextCharFormat::DashDotLine>);
        add({"uldashdd"}, &underline<QTextCharFormat::DashDotDotLine>);
        add({"ulwave", "ulhwave", "uldbwave"}, &underline<QTextCharFormat::WaveUnderline>);
        add({"ulnone"}, [](Parser& p, Param) { p.st().ch.underline = QTextCharFormat::NoUnderline; });
        add({"super"}, &verticalPosition<1>);
        add({"sub"}, &verticalPosition<2>);
        // raised or lowered by half points: what word processors write for
        // super- and subscripts (\up0 and \dn0 put the text back on the line)
        add({"up"}, &verticalPosition<1>);
        add({"dn"}, &verticalPosition<2>);
        add({"nosupersub"}, [](Parser& p, Param) { p.st().ch.vpos = 0; });
        add({"cf"}, [](Parser& p, Param a) { p.st().ch.color = a.value; });
        // Colour 0 becomes -1, the value of a state with no background, so that text before and
        // after such a word compares equal and joins in one run.
        add({"cb", "highlight", "chcbpat"}, [](Parser& p, Param a) { p.st().ch.background = a.value > 0 ? a.value : -1; });
        add({"caps"}, &capitals<1>);
        add({"scaps"}, &capitals<2>);

        // paragraph formatting
        add({"pard"}, [](Parser& p, Param) { p.st().para = ParaState{}; });
        add({"ql"}, &paraAlign<0>);
        add({"qc"}, &paraAlign<1>);
        add({"qr"}, &paraAlign<2>);
        add({"qj", "qd"}, &paraAlign<3>);
        add({"li", "lin"}, &paraValue<&ParaState::li>);
        add({"ri", "rin"}, &paraValue<&ParaState::ri>);
        add({"fi"}, &paraValue<&ParaState::fi>);
        add({"sl"}, &paraValue<&ParaState::sl>);
        add({"sb"}, &paraNonNegative<&ParaState::sb>);
        add({"sa"}, &paraNonNegative<&ParaState::sa>);
        add({"slmult"}, [](Parser& p, Param a) { p.st().para.slmult = a.value != 0; });
        add({"intbl"}, [](Parser& p, Param) {
            ParaState& para = p.st().para;
            para.intbl = true;
            // A depth already given by \itap is kept.
            if (para.itap == 0) para.itap = 1;
        });
        add({"itap"}, [](Parser& p, Param a) {
            p.st().para.itap = a.value;
            // The depth decides in the other direction as well: \itap0 takes the paragraph out of
            // the table.
            p.st().para.intbl = a.value > 0;
        });
        add({"pagebb"}, &paraFlag<&ParaState::pageBreakBefore>);
        add({"ls"}, &paraValue<&ParaState::ls>);
        add({"ilvl"}, [](Parser& p, Param a) { p.st().para.ilvl = std::clamp(a.value, 0, 8); });
        add({"listtable"}, [](Parser& p, Param) { p.st().dest = Dest::ListTable; });
        add({"listoverridetable"}, [](Parser& p, Param) { p.st().dest = Dest::ListOverrides; });
        add({"pn"}, [](Parser& p, Param) { p.startParaNumbering(); });
        add({"keepn"}, &paraFlag<&ParaState::keepNext>);
        add({"keep"}, &paraFlag<&ParaState::keepTogether>);
        add({"cbpat"}, &paraValue<&ParaState::shading>);
        add({"shading"}, &paraValue<&ParaState::shadingPercent>);
        add({"tqr"}, &tabType<QTextOption::RightTab>);
        add({"tqc"}, &tabType<QTextOption::CenterTab>);
        add({"tqdec"}, &tabType<QTextOption::DelimiterTab>);
        add({"tx", "tb"}, [](Parser& p, Param a) {
            ParaState& para = p.st().para;
            QTextOption::Tab tab;
            tab.position = twipsToUnits(a.value);
            tab.type = QTextOption::TabType(para.pendingTabType);
            if (tab.type == QTextOption::DelimiterTab)
                tab.delimiter = QLatin1Char('.');
            para.tabs.append(tab);
            para.pendingTabType = QTextOption::LeftTab;
        });

        // table rows and cells
        add({"trowd"}, [](Parser& p, Param) {
            // Everything the new row does not state must fall back to the defaults, and border
            // words must not reach the old definition.
            p.rowDef_ = RowDef{};
            p.cellDef_ = CellDef{};
            p.border_ = nullptr;
        });
        add({"trleft"}, &rowValue<&RowDef::left>);
        add({"trgaph"}, &rowValue<&RowDef::gaph>);
        add({"trpaddl"}, &rowValue<&RowDef::paddLeft>);
        add({"trpaddr"}, &rowValue<&RowDef::paddRight>);
        add({"trpaddt"}, &rowValue<&RowDef::paddTop>);
        add({"trpaddb"}, &rowValue<&RowDef::paddBottom>);
        add({"trrh"}, &rowValue<&RowDef::height>);
        add({"trhdr"}, [](Parser& p, Param) { p.rowDef_.header = true; });
        add({"trql"}, &rowAlign<0>);
        add({"trqc"}, &rowAlign<1>);
        add({"trqr"}, &rowAlign<2>);
        add({"trbrdrl"}, &rowBorder<0>);
        add({"trbrdrt"}, &rowBorder<1>);
        add({"trbrdrr"}, &rowBorder<2>);
        add({"trbrdrb"}, &rowBorder<3>);
        add({"trbrdrh"}, &rowBorder<4>);
        add({"trbrdrv"}, &rowBorder<5>);
        add({"clbrdrl"}, &cellBorder<&CellDef::left, 0>);
        add({"clbrdrt"}, &cellBorder<&CellDef::top, 1>);
        add({"clbrdrr"}, &cellBorder<&CellDef::rightBorder, 2>);
        add({"clbrdrb"}, &cellBorder<&CellDef::bottom, 3>);
        // paragraph borders are not shown
        add({"brdrt", "brdrb", "brdrl", "brdrr", "box", "brdrbtw", "brdrbar"}, [](Parser& p, Param) { p.border_ = nullptr; });
        // Must be matched here and not by the brdr prefix, which would turn the border on. A cell
        // side keeps its mark as given, so it stays without a line even when the row has one.
        add({"brdrnone", "brdrnil"}, [](Parser& p, Param) { p.borderTarget()->on = false; });
        add({"brdrw"}, [](Parser& p, Param a) { p.borderTarget()->width = std::max(0, a.value); });
        add({"brdrcf"}, [](Parser& p, Param a) { p.borderTarget()->color = a.value; });
        add({"clcbpat"}, &cellValue<&CellDef::shadeColor>);
        add({"clshdng"}, &cellValue<&CellDef::shadePercent>);
        add({"clvmgf"}, &cellFlag<&CellDef::vFirst>);
        add({"clvmrg"}, &cellFlag<&CellDef::vMerge>);
        add({"clmgf"}, &cellFlag<&CellDef::hFirst>);
        add({"clmrg"}, &cellFlag<&CellDef::hMerge>);
        add({"clpadl"}, &cellPad<0>);
        add({"clpadt"}, &cellPad<1>);
        add({"clpadr"}, &cellPad<2>);
        add({"clpadb"}, &cellPad<3>);
        add({"clvertalt"}, &cellVerticalAlign<0>);
        add({"clvertalc"}, &cellVerticalAlign<1>);
        add({"clvertalb"}, &cellVerticalAlign<2>);
        add({"cellx"}, [](Parser& p, Param a) {
            p.cellDef_.right = a.value;
            // The word comes last in a cell's definition, so the cell is complete now and the next
            // one starts empty.
            p.rowDef_.cells.push_back(p.cellDef_);
            p.cellDef_ = CellDef{};
            p.border_ = nullptr;
        });
        return t;
    }();
    return table;
}

void Parser::startFieldResult()
{
    GroupState& g = st();
    // The group has inherited the destination of its surroundings; its text is to be shown, unless
    // the instruction below decides otherwise.
    g.dest = Dest::Text;
    if (fields_.empty())
        return;
    Field& f = fields_.back();
    const QString inst = f.instruction.trimmed();
    const QStringList parts = inst.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (parts.isEmpty())
        return;
    const QString kind = parts.front().toUpper();
    if (kind == QLatin1String("SYMBOL") && parts.size() >= 2) {
        // The character the field shows, in the font it names.
        bool ok = false;
        // The code may be decimal or hex. With the instruction SYMBOL 97 \f "Symbol" the code is
        // the letter a, which is mapped to U+03B1.
        int code = parts[1].startsWith(QLatin1String("0x"), Qt::CaseInsensitive)
                       ? parts[1].mid(2).toInt(&ok, 16)
                       : parts[1].toInt(&ok);
        if (ok && code > 0 && code < 0x10000) {
            QChar c{char16_t(code)};
            const bool symbolFont = inst.contains(QLatin1String("Symbol"), Qt::CaseInsensitive);
            if (symbolFont)
                c = mapSymbolFont(c);
            CharState saved = g.ch;
            GroupState& cur = st();
            Dest d = cur.dest;
            cur.dest = Dest::Text;
            // insert with the current formatting, outside any symbol-font mapping
            Run r;
            r.text = QString(c);
            r.ch = saved;
            // Once mapped, the character is ordinary Unicode, so charFormat() must give it a text
            // font.
            r.ch.symbolMapped = symbolFont;
            current_.runs.push_back(r);
            cur.dest = d;
        }
        g.dest = Dest::Skip;   // the stored result is the same character in the old font
        return;
    }
    if (kind == QLatin1String("HYPERLINK") && parts.size() >= 2) {
        QString target;
        // Switches begin with a backslash and may stand before the target; the first part that is
        // not one is taken.
        for (int k = 1; k < parts.size(); ++k) {
            if (parts[k].startsWith(QLatin1Char('\\')))
                continue;
            target = parts[k];
            break;
        }
        target.remove(QLatin1Char('"'));
        // Set on the result's own group, so inner groups inherit the link and it ends with the
        // closing brace. appendText() copies it into each run.
        g.href = target;
    }
}

void Parser::endParagraph()
{
    Paragraph p = std::move(current_);
    // A moved-from value is valid but not surely empty, so a new paragraph is put in its place.
    current_ = Paragraph{};
    p.para = st().para;
    p.mark = st().ch;
    // Either a \page before it or the paragraph's own \pagebb puts it on a new page.
    p.pageBreakBefore = pendingPageBreak_ || p.para.pageBreakBefore;
    pendingPageBreak_ = false;
    // Only collected here. \cell or the end of the row closes the cell.
    if (p.para.intbl) {
        cellParas_.push_back(std::move(p));
        return;
    }
    // A paragraph outside a table ends the table before it.
    if (!cellParas_.empty() || !rowCells_.empty()) {
        // The last row had no \row word. Its cells are saved before closeTable(), or they would
        // turn up in the next table.
        if (!cellParas_.empty())
            endCell();
        endRow();
    }
    closeTable();
    Block b;
    b.para = std::move(p);
    blocks_.push_back(std::move(b));
}

void Parser::endCell()
{
    // What stands before \cell is the cell's last paragraph. It is added even when empty, so each
    // cell has at least one paragraph to take a format from.
    Paragraph p = std::move(current_);
    current_ = Paragraph{};
    p.para = st().para;
    p.mark = st().ch;
    // No page break is set inside a row. A \page still pending is not used up here and goes to a
    // later paragraph.
    p.pageBreakBefore = false;
    cellParas_.push_back(std::move(p));
    rowCells_.push_back(std::move(cellParas_));
    cellParas_.clear();
}

void Parser::endRow()
{
    // Text after the last \cell, or a cell without one, still becomes a cell of the row.
    if (!current_.runs.empty() || !cellParas_.empty())
        endCell();
    if (rowCells_.empty())
        return;
    Row row;
    row.def = rowDef_;
    row.cells = std::move(rowCells_);
    rowCells_.clear();
    // A row with more cells than definitions gets even widths for the rest.
    long long lastRight = row.def.cells.empty() ? row.def.left : row.def.cells.back().right;
    // Each missing cell gets 1440 twips, an inch: with a last edge of 3000 and two cells more, the
    // edges become 4440 and 5880. The cap keeps a damaged edge near the int limit from
    // overflowing.
    while (row.def.cells.size() < row.cells.size()) {
        CellDef c;
        lastRight = std::min<long long>(lastRight + 1440, std::numeric_limits<int>::max());
        c.right = int(lastRight);
        row.def.cells.push_back(c);
    }
    table_.rows.push_back(std::move(row));
}

// Called for each paragraph outside a table, so it must do nothing when no row is waiting. Rows
// pile up until such a paragraph comes, so tables that follow each other directly become one.
void Parser::closeTable()
{
    if (table_.rows.empty())
        return;
    Block b;
    b.isTable = true;
    b.table = std::move(table_);
    table_ = Table{};
    blocks_.push_back(std::move(b));
}

void Parser::finishPict()
{
    QByteArray raw;
    const int bin = pictHex_.indexOf("#BIN#");
    if (bin >= 0) {
        // Five is the length of the marker; the rest is the picture as it is.
        raw = pictHex_.mid(bin + 5);
    } else {
        QByteArray hex;
        hex.reserve(pictHex_.size());
        // Drops the blanks between the digits and anything else that is not a digit, so that the
        // pairs stay in step.
        for (char c : pictHex_) {
            if ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'))
                hex.append(c);
        }
        raw = QByteArray::fromHex(hex);
    }
    pictHex_.clear();
    if (pictType_ == "meta" || raw.isEmpty())
        return;   // metafiles cannot be drawn here
    QImage image;
    if (pictType_ == "png")
        image.loadFromData(raw, "PNG");
    else if (pictType_ == "jpeg")
        image.loadFromData(raw, "JPEG");
    // The file names another kind, or the wrong one. Qt then tells the format from the bytes.
    if (image.isNull())
        image.loadFromData(raw);
    if (image.isNull())
        return;
    QSizeF size;
    // The goal is the size wanted on paper. Without both sides of it the picture's pixels count as
    // layout units.
    if (picGoalW_ > 0 && picGoalH_ > 0)
        size = QSizeF(twipsToUnits(picGoalW_), twipsToUnits(picGoalH_));
    else
        size = QSizeF(image.width(), image.height());
    // The scale applies to either size: a goal of 2880 twips at 50 percent is shown 1440 twips
    // wide.
    size = QSizeF(size.width() * picScaleX_ / 100.0, size.height() * picScaleY_ / 100.0);
    Run r;
    r.isImage = true;
    r.image = image;
    r.imageBytes = (pictType_ == "png" || pictType_ == "jpeg") ? raw : QByteArray();
    r.imageType = pictType_;
    r.imageSize = size;
    r.ch = st().ch;
    current_.runs.push_back(std::move(r));
}

// ---- building the document ------------------------------------------------

QColor Parser::color(int index, const QColor& fallback) const
{
    // Automatic colours, numbers past the table and the -1 of an unset colour all give the
    // fallback. Callers pass an invalid colour to mean leave it unset, or black for borders.
    if (index <= 0 || index >= int(colors_.size()) || !colors_[size_t(index)].isValid())
        return fallback;
    return colors_[size_t(index)];
}

QTextCharFormat Parser::charFormat(const CharState& ch) const
{
    QTextCharFormat f;
    const int fontIndex = ch.font >= 0 ? ch.font : defaultFont_;
    auto it = fonts_.find(fontIndex);
    QString family = it != fonts_.end() ? it->second.name : QString();
    // A mapped character would show a wrong sign in the symbol font, so it gets the default font,
    // unless that is a symbol font itself or has no name.
    if (ch.symbolMapped || family.isEmpty()) {
        auto def = fonts_.find(defaultFont_);
        family = (def != fonts_.end() && !def->second.name.isEmpty() && !(def->second.charset == 2))
                     ? def->second.name
                     : QStringLiteral("Times New Roman");
    }
    f.setFontFamilies({family});
    f.setFontPointSize(ch.halfPoints / 2.0);
    f.setFontWeight(ch.bold ? QFont::Bold : QFont::Normal);
    f.setFontItalic(ch.italic);
    f.setUnderlineStyle(QTextCharFormat::UnderlineStyle(ch.underline));
    f.setFontStrikeOut(ch.strike);
    if (ch.vpos == 1)
        f.setVerticalAlignment(QTextCharFormat::AlignSuperScript);
    else if (ch.vpos == 2)
        f.setVerticalAlignment(QTextCharFormat::AlignSubScript);
    const QColor fg = color(ch.color, QColor());
    // Automatic text sets no colour at all, so it follows the colour of whatever shows the
    // document.
    if (fg.isValid())
        f.setForeground(fg);
    const QColor bg = color(ch.background, QColor());
    if (bg.isValid())
        f.setBackground(bg);
    if (ch.caps == 1)
        f.setFontCapitalization(QFont::AllUppercase);
    else if (ch.caps == 2)
        f.setFontCapitalization(QFont::SmallCaps);
    // Hidden text is still put into the document and only marked by this property.
    if (ch.hidden)
        f.setProperty(kHiddenTextProperty, true);
    return f;
}

QTextBlockFormat Parser::blockFormat(const Paragraph& p) const
{
    QTextBlockFormat f;
    static const Qt::Alignment aligns[] = {Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight, Qt::AlignJustify};
    f.setAlignment(aligns[std::clamp(p.para.align, 0, 3)]);
    // A negative indent would reach outside the margin and becomes 0. The first-line indent keeps
    // its sign, as a hanging indent needs a negative one.
    f.setLeftMargin(twipsToUnits(std::max(0, p.para.li)));
    f.setRightMargin(twipsToUnits(std::max(0, p.para.ri)));
    f.setTextIndent(twipsToUnits(p.para.fi));
    f.setTopMargin(twipsToUnits(p.para.sb));
    f.setBottomMargin(twipsToUnits(p.para.sa));
    if (p.para.sl != 0) {
        // A multiple counts 240 as single spacing, so 360 gives 150 percent. Without slmult 360 is
        // a least height of 18 points, and -240 is exactly 12 points whatever the text needs.
        if (p.para.slmult && p.para.sl > 0)
            f.setLineHeight(p.para.sl * 100.0 / 240.0, QTextBlockFormat::ProportionalHeight);
        else if (p.para.sl > 0)
            f.setLineHeight(twipsToUnits(p.para.sl), QTextBlockFormat::MinimumHeight);
        else
            f.setLineHeight(twipsToUnits(-p.para.sl), QTextBlockFormat::FixedHeight);
    }
    if (!p.para.tabs.isEmpty())
        f.setTabPositions(p.para.tabs);
    if (p.pageBreakBefore)
        f.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
    if (p.para.keepNext)
        f.setProperty(kKeepNextProperty, true);
    if (p.para.keepTogether)
        f.setProperty(kKeepTogetherProperty, true);
    QColor shade = color(p.para.shading, QColor());
    if (!shade.isValid() && p.para.shadingPercent > 0) {
        // The percentage is in hundredths and a colour from the table goes before it. 2500, a
        // quarter, gives 255 - 63 = 192, a light grey.
        const int g = 255 - std::clamp(p.para.shadingPercent, 0, 10000) * 255 / 10000;
        shade = QColor(g, g, g);
    }
    if (shade.isValid())
        f.setBackground(shade);
    return f;
}

int Parser::listKind(const ParaState& para) const
{
    // Both sorts of numbering may be present for one paragraph; the older one is then taken.
    if (para.pnKind >= 0)
        return para.pnKind;
    if (para.ls <= 0)
        return -1;
    const auto o = listOverrides_.find(para.ls);
    const auto l = o == listOverrides_.end() ? lists_.end() : lists_.find(o->second);
    // A list the tables do not know still gives 0, so its paragraph is numbered with digits and
    // does not lose its number.
    return l == lists_.end() ? 0 : l->second.kinds[std::clamp(para.ilvl, 0, 8)];
}

void Parser::joinList(QTextCursor& cursor, const ParaState& para, QTextDocument* document)
{
    const int kind = listKind(para);
    if (kind < 0 || kind == 255) {
        // A paragraph without a number ends the older numbering: the next one starts a new list.
        lastPn_ = {-1, -1};
        return;   // no list, or one that shows no number
    }
    const bool pn = para.pnKind >= 0;
    const int level = pn ? para.pnLevel : para.ilvl;
    // a list of the list table goes on wherever its paragraphs stand; an older
    // numbering goes on while its paragraphs follow each other
    const std::pair<int, int> key = pn ? std::pair<int, int>{-1 - kind, level} : std::pair<int, int>{para.ls, level};
    // A reference, so that the list made at the end is stored in the right place. A key seen for
    // the first time gives an empty pointer. Older numberings use negative keys, while table lists
    // have \ls above 0.
    QPointer<QTextList>& list = pn ? pnList_ : builtLists_[key];
    // Another kind or level, or something in between, means that the running list is over.
    if (pn && lastPn_ != key)
        list = nullptr;
    lastPn_ = pn ? key : std::pair<int, int>{-1, -1};
    QTextBlockFormat bf = cursor.blockFormat();
    // the list's own indent holds the first indentation step of the paragraph
    const double step = document->indentWidth() * (level + 1);
    // Qt adds one indent step for each list level by itself, so that much is taken off the
    // paragraph's margin. With a step width of 40 at level 1, 80 goes: a margin of 100 becomes 20,
    // and one of 60 becomes 0.
    bf.setLeftMargin(std::max(0.0, bf.leftMargin() - step));
    // In the file a negative first-line indent makes room for the number. Qt places the number in
    // the list's own indent, so the text must not be moved as well.
    bf.setTextIndent(0);
    cursor.setBlockFormat(bf);
    if (list) {
        list->add(cursor.block());
        return;
    }
    QTextListFormat lf;
    switch (kind) {
    case 1: lf.setStyle(QTextListFormat::ListUpperRoman); break;
    case 2: lf.setStyle(QTextListFormat::ListLowerRoman); break;
    case 3: lf.setStyle(QTextListFormat::ListUpperAlpha); break;
    case 4: lf.setStyle(QTextListFormat::ListLowerAlpha); break;
    case 23: lf.setStyle(QTextListFormat::ListDisc); break;
    default: lf.setStyle(QTextListFormat::ListDecimal); break;
    }
    lf.setIndent(level + 1);
    // Takes the cursor's block in as the list's first paragraph.
    list = cursor.createList(lf);
}

void Parser::insertParagraph(QTextCursor& cursor, const Paragraph& p, QTextDocument* document, bool firstInCell)
{
    cursor.setBlockFormat(blockFormat(p));
    // Must come after the block format is set, since it takes that format back from the cursor and
    // changes its margins.
    joinList(cursor, p.para, document);
    // The first block of a table cell carries the cell's own format as its
    // block character format; overwriting it would drop borders and spans.
    if (!firstInCell)
        cursor.setBlockCharFormat(charFormat(p.mark));
    for (const Run& r : p.runs) {
        if (r.isImage) {
            const QString name = QStringLiteral("rtfimage://%1").arg(imageCounter_++);
            // The image format holds only the name, so the picture has to be a resource of the
            // document under that name.
            document->addResource(QTextDocument::ImageResource, QUrl(name), r.image);
            QTextImageFormat img;
            img.setName(name);
            img.setWidth(r.imageSize.width());
            img.setHeight(r.imageSize.height());
            if (!r.imageBytes.isEmpty()) {
                // Lets the picture be written again from its first bytes, without encoding the
                // decoded image anew.
                img.setProperty(kImageBytesProperty, r.imageBytes);
                img.setProperty(kImageTypeProperty, QString::fromLatin1(r.imageType));
            }
            cursor.insertImage(img);
            continue;
        }
        QTextCharFormat f = charFormat(r.ch);
        if (!r.href.isEmpty()) {
            f.setAnchor(true);
            f.setAnchorHref(r.href);
        }
        cursor.insertText(r.text, f);
    }
}

namespace {

QTextFrameFormat::BorderStyle borderStyle(const Border& b)
{
    if (b.dotted)
        return QTextFrameFormat::BorderStyle_Dotted;
    if (b.dashed)
        return QTextFrameFormat::BorderStyle_Dashed;
    if (b.doubled)
        return QTextFrameFormat::BorderStyle_Double;
    return QTextFrameFormat::BorderStyle_Solid;
}

} // namespace

// Rows in RTF bring their own edges, while a Qt table has one grid for all. The edges of all rows
// are merged into a grid, the cells become regions of it, spans are merged, and only then are
// formats and text written. The table must have at least one row, which closeTable() sees to.
void Parser::insertTable(QTextCursor& cursor, const Table& t, QTextDocument* document)
{
    // In 64 bits: a damaged file's edges may lie anywhere in the int range.
    constexpr long long kTolerance = 20;   // twips; edges closer than this are one column edge
    long long tableLeft = t.rows.front().def.left;
    std::vector<long long> edges;
    for (const Row& row : t.rows) {
        tableLeft = std::min<long long>(tableLeft, row.def.left);
        for (const CellDef& c : row.def.cells)
            edges.push_back(c.right);
    }
    // The grid is made in one sweep that compares each edge with the last one taken, which works
    // only in rising order.
    std::sort(edges.begin(), edges.end());
    std::vector<long long> grid;
    for (long long e : edges) {
        // An edge at the table's left side would make a column with no width.
        if (e <= tableLeft + kTolerance)
            continue;
        // Rows often differ by a few twips for the same line. With the left side at 0, the edges
        // 3000, 3015 and 5000 give the two columns 3000 and 5000.
        if (grid.empty() || e - grid.back() > kTolerance)
            grid.push_back(e);
    }
    // Without a usable edge the table still needs one column, an inch wide.
    if (grid.empty())
        grid.push_back(tableLeft + 1440);
    // The tolerance finds the edge that was merged away: with the grid 3000 and 5000, a cell
    // ending at 3015 ends in column 0. An edge beyond the grid falls in the last column.
    auto columnOfEdge = [&grid](long long edge) {
        for (size_t k = 0; k < grid.size(); ++k) {
            if (grid[k] >= edge - kTolerance)
                return int(k);
        }
        return int(grid.size()) - 1;
    };
    // The column in which a row begins. In the same grid a row that starts at 3000 begins in
    // column 1, and column 0 stays empty in it.
    auto firstColumnAfter = [&grid](long long left) {
        int k = 0;
        while (k < int(grid.size()) && grid[size_t(k)] <= left + kTolerance)
            ++k;
        return std::min(k, int(grid.size()) - 1);
    };

    const int rows = int(t.rows.size());
    const int cols = int(grid.size());

    QTextTableFormat tf = plainTableFormat();
    QList<QTextLength> widths;
    long long previous = tableLeft;
    for (long long e : grid) {
        // Edges are turned into widths: 3000 and 5000 become 3000 and 2000 twips from a left side
        // of 0.
        widths.append(QTextLength(QTextLength::FixedLength, twipsToUnits(double(e - previous))));
        previous = e;
    }
    tf.setColumnWidthConstraints(widths);
    int headers = 0;
    // Only header rows at the very top count, since Qt repeats a number of first rows. A header
    // mark further down is ignored.
    while (headers < rows && t.rows[size_t(headers)].def.header)
        ++headers;
    // When all rows are headers there is nothing to repeat them over.
    if (headers > 0 && headers < rows)
        tf.setHeaderRowCount(headers);
    const int align = t.rows.front().def.align;
    tf.setAlignment(align == 1 ? Qt::AlignHCenter : align == 2 ? Qt::AlignRight : Qt::AlignLeft);
    // A left margin has a meaning only for a table set to the left; centred and right-set tables
    // ignore the row's left edge.
    if (tableLeft > 0 && align == 0)
        tf.setLeftMargin(twipsToUnits(double(tableLeft)));
    tf.setProperty(kTableLeftProperty, int(tableLeft));   // the least of the rows' int edges

    QTextTable* table = cursor.insertTable(rows, cols, tf);

    // One cell of the finished table with all the RTF cells merged into it. The pointers lead into
    // t, which must not change while regions are in use.
    struct Region {
        int row = 0, col = 0, rowSpan = 1, colSpan = 1;
        const CellDef* def = nullptr;
        const RowDef* rowDef = nullptr;
        int cellIndex = 0;
        std::vector<const Paragraph*> content;
    };
    std::vector<Region> regions;
    std::vector<int> columnRegion(size_t(cols), -1);   // region started by a vertical merge, per column

    for (int r = 0; r < rows; ++r) {
        const Row& row = t.rows[size_t(r)];
        int startCol = firstColumnAfter(row.def.left);
        // The region a \clmrg cell of this row may widen, -1 when there is none.
        int lastRegion = -1;
        int rowTail = -1;   // the region this row's last cell went to
        // Filled apart from the old list and put in its place after the row, so a vertical merge
        // goes on only when the row directly above took part in it.
        std::vector<int> nextColumnRegion(size_t(cols), -1);
        for (size_t j = 0; j < row.cells.size() && j < row.def.cells.size(); ++j) {
            const CellDef& def = row.def.cells[j];
            // A cell keeps at least one column, even when its right edge lies before its left one.
            int endCol = std::max(startCol, columnOfEdge(def.right));
            if (startCol >= cols) {
                // No column is left for it (its edges lie out of order or too
                // close): its text goes to the cell before it, not lost.
                if (rowTail >= 0)
                    for (const Paragraph& p : row.cells[j])
                        if (!p.runs.empty())
                            regions[size_t(rowTail)].content.push_back(&p);
                continue;
            }
            endCol = std::min(endCol, cols - 1);
            std::vector<const Paragraph*> content;
            for (const Paragraph& p : row.cells[j])
                content.push_back(&p);
            if (def.hMerge && lastRegion >= 0) {
                Region& prev = regions[size_t(lastRegion)];
                // Counted from the region's first column, so several merged cells in turn widen it
                // step by step.
                prev.colSpan = endCol - prev.col + 1;
                // The empty paragraph that each cell has would add blank lines to the merged cell.
                for (const Paragraph* p : content) {
                    if (!p->runs.empty())
                        prev.content.push_back(p);
                }
                rowTail = lastRegion;
            } else if (def.vMerge && columnRegion[size_t(startCol)] >= 0
                       && regions[size_t(columnRegion[size_t(startCol)])].col == startCol) {
                Region& above = regions[size_t(columnRegion[size_t(startCol)])];
                // Grows by a row at a time: a merge begun in row 2 has a span of 3 when row 4
                // joins it.
                above.rowSpan = r - above.row + 1;
                for (const Paragraph* p : content) {
                    if (!p->runs.empty())
                        above.content.push_back(p);
                }
                // Carried on, so that the next row can join the same region.
                nextColumnRegion[size_t(startCol)] = columnRegion[size_t(startCol)];
                rowTail = columnRegion[size_t(startCol)];
                // A \clmrg cell after this one must not widen a region that began in a row above.
                lastRegion = -1;
            } else {
                Region reg;
                reg.row = r;
                reg.col = startCol;
                reg.colSpan = endCol - startCol + 1;
                reg.def = &def;
                reg.rowDef = &row.def;
                reg.cellIndex = int(j);
                reg.content = std::move(content);
                regions.push_back(std::move(reg));
                lastRegion = int(regions.size()) - 1;
                rowTail = lastRegion;
                if (def.vFirst)
                    nextColumnRegion[size_t(startCol)] = lastRegion;
            }
            startCol = endCol + 1;
        }
        columnRegion = nextColumnRegion;
    }

    // All spans are made before text is written, so each text goes straight into its finished
    // cell.
    for (const Region& reg : regions) {
        if (reg.rowSpan > 1 || reg.colSpan > 1) {
            // Never overlap a span that a damaged file doubles.
            const int rs = std::min(reg.rowSpan, rows - reg.row);
            const int cs = std::min(reg.colSpan, cols - reg.col);
            // The whole rectangle is looked at first, and one cell already in a span is enough to
            // leave this merge out. The text is still written, into the region's first cell.
            bool free = true;
            for (int rr = reg.row; rr < reg.row + rs && free; ++rr) {
                for (int cc = reg.col; cc < reg.col + cs; ++cc) {
                    const QTextTableCell cell = table->cellAt(rr, cc);
                    if (cell.rowSpan() > 1 || cell.columnSpan() > 1) {
                        free = false;
                        break;
                    }
                }
            }
            if (free)
                table->mergeCells(reg.row, reg.col, rs, cs);
        }
    }

    for (const Region& reg : regions) {
        QTextTableCell cell = table->cellAt(reg.row, reg.col);
        if (!cell.isValid())
            continue;
        const RowDef& rd = *reg.rowDef;
        const CellDef& cd = *reg.def;
        // Starts from the cell's present format, because that also carries its span.
        QTextTableCellFormat cf = cell.format().toTableCellFormat();
        // The closest setting wins: the cell's, then the row's, then gaph. With only \trgaph108
        // given, both sides get 108 twips. Top and bottom have no such last resort and become 0.
        const int padL = cd.pad[0] >= 0 ? cd.pad[0] : rd.paddLeft >= 0 ? rd.paddLeft : rd.gaph;
        const int padR = cd.pad[2] >= 0 ? cd.pad[2] : rd.paddRight >= 0 ? rd.paddRight : rd.gaph;
        const int padT = cd.pad[1] >= 0 ? cd.pad[1] : std::max(0, rd.paddTop);
        const int padB = cd.pad[3] >= 0 ? cd.pad[3] : std::max(0, rd.paddBottom);
        cf.setLeftPadding(twipsToUnits(padL));
        cf.setRightPadding(twipsToUnits(padR));
        cf.setTopPadding(twipsToUnits(padT));
        cf.setBottomPadding(twipsToUnits(padB));
        const bool firstCell = reg.cellIndex == 0;
        const bool lastCell = reg.cellIndex + 1 == int(rd.cells.size());
        const bool firstRow = reg.row == 0;
        const bool lastRow = reg.row + reg.rowSpan >= rows;
        // A side the cell does not state takes the row's outer border at the edge of the table and
        // the row's inner border elsewhere.
        const Border left = cd.hasBorder[0] ? cd.left : (firstCell ? rd.borders[0] : rd.borders[5]);
        const Border top = cd.hasBorder[1] ? cd.top : (firstRow ? rd.borders[1] : rd.borders[4]);
        const Border right = cd.hasBorder[2] ? cd.rightBorder : (lastCell ? rd.borders[2] : rd.borders[5]);
        const Border bottom = cd.hasBorder[3] ? cd.bottom : (lastRow ? rd.borders[3] : rd.borders[4]);
        auto applyBorder = [this](const Border& b, auto setWidth, auto setStyle, auto setBrush) {
            if (b.on && b.width > 0) {
                setWidth(twipsToUnits(b.width));
                setStyle(borderStyle(b));
                // The automatic colour of a border is black.
                setBrush(QBrush(color(b.color, Qt::black)));
            } else {
                setWidth(0);
                setStyle(QTextFrameFormat::BorderStyle_None);
            }
        };
        applyBorder(left, [&](qreal w) { cf.setLeftBorder(w); },
                    [&](QTextFrameFormat::BorderStyle s) { cf.setLeftBorderStyle(s); },
                    [&](const QBrush& b) { cf.setLeftBorderBrush(b); });
        applyBorder(top, [&](qreal w) { cf.setTopBorder(w); },
                    [&](QTextFrameFormat::BorderStyle s) { cf.setTopBorderStyle(s); },
                    [&](const QBrush& b) { cf.setTopBorderBrush(b); });
        applyBorder(right, [&](qreal w) { cf.setRightBorder(w); },
                    [&](QTextFrameFormat::BorderStyle s) { cf.setRightBorderStyle(s); },
                    [&](const QBrush& b) { cf.setRightBorderBrush(b); });
        applyBorder(bottom, [&](qreal w) { cf.setBottomBorder(w); },
                    [&](QTextFrameFormat::BorderStyle s) { cf.setBottomBorderStyle(s); },
                    [&](const QBrush& b) { cf.setBottomBorderBrush(b); });
        QColor shade = color(cd.shadeColor, QColor());
        if (!shade.isValid() && cd.shadePercent > 0) {
            const int g = 255 - std::clamp(cd.shadePercent, 0, 10000) * 255 / 10000;
            shade = QColor(g, g, g);
        }
        if (shade.isValid())
            cf.setBackground(shade);
        // Kept as a property, with its sign.
        if (rd.height != 0)
            cf.setProperty(kRowHeightProperty, rd.height);
        cf.setVerticalAlignment(cd.vAlign == 1   ? QTextCharFormat::AlignMiddle
                                : cd.vAlign == 2 ? QTextCharFormat::AlignBottom
                                                 : QTextCharFormat::AlignTop);
        QTextCursor c = cell.firstCursorPosition();
        bool first = true;
        for (const Paragraph* p : reg.content) {
            // The cell already has one empty block, which the first paragraph uses; a new block
            // before it would leave a blank line at the top.
            if (!first)
                c.insertBlock();
            insertParagraph(c, *p, document, first);
            first = false;
        }
        // The cell's text size also sizes an empty cell.
        if (!reg.content.empty()) {
            const QTextCharFormat mark = charFormat(reg.content.front()->mark);
            cf.setFontFamilies(mark.fontFamilies().toStringList());
            cf.setFontPointSize(mark.fontPointSize());
        }
        cell.setFormat(cf);
    }
    // Leaves the cursor in the block that Qt keeps after each table. build() writes the next
    // paragraph into it.
    cursor = table->lastCursorPosition();
    cursor.movePosition(QTextCursor::NextBlock);
}

void Parser::build(QTextDocument* document)
{
    // each parsed block goes once it is in the document
    QTextCursor cursor(document);
    // One edit block for the whole text, so the layout hears of the change once and not at each
    // insertion.
    cursor.beginEditBlock();
    // True while the cursor stands in an empty block, at the start and after a table. A paragraph
    // then fills that block, and a new one would leave a blank line.
    bool fresh = true;
    while (!blocks_.empty()) {
        // A reference into the queue, valid only until the pop at the end of this turn.
        const Block& b = blocks_.front();
        if (b.isTable) {
            insertTable(cursor, b.table, document);
            fresh = true;
        } else {
            if (!fresh)
                cursor.insertBlock();
            insertParagraph(cursor, b.para, document);
            fresh = false;
        }
        blocks_.pop_front();
    }
    cursor.endEditBlock();
}

} // namespace

// Blanks and line ends before the first brace are allowed. Input that is empty or too short gives
// a shorter piece, which does not match, so the answer is false.
bool looksLikeRtf(const QByteArray& bytes)
{
    int i = 0;
    while (i < bytes.size() && (bytes[i] == ' ' || bytes[i] == '\r' || bytes[i] == '\n' || bytes[i] == '\t'))
        ++i;
    return bytes.mid(i, 5) == "{\\rtf";
}

ReadResult readRtf(const QByteArray& bytes, QTextDocument* document)
{
    ReadResult result;
    // Checked before the document is touched, so a file that is not RTF leaves the document's text
    // as it was.
    if (!looksLikeRtf(bytes)) {
        result.error = QStringLiteral("Tệp tin không phải định dạng RTF.");
        return result;
    }
    auto parser = std::make_unique<Parser>(bytes);
    parser->run();
    result.page = parser->page();
    // The page first: laying a long report out again for new margins costs as
    // much as building it.
    document->clear();
    applyPageSetup(document, result.page);
    parser->build(document);
    // Frees the tables and pictures of the model before the last steps.
    parser.reset();
    // The text is laid out when its pages are shown (loadDocument, the page):
    // reading loads no font.
    document->clearUndoRedoStacks();
    // Filling the document has marked it as changed, but nothing has been edited yet.
    document->setModified(false);
    result.ok = true;
    return result;
}

} // namespace platform::rtf
