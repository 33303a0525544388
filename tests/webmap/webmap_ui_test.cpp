// The map page on screen: the painted map turns mouse clicks into the page's
// events, and the drawing settings, polyline, marker and edit windows write
// what the page reads.
#include "drawing/plan_symbols.h"
#include "platform/core/dialogs.h"
#include "platform/grid/ui/grid_view.h"
#include "webmap/ui/frame_google_maps_ui.h"
#include "webmap/ui/map_windows.h"
#include "webmap/ui/control_point_finder.h"
#include "webmap/ui/tile_source.h"
#include "platform/core/settings.h"
#include "shell/frame_gmaps.h"
#include "shell/main_form.h"
#include "shell/services/page_frames.h"

#include <QDirIterator>

#include <QImageReader>
#include <QLineEdit>
#include <QLabel>
#include <QScopeGuard>
#include <QTemporaryDir>

#include "ui_feditobject.h"
#include "ui_fmarker.h"
#include "ui_fpolyline.h"
#include "ui_fsetupdraw.h"

#include <QBuffer>
#include <QComboBox>
#include <QSlider>
#include <QWheelEvent>
#include <QPushButton>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <gtest/gtest.h>

using namespace webmap;
using namespace webmap_ui;

namespace {

// Gives each test a fresh page at the same size, zoom and centre, so fixed pixel positions mean
// the same place every time. The member order matters: the dialogs exist before the page and
// outlive it, and f and view are references into ui. Dereferencing paintedMap() requires the page
// to have started with the painted map, which MapPageStart checks.
struct MapPage : ::testing::Test {
    platform::ScriptedDialogs dialogs;
    TFrameGoogleMapsUi ui;
    TFrameGoogleMaps& f = ui.frame();
    TPaintedMapView& view = *ui.paintedMap();

    MapPage()
    {
        ui.resize(1000, 700);
        ui.show();
        view.setZoom(18);
        view.MapPanTo(21.0285, 105.8048);
    }
    // Sends a real Qt mouse click in the view's own pixels, so the view's hit testing and
    // conversion to map events are tested too.
    void clickAt(QPoint p, Qt::MouseButton b = Qt::LeftButton) { QTest::mouseClick(&view, b, {}, p); }
};

} // namespace

// Draws a line with the mouse and follows it into the model: three left clicks must give three
// vertices in the same order.
TEST_F(MapPage, MouseClicksReachTheModelInOrder)
{
    f.DrawingAction("VeDuong");
    const QPoint a(200, 200), b(400, 260), c(500, 100);
    clickAt(a);
    clickAt(b);
    clickAt(c);
    const TPolylineItem* line = f.currentLine();
    ASSERT_TRUE(line);
    ASSERT_EQ(line->Path.size(), 3u);
    const QPoint pts[] = {a, b, c};
    for (int i = 0; i < 3; ++i) {
        int x, y;
        // Converts the stored vertex back to pixels. One pixel of tolerance allows for rounding on
        // the way to degrees and back.
        ASSERT_TRUE(view.LatLonToScreen(line->Path[size_t(i)].lat, line->Path[size_t(i)].lon, x, y));
        EXPECT_NEAR(x, pts[i].x(), 1);
        EXPECT_NEAR(y, pts[i].y(), 1);
    }
    EXPECT_TRUE(ui.BApply->isVisible());
    EXPECT_EQ(ui.LaKC->text(), f.LaKC);
    // While a line is being drawn, a right click takes off its last vertex, so three become two.
    // Escape then ends the command, and the apply button goes away with it.
    clickAt(c, Qt::RightButton);
    EXPECT_EQ(f.currentLine()->Path.size(), 2u);
    QTest::keyClick(&view, Qt::Key_Escape);
    EXPECT_FALSE(f.CheckL);
    EXPECT_FALSE(ui.BApply->isVisible());

    // A click on a marker selects it rather than clicking the map.
    TMarker* m = f.GMakers("A", "PGpsBlack.png", 0, 0, false, "A", 21.0285, 105.8048);
    int x, y;
    ASSERT_TRUE(view.LatLonToScreen(m->Latitude, m->Longitude, x, y));
    // Clicks six pixels above the marker's own point, to land on its icon. The selected marker's
    // index is kept in DeleteMarker.
    clickAt(QPoint(x, y - 6));
    EXPECT_EQ(f.DeleteMarker, view.Markers.IndexOf(m));
}

