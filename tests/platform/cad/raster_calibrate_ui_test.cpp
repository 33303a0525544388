// The drawing as an image with its world file (read back by GDAL), and the
// dialog of true coordinates that fits a scanned image.

#include "platform/cad/ui/cad_calibrate_dialog.h"
#include "platform/cad/ui/cad_raster_dialog.h"
#include "platform/cad/ui/cad_raster_export.h"
#include "platform/core/shell_ops.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>

using namespace platform::cad;

namespace {

// These end points alone set the extents of the drawing, and so the size and corner of each image
// that is made without a window.
void addLine(CadDocument& d, double x1, double y1, double x2, double y2)
{
    Entity e;
    e.type = EntityType::Line;
    e.v = {PolyVertex{x1, y1}, PolyVertex{x2, y2}};
    d.addEntity(e);
}

// gdalinfo's reading: size and the geotransform (origin x, pixel x, 0, origin y, 0, pixel y).
QJsonObject gdalinfo(const QString& path)
{
    using namespace std::chrono_literals;
    const auto r = platform::runProgram(QStringLiteral("gdalinfo"), {QStringLiteral("-json"), path}, {}, 60s);
    // The exit code is not looked at. Output that is not JSON gives a null document and so an
    // empty object, which the caller must assert against.
    return QJsonDocument::fromJson(r.standardOutput).object();
}

// The six numbers of a world file as written.
bool readWorldFile(const QString& path, WorldFile* w)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    double v[6];
    for (double& x : v) {
        bool ok = false;
        x = QString::fromLatin1(f.readLine(200)).trimmed().toDouble(&ok);
        if (!ok) return false;
    }
    *w = {v[0], v[1], v[2], v[3], v[4], v[5]};
    return true;
}

bool haveGdal()
{
    // Only this path counts. Where it is absent the caller skips GDAL's reading and keeps the
    // checks made on the world file itself.
    return QFile::exists(QStringLiteral("/usr/bin/gdalinfo"));
}

} // namespace

