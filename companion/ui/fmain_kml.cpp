// Page 1 of Vostel's window: the drawing written as KML, KMZ or GPX, and
// KML, KMZ and GPX files drawn into the drawing.

#include "fmain.h"

#include "ui_fmain.h"

#include "companion/ui/diem_song_trung.h"
#include "datum/common_points.h"
#include "datum/drawing_transform.h"

#include "platform/cad/controller.h"
#include "platform/cad/document.h"
#include "platform/cad/ui/cad_view.h"
#include "platform/core/dialogs.h"
#include "platform/core/errors.h"
#include "platform/core/numtext.h"
#include "platform/core/settings.h"
#include "platform/core/shell_ops.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QRadioButton>

#include <cmath>

namespace {

// Reads a box as a finite number after trimming blanks. Anything else ends the caller through
// platform::fail, with a message quoting the box's label and its text as typed, so no caller has
// to test the result.
double numberOf(const QLineEdit* edit, const QString& label)
{
    bool ok = false;
    const double v = platform::parseDouble(edit->text().trimmed(), &ok);
    if (!ok || !std::isfinite(v))
        platform::fail(QStringLiteral("Ô \"%1\" phải là một số, đang là \"%2\".").arg(label, edit->text()));
    return v;
}

// The captions title the import's messages; OpenKML picks one by the file's extension.
const QString kImportCaption = QStringLiteral("Google Earth KML/KMZ -> DWG");
const QString kGpxImportCaption = QStringLiteral("GAMIN GPX -> DWG");

} // namespace

// Ties page 1's run button to RunCadToKml. The opener is filled in only when still empty, so one
// set beforehand is kept.
void TFMain::connectKmlJob()
{
    setPageJob(companion::kPageKml, [this](companion::JobRun& run) { RunCadToKml(run); });
    if (!openResult)
        openResult = [](const QString& path) { return platform::openWithDesktop(path); };
}

// Takes a snapshot of the page's boxes for one run. The first box that holds no number throws, so
// the caller gets either a full set of options or none.
companion::TKmlRunOptions TFMain::kmlRunOptions() const
{
    companion::TKmlRunOptions o;
    // An index of -1, meaning nothing chosen, falls back to the first choice; the altitude mode
    // below does the same.
    o.output = std::max(0, radioIndex(ui_->sRadioGroup1));
    o.widthMin = numberOf(ui_->Edit2, QStringLiteral("Nét từ"));
    o.widthMax = numberOf(ui_->sEdit1, QStringLiteral("Đến"));
    // The percentage loses its fraction before it becomes an alpha value: 37.9 counts as 37.
    o.lineAlpha = companion::alphaOfPercent(std::trunc(numberOf(ui_->sEdit6, QStringLiteral("Độ mờ"))));
    o.fillAlpha = companion::alphaOfPercent(std::trunc(numberOf(ui_->sEdit4, QStringLiteral("Độ mờ"))));
    o.symbols = ui_->sCheckBox1->isChecked();
    o.symbolUrl = platform::Settings(SettingsFile).text(platform::settings::PointIconUrl);
    o.visibleOnly = ui_->CheckBoxTC->isChecked();
    o.altitudeMode = std::max(0, ui_->CBoxViewElevation->currentIndex());
    o.fillAll = ui_->CBoxTomaudagiac->isChecked();
    // A box that is ticked but greyed out does not count.
    o.extrude = ui_->CBoxMorongMatdat->isEnabled() && ui_->CBoxMorongMatdat->isChecked();
    return o;
}

