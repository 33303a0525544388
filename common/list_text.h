#pragma once
// A file's text as the line list reads it, for readers that walk its lines
// and keep none of them.

#include <QString>

// The text of `FileName` decoded as aStringList::LoadFromFile(FileName)
// decodes it: platform::forEachLine cuts it into the very lines a loaded list
// holds, and a reader that walks them so holds the text and not a string for
// each line. Raises platform::Failure as a load does; false (text unchanged,
// LoadOutOfMemory set) when memory ran out.
bool LoadListText(const QString& FileName, QString* text);