TEST_F(MapPage, RightClickOnALineOffersDeleteAndEdit)
{
    f.DrawingAction("VeDuong");
    clickAt({200, 300});
    clickAt({600, 300});
    // Escape ends the drawing but keeps the two-point line, which is then the last in the list and
    // clickable. The right click at (400, 300) hits it because the line runs level from x = 200 to
    // x = 600.
    QTest::keyClick(&view, Qt::Key_Escape);
    const int index = view.Polylines.Count() - 1;
    ASSERT_TRUE(view.Polylines[index]->Clickable);
    clickAt({400, 300}, Qt::RightButton);
    EXPECT_TRUE(ui.FEditOject->isVisible());
    EXPECT_EQ(ui.FEditOject->ui->ButtonDelete->text(), QStringLiteral("Xóa đường"));
    ui.FEditOject->ui->ButtonDelete->click();
    // One line fewer: the count now equals the index the deleted line had.
    EXPECT_EQ(view.Polylines.Count(), index);
}

TEST_F(MapPage, DrawingSettingsWriteTheSlopeSettings)
{
    // slopeSettings() is shared by the whole process, so it is set to its defaults before the test
    // and again at the end. The checks between are all EXPECT, which do not leave the test early,
    // so the final reset is reached.
    drawing::slopeSettings() = drawing::SlopeSettings{};
    TFSetupDraw& s = *ui.FSetupDraw;
    s.ui->EditLopLine->clear();
    s.ui->EditLopkieunha->clear();
    // The box and the setting count differently: 1 entered here must come out as LongEvery = 2,
    // one more than the box.
    s.ui->EditSotaluyNgan->setText("1");
    s.ui->EditKCTatuy->setText("0.5");
    s.ui->EditLopTaluy->clear();
    s.ui->SEditNetL->setValue(-3);  // the edited box goes to 0, the house width stays
    EXPECT_EQ(s.ui->SEditNetL->value(), 0);
    EXPECT_EQ(s.ui->SpinEditNetnha->value(), 1);
    // Copies the boxes into the settings. Layer boxes left empty must give the default names
    // Duong, Kieunha and Taluy rather than empty layers.
    s.readSettings();
    EXPECT_EQ(f.Setup.roadLayer(), "Duong");
    EXPECT_EQ(f.Setup.houseLayer(), "Kieunha");
    EXPECT_EQ(drawing::slopeSettings().LongEvery, 2);
    EXPECT_DOUBLE_EQ(drawing::slopeSettings().Spacing, 0.5);
    EXPECT_EQ(drawing::slopeSettings().Layer, "Taluy");
    drawing::slopeSettings() = drawing::SlopeSettings{};
}

TEST_F(MapPage, PolylineApplyDoesNotCloseTwoVertices)
{
    f.DrawPline(false);
    // DrawPline changes the page's state, and stateChanged makes the window follow it.
    ui.stateChanged();
    ASSERT_TRUE(ui.FPolyline->isVisible());
    clickAt({200, 200});
    clickAt({300, 250});
    // The pointer is taken before Apply, to show afterwards that drawing has moved on to another
    // line.
    TPolylineItem* two = f.currentLine();
    ui.FPolyline->ui->CBoxPlClose->click();
    ui.FPolyline->ui->Apply->click();
    // Apply finishes the line and starts a new empty one behind it, so the finished line is second
    // to last. With the close box ticked it still has two vertices, as no third was added to close
    // it.
    const TPolylineItem* done = view.Polylines[view.Polylines.Count() - 2];
    EXPECT_EQ(done->Path.size(), 2u);
    EXPECT_TRUE(done->Clickable);
    EXPECT_NE(f.currentLine(), two);
    EXPECT_TRUE(f.currentLine()->Path.empty());
}