// Builds the conversion between the page's plane system and WGS-84, for writing and drawing alike.
// The common-point choice is refused here because RunCadToKml handles it through the table's fit
// instead. `points` is handed on by address, so both callers declare their list before the geodesy
// and it is destroyed after it.
std::unique_ptr<companion::TCompanionGeodesy> TFMain::kmlGeodesy(datum::CommonPointList& points) const
{
    const int system = ui_->ComboBox1->currentIndex();
    if (system == companion::kKmlByCommonPoints)
        platform::fail(QStringLiteral("Hệ \"%1\" không tính chuyển trực tiếp được với WGS-84: chọn VN2000, WGS-84, HN72 "
                                      "hoặc UTM trước 1975.")
                           .arg(ui_->ComboBox1->currentText()));
    // The degrees box gives whole degrees only and the minutes box the rest: 105 and 45 make
    // 105.75°, about 1.8457 radians, while 105.75 typed as degrees counts as 105.
    const double degrees = std::trunc(numberOf(ui_->EKTdo, QStringLiteral("Kinh tuyến trục")));
    const double minutes = numberOf(ui_->EKTPhut, QStringLiteral("Phút"));
    const double L0 = (degrees + minutes / 60) * M_PI / 180;
    // The second button gives 0.9996; the first, or none chosen, gives 0.9999.
    const double K0 = radioIndex(ui_->RadioGroup1) == 1 ? 0.9996 : 0.9999;
    if (system == companion::kKmlHN72)
        points = datum::ReadCommonPointArchive();
    auto geo = std::make_unique<companion::TCompanionGeodesy>(system, L0, K0, &points);
    geo->check();
    return geo;
}

// Page 1's job. Objects waiting from an import take the run for themselves; otherwise the drawing
// shown is written beside its own file. Every check and question comes before the export starts,
// so a refusal or a No leaves an existing file as it was.
void TFMain::RunCadToKml(companion::JobRun& run)
{
    FStart.start();
    // This is how the run button completes an import answered with No: the objects are drawn and
    // nothing is exported in the same run.
    if (!ReadObjectList.objects.empty()) {
        Draw(run.stopRequested);
        return;
    }
    if (!drawing() || !cadShown())
        platform::fail(QStringLiteral("Chưa có bản vẽ để tính chuyển"));
    // The output path is derived from the drawing's path, so a bare name such as "Drawing.dwg",
    // which a new drawing carries, gives no folder to write in.
    if (QFileInfo(run.drawing).isRelative())
        platform::fail(QStringLiteral("Bản vẽ chưa được lưu: lưu bản vẽ vào một thư mục rồi tính chuyển sang KML, KMZ, GPX."));
    // Read before the overwrite question, so a mistyped number is reported before the user is
    // asked anything.
    const companion::TKmlRunOptions o = kmlRunOptions();
    // An older export beside the drawing is replaced only when the user says so.
    const QString target = companion::kmlOutputPath(run.drawing, o.output);
    if (QFileInfo::exists(target)
        && !platform::askYesNo(QStringLiteral("CAD to KML"),
                               QStringLiteral("Tệp \"%1\" đã có. Ghi đè lên tệp này?").arg(QDir::toNativeSeparators(target))))
        throw platform::Abort();
    // Both live until the function returns, because the conversion callback below uses `geo` by
    // reference throughout the run.
    datum::CommonPointList points;
    std::unique_ptr<companion::TCompanionGeodesy> geo;
    companion::TKmlRunHost host;
    if (ui_->ComboBox1->currentIndex() == companion::kKmlByCommonPoints) {
        // The drawing's plane tied to latitude and longitude by the common-point table.
        companion_ui::TFDiemSongTrung& table = *diemSongTrung_;
        // The accuracy box counts only while it is on screen; a tick left in a hidden box is
        // ignored.
        const bool accuracy = ui_->CheckBoxDGDCX->isVisible() && ui_->CheckBoxDGDCX->isChecked();
        if (!table.GetthongsoKML(accuracy))
            throw platform::Abort();
        // False tells the run that the point has no usable latitude and longitude. The height that
        // comes out of the conversion is not passed on, here or in the other branch.
        host.toWgs84 = [&table](double X, double Y, double H, double& B, double& L) {
            double H1;
            datum::XYHtoBLH(table.fit(), table.model(), X, Y, H, B, L, H1);
            return std::isfinite(B) && std::isfinite(L);
        };
    } else {
        geo = kmlGeodesy(points);
        host.toWgs84 = [&geo](double X, double Y, double H, double& B, double& L) {
            double H1;
            return geo->XYtoBLWGS84(X, Y, H, B, L, H1);
        };
    }
    host.stopRequested = run.stopRequested;
    // Each progress step also refreshes the elapsed time, counted from FStart at the top of the
    // run.
    host.progress = [this](int percent) {
        prbProgress->setValue(percent);
        Time();
    };
    host.status = [this](const QString& text) { setPanelText(3, text); };
    const companion::TKmlRunResult result = companion::TCADToKML(*drawing(), o, host).run(run.drawing);
    run.output = result.path;
    prbProgress->reset();  // no "0%" left once the run is over
    Time();
    // Reached only after a finished export: a run that throws leaves the saved keys unchanged.
    SaveInifile();
    if (ui_->CheckBoxOpenGE->isChecked() && openResult) {
        setPanelText(3, QStringLiteral("Đang mở Google Earth..."));
        openResult(result.path);
        setPanelText(3, QString());
    }
    if (result.droppedPolygons > 0)
        platform::showMessage(QStringLiteral("CAD to KML"), QStringLiteral("Đã ghi tệp \"%1\". Bỏ qua %2 đa giác có ít hơn 3 đỉnh.")
                                                                .arg(QDir::toNativeSeparators(result.path))
                                                                .arg(result.droppedPolygons));
}

