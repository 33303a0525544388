#include "webmap/ui/web_engine.h"

#include "platform/core/settings.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLibraryInfo>

#include <unistd.h>

namespace webmap_ui {

namespace {

bool hasGpuDevice()
{
    return !QDir(QStringLiteral("/dev/dri")).entryList({QStringLiteral("renderD*")}, QDir::System).isEmpty();
}

} // namespace

void prepareWebEngine()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    auto add = [&flags](const char* flag) {
        if (!flags.contains(flag))
            flags += (flags.isEmpty() ? "" : " ") + QByteArray(flag);
    };
    // The sandbox of the page processes cannot start as root: off under root only.
    if (::geteuid() == 0) {
        add("--no-sandbox");
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    }
    // Without a render device the GPU process fails and restarts again and
    // again: the pages are then drawn in software from the start.
    if (!hasGpuDevice()) {
        add("--disable-gpu");
        // Nor would the view's scene graph have one: on emulated GL every
        // frame of the page would be drawn once more and read back on the
        // main thread. The software scene graph puts it in the window as is.
        if (qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND"))
            qputenv("QT_QUICK_BACKEND", "software");
    }
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags);
}

QString webEngineUnavailableReason()
{
    if (platform::Settings().text(platform::settings::MapWebEngine).trimmed() == QLatin1String("0"))
        return QStringLiteral("Trình duyệt nhúng đã tắt trong thiết lập (MapWebEngine = 0)");
    const QString platformName = QGuiApplication::platformName();
    if (platformName != QLatin1String("xcb") && platformName != QLatin1String("wayland"))
        return QStringLiteral("Không có màn hình cho trình duyệt nhúng (nền \"%1\")").arg(platformName);
    const QString helper = QDir(QLibraryInfo::path(QLibraryInfo::LibraryExecutablesPath)).filePath(QStringLiteral("QtWebEngineProcess"));
    if (!QFileInfo(helper).isExecutable() && qEnvironmentVariableIsEmpty("QTWEBENGINEPROCESS_PATH"))
        return QStringLiteral("Chưa cài đặt trình duyệt nhúng (thiếu \"%1\")").arg(helper);
    return QString();
}

} // namespace webmap_ui
