#pragma once
// Splitting a free-layout text line into columns: blanks, tabs and commas
// separate, runs of them count once. Used by the datum readers until the
// program-wide column reader takes their place.

#include <QString>
#include <QStringList>

namespace datum {

QStringList splitColumns(QStringView line);

} // namespace datum
