/*
 * Creates the two lasting forms, shows the offset form and adapts the coordinate page to it. The
 * form constructors store themselves in their global pointers, so the results of new are not kept
 * here, and a given main window deletes them as their Qt parent.
 */
#include "route/alignment/ui/route_forms.h"

#include "route/alignment/ui/form_tdtd2b.h"
#include "route/alignment/ui/lt_form.h"

#include "coordinates/ui/frame_coordinate.h"

#include <QCheckBox>

namespace route_alignment_ui {

void CreateFormtdtd2b(QWidget* mainWindow)
{
    if (!Formtdtd2b)
        new TFormtdtd2b(mainWindow);
}

void CreateLTForm(QWidget* mainWindow)
{
    if (!LTForm)
        new TLTForm(mainWindow);
}

// The title is more than a label: OKClick chooses the column by it, so the caption must match its
// texts exactly.
void ShowLTForm(const QString& caption)
{
    if (!LTForm)
        return;
    LTForm->setWindowTitle(caption);
    LTForm->sCheckBox1->setVisible(caption == QStringLiteral("Nhập giá trị cộng trừ cao độ tim"));
    if (LTForm->isMinimized())
        LTForm->showNormal();
    LTForm->show();
    LTForm->raise();
}

namespace {

// Holds only a reference, so the frame must outlive it. The shift reaches the grid alone, and the
// null sideRows makes the offset form skip both sides.
class CoordinateStakes : public TStakeTable {
public:
    explicit CoordinateStakes(TFrameCoordinate& f) : f_(f) {}
    platform::GridModel& stakeGrid() override { return f_.GridTracdoc; }
    void elevationShifted(int, double, double) override {}
    void chainageShifted(int, double) override {}
    QStringList* sideRows(int, bool) override { return nullptr; }
    platform::GridModel* sideGrid(bool left) override { return left ? &f_.TNTGrid : &f_.TNPGrid; }

private:
    TFrameCoordinate& f_;
};

} // namespace

std::unique_ptr<TStakeTable> CoordinateStakeTable(TFrameCoordinate& frame) { return std::make_unique<CoordinateStakes>(frame); }

} // namespace route_alignment_ui
