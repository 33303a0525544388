#pragma once
// The main window shown on the profile page, with scripted questions and a
// folder for the files a test copies in from tests/fixtures/profile.
#include "profile/editor/ui/frame_profile_section.h"

#include "shell/main_form.h"

#include "platform/core/dialogs.h"

#include <QFile>
#include <QTabWidget>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace profile_ui_test {

inline const QString kFixtures = QString(BRELKO_FIXTURES_DIR) + "/profile/";

struct ProfilePage : ::testing::Test {
    QTemporaryDir dir;
    platform::ScriptedDialogs dialogs;
    std::unique_ptr<TMainForm> window;
    TFrameProfileSection* page = nullptr;

    void SetUp() override
    {
        TMainFormOptions o;
        o.settingsFile = dir.filePath(QStringLiteral("brelko.ini"));
        window = std::make_unique<TMainForm>(o);
        window->show();
        page = ProfileFrame();
        ASSERT_NE(page, nullptr);
        window->sPageControl1->setCurrentIndex(7);
    }
    void TearDown() override
    {
        for (int i = 0; i < 8; ++i)
            dialogs.queue(platform::DialogAnswer::No);
        window.reset();
    }
    // A fixture file copied into the folder.
    QString copy(const char* name)
    {
        const QString to = dir.filePath(QString::fromLatin1(name));
        QFile::copy(kFixtures + QString::fromLatin1(name), to);
        return to;
    }
    QString lastText() const { return dialogs.asked().empty() ? QString() : dialogs.asked().back().text; }
};

} // namespace profile_ui_test