TEST_F(MapPage, MarkerEditorProvinceAndCancel)
{
    TFMarker& m = *ui.FMarker;
    int chosen = -1;
    ProvinceChoice choice;
    // Stands in for the page's handler and records what the marker window reports.
    m.provinceChosen = [&](int i, const ProvinceChoice& c) { chosen = i, choice = c; };
    m.ui->ComboBox2->setCurrentIndex(60);
    EXPECT_EQ(m.ui->ComboBox2->currentText(), QStringLiteral("Bảng Liêu"));
    // setCurrentIndex does not emit activated, which Qt sends for a user's choice, so the test
    // emits it. The choice must reach the callback and also set the central meridian to 105
    // degrees 00 minutes.
    Q_EMIT m.ui->ComboBox2->activated(60);
    EXPECT_EQ(chosen, 60);
    EXPECT_EQ(choice.pageName, QStringLiteral("Bạc Liêu"));
    EXPECT_EQ(f.settings.meridianDegrees, "105");
    EXPECT_EQ(f.settings.meridianMinutes, "00");

    TMarker* a = f.GMakers("A", "PGpsBlack.png", 0, 0, false, "A", 21.0, 105.0);
    f.GMakers("B", "PGpsBlack.png", 0, 0, false, "B", 21.1, 105.1);
    f.EditMarker(view.Markers.IndexOf(a));
    ui.stateChanged();
    m.ui->EdName->setText("A2");
    // setText does not emit textEdited either. The signal stands for typing, which changes the
    // marker's title at once, before any button is pressed.
    Q_EMIT m.ui->EdName->textEdited("A2");
    EXPECT_EQ(a->Title, "A2");
    // Cancel has to undo that live change: the title returns to "A", both markers stay and the
    // window closes.
    m.ui->Cancel->click();
    EXPECT_EQ(view.Markers.Count(), 2);  // nothing deleted
    EXPECT_EQ(view.Markers[0]->Title, "A");
    EXPECT_FALSE(m.isVisible());
}

TEST_F(MapPage, GridRowButtonPutsThePointOnTheMap)
{
    // The kind is set before ShowHead, and the cells are filled after it. In this kind the columns
    // are name, latitude and longitude, with angles packed as degrees, minutes and seconds.
    f.settings.kind = 3;
    f.ShowHead();
    auto& g = f.GridNhapTF;
    g.setCell(1, 1, "M1");
    g.setCell(2, 1, "210530.5");
    g.setCell(3, 1, "1054800");
    ui.stateChanged();
    // Column 4 holds the row's button, and the column comes before the row, as in setCell. The
    // latitude 210530.5 is 21°05'30.5", or 21 + 5/60 + 30.5/3600 = 21.0918055. The longitude
    // 1054800 is 105°48'00", or 105.8.
    Q_EMIT ui.GridNhapTF->buttonClicked(4, 1);
    ASSERT_EQ(view.Markers.Count(), 1);
    EXPECT_EQ(view.Markers[0]->Title, "M1");
    EXPECT_NEAR(view.Markers[0]->Latitude, 21.0918055, 1e-7);
    EXPECT_NEAR(view.center().lon, 105.8, 1e-9);
    // Unticking the table shrinks its group to its buttons, the map taking the room.
    const int mapHeight = view.height();
    ui.CBoxBangTD->click();
    // Layout changes travel as posted events, so they are delivered here before the new heights
    // are compared.
    QCoreApplication::sendPostedEvents();
    EXPECT_FALSE(ui.GridNhapTF->isVisible());
    EXPECT_LE(ui.GBoxGrid->height(), ui.CBoxBangTD->geometry().bottom() + 8);
    EXPECT_GT(view.height(), mapHeight);
}

