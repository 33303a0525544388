#pragma once
// What the screenshot tools of the network pages share: the command line
//   <skin name> <width> <height> <sample> <output folder>,
// the sample's files copied into a folder of their own, every question
// answered No, the main window at the size and in the skin asked, and a
// photograph of it, named after the skin and width, once it has settled.
#include "shell/main_form.h"

#include "platform/core/dialogs.h"
#include "platform/skin/ui/skin_manager.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPixmap>
#include <QTemporaryDir>
#include <QThread>

#include <initializer_list>
#include <memory>

struct PageScreenshots {
    PageScreenshots(QApplication& application, char** argv)
        : app(application), skin(QString::fromUtf8(argv[1])), width(QString::fromUtf8(argv[2]).toInt()),
          height(QString::fromUtf8(argv[3]).toInt()), sample(QString::fromUtf8(argv[4])), out(QString::fromUtf8(argv[5]))
    {
    }

    // The sample's files of these extensions copied under `stem`; the first one's copy.
    QString copySample(const QString& stem, std::initializer_list<const char*> extensions)
    {
        const QString base = sample.left(sample.lastIndexOf(QLatin1Char('.')));
        for (const char* ext : extensions)
            QFile::copy(base + QLatin1String(ext), dir.filePath(stem + QLatin1String(ext)));
        return dir.filePath(stem + QLatin1String(*extensions.begin()));
    }

    // The main window shown, at the size and in the skin asked.
    TMainForm& open()
    {
        for (int i = 0; i < 50; ++i)
            dialogs.queue(platform::DialogAnswer::No);
        TMainFormOptions o;
        o.settingsFile = dir.filePath(QStringLiteral("brelko.ini"));
        window = std::make_unique<TMainForm>(o);
        window->resize(width, height);
        window->show();
        window->sSkinManager1->setSkinName(skin);
        return *window;
    }

    void shot(const QString& name)
    {
        for (int k = 0; k < 10; ++k) {
            app.processEvents();
            QThread::msleep(20);
        }
        const QString tag = skin + QLatin1Char('_') + QString::number(width);
        window->grab().save(QDir(out).filePath(tag + QLatin1Char('_') + name + QStringLiteral(".png")));
    }

    QApplication& app;
    const QString skin;
    const int width, height;
    const QString sample, out;
    QTemporaryDir dir;
    platform::ScriptedDialogs dialogs;
    std::unique_ptr<TMainForm> window;
};
