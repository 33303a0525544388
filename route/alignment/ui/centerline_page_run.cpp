/*
 * Turns the coordinate page's controls into one set of run options, runs the centreline
 * computation over the page's two grids, and sends the outcome back to the page. The numbers are
 * parsed before the memo is cleared, so a box that does not parse throws while the page still
 * shows its earlier content. The result is sorted in a fixed order: not computed, files not
 * written, stopped, then finished with or without errors. The curve-table hook comes last, after a
 * finished run.
 */
#include "route/alignment/ui/centerline_page_run.h"

#include "route/alignment/centerline_run.h"

#include "common/a_string_list.h"
#include "coordinates/point_lists.h"
#include "coordinates/ui/frame_coordinate.h"
#include "platform/core/errors.h"
#include "platform/core/numtext.h"
#include "platform/grid/ui/grid_view.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QFileInfo>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTabWidget>

namespace route_alignment_ui {

using namespace route_alignment;

std::function<void(const QString&)>& CurveTableHook()
{
    // Built on the first call, so another unit can install its hook at any time; assigning through
    // the returned reference is what sets it.
    static std::function<void(const QString&)> hook;
    return hook;
}

double PageNumber(const QString& label, const QString& text)
{
    bool ok = false;
    const double v = platform::parseDouble(text.trimmed(), &ok);
    if (!ok)
        throw platform::Failure(label + QStringLiteral(" \"") + text.trimmed() + QStringLiteral("\" không đúng số thực"));
    return v;
}

void RunCoordinateCenterline(TFrameCoordinate& f)
{
    const auto edit = [&](const char* name) {
        const QLineEdit* e = f.findChild<QLineEdit*>(QLatin1String(name));
        return e ? e->text() : QString();
    };
    const auto checked = [&](const char* name, bool fallback) {
        const QAbstractButton* b = f.findChild<QAbstractButton*>(QLatin1String(name));
        return b ? b->isChecked() : fallback;
    };
    CenterlineRunOptions o;
    o.apexFileName = f.FileNameTDD.isEmpty() ? QStringLiteral("Toadodinh.tdd") : f.FileNameTDD;
    o.projectName = edit("Edit47").trimmed();
    o.calculator = edit("Edit45").trimmed();
    o.startChainage = PageNumber(QStringLiteral("Lý trình đầu:"), edit("Edit48"));
    o.interval = PageNumber(QStringLiteral("Khoảng cách các cọc:"), edit("Edit49"));
    o.offset = PageNumber(QStringLiteral("Tính tọa độ các cọc cách tim tuyến:"), edit("Edit46"));
    if (const QDateEdit* d = f.findChild<QDateEdit*>(QStringLiteral("DateTimePicker2")))
        o.dateText = d->date().toString(QStringLiteral("dd/MM/yyyy"));
    // 3 stands unless one of the four buttons is present and checked; then the index of that
    // button, 0 to 3, replaces it.
    o.correction = 3;
    for (int i = 0; i < 4; ++i)
        if (f.RadioGroup17[i] && f.RadioGroup17[i]->isChecked())
            o.correction = i;
    o.chainageLabels = checked("CheckBox2", true);
    o.mode = checked("AdvOfficeRadioButton1", false)   ? SpecialStakeMode::OwnChainage
           : checked("AdvOfficeRadioButton3", false) ? SpecialStakeMode::ThroughChainage
                                                      : SpecialStakeMode::Coordinates;
    // The model's current cell and the view's are set separately, after the page is brought
    // forward.
    o.showBadApexCell = [&f](int col, int row) {
        f.tabs()->setCurrentIndex(1);
        f.showPage(1);
        f.Gridtoadod.setCurrentCell(col, row);
        if (platform::GridView* v = f.view(f.Gridtoadod)) {
            v->setFocus();
            v->setCurrentCell(col, row);
        }
    };
    f.Memo1->clear();
    const CenterlineRunResult r = RunCenterlineComputation(f.Gridtoadod, f.GridLTDB, o, platform::windowHost());
    if (!r.computed)
        return;
    // Set before the error branches, so the page holds this run's report path even when writing
    // failed or the run stopped.
    f.FileNameKQ = r.files.report;
    if (!r.writeError.isEmpty()) {
        // The files on disk are not this run's: show none of them.
        f.Gridtoado.clear();
        coordinates::SetResultGridLayout(f.Gridtoado);
        throw platform::Failure(r.writeError);
    }
    if (r.stopped)
        return;
    if (r.result.errorCount == 0) {
        f.Gridtoado.clear();
        coordinates::SetResultGridLayout(f.Gridtoado);
        if (LoadStakeTableIntoGrid(f.Gridtoado, r.files.tdt))
            f.ShowResultGrid();
        if (r.reportShown && QFileInfo::exists(r.files.report))
            f.ShowRunReport(r.files.report);
    } else {
        f.ShowRunMessages(r.result.messages.join(QLatin1Char('\n')));
    }
    // Reached with or without errors in the result; the ticked box, the file on disk and an
    // installed hook are all required.
    if (checked("CheckBoxL", false) && QFileInfo::exists(r.files.bdc) && CurveTableHook())
        CurveTableHook()(r.files.bdc);
}

} // namespace route_alignment_ui
