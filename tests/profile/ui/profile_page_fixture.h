#pragma once
// The main window on its profile page, with scripted questions and a folder
// of its own for the documents a test reads and writes.

#include "profile/editor/ui/frame_profile_section.h"

#include "shell/main_form.h"

#include "platform/core/dialogs.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace profile_test {

struct ProfilePageFixture : ::testing::Test {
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
    // A fixture of tests/fixtures/profile copied into the test's folder.
    QString copy(const char* name)
    {
        const QString to = dir.filePath(QString::fromLatin1(name));
        QFile::copy(QStringLiteral(BRELKO_FIXTURES_DIR "/profile/") + QString::fromLatin1(name), to);
        return to;
    }
    QString lastText() const { return dialogs.asked().empty() ? QString() : dialogs.asked().back().text; }
};

} // namespace profile_test
