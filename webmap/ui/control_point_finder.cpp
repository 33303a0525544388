/*
 * Looks up a typed name in the control point list and hands the match to the map frame, which
 * marks it and pans there. The list is loaded by a function that caches it for the run, and the
 * pop-up only borrows it. Key presses in the box reach the search through an event filter, ahead
 * of the box's own handling.
 */
#include "webmap/ui/control_point_finder.h"

#include "platform/core/app_paths.h"
#include "platform/core/settings.h"
#include "webmap/frame_google_maps.h"
#include "webmap/map_files.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace webmap_ui {

// A list with points is read once and then reused. An empty one is read again on the next call,
// with the password fetched afresh, so a changed setting can take effect without a restart. The
// returned reference is to a static and stays valid.
const std::vector<webmap::TDiemBL>& ControlPointList(QString* problem)
{
    static std::vector<webmap::TDiemBL> list;
    static QString why;
    static bool read = false;
    if (!read || list.empty()) {
        const QByteArray password = platform::Settings().text(webmap::settings::ControlPointPassword).toUtf8();
        list = webmap::ExtractPointArchive(platform::programPath(QStringLiteral("Geodata/WGS84.dat")), password, &why);
        read = true;
    }
    if (problem)
        *problem = why;
    return list;
}

// `frame` and `points` are kept as references, so both must outlive the pop-up.
TFTimdiemKC::TFTimdiemKC(webmap::TFrameGoogleMaps& frame, const std::vector<webmap::TDiemBL>& points,
                         const QString& problem, QWidget* parent)
    : QFrame(parent, Qt::Popup), frame_(frame), points_(points)
{
    setObjectName(QStringLiteral("FTimdiemKC"));
    setFrameShape(QFrame::StyledPanel);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(4, 4, 4, 4);
    auto* row = new QHBoxLayout;
    sLabel1 = new QLabel(QStringLiteral("Nhập tên điểm"), this);
    sLabel1->setObjectName(QStringLiteral("sLabel1"));
    sEdit1 = new QLineEdit(this);
    sEdit1->setObjectName(QStringLiteral("sEdit1"));
    sEdit1->setMinimumWidth(180);
    sEdit1->installEventFilter(this);
    row->addWidget(sLabel1);
    row->addWidget(sEdit1, 1);
    outer->addLayout(row);
    LabelProblem = new QLabel(this);
    LabelProblem->setObjectName(QStringLiteral("LabelProblem"));
    // Plain text keeps characters such as "<" in the message from being taken as markup.
    LabelProblem->setTextFormat(Qt::PlainText);
    LabelProblem->setWordWrap(true);
    LabelProblem->setStyleSheet(QStringLiteral("color: #c00000"));
    LabelProblem->setText(problem);
    LabelProblem->setVisible(!problem.isEmpty());
    outer->addWidget(LabelProblem);
}

webmap::TMarker* TFTimdiemKC::search()
{
    // A negative index means no match, and the map is then left alone.
    const int i = webmap::FindControlPoint(points_, sEdit1->text());
    if (i < 0)
        return nullptr;
    const webmap::TDiemBL& p = points_[size_t(i)];
    // The marker is titled with the text as typed, trimmed, while its position comes from the
    // matched point.
    return frame_.MarkerAndPanto(sEdit1->text().trimmed(), QStringLiteral("PGpsRed.png"), p.B, p.L);
}

bool TFTimdiemKC::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == sEdit1 && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Tab has to be caught here, before Qt uses it to move the focus away.
        if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Tab) {
            search();
            return true;  // the box keeps the focus
        }
        // The search runs before the blank reaches the box, so typing "12" and Space searches for
        // "12".
        if (key == Qt::Key_Space)
            search();  // and the blank is typed as well
    }
    return QFrame::eventFilter(watched, event);
}

void TFTimdiemKC::showEvent(QShowEvent* event)
{
    QFrame::showEvent(event);
    sEdit1->setFocus();
}

} // namespace webmap_ui
