/*
 * Checks how settings are read from and written back to an ini file, which file the readers open,
 * and which path a file dialog starts from. The settings tests write an ini file byte for byte
 * into a temporary folder, then read it through Settings or, after a save, raw with readFile().
 * The chosen settings file and the remembered dialog folder are state that outlives one object, so
 * the tests that change them restore or forget them before they end.
 */
#include "platform/core/app_paths.h"
#include "platform/core/dialog_start.h"
#include "platform/core/file_io.h"
#include "platform/core/settings.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace platform;

namespace {
// The folder is deleted together with `dir`, so the caller must keep `dir` alive as long as it
// uses the returned path. A failed write is recorded, but the path is still returned.
QString writeIni(const QTemporaryDir& dir, const QByteArray& bytes)
{
    const QString path = dir.filePath(QStringLiteral("brelko.ini"));
    EXPECT_TRUE(writeFileAtomically(path, bytes));
    return path;
}
} // namespace

TEST(Settings, KeysReadWithTheirDefaultsAndTheWholeNumberRule)
{
    QTemporaryDir dir;
    const Settings s(writeIni(dir, "[brelko]\r\nWidth=abc\r\nHeight=\r\nsPageControl1= 5 \r\nTop=-12\r\n"
                                    "Printer=Máy in PDF\r\nsTrackBar1=0x10\r\n"));
    ASSERT_TRUE(s.fileExists());
    struct Case {
        SettingKey key;
        int integer;
        const char* text;
        bool has;
    };
    // Text that is no whole number gives -1 even though the key is present, while a blank or
    // missing value falls back to the key's default. The two differ in text(): a blank Height
    // gives 750 as a number but "" as text, whereas the missing KmlProvince gives both 19 and
    // "19".
    const Case cases[] = {
        {settings::Width, -1, "abc", true},          // not a whole number
        {settings::Height, 750, "", false},          // blank: the default
        {settings::ActivePage, 5, "5", true},        // blanks around a number
        {settings::Top, -12, "-12", true},
        {settings::Left, 0, "", false},              // missing, no default
        {settings::KmlProvince, 19, "19", false},    // missing: the default
        {settings::SkinName, -1, "BRELKO2019", false},
        {settings::SkinHue, -1, "0x10", true},       // hexadecimal is not a whole number here
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key.name);
        EXPECT_EQ(s.integer(c.key), c.integer);
        EXPECT_EQ(s.text(c.key), QString::fromUtf8(c.text));
        EXPECT_EQ(s.has(c.key), c.has);
    }
    EXPECT_EQ(s.text(settings::Printer), QStringLiteral("Máy in PDF"));
}

TEST(Settings, WritesLeaveTheRestOfTheFile)
{
    QTemporaryDir dir;
    const QString path = writeIni(dir, "; kept\r\n[brelko]\r\nSkinName=ACAD\r\nTinh_KML=3\r\n[other]\r\nK=1\r\n");
    Settings s(path);
    // This key is stored as Tinh_KML: its line is replaced where it stands. Calculator is new, so
    // it goes at the end of its own section, before [other].
    s.setInteger(settings::KmlProvince, 21);
    s.setText(settings::Calculator, QStringLiteral("/usr/bin/galculator"));
    ASSERT_TRUE(s.save());
    QByteArray bytes;
    ASSERT_TRUE(readFile(path, &bytes));
    EXPECT_EQ(bytes, QByteArray("; kept\r\n[brelko]\r\nSkinName=ACAD\r\nTinh_KML=21\r\nCalculator=/usr/bin/galculator\r\n"
                                "[other]\r\nK=1\r\n"));
    EXPECT_FALSE(Settings(dir.filePath(QStringLiteral("none.ini"))).fileExists());
}

TEST(Settings, TheChosenFileIsTheOneEveryReaderOpens)
{
    QTemporaryDir dir;
    const QString path = writeIni(dir, "[brelko]\r\nCalculator=/bin/true\r\n");
    // The previous choice is kept so that it can be put back below. An empty one stands for no
    // choice, in which case settingsFile() falls back to settingsFilePath().
    const QString before = useSettingsFile(path);
    EXPECT_EQ(settingsFile(), path);
    EXPECT_EQ(chosenSettingsFile(), path);
    EXPECT_EQ(Settings().text(settings::Calculator), QStringLiteral("/bin/true"));
    EXPECT_EQ(useSettingsFile(before), path);
    EXPECT_EQ(settingsFile(), before.isEmpty() ? settingsFilePath() : before);
}

TEST(DialogStart, TheProposedFilesFolderThenTheDataFilesThenTheLastChosenNeverTheProgramsByChance)
{
    QTemporaryDir data, last;
    QDir(data.path()).mkdir(QStringLiteral("Lưới"));
    const QString folder = data.filePath(QStringLiteral("Lưới"));
    const QString document = folder + QStringLiteral("/Binhsai.mb");
    forgetDialogChoice();
    struct Case {
        QString name, document;
        bool chosenBefore;
        QString want;
    };
    // Row two has a bare name, so it takes the document's folder. In row four the document has no
    // folder either, so the last chosen one is used. In row six the proposed folder does not
    // exist: just a.dxf is kept and joined to the last folder.
    const Case cases[] = {
        {folder + QStringLiteral("/kq.rtf"), QString(), false, folder + QStringLiteral("/kq.rtf")},
        {QStringLiteral("Binhsai"), document, false, folder + QStringLiteral("/Binhsai")},
        {QString(), document, true, folder},
        {QStringLiteral("Binhsai"), QStringLiteral("Binhsai.mb"), true, last.filePath(QStringLiteral("Binhsai"))},
        {QString(), QString(), true, last.path()},
        {QStringLiteral("/no/such/folder/a.dxf"), QString(), true, last.filePath(QStringLiteral("a.dxf"))},
        {QStringLiteral("a.dxf"), QString(), false, QDir::home().filePath(QStringLiteral("a.dxf"))},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name.toStdString() + " | " + k.document.toStdString());
        forgetDialogChoice();
        if (k.chosenBefore)
            rememberDialogChoice(last.filePath(QStringLiteral("khac.mb")));
        EXPECT_EQ(dialogStartPath(k.name, k.document), k.want);
        // The slash keeps a sibling folder whose name merely begins like the program's folder from
        // matching.
        EXPECT_FALSE(dialogStartPath(k.name, k.document).startsWith(programFolder() + QLatin1Char('/')));
    }
    forgetDialogChoice();
}