TEST_F(MapPage, TilesComeFromTheAddressSet)
{
    // A tile server on 127.0.0.1 that answers every request with one small PNG.
    QImage tile(256, 256, QImage::Format_RGB32);
    tile.fill(Qt::darkGreen);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    tile.save(&buffer, "PNG");
    QTcpServer server;
    // No port is given, so the system picks a free one, and serverPort() reports it for the
    // address below.
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    QStringList asked;
    QObject::connect(&server, &QTcpServer::newConnection, [&] {
        QTcpSocket* s = server.nextPendingConnection();
        QObject::connect(s, &QTcpSocket::readyRead, s, [s, &png, &asked] {
            // The request line reads "GET /18/x/y.png HTTP/...", so the second piece between
            // blanks is the path asked for.
            asked << QString::fromLatin1(s->readAll().split(' ').value(1));
            s->write("HTTP/1.0 200 OK\r\nContent-Type: image/png\r\nContent-Length: " + QByteArray::number(png.size()) +
                     "\r\n\r\n" + png);
            s->disconnectFromHost();
        });
    });
    view.setTileAddress(QStringLiteral("http://127.0.0.1:%1/{z}/{x}/{y}.png").arg(server.serverPort()));
    EXPECT_TRUE(view.statusText().isEmpty());
    view.repaint();
    // Loading is asynchronous. The loop runs the event loop for up to 1000 x 10 ms, about ten
    // seconds, and stops as soon as four tiles are in.
    for (int i = 0; i < 1000 && view.tilesLoaded() < 4; ++i)
        QTest::qWait(10);
    EXPECT_GE(view.tilesLoaded(), 4);
    ASSERT_FALSE(asked.isEmpty());
    // At zoom 18 the world is 262144 tiles wide, so longitude 105.8048 falls in column (105.8048 +
    // 180) / 360 x 262144 = 208116. Checking just "208" leaves room for whichever neighbouring
    // tile is requested first.
    EXPECT_TRUE(asked.front().startsWith(QStringLiteral("/18/208")));
    // An empty address switches the background map off again, and the status text must say so.
    view.setTileAddress(QString());
    EXPECT_EQ(view.statusText(), QStringLiteral("Bản đồ nền chưa được cài đặt: các đối tượng được vẽ trên nền trơn"));
}

TEST_F(MapPage, FinderKeysAndScreenshot)
{
    const std::vector<TDiemBL> points{{QStringLiteral("12"), 21.1, 105.1}, {QStringLiteral("12B"), 21.2, 105.2},
                                      {QStringLiteral("123"), 21.3, 105.3}};
    // The third argument is a problem text; when it is given, the finder shows it in LabelProblem.
    TFTimdiemKC finder(f, points, QStringLiteral("Không đọc được danh sách"), &ui);
    finder.show();
    EXPECT_TRUE(finder.LabelProblem->isVisible());
    const int before = view.Markers.Count();
    QTest::keyClicks(finder.sEdit1, QStringLiteral("0123"));
    EXPECT_EQ(view.Markers.Count(), before);  // typing alone finds nothing
    // Enter runs the search. "0123" finds point "123", so the leading zero does not count, yet the
    // marker keeps the title as it was typed.
    QTest::keyClick(finder.sEdit1, Qt::Key_Return);
    ASSERT_EQ(view.Markers.Count(), before + 1);
    EXPECT_EQ(view.Markers[before]->Title, QStringLiteral("0123"));
    EXPECT_EQ(view.Markers[before]->Icon, QStringLiteral("PGpsRed.png"));
    EXPECT_EQ(view.center(), (LatLon{21.3, 105.3}));
    finder.sEdit1->setText(QStringLiteral("12A"));
    QTest::keyClick(finder.sEdit1, Qt::Key_Space);  // searches, and types the blank
    // "12A" is not in the list and leads to "12" at 21.1, not to "12B" at 21.2.
    EXPECT_EQ(view.center(), (LatLon{21.1, 105.1}));
    EXPECT_EQ(finder.sEdit1->text(), QStringLiteral("12A "));
    finder.sEdit1->setText(QStringLiteral("a"));
    QTest::keyClick(finder.sEdit1, Qt::Key_Tab);
    // The total is two more than at the start, one marker for "0123" and one for "12A". The search
    // for "a" adds nothing.
    EXPECT_EQ(view.Markers.Count(), before + 2);  // no point "a"
    // Tab searches and must leave the focus in the box. Focus can be checked only while the window
    // is active, which a test display does not guarantee.
    EXPECT_TRUE(finder.sEdit1->hasFocus() || !finder.isActiveWindow());

    QTemporaryDir dir;
    // The filter number decides the format, not the file name: the files all end in .img, and the
    // reader tells the format from the content. 1 gives PNG, 2 JPEG and 3 BMP.
    for (int filter : {1, 2, 3}) {
        const QString path = dir.filePath(QStringLiteral("map%1.img").arg(filter));
        QString error;
        ASSERT_TRUE(ui.ExportScreen(path, filter, false, &error)) << error.toStdString();
        QImageReader r(path);
        EXPECT_EQ(r.format(), filter == 2 ? QByteArray("jpeg") : filter == 3 ? QByteArray("bmp") : QByteArray("png"));
    }
    QString error;
    // A folder that does not exist must give false and an error text.
    EXPECT_FALSE(ui.ExportScreen(dir.filePath(QStringLiteral("no/such/x.png")), 1, false, &error));
    EXPECT_FALSE(error.isEmpty());
}

