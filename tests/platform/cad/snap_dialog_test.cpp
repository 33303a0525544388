/*
 * Checks that the snap dialog loads its boxes from the controller and writes them back on apply,
 * and that the selection summary counts entities by kind and layer.
 */
#include "platform/cad/ui/cad_snap_dialog.h"

#include <QCheckBox>
#include <gtest/gtest.h>

using namespace platform::cad;

TEST(CadSnapDialog, TheBoxesBecomeTheSnapModes)
{
    CadDocument doc;
    CadController c(&doc);
    c.SnapPutMode(SnapEnd);
    CadSnapDialog d(&c);
    EXPECT_TRUE(d.box(SnapEnd)->isChecked());
    EXPECT_FALSE(d.box(SnapCenter)->isChecked());
    d.box(SnapCenter)->setChecked(true);
    d.box(SnapEnd)->setChecked(false);
    d.onBox()->setChecked(true);
    d.apply();
    // The boxes replace the mode as a whole: SnapEnd, set before the dialog opened, is gone.
    EXPECT_EQ(c.snapMode(), int(SnapCenter));
    EXPECT_TRUE(c.snapOn());
}

TEST(CadSnapDialog, PropertiesSummariseTheSelectionByKindAndLayer)
{
    CadDocument doc;
    EXPECT_EQ(selectionSummary(doc), QStringLiteral("Chưa chọn đối tượng nào."));
    doc.AddLayer(QStringLiteral("Duong"));
    doc.SetCurLayerByName(QStringLiteral("Duong"));
    // New entities take the current layer, so it must be set first.
    doc.SelectEntity(doc.AddLine(0, 0, 0, 1, 1, 0));
    doc.SelectEntity(doc.AddLine(0, 0, 0, 2, 1, 0));
    doc.SelectEntity(doc.AddCircle(0, 0, 0, 1));
    EXPECT_EQ(selectionSummary(doc), QStringLiteral("Đường: 2 trên lớp Duong\nĐường tròn, cung: 1 trên lớp Duong"));
}
