/*
 * Connects the coordinate page and the stake settings form to the two stake computations. The
 * computation works the form through the StakeRunDialog interface, and calls back into a reader
 * that fills the stakes from the page's grid and chooses the drawing to work on. The page's
 * records are copied into a separate list first, so the run works on its own stakes. Afterwards
 * the result path and the drawing's file name are both derived from the page's stake file name.
 */
#include "route/alignment/ui/coordinate_stake_run.h"

#include "route/alignment/stake_run.h"
#include "route/alignment/ui/form_tdtd2b.h"

#include "common/names.h"
#include "coordinates/stake_list.h"
#include "coordinates/ui/frame_coordinate.h"
#include "drawing/ui/frame_drawing.h"
#include "platform/core/app_paths.h"
#include "platform/core/errors.h"
#include "shell/services/result_tabs.h"
#include "shell/services/tab_creators.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

namespace route_alignment_ui {

using namespace route_alignment;

namespace {

// Holds only a reference, so the form must outlive the adapter; here the adapter is a local of one
// run over the global form.
class FormDialog : public StakeRunDialog {
public:
    explicit FormDialog(TFormtdtd2b& f) : f_(f) {}
    void loadStartPoints(const QString& dau) override { f_.LoadFileDD(dau); }
    QString startPointText(int row, int column) const override { return f_.Grid.cell(column, row).trimmed(); }
    void prepare(bool controlPoints, bool apexFileChoice, bool edgeControls) override
    {
        // The box is only ever ticked here: with controlPoints false it keeps whatever state it
        // had.
        if (controlPoints)
            f_.CheckBox1->setChecked(true);
        f_.CheckBox3->setEnabled(apexFileChoice);
        for (QWidget* w : {static_cast<QWidget*>(f_.RadioButton1), static_cast<QWidget*>(f_.RadioButton2), static_cast<QWidget*>(f_.Edit8)})
            w->setEnabled(edgeControls);
    }
    bool exec() override { return f_.exec() == QDialog::Accepted; }
    StakeSettings settings() const override { return f_.values(); }
    StakeRunOptions options() const override
    {
        StakeRunOptions o;
        o.insertControlPoints = f_.CheckBox1->isChecked();
        o.createDrawing = f_.CheckBox2->isChecked();
        o.apexesFromFile = f_.CheckBox3->isChecked();
        o.drawStakeNames = f_.CheckBox4->isChecked();
        o.drawStakePoints = f_.CheckBox5->isChecked();
        o.plotAllPoints = f_.CheckBox6->isChecked();
        return o;
    }

private:
    TFormtdtd2b& f_;
};

// The page's records as the run's stake list (entries split into cells).
StakeList stakeListOf(const coordinates::TStakeList& records)
{
    // Sized up front so that out[i] and records[i] stay the same stake, even when a record has no
    // entries.
    StakeList out(records.size());
    for (size_t i = 0; i < size_t(records.size()); ++i) {
        for (const QString& t : records[i].LIT)
            out[i].LIT.push_back(coordinates::RowTextCells(t));
        for (const QString& t : records[i].LIP)
            out[i].LIP.push_back(coordinates::RowTextCells(t));
    }
    return out;
}

} // namespace

void RunCoordinateStakes(TFrameCoordinate& f)
{
    if (!Formtdtd2b)
        throw platform::Failure(QStringLiteral("Chương trình chưa tính được tọa độ các cọc theo tuyến"));
    const bool twoSide = f.kind() == coordinates::ProjectKind::TwoSideStakes;
    FormDialog dialog(*Formtdtd2b);
    StakeRun run;
    run.supportFolder = platform::programPath(QStringLiteral("Support"));
    StakeList stakes = stakeListOf(coordinates::StakeSectionList());
    // Uses the settings and options held in the run, so both must be filled in before the
    // computation calls it.
    const auto read = [&](StakeRun& r, StakeList& s) {
        std::vector<CurveListEntry> curves;
        for (const coordinates::TAddC& c : coordinates::StakeCurveList())
            curves.push_back({c.LT, c.BK, c.LN, c.Gocc, c.Di});
        StakeGridOptions o;
        o.sideDistances = twoSide;
        o.fixedSideDistance = r.settings.fixedSideDistance;
        o.fixedLeft = r.settings.leftOffset;
        o.fixedRight = r.settings.rightOffset;
        ReadStakeGrid(f.GridTracdoc, s, curves, o, r.st);
        // A new drawing frame is asked for only when the options want one and the grid was read
        // without raising the input error flag.
        if (r.options.createDrawing && !r.st.InputErrorFlag)
            CreadFrameDrawTD();
        // The coordinate drawing, when there is one, takes precedence over whichever frame was
        // active; with no frame at all the run gets a null document.
        if (DrawingFrameCoord)
            ActiveDrawingFrame = DrawingFrameCoord;
        r.doc = ActiveDrawingFrame ? ActiveDrawingFrame->document() : nullptr;
    };
    const QString file = f.FileNameTDTN;
    if (twoSide)
        ComputeTwoSideStakes(run, file, stakes, dialog, read);
    else
        ComputeCrossSectionStakes(run, file, stakes, dialog, read);
    f.FileNameKQ = StripFileExt(file) + QStringLiteral(".tdt");
    if (run.options.createDrawing && ActiveDrawingFrame) {
        ActiveDrawingFrame->FileNameDWG = StripFileExt(file) + QStringLiteral(".dwg");
        ActiveDrawingFrame->VecadUpdate();
    }
}

} // namespace route_alignment_ui
