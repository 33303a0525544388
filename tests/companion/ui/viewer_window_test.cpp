// Vostel's viewer window as a surveyor uses it: the pointer's coordinates,
// new, save and export in every kind (checked by outside readers where there
// are any), the questions at close, the keys the window sees first, and the
// job pages' controls.

#include "companion/ui/fmain.h"

#include "platform/cad/controller.h"
#include "platform/cad/document.h"
#include "platform/cad/dxf.h"
#include "platform/cad/hpgl.h"
#include "platform/core/app_paths.h"
#include "platform/core/dialogs.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QProgressBar>
#include <QRadioButton>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QFileInfo>
#include <QToolButton>
#include <gtest/gtest.h>

#include <cmath>

using companion::ExportKind;

namespace {

// The template is taken from the source tree. Tests that write beside their drawing copy it to a
// temporary folder first, so that nothing is left among the sources.
const QString kTemplate = QString(BRELKO_SOURCE_DIR) + "/resources/Draw/Drawing.dxf";

// A drawing twice as wide as high, with a circle, an arc and a text.
void drawPlan(TFMain& w)
{
    // Starts from an empty document, so the four objects below are the ones that a later count
    // finds.
    w.drawing()->FileNew();
    // This line alone sets the extent of 200 by 100. The circle reaches from 1000030 to 1000070
    // and the arc up to 1000080, so both stay inside it.
    w.drawing()->AddLine(500000, 1000000, 0, 500200, 1000100, 0);
    w.drawing()->AddCircle(500050, 1000050, 0, 20);
    w.drawing()->AddArc(500150, 1000050, 0, 30, 0, 120);
    w.drawing()->AddText(QStringLiteral("Mốc GPS-01"), 500100, 1000020, 0, 5);
}

// Runs an outside checker; false (with its words) when it refuses the file.
bool outsideToolAccepts(const QString& program, const QStringList& args, QString* words)
{
    QProcess p;
    p.start(program, args);
    // Also false when the program could not be started. The caller's text is then left as it was.
    if (!p.waitForFinished(30000))
        return false;
    *words = QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError());
    // The exit code has a meaning only after a normal exit, so a crash is ruled out first.
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// Gives an empty text when nothing was asked, so a check can be written without first testing for
// an empty list.
QString lastText(const platform::ScriptedDialogs& d) { return d.asked().empty() ? QString() : d.asked().back().text; }

} // namespace

// Feeds the controller a position in drawing coordinates and reads the status panel. Survey order
// puts the northing first as X, so the drawing's y is shown before its x, and 500000.4567 is
// rounded to 500000.457.
TEST(VostelViewer, PointerCoordinatesInSurveyOrder)
{
    TFMain w;
    w.controller()->mouseMoveDrawing(500000.4567, 1000000.5);
    EXPECT_EQ(w.panelText(2), QStringLiteral("X=1000000.500; Y=500000.457; Z=0.000"));
    EXPECT_EQ(w.leftTitle(), QStringLiteral("VOSTEL FOR LINUX 64 BIT"));
}

// Follows a new drawing through its first and second save. The first has to go through the chooser
// because there is no file yet; the second must go straight to the file the first one wrote.
TEST(VostelViewer, SaveAfterNewAsksForANameAndADwgNameIsWrittenAsDxf)
{
    platform::ScriptedDialogs dialogs;
    QTemporaryDir dir;
    TFMain w;
    w.TemplateFile = kTemplate;
    w.Newf();
    ASSERT_TRUE(w.cadShown());
    // A new drawing carries this name before any file exists, so the name alone does not tell that
    // the drawing was saved.
    EXPECT_EQ(w.FileName, QStringLiteral("Drawing.dwg"));
    w.drawing()->AddLine(0, 0, 0, 10, 0, 0);
    QString proposedSeen;
    int asked = 0;
    // Plays a user who types "plan" without an extension and picks the DWG kind. The window has to
    // turn both into a file it can write.
    w.saveChooser = [&](const QString& proposed, QString* path, QString* filter) {
        ++asked;
        proposedSeen = proposed;
        *path = dir.filePath(QStringLiteral("plan"));
        *filter = QStringLiteral("Autocad DWG (*.dwg)");
        return true;
    };
    w.BtnSaveClick();
    EXPECT_EQ(asked, 1);
    // Neither the filter nor the missing extension decides the result: the name becomes
    // "plan.dxf", and the title, the message and FileName all follow the file really written.
    const QString written = dir.filePath(QStringLiteral("plan.dxf"));
    EXPECT_TRUE(QFile::exists(written));
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("plan.dwg"))));
    EXPECT_EQ(w.FileName, written);
    EXPECT_TRUE(w.windowTitle().endsWith(QStringLiteral("[plan.dxf]")));
    EXPECT_TRUE(lastText(dialogs).contains(written)) << lastText(dialogs).toStdString();
    EXPECT_FALSE(w.drawing()->modified());

    // The next save goes to that file without asking.
    w.drawing()->AddLine(0, 0, 0, 0, 10, 0);
    // The counter stays at 1, which shows that the second save did not ask for a name.
    w.BtnSaveClick();
    EXPECT_EQ(asked, 1);
    platform::cad::CadDocument back;
    ASSERT_TRUE(back.FileOpen(written));
    // One line from each save. The count also shows that the template brings no object of its own.
    EXPECT_EQ(back.CountEntities(), 2);
}