TEST(MapTiles, OptionsCheckAddressesAndReachTheSource)
{
    using namespace webmap_ui;
    // a settings file of the test's own: the tests beside it write theirs too
    QTemporaryDir settingsDir;
    const QString oldSettings = platform::useSettingsFile(settingsDir.filePath(QStringLiteral("brelko.ini")));
    // Puts the former settings file back even if an ASSERT leaves the test early. It is declared
    // after settingsDir, so it runs before that folder is deleted.
    const auto restore = qScopeGuard([&] { platform::useSettingsFile(oldSettings); });
    const TileSettings before = currentTileSettings();
    // street and imagery addresses, as a surveyor gets them at once
    EXPECT_TRUE(before.street.startsWith(QStringLiteral("https://")));
    EXPECT_FALSE(before.streetAttribution.isEmpty());
    EXPECT_FALSE(before.imagery.isEmpty());
    // An address is accepted when it is empty, or is http or https with {z}, {x} and {y} in
    // whatever order. The refused ones lack {y} or use another scheme.
    const struct { const char* address; bool good; } cases[] = {
        {"", true},
        {"http://127.0.0.1:8000/{z}/{x}/{y}.png", true},
        {"https://tiles.example/{z}/{y}/{x}", true},
        {"http://127.0.0.1:8000/{z}/{x}.png", false},
        {"file:///tmp/{z}/{x}/{y}.png", false},
        {"javascript:alert(1)//{z}{x}{y}", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.address);
        TileSettings s = before;
        s.street = QString::fromUtf8(c.address);
        QString why;
        EXPECT_EQ(applyTileSettings(s, &why), c.good);
        EXPECT_EQ(why.isEmpty(), c.good);
        // A refused address must not reach the source. It still holds the empty address left by
        // the reset at the end of the previous round.
        EXPECT_EQ(TileSource::shared().address(TileKind::Street), c.good ? s.street : QString::fromUtf8(""));
        if (c.good) {
            EXPECT_EQ(platform::Settings().text(platform::settings::MapTileAddress), s.street);
        }
        // Clears the street address for the next round and sets a cache size of 5, which the check
        // after the loop expects as 5 x 1048576 = 5242880 bytes.
        applyTileSettings({QString(), s.streetAttribution, s.imagery, s.imageryAttribution, 5});
    }
    EXPECT_EQ(TileSource::shared().cacheLimit(), qint64(5) << 20);
    // The tile source is shared with the other tests, so the first settings are applied again.
    // This happens while the test's own settings file is still in use.
    ASSERT_TRUE(applyTileSettings(before));
    EXPECT_EQ(platform::Settings().text(platform::settings::MapTileAddress), before.street);
}

