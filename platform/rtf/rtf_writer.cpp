/*
 * Turns a QTextDocument into RTF bytes. A first pass over the frames gathers fonts and colours
 * into tables, a second writes paragraphs, tables and pictures into a buffer, and the header is
 * put together last and set in front of that body. The body refers to fonts, colours and lists by
 * index, and asking for an index also registers a new entry, so the tables can be printed once the
 * body is finished and no sooner. Lengths are converted from layout units to twips on the way out;
 * the page setup is in twips already.
 */
#include "rtf_writer.h"

#include "rtf_reader.h"

#include "platform/report/rtf_escape.h"

#include <QBuffer>
#include <QImage>
#include <QPixmap>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextList>
#include <QTextTable>
#include <QUrl>

#include <cmath>
#include <vector>

namespace platform::rtf {

namespace {

// A twip is 1/1440 inch and a layout unit 1/96 inch, so one unit gives 15 twips: an indent of 40
// units becomes 600.
int twips(double units) { return unitsToTwips(units); }

// Holds the state of one save. write() clears neither out_ nor the tables, so a second call on the
// same object would return the first text with the second behind it; make a new Writer for each
// save. It keeps a reference to the document and pointers to its lists, so the document must
// outlive it and stay unchanged meanwhile.
class Writer {
public:
    explicit Writer(const QTextDocument& document) : doc_(document) {}
    QByteArray write();

private:
    int fontIndex(const QString& family);
    int colorIndex(const QColor& color);
    void collect(const QTextFrame* frame);
    void collectBlock(const QTextBlock& block);
    void writeFrame(const QTextFrame* frame, bool inTable);
    void writeTable(const QTextTable* table);
    void writeBlock(const QTextBlock& block, bool inTable, bool lastInCell);
    void writeParagraphProps(const QTextBlockFormat& f, bool inTable);
    QByteArray charProps(const QTextCharFormat& f);
    void writeImage(const QTextImageFormat& f);
    QString familyOf(const QTextCharFormat& f) const;

    int listNumber(const QTextList* list);
    QByteArray listTables() const;