// Writes one plan in each kind the program supports and reads the results back by other means: the
// size of the pictures, the plot reader, and outside tools where they are installed.
TEST(VostelViewer, ExportsInEveryKindThatCanBeWritten)
{
    platform::ScriptedDialogs dialogs;
    QTemporaryDir dir;
    TFMain w;
    w.Open(kTemplate);
    drawPlan(w);
    // Fixes the screen size so the picture sizes do not depend on the machine. The plan is 200 by
    // 100, so at a width of 1920 the height is 960, which fits within 1080.
    w.exportScreenSize = QSize(1920, 1080);
    // Answers the PDF page dialog. Page size 1 is the one that pdfinfo reports as A3 further down.
    w.pdfOptionsChooser = [](PdfExportOptions* o) {
        o->pageSize = 1;
        return true;
    };

    // Pictures at the screen-size rule.
    const QString png = w.Export(dir.filePath(QStringLiteral("plan")), ExportKind::Png);
    EXPECT_EQ(png, dir.filePath(QStringLiteral("plan.png")));
    EXPECT_EQ(QImage(png).size(), QSize(1920, 960));
    EXPECT_EQ(QImage(w.Export(dir.filePath(QStringLiteral("plan.jpg")), ExportKind::Jpeg)).size(), QSize(1920, 960));
    EXPECT_EQ(QImage(w.Export(dir.filePath(QStringLiteral("plan.bmp")), ExportKind::Bmp)).size(), QSize(1920, 960));

    // HPGL at X scale 40, read back by our reader.
    const QString plt = w.Export(dir.filePath(QStringLiteral("plan.plt")), ExportKind::Hpgl);
    platform::cad::CadDocument back;
    QString error;
    ASSERT_TRUE(platform::cad::readHpglFile(plt, back, &error)) << error.toStdString();
    // Line, circle, arc and text each come back as one object, so the plot has not broken the
    // curves or the text into separate strokes.
    EXPECT_EQ(back.CountEntities(), 4);
    const platform::cad::Box b = back.GetExtentRect();
    // The corner is back at 500000 and not at zero, so the plot file keeps the place of the
    // drawing as well as its shape.
    EXPECT_NEAR(b.minX, 500000, 1e-3);
    EXPECT_NEAR(b.maxY, 1000100, 1e-3);

    // SVG and PDF, taken by the outside readers.
    const QString svg = w.Export(dir.filePath(QStringLiteral("plan.svg")), ExportKind::Svg);
    const QString pdf = w.Export(dir.filePath(QStringLiteral("plan.pdf")), ExportKind::Pdf);
    ASSERT_TRUE(QFile::exists(svg));
    ASSERT_TRUE(QFile::exists(pdf));
    QString words;
    // A missing tool leaves its check out without failing the test, since the tools are not part
    // of the program.
    if (!QStandardPaths::findExecutable(QStringLiteral("xmllint")).isEmpty()) {
        EXPECT_TRUE(outsideToolAccepts(QStringLiteral("xmllint"), {QStringLiteral("--noout"), svg}, &words))
            << words.toStdString();
    }
    if (!QStandardPaths::findExecutable(QStringLiteral("pdfinfo")).isEmpty()) {
        EXPECT_TRUE(outsideToolAccepts(QStringLiteral("pdfinfo"), {pdf}, &words)) << words.toStdString();
        EXPECT_TRUE(words.contains(QStringLiteral("A3"))) << words.toStdString();
    }
    // One check after all the exports: none of them may have shown a message.
    EXPECT_TRUE(dialogs.asked().empty()) << lastText(dialogs).toStdString();

    // Cancelling the PDF page dialog writes nothing.
    w.pdfOptionsChooser = [](PdfExportOptions*) { return false; };
    // An empty path is how Export says that nothing was written.
    EXPECT_TRUE(w.Export(dir.filePath(QStringLiteral("none.pdf")), ExportKind::Pdf).isEmpty());
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("none.pdf"))));
}

// Tries six kinds that are offered or typed but cannot be written. Each must bring up a message
// and leave no file behind, whether it comes through Save or through Save as.
TEST(VostelViewer, KindsThatCannotBeWrittenAreRefusedAndSaid)
{
    platform::ScriptedDialogs dialogs;
    QTemporaryDir dir;
    TFMain w;
    w.Open(kTemplate);
    drawPlan(w);
    // An empty filter sends the row through Save with the name already set; a filled one goes
    // through Save as with that filter. The last text is the part of the message to look for.
    struct Row {
        const char* name;
        const char* filter;
        const char* said;
    } rows[] = {
        {"plan.tif", "", "Định dạng không xác định"},
        {"plan.hpgl", "", "Định dạng không xác định"},
        {"plan.emf", "Metafiles (*.emf)", "DXF, PNG, JPEG, BMP, SVG, PDF và HPGL"},
        {"plan.wmf", "Metafiles (*.wmf)", "DXF, PNG, JPEG, BMP, SVG, PDF và HPGL"},
        {"plan.cgm", "CGM (*.cgm)", "DXF, PNG, JPEG, BMP, SVG, PDF và HPGL"},
        {"plan.swf", "SWF (*.swf)", "DXF, PNG, JPEG, BMP, SVG, PDF và HPGL"},
    };
    for (const Row& r : rows) {
        const QString path = dir.filePath(QString::fromUtf8(r.name));
        // Looks at the first character, which is the closing zero when the text is empty.
        if (*r.filter) {
            w.saveChooser = [&](const QString&, QString* p, QString* f) {
                *p = path;
                *f = QString::fromUtf8(r.filter);
                return true;
            };
            w.BtnSaveASClick();
        } else {
            // Setting FileName directly lets Save meet an extension that it has not chosen itself.
            w.FileName = path;
            w.BtnSaveClick();
        }
        EXPECT_TRUE(lastText(dialogs).contains(QString::fromUtf8(r.said))) << r.name;
        EXPECT_FALSE(QFile::exists(path)) << r.name;
    }
}

