#pragma once
// Reading RTF into a QTextDocument. Handles what the program's report writers
// emit (font and colour tables, \uN escapes and code-page bytes, paragraph
// and character formatting, tables with borders, shading and merged cells,
// page size and margins, PNG and JPEG pictures) and ordinary RTF from word
// processors: style sheets, list tables, headers and the other destinations
// it does not show are skipped, unknown control words ignored.
//
// Conventions: lengths in the document are layout units of 1/96 inch
// (page_setup.h); font sizes in points. Code-page bytes (\'hh and 8-bit text)
// are decoded by the charset of the current font, else by \ansicpg; the
// Vietnamese code page windows-1258 comes out in composed form (NFC).

#include "page_setup.h"

#include <QByteArray>
#include <QTextTableFormat>
#include <QString>

class QTextDocument;

namespace platform::rtf {

// A text property carried for RTF hidden text (\v), which Qt cannot hide; it
// survives editing and saving.
constexpr int kHiddenTextProperty = 0x100000 + 1;
// Pictures keep the bytes they were read from, so saving writes the same PNG
// or JPEG back ("png" or "jpeg" in the type property).
constexpr int kImageBytesProperty = 0x100000 + 2;
constexpr int kImageTypeProperty = 0x100000 + 3;
// RTF facts Qt's layout has no use for, kept so that a save writes them back:
// the table's left edge (\trleft, twips, may be negative) on the table
// format, a row's height (\trrh, twips) on its cells, "keep with next"
// (\keepn) and "keep together" (\keep) on the paragraph.
constexpr int kTableLeftProperty = 0x100000 + 4;
constexpr int kRowHeightProperty = 0x100000 + 5;
constexpr int kKeepNextProperty = 0x100000 + 6;
constexpr int kKeepTogetherProperty = 0x100000 + 7;
// The page break before this paragraph was made by the page layout to keep a
// heading with what follows; it is not the author's and is never written.
constexpr int kLayoutBreakProperty = 0x100000 + 8;

// The table format tables are given: no frame, spacing or padding of Qt's
// own, collapsed borders (the cells carry the RTF borders). New tables made
// in the editor take the same, so they save like read ones.
QTextTableFormat plainTableFormat();

struct ReadResult {
    bool ok = false;
    QString error;          // why the text is not RTF, when !ok
    PageSetup page;         // also applied to the document
};

// Replaces the contents of `document` with the RTF in `bytes`. A text that
// does not start with "{\rtf" is refused; damaged RTF (unbalanced braces,
// truncated tables) is read as far as it goes. The text is not laid out:
// headings are kept with what follows (keepBlocksOnPages) when the pages are
// shown, as loadDocument does.
ReadResult readRtf(const QByteArray& bytes, QTextDocument* document);

// True when `bytes` starts (after blanks) with "{\rtf".
bool looksLikeRtf(const QByteArray& bytes);

} // namespace platform::rtf