    const QTextDocument& doc_;
    // Collects the body while the frames are written, then the header with the body behind it;
    // write() swaps the two.
    QByteArray out_;
    // \f n is fonts_[n]; entry 0 is the family of an unformatted run, which \deff0 names.
    QStringList fonts_;
    // \cf n is colors_[n - 1], as index 0 is the automatic colour. Entries may be added but not
    // moved or removed, since written text already holds their numbers.
    std::vector<QColor> colors_;
    std::vector<const QTextList*> lists_;   // \ls n is lists_[n - 1]
};

// The \levelnfc of a list style: 0 1 2 3, 1 I, 2 i, 3 A, 4 a, 23 a bullet.
int numberKind(QTextListFormat::Style style)
{
    switch (style) {
    case QTextListFormat::ListDecimal: return 0;
    case QTextListFormat::ListUpperRoman: return 1;
    case QTextListFormat::ListLowerRoman: return 2;
    case QTextListFormat::ListUpperAlpha: return 3;
    case QTextListFormat::ListLowerAlpha: return 4;
    // Disc, circle and square end up here; listTables tells them apart again by the style when it
    // picks the bullet character.
    default: return 23;
    }
}

// Lists are told apart by pointer, not by format, so two separate lists of the same style get
// separate \ls numbers and each counts from its own start. A list met for the first time is
// registered here.
int Writer::listNumber(const QTextList* list)
{
    const auto it = std::find(lists_.begin(), lists_.end(), list);
    if (it != lists_.end())
        return int(it - lists_.begin()) + 1;
    lists_.push_back(list);
    return int(lists_.size());
}

// Must run after the body: lists_ is filled by writeBlock through listNumber, and before that this
// would return nothing.
QByteArray Writer::listTables() const
{
    // one simple list a list of the document, and its override \ls
    if (lists_.empty())
        return {};
    QByteArray t = "{\\*\\listtable\r\n";
    for (size_t i = 0; i < lists_.size(); ++i) {
        const QTextListFormat f = lists_[i]->format();
        const int kind = numberKind(f.style());
        // One number serves as template id, list id and \ls. The override table below ties \ls n
        // to \listid n, so both loops must count alike.
        const QByteArray id = QByteArray::number(qulonglong(i + 1));
        const QByteArray n = QByteArray::number(kind);
        t += "{\\list\\listtemplateid" + id + "\\listsimple1{\\listlevel\\levelnfc" + n + "\\levelnfcn" + n
             + "\\leveljc0\\leveljcn0\\levelfollow0\\levelstartat1\\levelspace0\\levelindent0";
        if (kind == 23) {
            const int bullet = f.style() == QTextListFormat::ListCircle ? 9702 : f.style() == QTextListFormat::ListSquare ? 9642 : 8226;
            t += "{\\leveltext\\'01\\u" + QByteArray::number(bullet) + " ?;}{\\levelnumbers;}";
        } else {
            t += "{\\leveltext\\'02\\'00.;}{\\levelnumbers\\'01;}";
        }
        // An indent below 1 counts as 1, as in writeBlock. With an indent width of 40 units a
        // first-level list gets \li600 and \fi-360. The hang is capped at li, so a narrow indent
        // of 10 units gives \li150\fi-150 and the mark does not start left of the margin.
        const int li = twips(doc_.indentWidth() * std::max(1, f.indent()));
        t += "\\fi-" + QByteArray::number(std::min(360, li)) + "\\li" + QByteArray::number(li) + "}{\\listname ;}\\listid" + id
             + "}\r\n";
    }
    t += "}\r\n{\\*\\listoverridetable";
    for (size_t i = 0; i < lists_.size(); ++i) {
        const QByteArray id = QByteArray::number(qulonglong(i + 1));
        t += "{\\listoverride\\listid" + id + "\\listoverridecount0\\ls" + id + "}";
    }
    t += "}\r\n";
    return t;
}

// The result is never empty, so the font table gets no nameless entry. collectBlock and charProps
// both ask here, which makes a run find the font that was registered for it.
QString Writer::familyOf(const QTextCharFormat& f) const
{
    const QStringList families = f.fontFamilies().toStringList();
    if (!families.isEmpty() && !families.front().isEmpty())
        return families.front();
    const QString family = doc_.defaultFont().family();
    return family.isEmpty() ? QStringLiteral("Times New Roman") : family;
}

// Returns the position from 0, appending the family when it is new. Names are compared exactly, so
// two spellings of a family make two entries.
int Writer::fontIndex(const QString& family)
{
    int i = int(fonts_.indexOf(family));
    if (i < 0) {
        fonts_.append(family);
        i = int(fonts_.size()) - 1;
    }
    return i;
}

// Returns the position from 1, appending the colour when it is new. rgb() leaves out the alpha
// value, so colours that differ in transparency alone share an entry; RTF could not tell them
// apart anyway.
int Writer::colorIndex(const QColor& color)
{
    const QColor c = color.toRgb();
    for (size_t i = 0; i < colors_.size(); ++i) {
        if (colors_[i].rgb() == c.rgb())
            return int(i) + 1;
    }
    colors_.push_back(c);
    return int(colors_.size());
}

void Writer::collectBlock(const QTextBlock& block)
{
    // NoBrush means the colour is not set. The brush would still answer black when asked, so the
    // style is tested first, here and wherever a colour is written.
    auto collectFormat = [this](const QTextCharFormat& f) {
        fontIndex(familyOf(f));
        if (f.foreground().style() != Qt::NoBrush)
            colorIndex(f.foreground().color());
        if (f.background().style() != Qt::NoBrush)
            colorIndex(f.background().color());
    };
    // The block's own character format counts too, as writeBlock gives it to the paragraph mark.
    collectFormat(block.charFormat());
    if (block.blockFormat().background().style() != Qt::NoBrush)
        colorIndex(block.blockFormat().background().color());
    for (auto it = block.begin(); !it.atEnd(); ++it)
        collectFormat(it.fragment().charFormat());
}

// Shading and border colours belong to cell formats, which a walk over blocks does not meet, so a
// table is first gone through by grid position. A merged cell comes up once for each position it
// covers, which adds nothing because colorIndex finds the existing entry. The frame walk after it
// reaches the text, in cells as well.
void Writer::collect(const QTextFrame* frame)
{
    if (auto* table = qobject_cast<const QTextTable*>(frame)) {
        for (int r = 0; r < table->rows(); ++r) {
            for (int c = 0; c < table->columns(); ++c) {
                const QTextTableCellFormat cf = table->cellAt(r, c).format().toTableCellFormat();
                if (cf.background().style() != Qt::NoBrush)
                    colorIndex(cf.background().color());
                for (const QBrush& b : {cf.leftBorderBrush(), cf.topBorderBrush(), cf.rightBorderBrush(),
                                        cf.bottomBorderBrush()}) {
                    if (b.style() != Qt::NoBrush)
                        colorIndex(b.color());
                }
            }
        }
    }
    for (auto it = frame->begin(); !it.atEnd(); ++it) {
        if (QTextFrame* child = it.currentFrame())
            collect(child);
        else
            collectBlock(it.currentBlock());
    }
}

// Starts with \plain, which clears the character state, so a run does not depend on the one before
// it and unset properties can be left out. The result ends in a control word: the caller must
// follow it with a space or another control word, or the text would run into it.
QByteArray Writer::charProps(const QTextCharFormat& f)
{
    QByteArray p = "\\plain\\f" + QByteArray::number(fontIndex(familyOf(f)));
    // \fs counts half points, so 11.5 pt is written as \fs23. A default font sized in pixels
    // reports a point size of -1, and then 12 pt is used.
    double size = f.fontPointSize();
    if (size <= 0)
        size = doc_.defaultFont().pointSizeF() > 0 ? doc_.defaultFont().pointSizeF() : 12.0;
    p += "\\fs" + QByteArray::number(int(std::lround(size * 2)));
    // \b knows on and off only: DemiBold and heavier are saved as bold, lighter weights such as
    // Medium as normal text.
    if (f.fontWeight() >= QFont::DemiBold)
        p += "\\b";
    if (f.fontItalic())
        p += "\\i";
    switch (f.underlineStyle()) {
    case QTextCharFormat::NoUnderline: break;
    case QTextCharFormat::DotLine: p += "\\uld"; break;
    case QTextCharFormat::DashUnderline: p += "\\uldash"; break;
    case QTextCharFormat::DashDotLine: p += "\\uldashd"; break;
    case QTextCharFormat::DashDotDotLine: p += "\\uldashdd"; break;
    case QTextCharFormat::WaveUnderline:
    case QTextCharFormat::SpellCheckUnderline: p += "\\ulwave"; break;
    default: p += "\\ul"; break;
    }
    if (f.fontUnderline() && f.underlineStyle() == QTextCharFormat::NoUnderline)
        p += "\\ul";
    if (f.fontStrikeOut())
        p += "\\strike";
    if (f.verticalAlignment() == QTextCharFormat::AlignSuperScript)
        p += "\\super";
    else if (f.verticalAlignment() == QTextCharFormat::AlignSubScript)
        p += "\\sub";
    if (f.foreground().style() != Qt::NoBrush)
        p += "\\cf" + QByteArray::number(colorIndex(f.foreground().color()));
    if (f.background().style() != Qt::NoBrush) {
        // The background goes out under two control words with the same index, so a reader that
        // knows just one of them still shows it.
        const QByteArray i = QByteArray::number(colorIndex(f.background().color()));
        p += "\\chcbpat" + i + "\\cb" + i;
    }
    if (f.fontCapitalization() == QFont::AllUppercase)
        p += "\\caps";
    else if (f.fontCapitalization() == QFont::SmallCaps)
        p += "\\scaps";
    if (f.boolProperty(kHiddenTextProperty))
        p += "\\v";
    return p;
}

// Starts with \pard, which resets the paragraph to its defaults; that is why zero margins and
// plain line spacing can be left out below without inheriting those of the previous paragraph.
void Writer::writeParagraphProps(const QTextBlockFormat& f, bool inTable)
{
    out_ += "\\pard";
    if (inTable)
        out_ += "\\intbl";
    const Qt::Alignment a = f.alignment() & Qt::AlignHorizontal_Mask;
    if (a & Qt::AlignHCenter)
        out_ += "\\qc";
    else if (a & Qt::AlignJustify)
        out_ += "\\qj";
    else if (a & Qt::AlignRight)
        out_ += "\\qr";
    else
        out_ += "\\ql";
    // RTF has one left indent where Qt has a margin and an indent level, so the two are added: a
    // margin of 10 units and one level of 40 give 150 + 600 = \li750.
    int li = twips(f.leftMargin()) + twips(f.indent() * doc_.indentWidth());
    if (li != 0)
        out_ += "\\li" + QByteArray::number(li);
    if (twips(f.rightMargin()) != 0)
        out_ += "\\ri" + QByteArray::number(twips(f.rightMargin()));
    if (twips(f.textIndent()) != 0)
        out_ += "\\fi" + QByteArray::number(twips(f.textIndent()));
    if (twips(f.topMargin()) != 0)
        out_ += "\\sb" + QByteArray::number(twips(f.topMargin()));
    if (twips(f.bottomMargin()) != 0)
        out_ += "\\sa" + QByteArray::number(twips(f.bottomMargin()));
    // With \slmult1 the value is a multiple of single spacing, 240: 150 percent gives 150 * 240 /
    // 100 = \sl360. With \slmult0 it is a height in twips, where a positive number means "at
    // least" and a negative one "exactly", hence the minus sign for FixedHeight.
    switch (f.lineHeightType()) {
    case QTextBlockFormat::ProportionalHeight:
        if (std::lround(f.lineHeight()) != 100)
            out_ += "\\sl" + QByteArray::number(int(std::lround(f.lineHeight() * 240 / 100))) + "\\slmult1";
        break;
    case QTextBlockFormat::MinimumHeight:
        out_ += "\\sl" + QByteArray::number(twips(f.lineHeight())) + "\\slmult0";
        break;
    case QTextBlockFormat::FixedHeight:
        out_ += "\\sl-" + QByteArray::number(twips(f.lineHeight())) + "\\slmult0";
        break;
    default: break;
    }
    // The kind of a tab is a prefix that applies to the next \tx, so it has to come before the
    // position. A left tab has no prefix.
    for (const QTextOption::Tab& tab : f.tabPositions()) {
        if (tab.type == QTextOption::RightTab)
            out_ += "\\tqr";
        else if (tab.type == QTextOption::CenterTab)
            out_ += "\\tqc";
        else if (tab.type == QTextOption::DelimiterTab)
            out_ += "\\tqdec";
        out_ += "\\tx" + QByteArray::number(twips(tab.position));
    }
    // Layout breaks use the same policy as the author's and differ by the marker property alone.
    // Without the second test a save would turn them into fixed breaks that stay when the text
    // above changes.
    if ((f.pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore) && !f.boolProperty(kLayoutBreakProperty))
        out_ += "\\pagebb";
    if (f.boolProperty(kKeepNextProperty))
        out_ += "\\keepn";
    if (f.boolProperty(kKeepTogetherProperty))
        out_ += "\\keep";
    if (f.background().style() != Qt::NoBrush)
        out_ += "\\cbpat" + QByteArray::number(colorIndex(f.background().color()));
}

// Writes one \pict group, from the bytes kept at reading when there are some, so that a JPEG is
// not encoded again. A picture that has neither kept bytes nor a loadable image is left out.
void Writer::writeImage(const QTextImageFormat& f)
{
    QByteArray bytes = f.property(kImageBytesProperty).toByteArray();
    QString type = f.stringProperty(kImageTypeProperty);
    // Looked up even when the original bytes are kept, because \picw and \pich need the size in
    // pixels. The resource may be stored as a QImage or as a QPixmap, so both are tried.
    QImage image = doc_.resource(QTextDocument::ImageResource, QUrl(f.name())).value<QImage>();
    if (image.isNull()) {
        const QPixmap pm = doc_.resource(QTextDocument::ImageResource, QUrl(f.name())).value<QPixmap>();
        image = pm.toImage();
    }
    if (bytes.isEmpty() || (type != QLatin1String("png") && type != QLatin1String("jpeg"))) {
        if (image.isNull())
            image.load(f.name());
        if (image.isNull())
            return;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        type = QStringLiteral("png");
    }
    // The displayed size comes from the format; where it sets none, a pixel counts as one layout
    // unit, so a picture 96 pixels wide gets \picwgoal1440, one inch.
    const double w = f.width() > 0 ? f.width() : image.width();
    const double h = f.height() > 0 ? f.height() : image.height();
    out_ += "{\\pict";
    out_ += type == QLatin1String("jpeg") ? "\\jpegblip" : "\\pngblip";
    out_ += "\\picw" + QByteArray::number(image.width()) + "\\pich" + QByteArray::number(image.height());
    out_ += "\\picwgoal" + QByteArray::number(twips(w)) + "\\pichgoal" + QByteArray::number(twips(h));
    out_ += "\r\n";
    const QByteArray hex = bytes.toHex();
    // Line breaks inside the hex data are ignored by readers and just keep the lines short. 128
    // digits are 64 bytes, an even number, so no byte is split: a picture of 200 bytes takes three
    // full lines and one of 16 digits.
    for (qsizetype i = 0; i < hex.size(); i += 128) {
        out_ += hex.mid(i, 128);
        out_ += "\r\n";
    }
    out_ += "}";
}

// Writes the paragraph properties, the list mark, the runs and then the mark that ends the
// paragraph. With lastInCell that is \cell instead of \par; both together would leave an empty
// paragraph at the end of the cell.
void Writer::writeBlock(const QTextBlock& block, bool inTable, bool lastInCell)
{
    const QTextBlockFormat bf = block.blockFormat();
    writeParagraphProps(bf, inTable);
    if (QTextList* list = block.textList()) {
        // A list of the list table, its indent the list's; the mark as text
        // (\listtext) for readers that know no lists.
        const int li = twips(bf.leftMargin()) + twips(doc_.indentWidth() * std::max(1, list->format().indent()));
        // writeParagraphProps may have written \li and \fi already; the ones here come later and
        // replace them, so this has to stay after that call.
        out_ += "\\ls" + QByteArray::number(listNumber(list)) + "\\ilvl0\\li" + QByteArray::number(li) + "\\fi-"
                + QByteArray::number(std::min(360, li));
        const QString marker = list->itemText(block);
        // An item without a mark text gets the bullet U+2022.
        QString text = marker.isEmpty() ? QString(QChar(0x2022)) : marker;
        out_ += "{\\listtext" + charProps(block.charFormat()) + " " + escapeRtfText(text) + "\\tab}";
    }
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment frag = it.fragment();
        const QTextCharFormat f = frag.charFormat();
        if (f.isImageFormat()) {
            writeImage(f.toImageFormat());
            continue;
        }
        QString text = frag.text();
        // Qt puts this character in the text where an object is embedded. Pictures were dealt with
        // above by their format, so what is left of it here has no text to write, and a fragment
        // made of nothing else is skipped.
        text.remove(QChar::ObjectReplacementCharacter);
        if (text.isEmpty())
            continue;
        // An anchor without a target is a mere bookmark name and is written as normal text. For a
        // link two groups are opened here, the field and its result, and both are closed after the
        // run.
        const bool link = f.isAnchor() && !f.anchorHref().isEmpty();
        if (link) {
            out_ += "{\\field{\\*\\fldinst HYPERLINK \"" + escapeRtfText(f.anchorHref()) + "\"}{\\fldrslt ";
        }
        // The braces confine the formatting to this run. The space ends the last control word and
        // is not part of the text.
        out_ += "{" + charProps(f) + " " + escapeRtfText(text) + "}";
        if (link)
            out_ += "}}";
    }
    // Gives the paragraph mark its own format. For an empty paragraph this is the one place where
    // its font and size, and so its height, are kept.
    out_ += charProps(block.charFormat());
    out_ += lastInCell ? "\\cell" : "\\par";
    if (bf.pageBreakPolicy() & QTextFormat::PageBreak_AlwaysAfter)
        out_ += "\\page";
    out_ += "\r\n";
}

// RTF has no table object, just rows in sequence: each states its properties, then one definition
// ending in \cellx per cell, then the contents each ending in \cell, then \row. The number of
// \cellx and \cell must agree within a row, which rowCells sees to.
void Writer::writeTable(const QTextTable* table)
{
    const QTextTableFormat tf = table->format();
    const int rows = table->rows();
    const int cols = table->columns();
    const PageSetup page = pageSetupOf(&doc_);
    const double textWidthUnits = twipsToUnits(page.textWidth());

    // Column widths in twips from the constraints, sharing what is left among
    // the columns without one.
    QList<QTextLength> constraints = tf.columnWidthConstraints();
    std::vector<double> widths(size_t(cols), 0.0);
    double fixed = 0;
    int variable = 0;
    for (int c = 0; c < cols; ++c) {
        const QTextLength l = c < constraints.size() ? constraints[c] : QTextLength();
        if (l.type() == QTextLength::FixedLength)
            widths[size_t(c)] = l.rawValue();
        else if (l.type() == QTextLength::PercentageLength)
            widths[size_t(c)] = l.rawValue() * textWidthUnits / 100.0;
        else
            ++variable;
        fixed += widths[size_t(c)];
    }
    if (variable > 0) {
        // For a text width of 600 units and columns of 100 units, 25 percent and no constraint:
        // 100 + 150 is fixed, so the last gets 350. When the fixed columns leave too little or
        // overrun the page, a column still gets 20 units rather than none or a negative width.
        const double each = std::max(20.0, (textWidthUnits - fixed) / variable);
        for (int c = 0; c < cols; ++c) {
            const QTextLength l = c < constraints.size() ? constraints[c] : QTextLength();
            if (l.type() != QTextLength::FixedLength && l.type() != QTextLength::PercentageLength)
                widths[size_t(c)] = each;
        }
    }
    // The kept left edge is in twips already and must not be converted; the margin is in layout
    // units.
    const int left = tf.hasProperty(kTableLeftProperty) ? tf.intProperty(kTableLeftProperty) : twips(tf.leftMargin());
    std::vector<int> edges(size_t(cols) + 1, left);
    double acc = 0;
    for (int c = 0; c < cols; ++c) {
        acc += widths[size_t(c)];
        // Converts the running sum, not each width, so rounding errors do not add up across the
        // columns. The widths 100, 150 and 350 with left at 0 give the edges 0, 1500, 3750 and
        // 9000.
        edges[size_t(c) + 1] = left + twips(acc);
    }
    const int headers = tf.headerRowCount();

    for (int r = 0; r < rows; ++r) {
        // Padding and height are stated once a row in RTF but held per cell in Qt; the first cell
        // speaks for its row.
        const QTextTableCellFormat first = table->cellAt(r, 0).format().toTableCellFormat();
        const int padL = twips(first.leftPadding());
        const int padR = twips(first.rightPadding());
        // \trgaph is half the space between the texts of neighbouring cells, that is the mean of
        // the two paddings. The exact values follow in \trpaddl and \trpaddr, whose unit code 3
        // means twips.
        out_ += "\\trowd\\trgaph" + QByteArray::number((padL + padR) / 2) + "\\trleft" + QByteArray::number(left);
        if (first.hasProperty(kRowHeightProperty))
            out_ += "\\trrh" + QByteArray::number(first.intProperty(kRowHeightProperty));
        if (r < headers)
            out_ += "\\trhdr";
        const Qt::Alignment a = tf.alignment() & Qt::AlignHorizontal_Mask;
        if (a & Qt::AlignHCenter)
            out_ += "\\trqc";
        else if (a & Qt::AlignRight)
            out_ += "\\trqr";
        out_ += "\\trpaddfl3\\trpaddl" + QByteArray::number(padL) + "\\trpaddfr3\\trpaddr" + QByteArray::number(padR);
        const int padT = twips(first.topPadding());
        const int padB = twips(first.bottomPadding());
        if (padT > 0)
            out_ += "\\trpaddft3\\trpaddt" + QByteArray::number(padT);
        if (padB > 0)
            out_ += "\\trpaddfb3\\trpaddb" + QByteArray::number(padB);
        out_ += "\r\n";

        std::vector<QTextTableCell> rowCells;
        // Steps by the span, so a cell merged across columns is defined once. In a row merged down
        // from above, cellAt returns the cell that started higher up, so its span is right there
        // too.
        for (int c = 0; c < cols;) {
            const QTextTableCell cell = table->cellAt(r, c);
            const int span = std::max(1, cell.columnSpan());
            const QTextTableCellFormat cf = cell.format().toTableCellFormat();
            // The \clbrdr word names the side and the \brdr words after it describe that side, so
            // nothing may come between them. A side without width or style is left out altogether.
            auto border = [this](const char* word, qreal width, QTextFrameFormat::BorderStyle style, const QBrush& brush) {
                if (width <= 0 || style == QTextFrameFormat::BorderStyle_None)
                    return;
                out_ += word;
                switch (style) {
                case QTextFrameFormat::BorderStyle_Dotted: out_ += "\\brdrdot"; break;
                case QTextFrameFormat::BorderStyle_Dashed: out_ += "\\brdrdash"; break;
                case QTextFrameFormat::BorderStyle_Double: out_ += "\\brdrdb"; break;
                default: out_ += "\\brdrs"; break;
                }
                // At least 1 twip, so that a very thin line does not become width 0.
                out_ += "\\brdrw" + QByteArray::number(std::max(1, twips(width)));
                // Black is left to the automatic colour, which needs no entry.
                if (brush.style() != Qt::NoBrush && brush.color().rgb() != QColor(Qt::black).rgb())
                    out_ += "\\brdrcf" + QByteArray::number(colorIndex(brush.color()));
            };
            border("\\clbrdrt", cf.topBorder(), cf.topBorderStyle(), cf.topBorderBrush());
            border("\\clbrdrl", cf.leftBorder(), cf.leftBorderStyle(), cf.leftBorderBrush());
            border("\\clbrdrb", cf.bottomBorder(), cf.bottomBorderStyle(), cf.bottomBorderBrush());
            border("\\clbrdrr", cf.rightBorder(), cf.rightBorderStyle(), cf.rightBorderBrush());
            if (cf.background().style() != Qt::NoBrush)
                out_ += "\\clcbpat" + QByteArray::number(colorIndex(cf.background().color()));
            // The row in which the cell starts opens the vertical merge; the rows below continue
            // it.
            if (cell.rowSpan() > 1)
                out_ += cell.row() == r ? "\\clvmgf" : "\\clvmrg";
            switch (cf.verticalAlignment()) {
            case QTextCharFormat::AlignMiddle: out_ += "\\clvertalc"; break;
            case QTextCharFormat::AlignBottom: out_ += "\\clvertalb"; break;
            default: out_ += "\\clvertalt"; break;
            }
            // Closes the definition of this cell, so borders, shading and alignment have to be
            // written before it. The value is the right edge: with edges 0, 1500, 3750 and 9000, a
            // cell over the first two columns gets \cellx3750 and the next one \cellx9000.
            out_ += "\\cellx" + QByteArray::number(edges[size_t(std::min(cols, c + span))]) + "\r\n";
            rowCells.push_back(cell);
            c += span;
        }
        for (const QTextTableCell& cell : rowCells) {
            if (cell.row() != r) {
                // the continuation of a cell merged down: an empty cell
                out_ += "\\pard\\intbl\\plain\\cell\r\n";
                continue;
            }
            // The cell's blocks; tables nested in a cell are written as their paragraphs.
            std::vector<QTextBlock> blocks;
            for (auto it = cell.begin(); !it.atEnd(); ++it) {
                if (QTextFrame* child = it.currentFrame()) {
                    for (QTextBlock b = child->firstCursorPosition().block();
                         b.isValid() && b.position() < child->lastPosition(); b = b.next())
                        blocks.push_back(b);
                } else {
                    blocks.push_back(it.currentBlock());
                }
            }
            // A cell without blocks still needs its \cell, or the contents after it would move one
            // cell to the left.
            if (blocks.empty()) {
                out_ += "\\pard\\intbl\\plain\\cell\r\n";
                continue;
            }
            for (size_t k = 0; k < blocks.size(); ++k)
                writeBlock(blocks[k], true, k + 1 == blocks.size());
        }
        out_ += "\\row\r\n";
    }
}

// Walks a frame in document order. Frames that are not tables have no counterpart here, so their
// contents are written in place as ordinary paragraphs. The contents of a table are left to
// writeTable, which does not come back to this method.
void Writer::writeFrame(const QTextFrame* frame, bool inTable)
{
    for (auto it = frame->begin(); !it.atEnd(); ++it) {
        if (QTextFrame* child = it.currentFrame()) {
            if (auto* table = qobject_cast<QTextTable*>(child))
                writeTable(table);
            else
                writeFrame(child, inTable);
        } else {
            writeBlock(it.currentBlock(), inTable, false);
        }
    }
}

QByteArray Writer::write()
{
    // Registered before anything else so that it gets index 0, the one \deff0 in the header points
    // to.
    fontIndex(familyOf(QTextCharFormat()));
    collect(doc_.rootFrame());
    // The body first, so that every font and colour it uses is known.
    QByteArray body;
    // Both are empty at this point. After the second swap the finished text is in body and out_ is
    // empty again, ready for the header.
    out_.swap(body);
    writeFrame(doc_.rootFrame(), false);
    out_.swap(body);

    const PageSetup page = pageSetupOf(&doc_);
    out_ += "{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1\\deftab" + QByteArray::number(page.defaultTab) + "\r\n{\\fonttbl";
    for (int i = 0; i < fonts_.size(); ++i) {
        out_ += "{\\f" + QByteArray::number(i) + "\\fnil\\fcharset0 " + escapeRtfText(fonts_[i]) + ";}";
    }
    // The lone semicolon is entry 0, the automatic colour; it is the reason why colorIndex counts
    // from 1.
    out_ += "}\r\n{\\colortbl;";
    for (const QColor& c : colors_) {
        out_ += "\\red" + QByteArray::number(c.red()) + "\\green" + QByteArray::number(c.green()) + "\\blue"
                + QByteArray::number(c.blue()) + ";";
    }
    out_ += "}\r\n";
    // Has to stand before the text, whose \ls numbers refer to it.
    out_ += listTables();
    out_ += "{\\*\\generator Brelko 2019;}\r\n";
    if (page.landscape())
        out_ += "\\landscape";
    // The same measures are written for the document and again for its single section, so readers
    // that go by either agree.
    out_ += "\\paperw" + QByteArray::number(page.paperWidth) + "\\paperh" + QByteArray::number(page.paperHeight)
            + "\\margl" + QByteArray::number(page.marginLeft) + "\\margr" + QByteArray::number(page.marginRight)
            + "\\margt" + QByteArray::number(page.marginTop) + "\\margb" + QByteArray::number(page.marginBottom)
            + "\r\n\\sectd\\pgwsxn" + QByteArray::number(page.paperWidth) + "\\pghsxn"
            + QByteArray::number(page.paperHeight) + "\\marglsxn" + QByteArray::number(page.marginLeft)
            + "\\margrsxn" + QByteArray::number(page.marginRight) + "\\margtsxn"
            + QByteArray::number(page.marginTop) + "\\margbsxn" + QByteArray::number(page.marginBottom);
    if (page.landscape())
        out_ += "\\lndscpsxn";
    out_ += "\r\n";
    out_ += body;
    out_ += "}\r\n";
    return out_;
}

} // namespace

QByteArray escapeRtfText(const QString& text)
{
    return report::rtfEscape(text, report::UnicodeEscape::Compact).toLatin1();
}

// The Writer lives for this one call, so each save starts with empty tables.
QByteArray writeRtf(const QTextDocument& document)
{
    Writer writer(document);
    return writer.write();
}

} // namespace platform::rtf
