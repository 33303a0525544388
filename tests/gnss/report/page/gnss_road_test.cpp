// The GNSS page's road in the program's own window: each package's example
// folder chosen with "Mở" and compiled with "Biên tập", as a user does; the
// report beside the folder holds the tables the package gives and says why
// any other is empty, and the figure file the drawing command reads exists.
#include "gnss/report/ui/form_bientap_gps.h"

#include "ui_form_bientap_gps.h"

#include "platform/core/dialogs.h"
#include "platform/report/rtf_escape.h"
#include "shell/core/dispatch.h"
#include "shell/main_form.h"

#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Copies a folder with its subfolders, calling itself for each one. NoDotAndDotDot is essential:
// with "." in the list the recursion would not end. QFile::copy does not overwrite, so the target
// should be a new folder.
void copyTree(const QString& from, const QString& to)
{
    QDir().mkpath(to);
    const QDir src(from);
    for (const QString& f : src.entryList(QDir::Files))
        QFile::copy(src.filePath(f), QDir(to).filePath(f));
    for (const QString& d : src.entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        copyTree(src.filePath(d), QDir(to).filePath(d));
}

// A file that cannot be opened gives an empty string, so one isEmpty() check at the caller covers
// both a missing and an empty report.
QString textOf(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

} // namespace

// One window serves all the folders in turn, so each compile after the first also starts from the
// state the previous one left in the form.
TEST(GnssRoad, EachExampleFolderCompiledFromTheWindow)
{
    struct Case {
        const char* folder;
        const char* tag;
        const char* empty; // the tables the example leaves empty
    };
    // Table numbers are separated by spaces: "2 7" means tables 2 and 7 must carry the no-data
    // note and the other tables checked must not.
    const Case cases[] = {{"tgo", "TGO", "2 7"}, {"tbc", "TBC", "2"}, {"hgo_txt", "HGO", ""},  {"hgo_htm", "HGO", ""},
                          {"chc", "CHCGEO", ""}, {"gpsv", "GPSV", "7"}};
    QTemporaryDir dir;
    platform::ScriptedDialogs dialogs;
    TMainFormOptions options;
    options.settingsFile = dir.filePath(QStringLiteral("brelko.ini"));
    options.updateCheck = false;
    auto window = std::make_unique<TMainForm>(options);
    window->show();
    window->selectPage(shell::PageGNSS);
    // The form is reached through a global pointer, checked after the GNSS page is selected
    // because everything below dereferences it.
    ASSERT_NE(FormBientapGPS, nullptr);
    TFormBientapGPS& form = *FormBientapGPS;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        const QString folder = dir.filePath(QString::fromLatin1(c.folder));
        copyTree(QString(BRELKO_FIXTURES_DIR) + "/gnss/import/" + QString::fromLatin1(c.folder), folder);
        // The Hi-Target heading counts in a report of more than 50 lines.
        for (const char* f : {"Adjust/net2d.TXT", "Adjust/net2d.htm"})
            if (QFile::exists(QDir(folder).filePath(f))) {
                // The file object is closed at the end of this block, which writes the added lines
                // out before the form reads the folder.
                QFile t(QDir(folder).filePath(f));
                t.open(QIODevice::Append);
                t.write(QByteArray(60, '\n'));
            }
        dialogs.clear();
        // Replaces the folder dialog. It is set anew on each pass because the lambda refers to
        // this pass's folder variable, which dies with the pass.
        form.chooseFolder = [&] { return folder; };
        form.form().BtOpen->click();
        // The package must be recognised from the folder's contents alone. A mismatch ends the
        // whole test, since compiling under another package would make the later checks
        // meaningless.
        ASSERT_EQ(form.PMBientap, QString::fromLatin1(c.tag));
        form.form().BtBientap->click();
        const QString reportFile = form.form().EFileKQ->text();
        const QString report = textOf(reportFile);
        ASSERT_FALSE(report.isEmpty()) << reportFile.toStdString();
        EXPECT_TRUE(reportFile.startsWith(folder));
        // Tables 4, 5 and 6 share one note, so "4" looks for "Bảng 4, 5, 6 không có số liệu",
        // while "7" looks for "Bảng 7 không có số liệu".
        for (const char* t : {"1", "2", "3", "4", "7"}) {
            const bool empty = QString::fromLatin1(c.empty).split(QLatin1Char(' ')).contains(QString::fromLatin1(t));
            const QString note = QStringLiteral("Bảng %1").arg(QString::fromLatin1(t))
                                 + (QString::fromLatin1(t) == QLatin1String("4") ? QStringLiteral(", 5, 6") : QString())
                                 + QStringLiteral(" không có số liệu");
            // The report is RTF, so the Vietnamese note has to be escaped the same way before it
            // can be found. The comparison works both ways: a note missing from an empty table
            // fails, and so does a note on a filled one.
            EXPECT_EQ(report.contains(platform::report::rtfEscape(note)), empty) << t;
        }
        EXPECT_TRUE(report.contains(platform::report::rtfEscape(QStringLiteral("Đã đọc tệp: "))));
        QString vel = reportFile;
        vel.replace(QStringLiteral(".rtf"), QStringLiteral(".vel"));
        EXPECT_TRUE(QFile::exists(vel)) << vel.toStdString();
        for (const auto& q : dialogs.asked())
            EXPECT_FALSE(q.text.startsWith(QStringLiteral("Không tìm thấy tệp tin"))) << q.text.toStdString();
    }
    // Gives a reply to questions raised while the window is being destroyed, which happens while
    // the scripted dialogs still exist.
    for (int i = 0; i < 8; ++i)
        dialogs.queue(platform::DialogAnswer::No);
    window.reset();
}
