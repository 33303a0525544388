// The external reference manager, the page dialogs, and a page printed to
// PDF on its own sheet with each window at its scale (read back by poppler).

#include "platform/cad/dxf.h"
#include "platform/cad/ui/cad_page.h"
#include "platform/cad/ui/cad_page_dialogs.h"
#include "platform/cad/ui/cad_view.h"
#include "platform/cad/ui/cad_xref_dialog.h"
#include "platform/core/shell_ops.h"

#include <QComboBox>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRegularExpression>
#include <QTableWidget>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <chrono>

using namespace platform::cad;
using namespace std::chrono_literals;

namespace {

void savePlan(const QString& path, int lines)
{
    CadDocument d;
    for (int i = 0; i < lines; ++i) d.AddLine(i, 0, 0, i, 5, 0);
    ASSERT_TRUE(writeDxfFile(path, d));
}

} // namespace

TEST(XrefDialog, ListsAttachesReloadsAndDetaches)
{
    QTemporaryDir dir;
    savePlan(dir.filePath(QStringLiteral("ben.dxf")), 2);
    CadDocument d;
    ASSERT_TRUE(d.FileSaveAs(dir.filePath(QStringLiteral("chinh.dxf"))));
    CadXrefDialog dialog(&d);
    EXPECT_EQ(dialog.table()->rowCount(), 0);
    EXPECT_TRUE(dialog.note()->text().contains(QStringLiteral("chưa có tham chiếu")));
    ASSERT_TRUE(dialog.attach(dir.filePath(QStringLiteral("ben.dxf"))));
    ASSERT_EQ(dialog.table()->rowCount(), 1);
    EXPECT_EQ(dialog.table()->item(0, 0)->text(), QStringLiteral("ben"));
    EXPECT_EQ(dialog.table()->item(0, 1)->text(), QStringLiteral("Đã nạp"));
    EXPECT_EQ(dialog.table()->item(0, 2)->text(), QStringLiteral("ben.dxf"));
    // a file that is not a drawing: said, nothing added
    QFile junk(dir.filePath(QStringLiteral("hong.dxf")));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("không phải DXF");
    junk.close();
    EXPECT_FALSE(dialog.attach(dir.filePath(QStringLiteral("hong.dxf"))));
    EXPECT_EQ(dialog.table()->rowCount(), 1);
    EXPECT_TRUE(dialog.note()->text().contains(QStringLiteral("Không đọc được")));
    // nor a file that is not there
    EXPECT_FALSE(dialog.attach(dir.filePath(QStringLiteral("khong_co.dxf"))));
    EXPECT_EQ(dialog.table()->rowCount(), 1);
    EXPECT_TRUE(dialog.note()->text().contains(QStringLiteral("Không tìm thấy tệp"))) << dialog.note()->text().toStdString();
    EXPECT_EQ(d.CountEntities(), 1);
    // the file gone: the row says so, the drawing keeps the reference
    QFile::remove(dir.filePath(QStringLiteral("ben.dxf")));
    EXPECT_FALSE(dialog.reloadChosen());
    EXPECT_EQ(dialog.table()->item(0, 1)->text(), QStringLiteral("Không tìm thấy tệp"));
    EXPECT_TRUE(dialog.note()->text().contains(QStringLiteral("ben.dxf")));
    EXPECT_FALSE(dialog.bindChosen());
    ASSERT_TRUE(dialog.detachChosen());
    EXPECT_EQ(dialog.table()->rowCount(), 0);
    EXPECT_EQ(d.CountEntities(), 0);
}

TEST(PageDialog, MakesAPageFromSheetAndScaleAndRefusesBadInput)
{
    CadDocument d;
    CadPageDialog dialog(&d, 1000, 2000);
    struct Case {
        const char* name;
        const char* scale;
        bool made;
        const char* said;
    };
    const Case cases[] = {
        {"", "500", false, "tên"},
        {"Trang 1", "không", false, "lớn hơn 0"},
        {"Trang 1", "-200", false, "lớn hơn 0"},
        {"Model", "500", false, "tên khác"},
        {"Trang 1", "1000", true, ""},
        {"trang 1", "500", false, "tên khác"},   // names differ only in case: the same page
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name + std::string(" ") + c.scale);
        dialog.nameEdit()->setText(QString::fromUtf8(c.name));
        dialog.scaleEdit()->setText(QString::fromUtf8(c.scale));
        EXPECT_EQ(dialog.create() >= 0, c.made);
        if (!c.made) {
            EXPECT_TRUE(dialog.note()->text().contains(QString::fromUtf8(c.said))) << dialog.note()->text().toStdString();
        }
    }
    ASSERT_EQ(d.CountPages(), 1);
    const PaperViewport& v = d.page(0)->viewports.at(0);
    EXPECT_DOUBLE_EQ(d.page(0)->paperWidth, 420);   // A3 across unless told
    EXPECT_DOUBLE_EQ(v.viewX, 1000);
    EXPECT_DOUBLE_EQ(v.viewHeight, 277.0);          // 277 mm at 1:1000
    // the page list: the model first, then the page; choosing one makes it current
    CadPageSelectDialog select(&d);
    ASSERT_EQ(select.list()->count(), 2);
    EXPECT_TRUE(select.list()->item(1)->text().contains(QStringLiteral("1:1000")));
    select.choose(0);
    EXPECT_EQ(d.currentPage(), 0);
    ASSERT_TRUE(select.removeChosen());
    EXPECT_EQ(d.CountPages(), 0);
    EXPECT_EQ(d.currentPage(), -1);
}

