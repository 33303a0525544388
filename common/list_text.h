#pragma once
// A file's text as the line list reads it, for readers that walk its lines
// and keep none of them.

#include "platform/core/encoding.h"

#include <QString>

// The text of `FileName` decoded as aStringList::LoadFromFile(FileName)
// decodes it: platform::forEachLine cuts it into the very lines a loaded list
// holds, and a reader that walks them so holds the text and not a string for
// each line. Raises platform::Failure as a load does; false (text unchanged,
// LoadOutOfMemory set) when memory ran out. `encoding`, when given, is set to
// the encoding the list's rule chose, the one a loaded list's Encoding() gives.
bool LoadListText(const QString& FileName, QString* text, platform::TextEncoding* encoding = nullptr);