// Opens a refused DWG, a plot and a picture in one window, and checks after each which kind of
// view is showing.
TEST(VostelViewer, OpensPlotsAndPicturesAndAnswersDwg)
{
    platform::ScriptedDialogs dialogs;
    QTemporaryDir dir;
    TFMain w;
    const QString dwg = dir.filePath(QStringLiteral("cu.dwg"));
    QFile f(dwg);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The file holds nothing but a DWG version mark. The refusal must still be explained, and the
    // message names DXF as the format to use.
    f.write("AC1018");
    f.close();
    EXPECT_FALSE(w.Open(dwg));
    EXPECT_TRUE(lastText(dialogs).contains(QStringLiteral("DXF"))) << lastText(dialogs).toStdString();
    // After the refusal the window is as empty as before; no half-opened drawing is left.
    EXPECT_FALSE(w.drawingShown());

    const QString plt = dir.filePath(QStringLiteral("a.plt"));
    QFile p(plt);
    ASSERT_TRUE(p.open(QIODevice::WriteOnly));
    // The pen goes down once and draws two segments, from (0,0) to (4000,0) to (4000,4000). One
    // stroke becomes one object, hence the count of 1.
    p.write("IN;SP1;PU0,0;PD4000,0,4000,4000;PU;");
    p.close();
    ASSERT_TRUE(w.Open(plt));
    EXPECT_TRUE(w.cadShown());
    EXPECT_EQ(w.drawing()->CountEntities(), 1);
    EXPECT_TRUE(w.windowTitle().endsWith(QStringLiteral("[a.plt]")));

    const QString png = dir.filePath(QStringLiteral("anh.png"));
    QImage(40, 20, QImage::Format_RGB32).save(png);
    dialogs.clear();
    ASSERT_TRUE(w.Open(png));
    EXPECT_TRUE(w.pictureShown());
    EXPECT_FALSE(w.cadShown());
    // A picture holds no CAD objects, so the DXF export is refused with a message and returns an
    // empty path.
    EXPECT_TRUE(w.Export(dir.filePath(QStringLiteral("anh.dxf")), ExportKind::Dxf).isEmpty());
    EXPECT_EQ(lastText(dialogs), QStringLiteral("Bản vẽ raster không thể lưu thành định dạng CAD"));
    w.MICloseClick();
    EXPECT_FALSE(w.drawingShown());
    // With nothing open the panel goes back to the name that a new drawing starts with.
    EXPECT_EQ(w.panelText(3), QStringLiteral("Drawing.dwg"));
}

// Walks one drawing through the answers at closing: no question when unchanged, Cancel on Escape,
// Cancel on New, and Yes at the end. The count of messages runs on through the test and is not
// cleared in between.
TEST(VostelViewer, EscapeAndCloseAskWhenTheDrawingChanged)
{
    platform::ScriptedDialogs dialogs;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("tuyen.dxf"));
    {
        platform::cad::CadDocument d;
        d.AddLine(0, 0, 0, 1, 1, 0);
        ASSERT_TRUE(d.FileSaveAs(path));
    }
    TFMain w;
    ASSERT_TRUE(w.Open(path));
    w.show();
    // Unchanged: closes without a word.
    EXPECT_TRUE(w.close());
    EXPECT_TRUE(dialogs.asked().empty());

    // Closing only hid the window; the object and its drawing live on and can be shown again.
    w.show();
    w.drawing()->AddLine(5, 5, 0, 6, 6, 0);
    dialogs.queue(platform::DialogAnswer::Cancel);
    // Escape takes the same path as closing, so it must ask about the change, and Cancel must
    // leave the window open.
    QTest::keyClick(&w, Qt::Key_Escape);
    ASSERT_EQ(dialogs.asked().size(), 1u);
    EXPECT_EQ(dialogs.asked()[0].text, QStringLiteral("Số liệu có thay đổi, lưu thay đổi vào tệp tin tuyen.dxf?"));
    EXPECT_TRUE(w.isVisible());

    // A new drawing over the changed one asks too; Cancel keeps it.
    w.TemplateFile = kTemplate;
    dialogs.queue(platform::DialogAnswer::Cancel);
    w.Newf();
    // Two in all: the question at Escape and this one.
    EXPECT_EQ(dialogs.asked().size(), 2u);
    // One line came from the file and one was added since, so a Cancel that still cleared the
    // drawing would show here.
    EXPECT_EQ(w.drawing()->CountEntities(), 2);
    EXPECT_EQ(w.FileName, path);

    // Yes saves, then closes.
    dialogs.queue(platform::DialogAnswer::Yes);
    EXPECT_TRUE(w.close());
    platform::cad::CadDocument back;
    ASSERT_TRUE(back.FileOpen(path));
    // Both lines are in the file, so the save had been made by the time the window closed.
    EXPECT_EQ(back.CountEntities(), 2);
}

