#pragma once
// The fields of a point file's line cut on its bytes, as the page's readers
// cut its text: a line that still holds a tab once trimmed is one of our own
// and is split on tabs (empty fields and fields with blanks survive); any
// other line is cut by the wide column rule (ColumnRule::DC of
// common/column_rules.h: column 0 takes a leading separator along, the last
// column runs to the end of the trimmed line). Every field is then trimmed of
// white space. The bytes are UTF-8 (plain ASCII is); what is not is cut as
// though each faulty byte were a separator. Positions are byte offsets in the
// line, so a field's bytes are the UTF-8 of the field the text reader makes.

#include <QByteArrayView>

namespace datum {

struct TByteField {
    int begin = 0;  // first byte
    int end = 0;    // one past the last byte
};

// Cuts `line` (without its line break); the first `most` fields go to
// `fields` (room for `most` of them). Returns how many fields the line holds;
// `tabbed` tells whether it was split on tabs.
int SplitPointLine(QByteArrayView line, TByteField* fields, int most, bool& tabbed);

} // namespace datum
