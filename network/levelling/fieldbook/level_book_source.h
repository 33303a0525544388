#pragma once
// The levelling page's document as the levelling book reads it: its
// sections from the observation grid of either layout (bad cells marked
// red with their comment and a note in the row's last column), and the
// book written beside the document.

#include "network/levelling/fieldbook/level_book_rtf.h"
#include "network/levelling/levelling_document.h"

#include <functional>

namespace fieldbook {

extern const QString kLevelTableFault;

// The sections in grid order; heights in metres ("mm" on the page divided
// by 1000). A grid with faults raises kLevelTableFault after marking them;
// `showFault` (may be empty) brings the grid and the cell to the user.
std::vector<LevelSection> DocsolieuTC(levelling::LevellingDocument& doc,
                                      const std::function<void(int col, int row)>& showFault = {});

// The decimals of the height-difference column of the page's layout.
int Getsaudauphay(const levelling::LevellingDocument& doc);

// The book written to fieldBookPath(doc.FileName); returns the path.
// A failed write raises platform::Failure.
QString TaosodoTC(levelling::LevellingDocument& doc, const LevelBookSettings& s, BookRandom& random,
                  const std::function<void(int col, int row)>& showFault = {});

} // namespace fieldbook