// Checks the settings in both directions and then the keypad keys. The settings file is rewritten
// for a second window, because the values are taken when FormShow runs.
TEST(VostelStart, SettingsAtFirstShowingAndKeysTheWindowSeesFirst)
{
    QTemporaryDir dir;
    const QString ini = dir.filePath(QStringLiteral("brelko.ini"));
    // Truncate makes each call replace the whole file, so keys from the earlier text cannot
    // linger. An ASSERT inside a lambda leaves the lambda, not the test.
    const auto writeIni = [&](const QByteArray& text) {
        QFile f(ini);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
    };
    // Gives 1 when the second button, the 6° zone, is chosen and 0 otherwise.
    const auto zone = [](TFMain& w) {
        return w.findChild<QRadioButton*>(QStringLiteral("RadioGroup1_1"))->isChecked() ? 1 : 0;
    };
    // Entry 4 of the system list is the plane system that works from common points. It is not
    // taken up at start: the page comes up in VN2000, while the stored province is used.
    writeIni("[brelko]\r\nHetoado_KML=4\r\nTinh_KML=16\r\n");
    {
        TFMain w;
        w.SettingsFile = ini;
        w.FormShow();
        EXPECT_EQ(w.findChild<QComboBox*>(QStringLiteral("ComboBox1"))->currentText(), QStringLiteral("Hệ tọa độ VN2000"));
        EXPECT_EQ(w.findChild<QComboBox*>(QStringLiteral("ComboBox12"))->currentText(), QStringLiteral("Hải Phòng"));
        EXPECT_TRUE(w.findChild<QComboBox*>(QStringLiteral("CBoxViewElevation"))->isEnabled());
    }
    // System 1 is WGS-84, which takes the 6° zone. The stored zone 0 therefore gives way, and the
    // zone checked below is 1.
    writeIni("[brelko]\r\nHetoado_KML=1\r\nMuichieu_KML=0\r\n");
    // A program of that old name beside ours is not deleted at start.
    const QString leftover = QCoreApplication::applicationDirPath() + QStringLiteral("/Pomvard.exe");
    // Remembers whether the file was already there, so that the test removes it only if it made
    // it.
    const bool hadLeftover = QFile::exists(leftover);
    if (!hadLeftover) {
        QFile f(leftover);
        // Opening for writing is enough to create the file, which stays empty.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    TFMain w;
    w.SettingsFile = ini;
    w.TemplateFile = kTemplate;
    w.FormShow();
    EXPECT_EQ(zone(w), 1);   // "6°"
    EXPECT_TRUE(QFile::exists(leftover));
    if (!hadLeftover)
        QFile::remove(leftover);

    // The page's three keys go back into an existing settings file only.
    w.findChild<QComboBox*>(QStringLiteral("ComboBox1"))->setCurrentIndex(2);
    w.SaveInifile();
    QFile saved(ini);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    const QByteArray text = saved.readAll();
    EXPECT_TRUE(text.contains("Hetoado_KML=2")) << text.constData();
    EXPECT_TRUE(text.contains("Muichieu_KML=1")) << text.constData();
    // The folder "none" does not exist. Saving must create neither the folder nor the file.
    w.SettingsFile = dir.filePath(QStringLiteral("none/brelko.ini"));
    w.SaveInifile();
    EXPECT_FALSE(QFile::exists(w.SettingsFile));

    // The viewer options are read from "Settings.ini" [General].
    const QString options = dir.filePath(QStringLiteral("Settings.ini"));
    QFile o(options);
    ASSERT_TRUE(o.open(QIODevice::WriteOnly));
    o.write("[General]\r\nUse SHX=1\r\nSHX search paths=/srv/shx;/opt/shx\r\nSHX default font=romans.shx\r\n");
    o.close();
    w.readViewerOptions(options);
    EXPECT_TRUE(w.Shx.useShx);
    EXPECT_EQ(w.Shx.searchPaths, QStringLiteral("/srv/shx;/opt/shx"));
    EXPECT_EQ(w.Shx.defaultFont, QStringLiteral("romans.shx"));
    EXPECT_TRUE(w.findChild<QToolButton*>(QStringLiteral("SBTOpenKML"))->isEnabled());
    // isVisibleTo asks whether the field would show if the window did, so it works although the
    // window has not been shown yet.
    EXPECT_TRUE(w.findChild<QLineEdit*>(QStringLiteral("ECochu"))->isVisibleTo(&w));

    // Keypad + pressed in an edit zooms the drawing; the edit keeps its text.
    w.Open(kTemplate);
    drawPlan(w);
    w.show();
    auto* edit = w.findChild<QLineEdit*>(QStringLiteral("EKTdo"));
    edit->setFocus();
    const QString before = edit->text();
    // The scale is kept as the base for both steps: plus doubles it and minus halves it again,
    // which brings back the same value.
    const double scale = w.controller()->viewport().scale;
    // The keypad modifier marks the key as the one from the number pad, which the window takes
    // before the field that has the focus. The text compared below shows that no sign was typed
    // into the field.
    QTest::keyClick(edit, Qt::Key_Plus, Qt::KeypadModifier);
    EXPECT_DOUBLE_EQ(w.controller()->viewport().scale, scale * 2);
    QTest::keyClick(edit, Qt::Key_Minus, Qt::KeypadModifier);
    EXPECT_DOUBLE_EQ(w.controller()->viewport().scale, scale);
    EXPECT_EQ(edit->text(), before);
    w.drawing()->setModified(false);
}

// Starts with a refused run, then does a real one, then one with a job put in its place, and ends
// with the way the system, province and meridian fields act on each other.
TEST(VostelPages, RunsStopAndTheTransformationPageControls)
{
    platform::ScriptedDialogs dialogs;
    TFMain w;
    EXPECT_TRUE(w.PageMain->tabToolTip(1).startsWith(QStringLiteral("Chuyển bản vẽ sang KML")));
    w.PageMain->setCurrentIndex(2);
    // F9 with no drawing is refused.
    QTest::keyClick(&w, Qt::Key_F9);
    ASSERT_EQ(dialogs.asked().size(), 1u);
    EXPECT_EQ(dialogs.asked()[0].caption, QStringLiteral("Thông báo"));

    // With a drawing, the transformation writes it anew in the new system
    // beside its file, asks whether to open it, and leaves the page idle.
    QTemporaryDir here;
    // The result is written beside the drawing, so the template is copied out of the source tree
    // first.
    const QString plan = here.filePath(QStringLiteral("plan.dxf"));
    ASSERT_TRUE(QFile::copy(kTemplate, plan));
    w.Open(plan);
    EXPECT_EQ(w.panelText(2), QString()) << "the reading is done: nothing says it goes on";
    drawPlan(w);
    dialogs.clear();
    dialogs.queue(platform::DialogAnswer::No);
    w.RunAllExecute();
    ASSERT_EQ(dialogs.asked().size(), 1u);
    EXPECT_TRUE(dialogs.asked()[0].text.startsWith(QStringLiteral("Đã chuyển xong tọa độ, mở xem tệp: ")))
        << dialogs.asked()[0].text.toStdString();
    // The digits at the end are the meridian of the new system: 105 degrees and 45 minutes.
    EXPECT_TRUE(QFileInfo::exists(here.filePath(QStringLiteral("plan_10545.dxf"))));
    EXPECT_FALSE(w.jobs().running(companion::kPageCad));

    // While a job runs, open, new and the batch choice are disabled.
    bool openWhileRunning = true, batchWhileRunning = true, closedWhileRunning = true;
    // Takes the place of the page's job and tries, from inside the run, what must be impossible
    // then: closing the window and starting on other drawings. EnableControls sets the buttons
    // anew before they are read.
    w.setPageJob(companion::kPageCad, [&](companion::JobRun& run) {
        closedWhileRunning = w.close();
        w.EnableControls();
        openWhileRunning = w.findChild<QToolButton*>(QStringLiteral("BtnOpen"))->isEnabled();
        batchWhileRunning = w.findChild<QToolButton*>(QStringLiteral("BtOpenFolder"))->isEnabled();
        // No output is named, so the run has no result to offer for opening, and the single
        // message counted below is the one from the refused closing.
        run.output.clear();
    });
    dialogs.clear();
    w.ButtonStop1Click();
    EXPECT_FALSE(openWhileRunning);
    EXPECT_FALSE(batchWhileRunning);
    EXPECT_FALSE(closedWhileRunning);
    ASSERT_EQ(dialogs.asked().size(), 1u);
    EXPECT_TRUE(dialogs.asked()[0].text.contains(QStringLiteral("Dừng tính")));
    // The buttons must come back once the run is over, or the window would stay locked.
    EXPECT_TRUE(w.findChild<QToolButton*>(QStringLiteral("BtnOpen"))->isEnabled());
    EXPECT_EQ(w.panelText(3), QStringLiteral("Đã tính chuyển xong tọa độ bản vẽ..."));

    // Page 1: WGS-84 takes meridian 105°0', zone 6° and no province; a
    // mangled province text is put right.
    auto* kmlSystem = w.findChild<QComboBox*>(QStringLiteral("ComboBox1"));
    kmlSystem->setCurrentIndex(1);
    Q_EMIT kmlSystem->activated(1);
    EXPECT_EQ(w.findChild<QLineEdit*>(QStringLiteral("EKTdo"))->text(), QStringLiteral("105"));
    EXPECT_EQ(w.findChild<QLineEdit*>(QStringLiteral("EKTPhut"))->text(), QStringLiteral("0"));
    EXPECT_TRUE(w.findChild<QRadioButton*>(QStringLiteral("RadioGroup1_1"))->isChecked());
    EXPECT_FALSE(w.findChild<QComboBox*>(QStringLiteral("ComboBox12"))->isEnabled());
    kmlSystem->setCurrentIndex(0);
    Q_EMIT kmlSystem->activated(0);
    auto* kmlProvince = w.findChild<QComboBox*>(QStringLiteral("ComboBox12"));
    kmlProvince->setEditText(QStringLiteral("CAÂ"));
    // Setting the text from code does not count as finished editing, so the signal that starts the
    // correction is raised by hand.
    Q_EMIT kmlProvince->lineEdit()->editingFinished();
    EXPECT_EQ(kmlProvince->currentText(), QStringLiteral("Cần Thơ"));
    dialogs.clear();
    // A real click is used, so that the message comes up the way it does for a user.
    QTest::mouseClick(w.findChild<QCheckBox*>(QStringLiteral("CheckBoxTC")), Qt::LeftButton);
    ASSERT_EQ(dialogs.asked().size(), 1u);
    EXPECT_EQ(dialogs.asked()[0].caption, QStringLiteral("THÔNG BÁO"));
    EXPECT_TRUE(dialogs.asked()[0].text.startsWith(QStringLiteral("TẤT CẢ ĐỐI TƯỢNG ĐỀU ĐƯỢC TÍNH CHUYỂN")));

    // Plane system 1 pulls the new system to plane system 2.
    auto* oldSystem = w.findChild<QComboBox*>(QStringLiteral("CBoxHetoadocu"));
    auto* newSystem = w.findChild<QComboBox*>(QStringLiteral("CBoxHetoadomoi"));
    oldSystem->setCurrentIndex(5);
    Q_EMIT oldSystem->activated(5);
    EXPECT_EQ(newSystem->currentText(), QStringLiteral("Hệ tọa độ phẳng 2"));
    // The plane systems swap the controls on the page: the report box appears and the group named
    // next goes. Choosing an ordinary system has to swap them back.
    EXPECT_TRUE(w.findChild<QWidget*>(QStringLiteral("CheckBoxDGDCX1"))->isVisibleTo(&w));
    EXPECT_FALSE(w.findChild<QWidget*>(QStringLiteral("RGRgioihantc"))->isVisibleTo(&w));
    // The pairing works from either side: taking the new system away from plane 2 must take the
    // old one away from plane 1.
    newSystem->setCurrentIndex(0);
    Q_EMIT newSystem->activated(0);
    EXPECT_EQ(oldSystem->currentIndex(), 0);
    EXPECT_TRUE(w.findChild<QWidget*>(QStringLiteral("RGRgioihantc"))->isVisibleTo(&w));
    // A province sets its meridian.
    auto* province = w.findChild<QComboBox*>(QStringLiteral("CBoxDiaphuongmoi"));
    // Entry 16 brings the meridian 105°45', which is written into separate fields for degrees and
    // minutes.
    province->setCurrentIndex(16);
    Q_EMIT province->activated(16);
    EXPECT_EQ(w.findChild<QLineEdit*>(QStringLiteral("EDomoi"))->text(), QStringLiteral("105"));
    EXPECT_EQ(w.findChild<QLineEdit*>(QStringLiteral("EPhutmoi"))->text(), QStringLiteral("45"));
    w.drawing()->setModified(false);
}

// Asks for a file in a folder that cannot be written and expects another path, with the same file
// name, in the program's data folder, together with a message that gives the new path.
TEST(VostelViewer, AFileThatCannotBeWrittenGoesToTheDataFolderAndIsSaid)
{
    platform::ScriptedDialogs dialogs;
    QTemporaryDir home;
    // Sends the data folder to a temporary place, so the user's own folder stays untouched.
    platform::setDataHomeOverride(home.path());
    TFMain w;
    // Folders cannot be created under /proc, not even by root, so the path fails whichever user
    // runs the test.
    const QString replacement = w.GetfileName(QStringLiteral("/proc/khong-ghi-duoc/ket qua.txt"));
    // The override is shared by the whole process. It is lifted before the checks, since a failing
    // ASSERT leaves the test at once and would carry it into the next one.
    platform::setDataHomeOverride(QString());
    EXPECT_EQ(replacement, home.filePath(QStringLiteral("brelko2019/ket qua.txt")));
    ASSERT_EQ(dialogs.asked().size(), 1u);
    EXPECT_TRUE(dialogs.asked()[0].text.contains(replacement));
}

// Chooses four names of which two may enter the batch, then runs it with a job that notes what it
// was given.
TEST(VostelPages, ABatchChosenInTheDialogOpensEachDrawingInTurn)
{
    platform::ScriptedDialogs dialogs;
    QTemporaryDir dir;
    QStringList chosen;
    for (const char* name : {"a.dxf", "ghi chu.txt", "b.DXF"}) {
        const QString path = dir.filePath(QString::fromLatin1(name));
        platform::cad::CadDocument d;
        d.AddLine(0, 0, 0, chosen.size() + 1, 1, 0);
        // The text file is saved under a DXF name and renamed afterwards, so it holds a good
        // drawing behind a ".txt" ending. It can then be turned down for its ending alone.
        const QString written = path.endsWith(QLatin1String(".txt")) ? path + QStringLiteral(".dxf") : path;
        ASSERT_TRUE(d.FileSaveAs(written));
        if (written != path)
            QFile::rename(written, path);
        chosen << path;
    }
    // This name has the right ending but no file behind it.
    chosen << dir.filePath(QStringLiteral("khong co.dxf"));
    TFMain w;
    w.batchChooser = [&] { return chosen; };
    w.BtOpenFolderClick();
    // The two drawings stay in the order chosen, and the capital letters of "b.DXF" do no harm.
    EXPECT_EQ(w.jobs().BatchFileList, QStringList({chosen[0], chosen[2]}));
    EXPECT_TRUE(w.findChild<QToolButton*>(QStringLiteral("ButtonStop1"))->isEnabled());

    QStringList seen;
    // Each drawing must already be open when the job gets it, so the job can work on the window's
    // drawing.
    w.setPageJob(companion::kPageCad, [&](companion::JobRun& run) {
        EXPECT_EQ(w.FileName, run.drawing);
        EXPECT_TRUE(w.cadShown());
        EXPECT_TRUE(run.inBatch);
        seen << run.drawing;
        // Names a result without writing one. In a batch the run does not ask whether to open it,
        // which the empty list of messages confirms.
        run.output = run.drawing + QStringLiteral("_VN2000_10545.dxf");
    });
    w.PageMain->setCurrentIndex(2);
    w.RunAllExecute();
    EXPECT_EQ(seen, QStringList({chosen[0], chosen[2]}));
    EXPECT_TRUE(dialogs.asked().empty()) << lastText(dialogs).toStdString();
    EXPECT_EQ(w.panelText(3), QStringLiteral("Đã tính chuyển xong tọa độ bản vẽ..."));
    // The list is used up by the run, so the next run works on the open drawing again.
    EXPECT_TRUE(w.jobs().BatchFileList.isEmpty());
}

// Exports a plan to KML, reads that file back into the same drawing under another system, and then
// draws a GPX file in an empty window. The KML made in the first part is the input of the second.
TEST(VostelPages, CadToKmlWritesTheDrawingAndDrawsAFileBack)
{
    platform::ScriptedDialogs dialogs;
    TFMain w;
    QTemporaryDir here;
    const QString plan = here.filePath(QStringLiteral("plan.dxf"));
    ASSERT_TRUE(QFile::copy(kTemplate, plan));
    w.Open(plan);
    drawPlan(w);
    QString opened;
    // Stands in for the program that would show the result and keeps the path, so nothing outside
    // is started.
    w.openResult = [&](const QString& path) {
        opened = path;
        return true;
    };
    auto* page = w.findChild<QGroupBox*>(QStringLiteral("sRadioGroup1"));
    // The second button of the group chooses KML. It is found by its place among the group's
    // buttons, so their order matters to this test.
    page->findChildren<QRadioButton*>()[1]->click();   // KML
    w.findChild<QCheckBox*>(QStringLiteral("CheckBoxOpenGE"))->setChecked(true);
    w.PageMain->setCurrentIndex(1);
    w.RunAllExecute();
    EXPECT_TRUE(dialogs.asked().empty()) << lastText(dialogs).toStdString();
    const QString kml = here.filePath(QStringLiteral("plan.kml"));
    EXPECT_TRUE(QFileInfo::exists(kml));
    EXPECT_EQ(opened, kml);
    EXPECT_EQ(w.panelText(3), QStringLiteral("Đã tính chuyển xong tọa độ bản vẽ sang KML..."));

    // A width that is no number is named, nothing written.
    auto* width = w.findChild<QLineEdit*>(QStringLiteral("Edit2"));
    width->setText(QStringLiteral("một"));
    // The earlier result is removed, so that its absence afterwards shows that the refused run
    // wrote nothing.
    QFile::remove(kml);
    w.RunAllExecute();
    ASSERT_EQ(dialogs.asked().size(), 1u);
    EXPECT_TRUE(lastText(dialogs).contains(QStringLiteral("\"Nét từ\""))) << lastText(dialogs).toStdString();
    EXPECT_FALSE(QFileInfo::exists(kml));
    width->setText(QStringLiteral("1"));
    // Makes the KML file again with a valid width, because the reading below needs it.
    w.RunAllExecute();

    // Read back: No leaves the objects waiting for the run button.
    dialogs.clear();
    dialogs.queue(platform::DialogAnswer::No);
    // Taken before the file is read; both later counts are measured against it.
    const int before = w.drawing()->CountEntities();
    w.OpenKML(kml);
    ASSERT_EQ(dialogs.asked().size(), 1u);
    EXPECT_EQ(dialogs.asked()[0].caption, QStringLiteral("Google Earth KML/KMZ -> DWG"));
    EXPECT_EQ(dialogs.asked()[0].text,
              QStringLiteral("Đã mở xong tệp tin...\"") + kml + QStringLiteral("\"\n"
                             "Đặt lại tọa độ cho chính xác trước vẽ lên CAD, chọn: \n"
                             "1. Có: Sẽ vẽ đối tượng lên bản vẽ theo hệ: Hệ tọa độ VN2000, Kinh tuyến trục: 105(°)00(');\n"
                             "2. Không: Sẽ không vẽ và đặt lại hệ tọa độ chính xác sau đó ấn Nút Vẽ đối tượng lên CAD. \"Có hoặc Không\"?"));
    EXPECT_EQ(w.drawing()->CountEntities(), before);
    // While objects wait to be drawn, the run button changes its caption and its job. After they
    // are drawn the old caption has to return, which is checked further down.
    EXPECT_EQ(w.findChild<QLabel*>(QStringLiteral("sLabelFX1"))->text(), QStringLiteral("Vẽ đối tượng"));
    EXPECT_TRUE(w.findChild<QToolButton*>(QStringLiteral("ButtonStop"))->toolTip().contains(QStringLiteral("Vẽ đối tượng")));
    // the page's system changed before the run button draws: the objects land in the new one
    auto* system = w.findChild<QComboBox*>(QStringLiteral("ComboBox1"));
    // Set without the activated signal: the system that counts is the one chosen when the run
    // button is pressed, not the one the file was opened under.
    system->setCurrentIndex(1);   // WGS-84 plane
    dialogs.clear();
    w.RunAllExecute();
    EXPECT_TRUE(dialogs.asked().empty()) << lastText(dialogs).toStdString();
    EXPECT_EQ(w.drawing()->CountEntities(), before + 4);  // line, circle, arc, text
    const platform::cad::Entity* first = w.drawing()->entity(w.drawing()->GetFirstEntity());
    const platform::cad::Entity* drawnLine = nullptr;
    // Looks for a line other than the first object, which is the line from the original plan.
    // Entities are told apart by address, as both may have nearly the same values.
    w.drawing()->forEachEntity([&](const platform::cad::Entity& e) {
        if (e.type == platform::cad::EntityType::Line && &e != first)
            drawnLine = &e;
    });
    ASSERT_TRUE(first && drawnLine);
    // Drawn under the old system, the line would come back onto the original. A distance of more
    // than 1 shows that the new system was used.
    EXPECT_GT(std::hypot(drawnLine->v[0].x - first->v[0].x, drawnLine->v[0].y - first->v[0].y), 1.0);
    system->setCurrentIndex(0);
    EXPECT_EQ(w.findChild<QLabel*>(QStringLiteral("sLabelFX1"))->text(), QStringLiteral("Tính chuyển"));

    // With nothing shown, a GPX goes into a new drawing from the template.
    TFMain empty;
    empty.TemplateFile = kTemplate;
    const QString gpx = here.filePath(QStringLiteral("pts.gpx"));
    QFile f(gpx);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // One waypoint at latitude 9.0 and longitude 105.1; its name is what the drawing is searched
    // for.
    f.write("<gpx xmlns=\"http://www.topografix.com/GPX/1/1\"><wpt lat=\"9.0\" lon=\"105.1\"><name>M1</name></wpt></gpx>");
    f.close();
    dialogs.clear();
    // Yes draws at once, without a second press of the run button.
    dialogs.queue(platform::DialogAnswer::Yes);
    empty.OpenKML(gpx);
    ASSERT_EQ(dialogs.asked().size(), 1u);
    EXPECT_EQ(dialogs.asked()[0].caption, QStringLiteral("GAMIN GPX -> DWG"));
    ASSERT_TRUE(empty.cadShown());
    bool drawn = false;
    empty.drawing()->forEachEntity([&](const platform::cad::Entity& e) { drawn |= e.shape().text == QLatin1String("M1"); });
    EXPECT_TRUE(drawn);
}

// An older export is replaced only when the user says so, the bar goes with
// the run, and a KMZ of layer files (ogr2ogr -f LIBKML) is drawn back.
TEST(VostelPages, CadToKmlAsksBeforeReplacingAndDrawsAKmzOfLayerFiles)
{
    platform::ScriptedDialogs dialogs;
    TFMain w;
    QTemporaryDir here;
    const QString plan = here.filePath(QStringLiteral("plan.dxf"));
    ASSERT_TRUE(QFile::copy(kTemplate, plan));
    w.Open(plan);
    drawPlan(w);
    // Keeps the export from starting an outside program.
    w.openResult = [](const QString&) { return true; };
    w.findChild<QGroupBox*>(QStringLiteral("sRadioGroup1"))->findChildren<QRadioButton*>()[1]->click();  // KML
    w.PageMain->setCurrentIndex(1);
    w.RunAllExecute();
    const QString kml = here.filePath(QStringLiteral("plan.kml"));
    ASSERT_TRUE(QFileInfo::exists(kml));
    auto* bar = w.findChild<QProgressBar*>();
    ASSERT_NE(bar, nullptr);
    // The run is over, so its bar must be gone again.
    EXPECT_FALSE(bar->isVisibleTo(&w));
    QFile f(kml);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite | QIODevice::Truncate));
    // This text is no KML, so the checks can tell an untouched file from a rewritten one.
    f.write("older");
    f.close();
    dialogs.clear();
    // No must leave the older file as it is, byte for byte.
    dialogs.queue(platform::DialogAnswer::No);
    w.RunAllExecute();
    ASSERT_FALSE(dialogs.asked().empty());
    EXPECT_TRUE(dialogs.asked()[0].text.contains(QStringLiteral("plan.kml"))) << dialogs.asked()[0].text.toStdString();
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("older"));
    f.close();
    dialogs.clear();
    dialogs.queue(platform::DialogAnswer::Yes);
    w.RunAllExecute();
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.readAll().contains("<kml"));
    f.close();

    // The archive has to come from another program, so the rest is skipped where the tool is
    // missing. The checks on replacing have already run.
    if (QStandardPaths::findExecutable(QStringLiteral("ogr2ogr")).isEmpty())
        GTEST_SKIP() << "ogr2ogr is not installed";
    QFile csv(here.filePath(QStringLiteral("layers.csv")));
    ASSERT_TRUE(csv.open(QIODevice::WriteOnly));
    // The geometry holds commas, so it stands in quotes. One point and one line make two objects.
    csv.write("WKT,name\n\"POINT (105.01 9.01)\",M1\n\"LINESTRING (105.0 9.0,105.01 9.01,105.02 9.0)\",Tuyen\n");
    csv.close();
    const QString kmz = here.filePath(QStringLiteral("layers.kmz"));
    QProcess ogr;
    // The open option tells the tool which column of the table holds the geometry.
    ogr.start(QStringLiteral("ogr2ogr"), {QStringLiteral("-f"), QStringLiteral("LIBKML"), kmz, csv.fileName(),
                                          QStringLiteral("-oo"), QStringLiteral("GEOM_POSSIBLE_NAMES=WKT")});
    ASSERT_TRUE(ogr.waitForFinished(60000));
    ASSERT_EQ(ogr.exitCode(), 0) << ogr.readAllStandardError().toStdString();
    const int before = w.drawing()->CountEntities();
    dialogs.clear();
    dialogs.queue(platform::DialogAnswer::Yes);
    w.OpenKML(kmz);
    // The point is drawn as its name and the line as a line, so two objects are added.
    EXPECT_EQ(w.drawing()->CountEntities(), before + 2);  // the name and the line
    bool named = false;
    w.drawing()->forEachEntity([&](const platform::cad::Entity& e) { named |= e.shape().text == QLatin1String("M1"); });
    EXPECT_TRUE(named);
}