TEST(PagePrint, PdfHasTheSheetSizeAndTheModelAtTheViewportScale)
{
    CadDocument d;
    // 100 m of line through the middle of a 1:500 window: 200 mm on the paper
    d.AddLine(5000, 3000, 0, 5100, 3000, 0);
    d.addPage(makePaperLayout(QStringLiteral("A3"), QStringLiteral("A3"), true, 500, 5050, 3000));
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("trang.pdf"));
    QString error;
    ASSERT_TRUE(printPageToPdf(d, 0, pdf, &error)) << error.toStdString();
    EXPECT_FALSE(printPageToPdf(d, 3, dir.filePath(QStringLiteral("khong.pdf")), &error));
    const auto info = platform::runProgram(QStringLiteral("pdfinfo"), {pdf}, {}, 60s);
    ASSERT_EQ(info.exitCode, 0);
    // 420 x 297 mm is 1190.55 x 841.89 points; PDF writers keep whole points
    const QRegularExpression size(QStringLiteral("Page size:\\s+([0-9.]+) x ([0-9.]+) pts"));
    const auto m = size.match(QString::fromUtf8(info.standardOutput));
    ASSERT_TRUE(m.hasMatch()) << info.standardOutput.toStdString();
    EXPECT_NEAR(m.captured(1).toDouble(), 1190.55, 0.5);
    EXPECT_NEAR(m.captured(2).toDouble(), 841.89, 0.5);
    // at 254 dpi a pixel is 0.1 mm
    const auto png = platform::runProgram(QStringLiteral("pdftoppm"),
                                          {QStringLiteral("-r"), QStringLiteral("254"), QStringLiteral("-png"),
                                           QStringLiteral("-singlefile"), pdf, dir.filePath(QStringLiteral("trang"))},
                                          {}, 60s);
    ASSERT_EQ(png.exitCode, 0) << png.standardError.toStdString();
    const QImage img(dir.filePath(QStringLiteral("trang.png")));
    ASSERT_FALSE(img.isNull());
    EXPECT_NEAR(img.width(), 4200, 2);
    auto darkAt = [&](double xmm, double ymm) {
        // any dark pixel within 0.3 mm across the line
        for (int dy = -3; dy <= 3; ++dy)
            if (qGray(img.pixel(int(xmm * 10), int(ymm * 10) + dy)) < 128) return true;
        return false;
    };
    const struct { double x; bool dark; } along[] = {{111, true}, {210, true}, {309, true}, {108, false}, {312, false}};
    for (const auto& a : along) EXPECT_EQ(darkAt(a.x, 148.5), a.dark) << a.x;
}

TEST(PageView, TheViewShowsTheChosenPageOnItsDeskAndTheModelAgainAfter)
{
    CadDocument d;
    d.AddLine(5000, 3000, 0, 5100, 3000, 0);   // 200 mm across the middle of the sheet at 1:500
    d.addPage(makePaperLayout(QStringLiteral("A3"), QStringLiteral("A3"), true, 500, 5050, 3000));
    CadController c(&d);
    CadView view(&c);
    view.resize(600, 450);
    view.show();
    c.showPage(0);
    QImage img = view.grab().toImage();
    auto at = [&](double xmm, double ymm) {
        double px, py;
        c.viewport().toScreen(xmm, ymm, &px, &py);
        return QPoint(int(px), int(py));
    };
    auto darkNear = [&](QPoint p) {
        for (int dy = -2; dy <= 2; ++dy)
            if (qGray(img.pixel(p + QPoint(0, dy))) < 100) return true;
        return false;
    };
    EXPECT_TRUE(darkNear(at(210, 148.5)));                      // the model's line, in black on the paper
    EXPECT_TRUE(darkNear(at(150, 148.5)));
    EXPECT_FALSE(darkNear(at(100, 148.5)));                     // it ends 110 mm from the left edge
    const QPoint paper = at(210, 250);
    EXPECT_EQ(img.pixel(paper) & 0xFFFFFF, 0xFFFFFFu);           // the sheet
    const int desk = qGray(img.pixel(2, 2));                     // around it, the desk
    EXPECT_GT(desk, 30);
    EXPECT_LT(desk, 230);
    // the model again: the line drawn on the black ground of the drawing
    c.showPage(-1);
    img = view.grab().toImage();
    EXPECT_EQ(qGray(img.pixel(2, 2)), 0);
    EXPECT_EQ(qGray(img.pixel(paper)), 0);
    EXPECT_EQ(d.currentPage(), -1);
}
