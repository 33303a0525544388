// The two ends of the approximate coordinates: the ".xy" input and the
// failure report.

#include "network/plane_engine/approx/approx_solver.h"

#include "common/column_rules.h"
#include "network/plane_engine/result_files.h"
#include "platform/core/dialogs.h"
#include "platform/core/errors.h"
#include "platform/core/file_io.h"
#include "platform/core/numtext.h"

#include <QFileInfo>
#include <QHash>
#include <cmath>

namespace plane_engine::approx {

namespace {

// The columns of a line by the DC rule (common/column_rules.h), as the
// list's GetStringDC reads them.
QStringList splitColumnsDC(const QString& line)
{
    ColumnLayout layout;
    ComputeColumns(line, ColumnRule::DC, layout);
    QStringList columns;
    for (int k = 0; k < int(layout.spans.size()); ++k)
        columns << layout.column(line, k).toString();
    return columns;
}

} // namespace

QString approxCoordinatesFileName(const QString& dataFileName)
{
    return plane_engine::StripFileExt(dataFileName) + QStringLiteral(".xy");
}

double ApproxSolver::readCoordinate(const QStringList& columns, int line, int column, const QString& fileName)
{
    bool ok = false;
    const QString text = column < columns.size() ? columns[column] : QString();
    const double v = platform::parseDouble(text, &ok);
    if (ok && std::isfinite(v))
        return v;
    const QString question = QStringLiteral("Đang dọc tệp: ") + fileName + QStringLiteral(", dòng ")
                             + QString::number(line + 1) + QStringLiteral(", cột ") + QString::number(column + 1)
                             + QStringLiteral(", chuỗi như sau: ") + QChar('"') + columns.join(' ') + QChar('"')
                             + QStringLiteral(", trong đó đọc phần tử :  [ ") + text
                             + QStringLiteral(" ] không phải là số thực") + QStringLiteral(" ") + QChar('"')
                             + QStringLiteral(" Dừng để xem và sửa không") + QChar('"') + QChar('?');
    if (host_.ask(QStringLiteral("UASTRINGLIST"), question, platform::DialogButtons::YesNo, platform::DialogIcon::Question)
        == platform::DialogAnswer::Yes) {
        host_.window.showFileAtLine(fileName, line + 1, QString(), true);
        platform::fail(QStringLiteral("Đã dừng và mở lại"));
    }
    return std::nan("");
}

void ApproxSolver::ReadApproxCoordinatesFile(const QString& dataFileName)
{
    const QString fileName = approxCoordinatesFileName(dataFileName);
    if (!QFileInfo::exists(fileName))
        return;
    platform::DecodedText decoded;
    if (!platform::readTextFile(fileName, &decoded))
        return;
    const QStringList lines = decoded.text.split(QChar('\n'));

    // The first line naming a point wins; lines of fewer than three columns
    // are not looked at.
    QHash<QString, int> firstLine;
    std::vector<QStringList> columns(lines.size());
    for (int l = 0; l < lines.size(); ++l) {
        columns[l] = splitColumnsDC(lines[l]);
        if (columns[l].size() >= 3 && !firstLine.contains(columns[l][0].toUpper()))
            firstLine.insert(columns[l][0].toUpper(), l);
    }

    int found = 0;
    for (int i = 1; i <= d_.NewCount; ++i) {
        const auto it = firstLine.constFind(d_.PointName[i].toUpper());
        if (it == firstLine.constEnd())
            continue;
        const int l = it.value();
        const double x = readCoordinate(columns[l], l, 1, fileName);
        const double y = readCoordinate(columns[l], l, 2, fileName);
        ++found;
        // A number answered with No reads as nothing: the point keeps what it had.
        if (std::isfinite(x) && std::isfinite(y)) {
            d_.PointX[i] = x;
            d_.PointY[i] = y;
            s_.PlacedBy[i] = ApproxMethod::FromFile;
        }
    }
    if (found < d_.NewCount) {
        const QString text = QStringLiteral("Số điểm trong tệp ") + fileName + QStringLiteral(" không bằng số điểm tính ")
                             + QStringLiteral(" ") + QChar('"') + QStringLiteral(" Dừng tính toán") + QChar('"') + QChar('?');
        host_.setPendingMessage(text);
        if (host_.ask(kApproxCaption, text, platform::DialogButtons::YesNo, platform::DialogIcon::Question)
            == platform::DialogAnswer::Yes)
            host_.stop();
    }
}

void ApproxSolver::ReportApproxFailures()
{
    std::vector<int> unknown;
    for (int i = 1; i <= d_.NewCount; ++i)
        if (!known(i))
            unknown.push_back(i);

    // Long lists are cut: a network that fails as a whole would otherwise
    // name every point once per point.
    constexpr int kMaxListed = 1000;
    const auto listOthers = [&](int self) {
        if (unknown.size() <= 1)
            return;
        host_.appendError(kOthersHeader);
        int no = 0;
        for (int q : unknown) {
            if (q == self)
                continue;
            if (no == kMaxListed) {
                host_.appendError(QStringLiteral("... (+%1)").arg(int(unknown.size()) - 1 - kMaxListed));
                break;
            }
            ++no;
            host_.appendError(QString::number(no) + QStringLiteral(".Điểm: ") + d_.PointName[q]
                              + QStringLiteral(", chưa tính được tọa độ gần đúng."));
        }
    };

    for (int i = 1; i <= d_.NewCount; ++i) {
        host_.processEvents();
        const QString& name = d_.PointName[i];
        if (s_.LocalMode && status(i) == 0 && known(i)) {
            host_.appendError(QStringLiteral("Điểm: ") + name
                              + QStringLiteral(" , Tính được tọa độ gần đúng, nhưng không tìm được điểm gốc thứ 2 để xoay tọa độ"));
            s_.ApproxFailed = true;
        }
        if (known(i))
            continue;
        const int nd = index_.distanceCountAt(i);
        const int na = index_.angleCountAtMiddle(i);
        QString reason;
        if (na == 0)
            reason = QStringLiteral(" Không tính được tọa độ gần đúng, với lý do tại điểm này không đo góc...");
        else if (nd == 0)
            reason = QStringLiteral(" Không tính được tọa độ gần đúng, với lý do tại điểm này không có cạnh đo...");
        else if (nd == 1)
            reason = QStringLiteral(" Không tính được tọa độ gần đúng, với lý do tại điểm này chỉ có 01 cạnh đo...");
        else
            // Angles and two or more distances, yet no method reached the
            // point: it must still be named, or the adjustment would start
            // from no coordinates at all.
            reason = QStringLiteral(" Không tính được tọa độ gần đúng, với đồ hình lưới này...");
        host_.appendError(QStringLiteral("Điểm: ") + name + reason);
        listOthers(i);
        s_.ApproxFailed = true;
    }
    if (s_.ApproxFailed)
        host_.stop();
}

} // namespace plane_engine::approx
