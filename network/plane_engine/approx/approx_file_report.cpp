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

QString approxCoordinatesFileName(const QString& dataFileName)
{
    return plane_engine::StripFileExt(dataFileName) + QStringLiteral(".xy");
}

double ApproxSolver::readCoordinate(QStringView line, const ColumnLayout& layout, int l, int column,
                                    const QString& fileName)
{
    bool ok = false;
    const QString text = layout.column(line, column).toString();
    const double v = platform::parseDouble(text, &ok);
    if (ok && std::isfinite(v))
        return v;
    // Made in one string, the line's columns one blank apart (a long line is
    // copied once, not once for each piece).
    QString question = QStringLiteral("Đang dọc tệp: ") + fileName + QStringLiteral(", dòng ") + QString::number(l + 1)
                       + QStringLiteral(", cột ") + QString::number(column + 1) + QStringLiteral(", chuỗi như sau: ")
                       + QChar('"');
    question.reserve(question.size() + line.size() + text.size() + 96);
    for (int k = 0; k < int(layout.spans.size()); ++k) {
        if (k > 0)
            question += QChar(' ');
        question += layout.column(line, k);
    }
    question += QChar('"');
    question += QStringLiteral(", trong đó đọc phần tử :  [ ");
    question += text;
    question += QStringLiteral(" ] không phải là số thực");
    question += QStringLiteral(" ");
    question += QChar('"');
    question += QStringLiteral(" Dừng để xem và sửa không");
    question += QChar('"');
    question += QChar('?');
    if (host_.ask(QStringLiteral("UASTRINGLIST"), question, platform::DialogButtons::YesNo, platform::DialogIcon::Question)
        == platform::DialogAnswer::Yes) {
        host_.window.showFileAtLine(fileName, l + 1, QString(), true);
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
    const QStringView text(decoded.text);

    // The lines are cut at each LF and laid out by the DC rule (the list's
    // GetStringDC) one at a time, as views of the text. Only the names the
    // network asks for are looked up: the first line naming a point wins, and
    // lines of fewer than three columns are not looked at.
    struct Place {
        int line = -1;
        qsizetype start = 0, size = 0;
    };
    QHash<QString, Place> firstLine;
    for (int i = 1; i <= d_.NewCount; ++i)
        firstLine.insert(d_.PointName[i].toUpper(), Place{});
    qsizetype open = firstLine.size();
    ColumnLayout layout;
    qsizetype start = 0;
    for (int l = 0; open > 0; ++l) {
        const qsizetype end = text.indexOf(QChar('\n'), start);
        const QStringView line = text.sliced(start, (end < 0 ? text.size() : end) - start);
        ComputeColumns(line, ColumnRule::DC, layout);
        if (layout.spans.size() >= 3) {
            const auto it = firstLine.find(layout.column(line, 0).toString().toUpper());
            if (it != firstLine.end() && it->line < 0) {
                *it = Place{l, start, line.size()};
                --open;
            }
        }
        if (end < 0)
            break;
        start = end + 1;
    }

    int found = 0;
    for (int i = 1; i <= d_.NewCount; ++i) {
        const auto it = firstLine.constFind(d_.PointName[i].toUpper());
        if (it == firstLine.constEnd() || it->line < 0)
            continue;
        const QStringView line = text.sliced(it->start, it->size);
        ComputeColumns(line, ColumnRule::DC, layout);
        const double x = readCoordinate(line, layout, it->line, 1, fileName);
        const double y = readCoordinate(line, layout, it->line, 2, fileName);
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

QString ApproxSolver::unreachedReason(int p) const
{
    const int nd = index_.distanceCountAt(p);
    const int na = index_.angleCountAtMiddle(p) + int(stationsAt(p).size());
    if (na == 0)
        return QStringLiteral(" Không tính được tọa độ gần đúng, với lý do tại điểm này không đo góc...");
    if (nd == 0)
        // Angles alone place a point too (two oriented stations sighting it,
        // or three known points sighted from it), so the lack of a side is
        // not the reason by itself.
        return QStringLiteral(" Không tính được tọa độ gần đúng, với lý do tại điểm này không có cạnh đo và các góc đo "
                              "chưa đủ xác định điểm (cần hai trạm đã biết tọa độ ngắm tới điểm, mỗi trạm có hướng "
                              "tới một điểm đã biết, hoặc tại điểm ngắm tới ba điểm đã biết)...");
    if (nd == 1)
        return QStringLiteral(" Không tính được tọa độ gần đúng, với lý do tại điểm này chỉ có 01 cạnh đo...");
    // Angles and two or more distances, yet no method reached the point: it
    // must still be named, or the adjustment would start from no coordinates.
    return QStringLiteral(" Không tính được tọa độ gần đúng, với đồ hình lưới này...");
}

void ApproxSolver::ReportApproxFailures()
{
    // The fixed points count as unreached only where the free solution had
    // to compute them (elsewhere they stand at their given coordinates).
    const bool fixedComputed = freeRan_ && !s_.LocalMode && d_.FixedCount >= 2;
    std::vector<int> unknown;
    for (int i = 1; i <= d_.pointCount(); ++i)
        if (!known(i) && (i <= d_.NewCount || fixedComputed))
            unknown.push_back(i);
    const auto label = [&](int q) {
        return (isFixed(q) ? QStringLiteral("Điểm gốc: ") : QStringLiteral("Điểm: ")) + d_.PointName[q];
    };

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
            host_.appendError(QString::number(no) + QStringLiteral(".") + label(q)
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
        host_.appendError(label(i) + unreachedReason(i));
        listOthers(i);
        s_.ApproxFailed = true;
    }
    // A free solution that reached fewer than two fixed points has its points
    // in a frame of its own: they are no approximations in the fixed system.
    bool anyNewKnown = false;
    for (int i = 1; i <= d_.NewCount; ++i)
        anyNewKnown |= known(i);
    if (fixedComputed && !freeMoved_ && anyNewKnown) {
        host_.appendError(QStringLiteral("Lưới tự do chỉ nối được tới %1 điểm gốc, không chuyển được tọa độ gần đúng về hệ "
                                         "tọa độ của các điểm gốc (cần ít nhất 2 điểm gốc)")
                              .arg(freeReachedFixed_));
        s_.ApproxFailed = true;
    }

    // An unreached fixed point keeps its given coordinates and fails nothing
    // by itself, but a failing run names it with the others, and why.
    if (s_.ApproxFailed)
        for (int q : unknown)
            if (isFixed(q)) {
                host_.processEvents();
                host_.appendError(label(q) + unreachedReason(q));
            }
    if (s_.ApproxFailed)
        host_.stop();
}

} // namespace plane_engine::approx
