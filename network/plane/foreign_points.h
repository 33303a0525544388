#pragma once
// What the readers and writers of the foreign network formats of both
// network pages share: the numbered point table of a PICKNET, APNET, PRONET
// or GEOSOFT file (repeated names told apart by a suffix letter), the
// closure-route line of point numbers (blank-separated or packed in fields
// of three or four digits), and the zero-padded numbers the writers put
// into such lines.

#include <QHash>
#include <QString>
#include <QStringList>

#include <vector>

namespace plane {

// Point names numbered from 1, as the file's lines give them. A name met for
// the k-th time (k > 1) gets the letter of code k + 63 ("A" for the second,
// "B" for the third ...), appended to the name or, for a name of 8
// characters or more, to its first 7.
struct ForeignPointTable {
    QStringList names{QString()}; // names[0] is no point
    QHash<QString, int> seen;

    void add(QString name);
    int size() const { return int(names.size()) - 1; }
    // The name of point `number`. A number outside 1 .. size() is shown at
    // its line (0-based `lineIndex`) of `file` in the input-error window and
    // ends the read with platform::Failure.
    QString at(const QString& file, int lineIndex, int number) const;
};

// Shows "Số hiệu điểm n không có trong bảng tên điểm, dòng: l" at the line
// and raises platform::Failure with that text.
[[noreturn]] void BadForeignPointNumber(const QString& file, int lineIndex, int number);

// The point numbers of a closure-route line (DocDongVongkhep): three or more
// fields give the numbers after the route number; one packed field of 12
// characters or more (or a route number and one such field) is cut into
// fields of the width its first route sets: "000..." four digits, else
// three. `widthCode` keeps the code from route 1 on. Anything else: none.
std::vector<int> RouteLinePoints(const QString& line, int routeIndex, QString* widthCode);

// `n` with leading zeros to `width` digits; wider numbers in full.
QString ZeroPadded(int n, int width);

} // namespace plane
