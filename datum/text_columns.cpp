/*
 * Gathers characters into a column and puts it out at each separator, so no empty column arises.
 * Line ends and the no-break space separate too.
 */
#include "datum/text_columns.h"

namespace datum {

QStringList splitColumns(QStringView line)
{
    QStringList out;
    QString current;
    for (QChar c : line) {
        if (c == u' ' || c == u'\t' || c == u',' || c == u'\r' || c == u'\n' || c == QChar(0xA0)) {
            if (!current.isEmpty()) {
                out << current;
                current.clear();
            }
        } else {
            current += c;
        }
    }
    if (!current.isEmpty())
        out << current;
    return out;
}

} // namespace datum
