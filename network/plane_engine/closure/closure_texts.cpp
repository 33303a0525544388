/*
 * Builds the messages of the closure check that carry route numbers, point names or file paths, by
 * joining fixed Vietnamese phrases with the values passed in. The report language plays no part
 * here. Most questions end in a shared tail from the header, and that tail decides what a Yes
 * means, so it must match the way the caller reads the answer.
 */
#include "network/plane_engine/closure/closure_texts.h"

namespace plane_engine::closure::text {

// Takes positions along the route, not point numbers. It has no tail: it asks whether two points
// share a name, and checkRepeatedRoutePoints stops the run on a Yes.
QString RepeatedPointQuestion(int routeNo, int i, int j)
{
    return QStringLiteral("Vòng khép thứ: ") + QString::number(routeNo) + QStringLiteral(", điểm thứ: ")
           + QString::number(i) + QStringLiteral(", trùng tên điểm thứ: ") + QString::number(j)
           + QStringLiteral(". Kiểm tra lại bảng trị đo có phải 2 điểm trùng tên không ?");
}

QString MissingAngleQuestion(int routeNo, const QString& left, const QString& at, const QString& right)
{
    return QStringLiteral("Tuyến khép thứ: ") + QString::number(routeNo) + QStringLiteral(" không tìm thấy góc ") + left
           + QStringLiteral(" - ") + at + QStringLiteral(" - ") + right + kStopComputingTail;
}

QString MissingDistanceQuestion(int routeNo, const QString& from, const QString& to)
{
    return QStringLiteral("Tuyến khép thứ: ") + QString::number(routeNo) + QStringLiteral(" không tìm thấy cạnh ") + from
           + QStringLiteral(" - ") + to + kStopComputingTail;
}

QString DuplicateNameQuestion(int routeNo, int position, const QString& name, int otherRoute, int otherPosition)
{
    return QStringLiteral(" Đang kiểm tra tuyến (dòng) thứ ") + QString::number(routeNo) + QStringLiteral(", cột thứ: ")
           + QString::number(position) + QStringLiteral(", tên điểm: ") + name
           + QStringLiteral(" có lẽ là điểm khác , nhưng tên trùng nhau với điểm thuộc tuyến (dòng) thứ: ")
           + QString::number(otherRoute) + QStringLiteral(", cột thứ: ") + QString::number(otherPosition)
           + kStopComputingTail;
}

// Ends in the go-on tail, so a Yes here means continue, the reverse of the missing-angle and
// missing-distance questions.
QString NoBaseAzimuthQuestion(int routeNo)
{
    return QStringLiteral(" Tuyến khép thứ (") + QString::number(routeNo)
           + QStringLiteral("), Lưới đo toàn góc: không có phương vị gốc (2 điểm gốc không thông nhau) , không đủ điều "
                            "kiện để tính khép, nhưng có thể xử lý bình sai")
           + kGoOnComputingTail;
}

// A plain statement without a tail, so the caller must add one if it wants an answer.
QString ChainMissingSideText(const QString& b, const QString& c, int routeNo, int column)
{
    return QStringLiteral(" Cạnh  : ") + b + QStringLiteral(" ") + c + QStringLiteral(" (không tìm thấy cạnh đo), dòng:")
           + QString::number(routeNo) + QStringLiteral(", cột:") + QString::number(column);
}

QString ApproxFileWriteFailure(const QString& path, const QString& reason)
{
    return QStringLiteral("Không ghi được tệp tọa độ gần đúng: [") + path + QStringLiteral("], ") + reason;
}

QString ApproxFileBackupFailure(const QString& path, const QString& reason)
{
    return QStringLiteral("Không lưu được bản sao của tệp tọa độ gần đúng: [") + path + QStringLiteral("], ") + reason;
}

} // namespace plane_engine::closure::text
