// The profile page's stake-out on the stake-list routes: the settings form
// confirms the start points, then the stakes of the page's grid are set out
// and its cross sections placed, into the page's drawing.
#include "route/alignment/ui/route_commands.h"

#include "route/alignment/apex_file.h"
#include "route/alignment/side_points.h"
#include "route/alignment/stake_run.h"
#include "route/alignment/ui/form_dcc2ytc.h"
#include "route/alignment/ui/form_tdtd2b.h"

#include "common/names.h"
#include "drawing/ui/frame_drawing.h"
#include "platform/core/app_paths.h"
#include "platform/grid/ui/grid_view.h"
#include "profile/editor/profile_run.h"
#include "profile/editor/ui/frame_profile_section.h"
#include "shell/services/result_tabs.h"
#include "shell/services/tab_creators.h"

#include <QApplication>
#include <QCheckBox>
#include <QFileDialog>

namespace route_alignment_ui {

using namespace route_alignment;

namespace {

// Takes the boxes as they stand at acceptance, so later clicks on the form do not reach a run
// already confirmed.
StakeRunOptions optionsOf(const TFormtdtd2b& f)
{
    StakeRunOptions o;
    o.insertControlPoints = f.CheckBox1->isChecked();
    o.createDrawing = f.CheckBox2->isChecked();
    o.apexesFromFile = f.CheckBox3->isChecked();
    o.drawStakeNames = f.CheckBox4->isChecked();
    o.drawStakePoints = f.CheckBox5->isChecked();
    o.plotAllPoints = f.CheckBox6->isChecked();
    return o;
}

// Carries one run across separate calls: confirmStartPoints fills run_, ComputeCenterlineStakes
// adds the stakes and the document, and ComputeSectionPointCoordinates goes on with both, so they
// have to come in that order. DrawCenterlineFromApexFile uses neither member.
class ProfileStakeOut : public profile::RouteStakeOut {
public:
    // Returns false without a form or after a cancel, and *p is then unchanged.
    bool confirmStartPoints(profile::StartPoints* p, bool hasControlPoints, bool hasApexFile) override
    {
        TFormtdtd2b* f = Formtdtd2b;
        if (!f)
            return false;
        f->Grid.setCell(2, 1, p->X1);
        f->Grid.setCell(3, 1, p->Y1);
        f->Grid.setCell(2, 2, p->X2);
        f->Grid.setCell(3, 2, p->Y2);
        // Only ever ticks the box; without control points an earlier tick stays.
        if (hasControlPoints)
            f->CheckBox1->setChecked(true);
        // Disabling a box does not clear it, which is why hasApexFile is tested again for
        // TakeApexesFromFile below.
        f->CheckBox3->setEnabled(hasApexFile);
        if (f->exec() != QDialog::Accepted)
            return false;
        // The page gets the texts back while the run takes the numbers OKClick parsed: an empty
        // cell stays empty in *p but is 0 in run_.
        p->X1 = f->Grid.cell(2, 1).trimmed(), p->Y1 = f->Grid.cell(3, 1).trimmed();
        p->X2 = f->Grid.cell(2, 2).trimmed(), p->Y2 = f->Grid.cell(3, 2).trimmed();
        // Starting from a new StakeRun drops the document and the input error flag of the previous
        // run.
        run_ = StakeRun{};
        run_.start1 = {f->startX(1), f->startY(1)};
        run_.start2 = {f->startX(2), f->startY(2)};
        run_.settings = f->values();
        run_.options = optionsOf(*f);
        run_.st.TakeApexesFromFile = run_.options.apexesFromFile && hasApexFile;
        return true;
    }

    // Works on stakes_, a list of the same length and order as the page's; only LIT and LIP are
    // taken from the page's records, the rest comes from its grid. The caller's list is not
    // changed.
    void ComputeCenterlineStakes(const QString& sectionFile, std::vector<profile::TTDOTN>& stakes) override
    {
        stakes_.assign(stakes.size(), StakeEntry{});
        for (size_t i = 0; i < stakes.size(); ++i) {
            stakes_[i].LIT.assign(stakes[i].LIT.cbegin(), stakes[i].LIT.cend());
            stakes_[i].LIP.assign(stakes[i].LIP.cbegin(), stakes[i].LIP.cend());
        }
        run_.kind = StakeProjectKind::Profile;
        run_.supportFolder = platform::programPath(QStringLiteral("Support"));
        if (TFrameProfileSection* p = ProfileFrame())
            if (p->GridTracdoc)
                ReadStakeGrid(p->GridTracdoc->grid(), stakes_, {}, {}, run_.st);
        // Tested after the grid was read, so a set InputErrorFlag keeps a new drawing from being
        // made.
        if (run_.options.createDrawing && !run_.st.InputErrorFlag)
            CreadFrameDrawTDTN();
        // Taken after the step above, so that it belongs to the drawing frame present then;
        // without a frame the run gets a null document.
        run_.doc = DrawingFrameProfile ? DrawingFrameProfile->document() : nullptr;
        route_alignment::ComputeCenterlineStakes(run_, sectionFile, stakes_);
        // The control-point file is looked for under the section file's name with the extension
        // .xyh.
        if (run_.options.insertControlPoints)
            DrawControlPointTable(run_, StripFileExt(sectionFile) + QStringLiteral(".xyh"));
    }

    // Needs the run_ and stakes_ left by ComputeCenterlineStakes; the page's own stake list is not
    // used.
    void ComputeSectionPointCoordinates(const QString& sectionFile, std::vector<profile::TTDOTN>&) override
    {
        route_alignment::ComputeSectionPointCoordinates(run_, sectionFile, stakes_);
        if (DrawingFrameProfile)
            DrawingFrameProfile->VecadUpdate();
    }

    // Draws into the active frame, not DrawingFrameProfile, and refreshes it only when something
    // was reported as drawn. The file dialog is handed over as a function and returns an empty
    // name on cancel.
    void DrawCenterlineFromApexFile(const QString& sectionFile) override
    {
        if (!ActiveDrawingFrame)
            return;
        const StakeSettings s = Formtdtd2b ? Formtdtd2b->values() : StakeSettings{};
        if (route_alignment::DrawCenterlineFromApexFile(ActiveDrawingFrame->document(), sectionFile, s, [] {
                return QFileDialog::getOpenFileName(QApplication::activeWindow(), QString(), QString(),
                                                    QStringLiteral("Định dạng tọa độ đỉnh (*.tdd);;Tất cả (*.*)"));
            }))
            ActiveDrawingFrame->VecadUpdate();
    }

private:
    StakeRun run_;
    StakeList stakes_;
};

// Creates the form on first use under the window active at that moment; the result can still be
// null, so callers test it.
TDCC2YTC* tableForm()
{
    if (!DCC2YTC)
        CreateDCC2YTC(QApplication::activeWindow());
    return DCC2YTC;
}

} // namespace

void AddRouteCommands(std::map<QString, std::function<void()>>& commands)
{
    commands[QStringLiteral("Chnbnglikhngchmtbngvcao1")] = [] {
        if (TDCC2YTC* f = tableForm())
            f->ShowMode(1);
    };
    commands[QStringLiteral("Chnbngtanhvyutngcong1")] = [] {
        if (TDCC2YTC* f = tableForm())
            f->ShowMode(2);
    };
    // Static because its address is handed out and must outlive this call; a stake-out installed
    // earlier is not replaced.
    static ProfileStakeOut stakeOut;
    if (!profile::installedRouteStakeOut())
        profile::installRouteStakeOut(&stakeOut);
}

} // namespace route_alignment_ui