// The import button's action. It does nothing while a job runs, and an empty name, as from a
// cancelled dialog, opens nothing.
void TFMain::OpenKMLDialog()
{
    if (jobs_->anyRunning())
        return;
    const QString chosen =
        kmlChooser ? kmlChooser()
                   : QFileDialog::getOpenFileName(this, QStringLiteral("Mở tệp số liệu tọa độ định dạng Google Earth, Garmin GPX"),
                                                  QString(), QStringLiteral("Định dạng Google Earth/ GAMIN (*.kml *.kmz *.gpx)"));
    if (!chosen.isEmpty())
        OpenKML(chosen);
}

// Reads the file into a local list first and replaces ReadObjectList only when there is something
// to draw, so a failed or empty read leaves objects already waiting untouched. The user's answer
// then decides between drawing now and keeping the objects for the run button.
void TFMain::OpenKML(const QString& path)
{
    if (jobs_->anyRunning() || !QFileInfo(path).isFile())
        return;
    const bool gpx = QFileInfo(path).suffix().compare(QLatin1String("gpx"), Qt::CaseInsensitive) == 0;
    const QString caption = gpx ? kGpxImportCaption : kImportCaption;
    platform::runGuarded(caption, [&] {
        // Nothing shown: the objects go into a new drawing from the template.
        if (!cadShown())
            Newf();
        // Newf may end without a drawing on show; the import then stops before the file is read.
        if (!cadShown())
            throw platform::Abort();
        setPanelText(3, gpx ? QStringLiteral("Đang mở tệp Garmin GPX...") : QStringLiteral("Đang mở tệp Google Earth KML/ KMZ..."));
        companion::TReadObjects read = companion::LoadImportFile(path);
        setPanelText(3, gpx ? QStringLiteral("Đã mở xong tệp Garmin GPX...")
                            : QStringLiteral("Đã mở xong tệp Google Earth KML/ KMZ..."));
        // Unreadable items do not stop the import. The message gives their full number but lists
        // only the first ten.
        if (!read.problems.isEmpty())
            platform::showMessage(caption, QStringLiteral("Có %1 mục trong tệp không đọc được, đã bỏ qua:\n").arg(read.problems.size()) +
                                               read.problems.mid(0, 10).join(u'\n'));
        if (read.objects.empty()) {
            // Nothing to draw is said as such, not as a finished read.
            platform::showMessage(caption, QStringLiteral("Tệp \"%1\" không có đối tượng nào để vẽ.").arg(QFileInfo(path).fileName()));
            return;
        }
        // From here the objects are pending, and RunCadToKml would draw them instead of exporting.
        ReadObjectList = std::move(read);
        const QString question =
            QStringLiteral("Đã mở xong tệp tin...\"") + path + QStringLiteral("\"\n") +
            QStringLiteral("Đặt lại tọa độ cho chính xác trước vẽ lên CAD, chọn: \n") +
            QStringLiteral("1. Có: Sẽ vẽ đối tượng lên bản vẽ theo hệ: ") + ui_->ComboBox1->currentText() +
            QStringLiteral(", Kinh tuyến trục: ") + ui_->EKTdo->text() + QStringLiteral("(°)") + ui_->EKTPhut->text() +
            QStringLiteral("(')") + QStringLiteral(";\n") +
            QStringLiteral("2. Không: Sẽ không vẽ và đặt lại hệ tọa độ chính xác sau đó ấn Nút Vẽ đối tượng lên CAD. \"Có hoặc Không\"?");
        // Yes draws with the system and meridian quoted in the question. No marks the objects as
        // waiting, so the user can correct those boxes; Draw reads them afresh when the run button
        // is pressed.
        if (platform::askYesNo(caption, question)) {
            Draw();
        } else {
            jobs_->setKmlWaiting(true);
            applyRunButtons();
        }
    });
    // After a No the finished-read text stays in panel 3 while the objects wait; with nothing
    // pending the panel is cleared.
    if (ReadObjectList.objects.empty() && !jobs_->kmlWaiting())
        setPanelText(3, QString());
}