TEST(RasterExport, EachFormatIsPlacedByItsWorldFileAsGdalReadsIt)
{
    CadDocument d;
    // Six and seven digits before the decimal point make a world file written with too few digits
    // fail the checks below.
    const double x0 = 587123.3, y0 = 2345678.7;
    // The crossed diagonals span 123.4 by 98.7 and meet at 61.7 / 0.25 = 246.8 pixels across and
    // 49.35 / 0.25 = 197.4 down, which is where ink is looked for.
    addLine(d, x0, y0, x0 + 123.4, y0 + 98.7);
    addLine(d, x0, y0 + 98.7, x0 + 123.4, y0);
    QTemporaryDir dir;
    for (const char* name : {"plan.png", "plan.jpg", "plan.tif"}) {
        SCOPED_TRACE(name);
        const QString path = dir.filePath(QString::fromLatin1(name));
        // No window is set, so the whole drawing is rendered.
        RasterRequest req;
        req.pixelSize = 0.25;
        RasterResult res;
        QString error;
        ASSERT_TRUE(rasterizeDrawing(d, req, path, &res, &error)) << error.toStdString();
        EXPECT_EQ(res.width, 494);    // ceil(123.4 / 0.25)
        EXPECT_EQ(res.height, 395);   // ceil(98.7 / 0.25)
        WorldFile w;
        ASSERT_TRUE(readWorldFile(res.worldPath, &w));
        // The world file's suffix is the first and last letter of the image's suffix followed by
        // w.
        EXPECT_EQ(QFileInfo(res.worldPath).suffix(),
                  QString::fromLatin1(name).endsWith(QLatin1String("png"))   ? QStringLiteral("pgw")
                  : QString::fromLatin1(name).endsWith(QLatin1String("jpg")) ? QStringLiteral("jgw")
                                                                              : QStringLiteral("tfw"));
        EXPECT_NEAR(w.a, 0.25, 1e-12);
        EXPECT_NEAR(w.e, -0.25, 1e-12);
        // The file gives the centre of the upper left pixel, so half a pixel is taken off to reach
        // the corner: c is x0 + 0.125.
        EXPECT_NEAR(w.c - w.a / 2, x0, 1e-9);                  // the upper left corner
        // The y pixel size is negative, so subtracting its half adds 0.125 and leads up to the top
        // edge. Doubles near 2.3 million lie about 4.7e-10 apart, so 1e-9 allows an error of only
        // about two steps.
        EXPECT_NEAR(w.f - w.e / 2, y0 + 98.7, 1e-9);
        const QImage img(path, nullptr);
        // Qt reads TIFF only through a separate image plugin, so pixels are examined for PNG and
        // JPEG alone; the TIFF is left to its world file and GDAL.
        if (!QString::fromLatin1(name).endsWith(QLatin1String("tif"))) {
            ASSERT_FALSE(img.isNull());
            EXPECT_EQ(img.size(), QSize(494, 395));
            // the diagonal passes the image's centre: ink there, paper in a corner's middle
            int ink = 0;
            // A block of 5 by 5 pixels allows for rounding of the thin line's position and for the
            // blur of JPEG.
            for (int dy = -2; dy <= 2; ++dy)
                for (int dx = -2; dx <= 2; ++dx)
                    ink += qGray(img.pixel(247 + dx, 197 + dy)) < 128;
            EXPECT_GT(ink, 0);
            // At row 20 the diagonals are about 25 pixels from the left and right edges, so column
            // 247 must be blank.
            EXPECT_GT(qGray(img.pixel(247, 20)), 200);
        }
        if (!haveGdal())
            continue;
        const QJsonObject info = gdalinfo(path);
        ASSERT_FALSE(info.isEmpty());
        const QJsonArray size = info.value(QStringLiteral("size")).toArray();
        EXPECT_EQ(size.at(0).toInt(), 494);
        EXPECT_EQ(size.at(1).toInt(), 395);
        const QJsonArray gt = info.value(QStringLiteral("geoTransform")).toArray();
        ASSERT_EQ(gt.size(), 6);
        // GDAL's geotransform already refers to the outer corner of the pixel, so no half pixel is
        // taken off here.
        EXPECT_NEAR(gt.at(0).toDouble(), x0, 1e-9);
        EXPECT_NEAR(gt.at(1).toDouble(), 0.25, 1e-12);
        EXPECT_NEAR(gt.at(3).toDouble(), y0 + 98.7, 1e-9);
        EXPECT_NEAR(gt.at(5).toDouble(), -0.25, 1e-12);
        // The PNG carries an alpha band beside its three colours; the JPEG and the TIFF have the
        // colours only.
        EXPECT_EQ(info.value(QStringLiteral("bands")).toArray().size(), QString::fromLatin1(name).endsWith(QLatin1String("png")) ? 4 : 3);
    }
}