TEST(MapTiles, CacheServesTilesSeenOnceAndKeepsItsSize)
{
    using namespace webmap_ui;
    QTemporaryDir cache;
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    int asked = 0;
    const QByteArray tile(3000, 'T');
    QObject::connect(&server, &QTcpServer::newConnection, [&] {
        QTcpSocket* s = server.nextPendingConnection();
        QObject::connect(s, &QTcpSocket::readyRead, s, [s, &asked, &tile] {
            s->readAll();
            ++asked;
            s->write("HTTP/1.0 200 OK\r\nContent-Length: " + QByteArray::number(tile.size()) + "\r\n\r\n" + tile);
            s->disconnectFromHost();
        });
    });
    // A source of the test's own, not the shared one, so that its folder, limit and offline state
    // start fresh.
    TileSource source;
    source.setCacheFolder(cache.path());
    // Tiles are 3000 bytes each: three take 9000, while a fourth would make 12000 and exceed the
    // limit.
    source.setCacheLimit(10000);  // three tiles
    source.setAddress(TileKind::Street, QStringLiteral("http://127.0.0.1:%1/{z}/{x}/{y}.png").arg(server.serverPort()), QString());
    // Makes the asynchronous request look like a plain call by running the event loop until the
    // answer comes, for at most 500 x 10 ms. An empty result means that no tile arrived. Zoom 3
    // has columns 0 to 7, so get(8) further down asks for a place outside the map.
    auto get = [&](int x) {
        QByteArray got;
        bool done = false;
        source.get(TileKind::Street, 3, x, 1, [&](const QByteArray& b) { got = b, done = true; });
        for (int i = 0; i < 500 && !done; ++i)
            QTest::qWait(10);
        return got;
    };
    for (int x = 0; x < 5; ++x)
        EXPECT_EQ(get(x), tile);
    EXPECT_EQ(asked, 5);
    // the newest tiles come from the disk; the cache stays within its size
    EXPECT_EQ(get(4), tile);
    // Still five requests: column 4 was the last one stored, so it has not been pushed out and is
    // read from the disk.
    EXPECT_EQ(asked, 5);
    qint64 total = 0;
    QDirIterator it(cache.path(), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        total += QFileInfo(it.next()).size();
    EXPECT_LE(total, 10000);
    // without the server: a tile seen before still shows, one never seen says offline
    server.close();
    EXPECT_EQ(get(4), tile);
    // A tile served from the cache says nothing about the network, so the source is not yet
    // offline. Column 6 was never fetched, and its failed request is what sets the state.
    EXPECT_FALSE(source.offline());
    EXPECT_TRUE(get(6).isEmpty());
    EXPECT_TRUE(source.offline());
    EXPECT_TRUE(source.statusText().startsWith(QStringLiteral("Không có mạng")));
    // outside the world: no tile and no request
    EXPECT_TRUE(get(8).isEmpty());
}

TEST(MapPageStart, WithoutADisplayThePaintedMapSaysWhy)
{
    // offscreen the web engine is not started: the program draws the map and says why
    webmap_ui::TFrameGoogleMapsUi ui;
    ASSERT_NE(ui.paintedMap(), nullptr);
    EXPECT_TRUE(ui.map()->statusText().startsWith(QStringLiteral("Không có màn hình cho trình duyệt nhúng")))
        << ui.map()->statusText().toStdString();
    // The status has two parts, the reason the embedded browser is not used and this fixed ending
    // that says the program draws the map itself.
    EXPECT_TRUE(ui.map()->statusText().endsWith(QStringLiteral(": bản đồ do chương trình vẽ")));
}

// The ribbon and the grid say one coordinate kind: a grid file saved under
// " WGS84  (BL)" and read after a restart sets the ribbon's box too; a value
// typed there that is no angle (a VN2000 X) is refused at Enter and never
// put on the map.
TEST(MapPageRibbon, AFileReadWithItsKindShowsItOnTheRibbonAndAnAngleThatIsNoneStaysOffTheMap)
{
    QTemporaryDir dir;
    platform::ScriptedDialogs dialogs;
    TMainFormOptions o;
    o.settingsFile = dir.filePath(QStringLiteral("brelko.ini"));
    o.updateCheck = false;
    const QString file = dir.filePath(QStringLiteral("diem.txt"));
    // Looks the page up through the global FGmaps on each call, because the test creates two main
    // forms one after the other.
    const auto mapOf = [] {
        auto* maps = qobject_cast<TFGmaps*>(FGmaps);
        return maps ? maps->FrameGoogleMaps() : nullptr;
    };
    {
        // The inner block destroys this form before the next one is built. With the same settings
        // file for both, that stands for closing and restarting the program.
        TMainForm w(o);
        w.selectPage(shell::PageGoogleMaps);
        TFrameGoogleMapsUi* ui = mapOf();
        ASSERT_NE(ui, nullptr);
        auto* kind = w.findChild<QComboBox*>(QStringLiteral("ComboBox1"));
        ASSERT_NE(kind, nullptr);
        kind->setCurrentIndex(3);
        // Emitted by hand, since setCurrentIndex alone does not count as a user's choice. The
        // grid's heading must then change to B_WGS84.
        Q_EMIT kind->activated(3);
        platform::GridModel& g = ui->frame().GridNhapTF;
        EXPECT_EQ(g.cell(2, 0), QStringLiteral("B_WGS84"));
        g.setCell(1, 1, QStringLiteral("P1"));
        g.setCell(2, 1, QStringLiteral("210142.6"));
        g.setCell(3, 1, QStringLiteral("1055115.1"));
        ASSERT_TRUE(ui->frame().SaveAS(file));
    }
    TMainForm w(o);
    w.selectPage(shell::PageGoogleMaps);
    TFrameGoogleMapsUi* ui = mapOf();
    ASSERT_NE(ui, nullptr);
    auto* kind = w.findChild<QComboBox*>(QStringLiteral("ComboBox1"));
    // The new form starts with kind 0, so the kind shown after Open can only have come from the
    // file.
    ASSERT_EQ(kind->currentIndex(), 0);
    TFrameGoogleMaps& f = ui->frame();
    f.Newfile();
    ASSERT_TRUE(f.Open(file));
    EXPECT_EQ(f.GridNhapTF.cell(2, 0), QStringLiteral("B_WGS84"));
    EXPECT_EQ(kind->currentText(), QStringLiteral(" WGS84  (BL)"));

    // 2336412.5 reads as 233°64'12.5": refused at Enter, the cursor stays.
    platform::GridModel& g = f.GridNhapTF;
    // Row 0 holds the headings and row 1 the point from the file, so at least three rows are
    // needed to type into row 2.
    g.setRowCount(std::max(g.rowCount(), 3));
    // Each entry is unfit for a different reason: 64 minutes, a latitude of 95 degrees, and
    // 548321.7, which reads as 54°83'21.7" with 83 minutes.
    const struct {
        int col;
        const char* text;
        const char* said;
    } typed[] = {{2, "2336412.5", "phần phút = 64"}, {2, "950000", "> 90 độ"}, {3, "548321.7", "phần phút = 83"}};
    for (const auto& t : typed) {
        SCOPED_TRACE(t.text);
        g.setCell(1, 2, QStringLiteral("P2"));
        g.setCell(t.col, 2, QString::fromLatin1(t.text));
        // NhapToado works on the current cell, as Enter would. The dialogs are cleared first, so
        // the message checked belongs to this entry.
        g.setCurrentCell(t.col, 2);
        dialogs.clear();
        f.NhapToado();
        ASSERT_FALSE(dialogs.asked().empty());
        EXPECT_TRUE(dialogs.asked().back().text.contains(QString::fromUtf8(t.said))) << qPrintable(dialogs.asked().back().text);
        EXPECT_EQ(g.col(), t.col);
        EXPECT_EQ(g.row(), 2);
    }
    g.setCell(2, 2, QStringLiteral("2336412.5"));
    // The longitude is a good one, so the bad latitude alone must keep the point off the map and
    // turn its own cell red.
    g.setCell(3, 2, QStringLiteral("1055115.1"));
    const int markers = f.map.Markers.Count();
    f.GridNhapTFButtonClick(4, 2);
    EXPECT_EQ(f.map.Markers.Count(), markers) << "no marker at latitude 233°";
    EXPECT_EQ(g.cellColor(2, 2), platform::kGridRed);
    // Row 1 still goes on the map after row 2 was refused. Its 210142.6 is 21°01'42.6", which
    // gives 21.0285.
    f.GridNhapTFButtonClick(4, 1);
    ASSERT_EQ(f.map.Markers.Count(), markers + 1);
    EXPECT_NEAR(f.map.Markers[markers]->Latitude, 21 + 1 / 60.0 + 42.6 / 3600, 1e-9);

    // The map zoomed out with the wheel: the zoom bar and the status line follow it.
    w.show();
    auto* maps = qobject_cast<TFGmaps*>(FGmaps);
    maps->selectTab(0);
    Q_EMIT maps->Page1Change(0);
    ASSERT_EQ(w.StatusPanel(5)->text(), QStringLiteral("Zoom=16"));
    QWidget* view = ui->map();
    // An angle of -120 is one notch of a usual wheel, turned towards the user. Each notch lowers
    // the zoom by one, so four take it from 16 to 12.
    for (int i = 0; i < 4; ++i) {
        const QPointF at(view->width() / 2.0, view->height() / 2.0);
        QWheelEvent wheel(at, view->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(view, &wheel);
    }
    // Handles events still waiting in the queue before the zoom bar and status line are read.
    QApplication::processEvents();
    EXPECT_EQ(w.findChild<QSlider*>(QStringLiteral("TrbZoom"))->value(), 12);
    EXPECT_EQ(w.StatusPanel(5)->text(), QStringLiteral("Zoom=12"));
}
