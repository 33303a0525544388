// Shows a drawing-tools window over the drawing page in a skin and
// photographs the screen with ImageMagick's import (run under Xvfb):
//   drawtools_kml_screenshot <skin> <plane|wgs84|import|opened|cadtokml|kmltocad|running|drawn> <width> <height> <out.png>
// "report" fits the plane table and writes its report beside <out>.sl instead;
// "opened" opens a common-point file of a few points through the form;
// "drawn" reads a KML of a long line, a filled polygon with its hole and two
// names through the form and draws it.

#include "drawing/ui/frame_drawing.h"
#include "drawtools/ui/common_points_form.h"
#include "drawtools/ui/kml_form.h"
#include "platform/cad/document.h"
#include "platform/core/errors.h"
#include "platform/grid/grid_model.h"
#include "platform/skin/ui/skin_manager.h"
#include "shell/main_form.h"
#include "shell/services/page_frames.h"
#include "shell/services/tab_creators.h"

#include <QApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <cmath>

// Exit codes tell a script where a run ended: 2 for too few arguments, 3 for a skin that could not
// be set, 4 for no drawing frame or document, 5 for an empty report. Otherwise the chosen window
// is set up first, and the picture is taken later from the event loop.
int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc < 6)
        return 2;
    const QString skin = QString::fromUtf8(argv[1]);
    const QString what = QString::fromUtf8(argv[2]);
    const int width = QString::fromUtf8(argv[3]).toInt(), height = QString::fromUtf8(argv[4]).toInt();
    const QString out = QString::fromUtf8(argv[5]);
    // Declared before the main form, so it is destroyed after it, and the settings file's folder
    // exists for as long as the form does.
    QTemporaryDir dir;
    TMainFormOptions o;
    o.settingsFile = dir.filePath(QStringLiteral("brelko.ini"));
    o.updateCheck = false;
    TMainForm w(o);
    w.resize(width, height);
    w.move(0, 0);
    w.show();
    if (!w.sSkinManager1 || !w.sSkinManager1->setSkinName(skin))
        return 3;
    w.selectPage(shell::PageDrawing);
    // Has to run before DrawingFrameMain is tested below.
    CreadFDrawMain();
    if (!DrawingFrameMain || !DrawingFrameMain->document())
        return 4;
    // The line runs 400 by 300, so it is 500 long, and the circle sits on its midpoint. With
    // something in the drawing, the export strip can enable its run button.
    DrawingFrameMain->document()->AddLine(500000, 2300000, 0, 500400, 2300300, 0);
    DrawingFrameMain->document()->AddCircle(500200, 2300150, 0, 40);
    DrawingFrameMain->VecadUpdate();
    // The two hooks are set before the forms are used. They read the global at each call instead
    // of keeping today's pointer.
    drawtools_ui::TFDiemSongTrung::activeFrame() = [] { return DrawingFrameMain; };
    drawtools_ui::TFCADtoKML::activeFrame() = [] { return DrawingFrameMain; };
    // A return inside the lambda leaves just the lambda: main goes on to the timer and the event
    // loop.
    platform::runGuarded(QStringLiteral("BRELKO"), [&] {
        using datum::CommonPointMode;
        if (what == QLatin1String("opened")) {
            auto& f = drawtools_ui::TFDiemSongTrung::instance();
            QFile sl(dir.filePath(QStringLiteral("luoi.sl")));
            sl.open(QIODevice::WriteOnly);
            // The rows differ on purpose in form: tabs or spaces, with or without a running
            // number. The last name starts with the UTF-8 bytes of Đ. Its digit 4 is written as
            // \x34 because a plain 4 would be read as part of the hex escape before it.
            sl.write("1\tGPS1\t2300000.125\t500000.250\t2300190.431\t499880.250\r\n"
                     "GPS2 2300300.010 500400.520 2300490.712 500280.104\r\n"
                     "3 GPS3 2300150.500 500200.330 2300340.020 500080.660\r\n"
                     "\xC4\x90\x34 2300050.000 500100.000 2300240.300 499980.100\r\n");
            // Closed before the form opens the file by name, so the buffered rows are on disk.
            sl.close();
            f.ShowMode(CommonPointMode::Plane);
            f.OpenTrfFile(sl.fileName());
            f.move(w.mapToGlobal(QPoint(width / 2 - 320, 200)));
            return;
        }
        if (what == QLatin1String("plane") || what == QLatin1String("wgs84") || what == QLatin1String("import") || what == QLatin1String("report")) {
            auto& f = drawtools_ui::TFDiemSongTrung::instance();
            // The last two columns hold degrees for wgs84 and plane coordinates for the other
            // modes.
            const bool wgs = what == QLatin1String("wgs84");
            const char* const rows[][5] = {{"GPS1", "2300000.125", "500000.250", wgs ? "20.79912" : "2300190.431", wgs ? "105.3512" : "499880.250"},
                                           {"GPS2", "2300300.010", "500400.520", wgs ? "20.80184" : "2300490.712", wgs ? "105.3550" : "500280.104"},
                                           {"GPS3", "2300150.500", "500200.330", wgs ? "20.80048" : "2300340.020", wgs ? "105.3531" : "500080.660"}};
            // Point r goes to grid row r + 2, so the three points fill rows 2 to 4. The name is
            // written twice, in column 1 for the first system and column 4 for the second.
            for (int r = 0; r < 3; ++r) {
                f.grid().setCell(0, r + 2, QString::number(r + 1));
                f.grid().setCell(1, r + 2, QString::fromUtf8(rows[r][0]));
                f.grid().setCell(2, r + 2, QString::fromUtf8(rows[r][1]));
                f.grid().setCell(3, r + 2, QString::fromUtf8(rows[r][2]));
                f.grid().setCell(4, r + 2, QString::fromUtf8(rows[r][0]));
                f.grid().setCell(5, r + 2, QString::fromUtf8(rows[r][3]));
                f.grid().setCell(6, r + 2, QString::fromUtf8(rows[r][4]));
            }
            if (what == QLatin1String("report")) {
                QFile sl(out + QStringLiteral(".sl"));
                // Opening for writing creates the file or empties an older one. For an output of
                // a.png it is a.png.sl.
                sl.open(QIODevice::WriteOnly);
                sl.close();
                f.FileNameTrf = out + QStringLiteral(".sl");
                f.setModel(datum::FitModel::Affine1);
                f.Giainghiem();
                // Ends the program here, so a report run reaches neither the timer nor the
                // screenshot.
                std::exit(f.lastReport().isEmpty() ? 5 : 0);
            }
            f.ShowMode(wgs ? CommonPointMode::ToWgs84 : what == QLatin1String("import") ? CommonPointMode::Import : CommonPointMode::Plane);
            f.move(w.mapToGlobal(QPoint(width / 2 - 320, 200)));
            return;
        }
        auto& k = drawtools_ui::TFCADtoKML::instance();
        if (what == QLatin1String("drawn")) {
            // Static, so the folder outlives this lambda: the import names the drawing beside its
            // KML file, and that path must still have a folder while the picture is taken.
            static QTemporaryDir dir;
            QByteArray kml = "<kml><Document><Style id=\"r\"><LineStyle><color>ff0000ff</color><width>2</width></LineStyle>"
                             "<PolyStyle><color>7f00ff00</color></PolyStyle></Style>"
                             "<Placemark><name>Tuyen</name><styleUrl>#r</styleUrl><LineString><coordinates>";
            // The line goes from 105.5 to about 105.53 in steps of 1e-7 degree, with some six
            // waves of 0.002 degree in latitude. Nine decimals are needed, as the default six
            // digits would merge neighbouring points. KM0 and KM3 mark its two ends, and the
            // polygon starts at 21.003, clear of the highest wave at 21.002.
            for (int i = 0; i < 300000; ++i)
                kml += QByteArray::number(105.5 + i * 1e-7, 'f', 9) + ',' + QByteArray::number(21.0 + 0.002 * std::sin(i / 8000.0), 'f', 9) + ' ';
            kml += "</coordinates></LineString></Placemark>"
                   "<Placemark><styleUrl>#r</styleUrl><Polygon><outerBoundaryIs><LinearRing><coordinates>105.505,21.003 105.515,21.003 "
                   "105.515,21.006 105.505,21.006 105.505,21.003</coordinates></LinearRing></outerBoundaryIs><innerBoundaryIs><LinearRing>"
                   "<coordinates>105.508,21.004 105.511,21.004 105.511,21.005 105.508,21.004</coordinates></LinearRing></innerBoundaryIs>"
                   "</Polygon></Placemark><Placemark><name>KM0</name><Point><coordinates>105.5,21.0</coordinates></Point></Placemark>"
                   "<Placemark><name>KM3</name><Point><coordinates>105.53,21.0</coordinates></Point></Placemark></Document></kml>";
            QFile f(dir.filePath(QStringLiteral("tuyen.kml")));
            if (f.open(QIODevice::WriteOnly))
                f.write(kml);
            f.close();
            // Reading switches the strip to its import layout, so RunTC draws the features instead
            // of exporting the drawing. It is skipped when the file cannot be read.
            if (k.OpenFileKML(f.fileName()))
                k.RunTC();
            return;
        }
        // The word "running" ends in the last branch, and so does any word not matched above.
        if (what == QLatin1String("cadtokml"))
            k.ShowCADtoKML();
        else if (what == QLatin1String("kmltocad"))
            k.ShowKMLtoCAD();
        else
            k.ShowRun();
        k.move(w.mapToGlobal(QPoint(30, 150)));
    });
    // The timer can fire once exec is running, which gives the windows 2.5 seconds to paint. The
    // whole root window is captured, so forms floating over the main one are in the picture.
    // execute waits for the tool to finish, so the windows are still up until the shot is done.
    QTimer::singleShot(2500, [&] {
        QProcess::execute(QStringLiteral("import"), {QStringLiteral("-window"), QStringLiteral("root"), out});
        app.quit();
    });
    return app.exec();
}