TEST(RasterExport, AWindowAtDpiAndScaleAndTheRefusals)
{
    CadDocument d;
    addLine(d, 0, 0, 1000, 800);
    QTemporaryDir dir;
    // 1:500 at 254 dpi: 0.05 m a pixel; the window is rounded out to whole pixels
    RasterRequest req;
    req.window.add(100.01, 200.02);
    req.window.add(150.0, 230.0);
    // One dot at 254 dpi is 0.0254 / 254 = 0.0001 m on paper, and 500 times that on the ground.
    req.pixelSize = pixelSizeFor(254, 500);
    EXPECT_NEAR(req.pixelSize, 0.05, 1e-15);
    RasterResult res;
    ASSERT_TRUE(rasterizeDrawing(d, req, dir.filePath(QStringLiteral("w.png")), &res));
    EXPECT_EQ(res.width, 1000);   // ceil(49.99 / 0.05)
    EXPECT_EQ(res.height, 600);   // ceil(29.98 / 0.05)
    // The upper left corner of the window stays fixed and the rounding goes to the right and down:
    // 1000 pixels reach x = 150.01 and 600 reach y = 200.00.
    EXPECT_NEAR(res.world.c, 100.01 + 0.025, 1e-9);
    EXPECT_NEAR(res.world.f, 230.0 - 0.025, 1e-9);

    struct Case { const char* name; RasterRequest r; const char* file; const char* says; };
    RasterRequest tooFine;
    // At this size the drawing would need 1000000 by 800000 pixels.
    tooFine.pixelSize = 0.001;
    RasterRequest zero;
    zero.pixelSize = 0;
    const std::vector<Case> cases = {
        {"too large", tooFine, "big.png", "quá lớn"},
        {"no pixel size", zero, "z.png", "lớn hơn 0"},
        {"unknown format", RasterRequest{}, "plan.bmp", "PNG, JPEG hoặc TIFF"},
        {"no folder", RasterRequest{}, "no/such/folder/plan.png", "Không ghi được"},
    };
    for (const Case& c : cases) {
        // The error is declared anew for each case, so no text of an earlier refusal can satisfy
        // the check. The result pointer may be null.
        QString error;
        EXPECT_FALSE(rasterizeDrawing(d, c.r, dir.filePath(QString::fromLatin1(c.file)), nullptr, &error)) << c.name;
        // Matching a part of the message proves that the refusal came for the intended reason and
        // not for another one.
        EXPECT_TRUE(error.contains(QString::fromUtf8(c.says))) << c.name << ": " << error.toStdString();
    }
    // With neither a window nor entities there are no extents to render.
    CadDocument empty;
    QString error;
    EXPECT_FALSE(rasterizeDrawing(empty, RasterRequest{}, dir.filePath(QStringLiteral("e.png")), nullptr, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("Bản vẽ trống")));
}

TEST(RasterExport, TheDialogTakesDpiAndScaleOrThePixelAndWrites)
{
    CadDocument d;
    addLine(d, 0, 0, 100, 50);
    QTemporaryDir dir;
    Box view;
    view.add(10, 10);
    view.add(20, 15);
    CadRasterDialog dlg(&d, view, dir.filePath(QStringLiteral("ban_ve.jpg")));
    // The dialog starts at 1:1000 and 300 dpi, about 0.0847 a pixel.
    EXPECT_NEAR(dlg.pixelBox()->value(), 1000 * 0.0254 / 300, 1e-6);
    dlg.scaleBox()->setValue(2000);
    dlg.dpiBox()->setValue(127);
    // 2000 * 0.0254 / 127 = 0.4, which makes the 100 by 50 drawing 250 by 125 pixels.
    EXPECT_NEAR(dlg.pixelBox()->value(), 0.4, 1e-6);
    EXPECT_TRUE(dlg.info()->text().contains(QStringLiteral("250 x 125")));
    // Entry 1 is the view passed to the constructor, 10 by 5 units. The pixel size typed next
    // takes the place of the one from dpi and scale, giving 1000 by 500.
    dlg.regionBox()->setCurrentIndex(1);
    dlg.pixelBox()->setValue(0.01);
    EXPECT_TRUE(dlg.info()->text().contains(QStringLiteral("1000 x 500")));
    ASSERT_TRUE(dlg.exportImage()) << dlg.info()->text().toStdString();
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("ban_ve.jgw"))));
    EXPECT_NEAR(dlg.result().world.c, 10.005, 1e-9);
    // An empty path is refused with a message in the info label, the same label that shows the
    // size.
    dlg.pathEdit()->setText(QString());
    EXPECT_FALSE(dlg.exportImage());
    EXPECT_TRUE(dlg.info()->text().contains(QStringLiteral("Chưa chọn tệp")));
}