// Every tool of the bar shows its picture on the light skins and on the dark
// ones alike: some of its pixels stand out from a light and from a dark face.
TEST(VostelViewer, ToolPicturesShowOnLightAndDarkSkins)
{
    TFMain w;
    // True when at least one solid enough pixel differs from the face by 0.4 or more in
    // brightness, where 0 is black and 1 is white.
    const auto standsOut = [](const QImage& img, double face) {
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x) {
                const QColor c = img.pixelColor(x, y);
                // Faint pixels take much of the colour behind them, so their own colour says
                // little about what is seen.
                if (c.alphaF() < 0.6)
                    continue;
                const double lum = (0.299 * c.redF() + 0.587 * c.greenF() + 0.114 * c.blueF());
                if (std::fabs(lum - face) >= 0.4)
                    return true;
            }
        return false;
    };
    for (const char* name : {"BtnNew", "BtnOpen", "BtnSave", "BtnSaveAS", "BtOpenFolder", "btnLayers", "BtnPlus", "BtnMinus",
                             "btnFitToScreen", "SBTOpenKML"}) {
        auto* b = w.findChild<QToolButton*>(QString::fromLatin1(name));
        ASSERT_NE(b, nullptr) << name;
        const QImage img = b->icon().pixmap(QSize(32, 32)).toImage().convertToFormat(QImage::Format_ARGB32);
        // The two checks ask for different pixels. Against 0.94 one must have a brightness of 0.54
        // or less, and against 0.19 one must have 0.59 or more, so a picture in a single tone
        // fails one of them.
        EXPECT_TRUE(standsOut(img, 0.94)) << name << " does not show on a light face";
        EXPECT_TRUE(standsOut(img, 0.19)) << name << " does not show on a dark face";
    }
}

