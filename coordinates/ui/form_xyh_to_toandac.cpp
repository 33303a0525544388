/*
 * Collects the job name, target height, dates and times for an export of a coordinate file to one
 * of three instrument formats. ShowInstrumentExport stores the chosen format and shows the one
 * shared form, creating it on first use. Pressing the button closes the form, asks for the point
 * file and hands it to the matching writer with the options read from the widgets.
 */
#include "coordinates/ui/form_xyh_to_toandac.h"

#include "coordinates/ui/frame_coordinate.h"
#include "platform/core/errors.h"
#include "platform/core/numtext.h"

#include "ui_form_xyh_to_toandac.h"

#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QTimeEdit>

int InstrumentExportKind = 0;
TFXYHtoToandac* FXYHtoToandac = nullptr;

TFXYHtoToandac::TFXYHtoToandac(QWidget* parent, unsigned seed)
    : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint), ui_(new Ui::TFXYHtoToandac), random_(seed)
{
    setObjectName(QStringLiteral("FXYHtoToandac"));
    setWindowTitle(QStringLiteral("Đặt thông số"));
    ui_->setupUi(this);
    sEdit1 = ui_->sEdit1, sEdit2 = ui_->sEdit2;
    sDateEdit1 = ui_->sDateEdit1, sDateEdit2 = ui_->sDateEdit2;
    sTimePicker1 = ui_->sTimePicker1, sTimePicker2 = ui_->sTimePicker2;
    sButton1 = ui_->sButton1;
    // The guard surrounds the whole export, file choice included, so a failure in a writer is
    // handled there and not in Qt's event loop.
    connect(sButton1, &QPushButton::clicked, this, [this] {
        platform::runGuarded(QStringLiteral("TẠO TỆP MÁY TOÀN ĐẠC ĐIỆN TỬ"), [this] { sButton1Click(); });
    });
    // Must follow the widget assignments above, as it fills the pickers through those pointers.
    FormCreate(QTime::currentTime());
    if (!FXYHtoToandac)
        FXYHtoToandac = this;
}

TFXYHtoToandac::~TFXYHtoToandac()
{
    if (FXYHtoToandac == this)
        FXYHtoToandac = nullptr;
}

// An invalid time formats as an empty text, so the outputs keep what the caller put in them.
// "08:05:09" gives 8, 5 and 9.
void TFXYHtoToandac::TimeToInt(const QTime& t, int* h, int* m, int* s)
{
    const QString text = t.toString(QStringLiteral("hh:mm:ss"));
    if (text.size() != 8)
        return;
    *h = text.left(2).toInt(), *m = text.mid(3, 2).toInt(), *s = text.mid(6, 2).toInt();
}

// Pads each part to two digits to fit the pattern; parts out of range give an invalid time.
QTime TFXYHtoToandac::IntToTime(int h, int m, int s)
{
    const auto two = [](int v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); };
    return QTime::fromString(two(h) + u':' + two(m) + u':' + two(s), QStringLiteral("hh:mm:ss"));
}

void TFXYHtoToandac::FormCreate(const QTime& now)
{
    sDateEdit1->setDate(QDate::currentDate());
    sDateEdit2->setDate(QDate::currentDate());
    sTimePicker2->setTime(now);
    int h = 0, m = 0, s = 0;
    TimeToInt(now, &h, &m, &s);
    // Starts from the current time and replaces it in place with the download time, drawn with the
    // form's random source.
    coordinates::field::SimulatedDownloadTime(&h, &m, &s, random_);
    sTimePicker1->setTime(IntToTime(h, m, s));
}

void TFXYHtoToandac::FormShow(const QPoint& mainTopLeft, int sideBarWidth)
{
    move(mainTopLeft.x() + sideBarWidth + 8, mainTopLeft.y() + 146);
    show();
    raise();
    activateWindow();
}

coordinates::field::ExportOptions TFXYHtoToandac::options() const
{
    coordinates::field::ExportOptions o;
    o.job = sEdit1->text().trimmed();
    bool ok = false;
    // Magnitudes of 1000 or more become 0 as well.
    const double ht = platform::parseDouble(sEdit2->text().trimmed(), &ok);
    // A height that is not a number reads as 0, as any number field does.
    o.targetHeight = ok && std::isfinite(ht) && std::fabs(ht) < 1000 ? ht : 0.0;
    // The widgets numbered 2 hold the measurement, those numbered 1 the download.
    const QDate md = sDateEdit2->date(), dd = sDateEdit1->date();
    o.measureDay = md.day(), o.measureMonth = md.month(), o.measureYear = md.year();
    o.downloadDay = dd.day(), o.downloadMonth = dd.month(), o.downloadYear = dd.year();
    TimeToInt(sTimePicker2->time(), &o.startHour, &o.startMinute, &o.startSecond);
    TimeToInt(sTimePicker1->time(), &o.downloadHour, &o.downloadMinute, &o.downloadSecond);
    return o;
}

void TFXYHtoToandac::sButton1Click()
{
    // Closing only hides the form, so the widgets can still be read by options() below.
    close();
    const QString file = choosePointFile ? choosePointFile() : QString();
    // An empty path means that no file was chosen or that no chooser is set, and nothing is
    // written.
    if (file.isEmpty())
        return;
    using namespace coordinates::field;
    switch (InstrumentExportKind) {
    case 0: XYZtoRaw(file, options(), random_); break;
    case 1: XYZtoSDR(file, options(), random_); break;
    case 2: XYZtoGSI(file, options(), random_); break;
    default: break;
    }
}

void ShowInstrumentExport(int kind, QWidget* mainWindow)
{
    // Set on every call, because an existing form is reused and reads the kind only when its
    // button is pressed.
    InstrumentExportKind = kind;
    if (!FXYHtoToandac) {
        auto* form = new TFXYHtoToandac(mainWindow);
        form->choosePointFile = [] {
            CoordinateFileRequest r{QStringLiteral("Mở tệp tọa độ"), QStringLiteral("*.xyz"),
                                    QStringLiteral("Định dạng tọa độ Po X Y H Desp(*.xyz) (*.xyz);;Tất cả (*.*) (*.*)"), QString(), 1};
            // Looked up when the file is asked for, not when the form is made, so the form holds
            // no pointer to a frame that may be gone.
            TFrameCoordinate* f = CoordinateFrame();
            return f && f->chooseOpenFile ? f->chooseOpenFile(r).path : QString();
        };
    }
    const QPoint at = mainWindow ? mainWindow->geometry().topLeft() : QPoint(100, 100);
    TFrameCoordinate* f = CoordinateFrame();
    QWidget* side = f ? f->findChild<QWidget*>(QStringLiteral("SideBarScroll")) : nullptr;
    // Without a frame or side bar the form is placed as if the bar had no width.
    FXYHtoToandac->FormShow(at, side ? side->width() : 0);
}