// Converts the pending objects from WGS-84 to the page's plane system and adds them to the
// drawing. Called straight from OpenKML without a stop test, or from RunCadToKml with the run's
// own. With nothing pending or no drawing it returns at once.
void TFMain::Draw(const std::function<bool()>& stopRequested)
{
    if (ReadObjectList.objects.empty() || !drawing())
        return;
    // What was read is drawn once, whatever ends the drawing.
    companion::TReadObjects read = std::move(ReadObjectList);
    // A moved-from list has no promised content, so it is reset explicitly; the emptiness tests in
    // RunCadToKml and OpenKML depend on it.
    ReadObjectList = {};
    jobs_->setKmlWaiting(false);
    applyRunButtons();
    // Declared before the first step that can throw, so the view, progress bar and panel 3 are
    // also restored when a page box is refused or the drawing is broken off.
    struct Finally {
        TFMain* w;
        ~Finally()
        {
            w->view_->regen();
            w->fitSoon();
            w->prbProgress->reset();
            w->setPanelText(3, QString());
        }
    } finally{this};
    datum::CommonPointList points;
    auto geo = kmlGeodesy(points);
    companion::TDrawOptions d;
    bool ok = false;
    // Unlike the meridian boxes, a text height that is no number is not refused: 2 is used.
    d.textHeight = platform::parseDouble(ui_->ECochu->text().trimmed(), &ok);
    if (!ok)
        d.textHeight = 2;
    d.markPoints = ui_->CBoxCD->isChecked();
    d.stopRequested = stopRequested;
    d.progress = [this](int percent) { prbProgress->setValue(percent); };
    setPanelText(3, QStringLiteral("Đang vẽ đối tượng lên bản vẽ CAD"));
    // The objects go as they are drawn: a long line is not held twice.
    companion::DrawCAD(*drawing(), std::move(read),
                       [&geo](double B, double L, double H, double& X, double& Y, double& H1) {
                           return geo->BLWGS84toXY(B, L, H, X, Y, H1);
                       },
                       d);
    drawing()->setModified(true);
}