TEST(CalibrateDialog, TrueCoordinatesGiveResidualsAndTheImageMovesInOneUndo)
{
    CadDocument d;
    Entity e;
    e.type = EntityType::Image;
    e.v = {PolyVertex{0, 0, 0}};
    EntityExtra& x = e.ext();
    x.param0 = 1000;
    x.param1 = 800;
    const EntityId img = d.addEntity(e);
    // picked at the sheet's grid crosses; true: shifted, turned 90 degrees, scaled 2
    const std::vector<Point3> picked = {{100, 100, 0}, {900, 100, 0}, {900, 700, 0}, {100, 700, 0}};
    CadCalibrateDialog dlg(&d, img, picked);
    EXPECT_FALSE(dlg.applyButton()->isEnabled());
    EXPECT_TRUE(dlg.summary()->text().contains(QStringLiteral("ít nhất hai")));
    // X is the northing (drawing y), Y the easting (drawing x)
    const auto trueOf = [](const Point3& p) { return XY{500000 - 2 * p.y, 1200000 + 2 * p.x}; };   // easting, northing
    // setTarget takes the northing first, hence y before x. The pick (100, 100) becomes easting
    // 499800 and northing 1200200, the pick (900, 100) easting 499800 and northing 1201800: 800
    // units along x turn into 1600 along y.
    for (int i = 0; i < 2; ++i)
        dlg.setTarget(i, trueOf(picked[size_t(i)]).y, trueOf(picked[size_t(i)]).x);
    EXPECT_TRUE(dlg.applyButton()->isEnabled());
    // Two points give four equations, just enough for the shift, turn and scale of a similarity.
    EXPECT_TRUE(dlg.summary()->text().contains(QStringLiteral("đồng dạng"))) << dlg.summary()->text().toStdString();
    EXPECT_TRUE(dlg.summary()->text().contains(QStringLiteral("tỷ lệ 2.000000")));
    EXPECT_TRUE(dlg.summary()->text().contains(QStringLiteral("góc xoay 90.0000")));
    // the third point read 0.3 m off: the affine of three fits it, a fourth shows it
    dlg.setTarget(2, trueOf(picked[2]).y + 0.3, trueOf(picked[2]).x);
    dlg.setTarget(3, trueOf(picked[3]).y, trueOf(picked[3]).x);
    EXPECT_TRUE(dlg.summary()->text().contains(QStringLiteral("affine qua 4 điểm")));
    // On the corners of a rectangle an affine can follow any error except one of alternating sign.
    // That part of 0.3 is 0.075 at every corner, plus at 0 and 2, minus at 1 and 3; the residual
    // is target minus fit.
    EXPECT_EQ(dlg.table()->item(2, 5)->text(), QStringLiteral("0.0750"));   // 0.3 spread over four points
    EXPECT_EQ(dlg.table()->item(0, 5)->text(), QStringLiteral("0.0750"));
    EXPECT_EQ(dlg.table()->item(1, 5)->text(), QStringLiteral("-0.0750"));
    // a row emptied is left out, a comma reads as the decimal point
    dlg.table()->item(2, 3)->setText(QString());
    // This is the easting the row already had, 500000 - 2 * 700. If the comma were not understood
    // the row would drop out and only two points would remain.
    dlg.table()->item(3, 4)->setText(QStringLiteral("498600,0"));
    EXPECT_TRUE(dlg.summary()->text().contains(QStringLiteral("qua 3 điểm")));
    EXPECT_TRUE(dlg.table()->item(2, 5)->text().isEmpty());
    // Entry 1 forces a similarity although three points would allow an affine. The three rows left
    // are exact, so the fit is exact too.
    dlg.kindBox()->setCurrentIndex(1);
    EXPECT_TRUE(dlg.summary()->text().contains(QStringLiteral("đồng dạng qua 3 điểm")));

    const size_t levels = d.undoLevels();
    ASSERT_TRUE(dlg.apply());
    EXPECT_EQ(d.undoLevels(), levels + 1);
    const Entity& moved = *d.entity(img);
    // The insertion point (0, 0) was not among the picks, so its place tests the fitted transform
    // itself.
    EXPECT_NEAR(moved.v[0].x, 500000, 1e-6);
    EXPECT_NEAR(moved.v[0].y, 1200000, 1e-6);
    ASSERT_TRUE(d.Undo());
    EXPECT_EQ(d.entity(img)->v[0], (Vertex{0, 0, 0}));
}