// Page 2: a meridian typed for the old system stays when the new system is
// chosen; the run uses it, names the drawing after the new system and the
// meridian it used, and says both systems and meridians.
TEST(VostelPages, TheTransformationUsesTheMeridiansTypedAndSaysThem)
{
    platform::ScriptedDialogs dialogs;
    TFMain w;
    w.PageMain->setCurrentIndex(2);
    QTemporaryDir here;
    const QString plan = here.filePath(QStringLiteral("plan.dxf"));
    {
        platform::cad::CadDocument d;
        // The line starts at 548000, which is 48 km east of a central meridian at 500000.
        d.AddLine(548000, 2300000, 0, 548100, 2300050, 0);
        ASSERT_TRUE(d.FileSaveAs(plan));
    }
    ASSERT_TRUE(w.Open(plan));
    auto* oldDegrees = w.findChild<QLineEdit*>(QStringLiteral("EDocu"));
    auto* oldMinutes = w.findChild<QLineEdit*>(QStringLiteral("EPhutcu"));
    // The meridian is typed before the new system is chosen, because that choice is what might
    // overwrite it.
    oldDegrees->setText(QStringLiteral("106"));
    oldMinutes->setText(QStringLiteral("00"));
    auto* newSystem = w.findChild<QComboBox*>(QStringLiteral("CBoxHetoadomoi"));
    newSystem->setCurrentIndex(1);
    Q_EMIT newSystem->activated(1);
    // Degrees and minutes are joined, so one comparison covers both fields.
    EXPECT_EQ(oldDegrees->text() + oldMinutes->text(), QStringLiteral("10600"));
    w.findChild<QLineEdit*>(QStringLiteral("EDomoi"))->setText(QStringLiteral("105"));
    w.findChild<QLineEdit*>(QStringLiteral("EPhutmoi"))->setText(QStringLiteral("0"));
    // The second button is the 6° zone, which the message below must repeat.
    w.findChild<QRadioButton*>(QStringLiteral("RGMuichieumoi_1"))->setChecked(true);
    dialogs.clear();
    dialogs.queue(platform::DialogAnswer::No);
    w.ButtonStop1Click();
    // The name takes the new system and the meridian with two digits for the minutes, so the typed
    // 0 becomes 00 and the ending is 10500.
    const QString written = here.filePath(QStringLiteral("plan_WGS84_10500.dxf"));
    ASSERT_EQ(dialogs.asked().size(), 1u);
    EXPECT_EQ(dialogs.asked()[0].text,
              QStringLiteral("Đã chuyển xong tọa độ, mở xem tệp: ") + written +
                  QStringLiteral("\nHệ tọa độ VN2000, kinh tuyến trục 106°00', múi 3° → Hệ tọa độ WGS-84, kinh tuyến trục "
                                 "105°00', múi 6°"));
    platform::cad::CadDocument result;
    ASSERT_TRUE(platform::cad::readDxfFile(written, result));
    const platform::cad::Entity* line = result.entity(result.GetFirstEntity());
    ASSERT_NE(line, nullptr);
    // 48 km east of 106°: some 153 km east of 105° on the UTM zone's scale.
    EXPECT_NEAR(line->v[0].x, 653000, 2000);
    w.drawing()->setModified(false);
}
