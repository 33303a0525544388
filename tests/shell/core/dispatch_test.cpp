// The routing of opened and dropped files, case by case, with every reader
// present unless a case says otherwise.

#include "shell/core/dispatch.h"

#include <gtest/gtest.h>
#include <set>

using shell::DispatchContext;
using shell::FileReader;

namespace {

// One row of the routing table: the path and the page in front go in; the rule number, the reader
// and the page to switch to are expected back.
struct Case {
    const char* file;
    int page;
    int rule;
    FileReader reader;
    int toPage; // -1: the page stays
};

// Builds a context that needs no files on disk: the content checks look only for a word in the
// path, and one path alone counts as existing. Cases steer the routing by how they name their
// files.
DispatchContext allReaders(int page)
{
    DispatchContext c;
    c.currentPage = page;
    c.hasReader = [](FileReader) { return true; };
    // "/d/toado_gnss.txt" satisfies this check and the next one, which shows the order of the
    // rules: the coordinate rule 7 wins over the GNSS rule 10.
    c.coordinateAcceptsTxt = [](const QString& p) { return p.contains(QLatin1String("toado")); };
    c.gnssRecognises = [](const QString& p, const QString&) { return p.contains(QLatin1String("gnss")); };
    // Makes the two ".con" cases differ: "/d/with/X.con" has X.prn beside it and takes rule 5 to
    // page 7, while "/d/X.con" takes rule 7 to page 5.
    c.fileExists = [](const QString& p) { return p == QLatin1String("/d/with/X.prn"); };
    return c;
}

} // namespace

TEST(Dispatch, RoutingTable)
{
    // The same extension appears with several pages where the page in front decides: ".sl" takes
    // rule 1 on page 3, rule 7 on page 5, and on page 1 falls to rule 20, which opens it as text.
    // The last row has a dot only in its folder name, so it counts as having no extension.
    const Case cases[] = {
        {"/d/X.mb", 5, 1, FileReader::APNET_LoadFile, 3},
        {"/d/X.MB", 1, 1, FileReader::APNET_LoadFile, 3},
        {"/d/X.sl", 3, 1, FileReader::APNET_LoadFilePickNet, 3},
        {"/d/X.sl", 5, 7, FileReader::Coordinate_LoadToadoAll, 5},
        {"/d/X.sl", 1, 20, FileReader::Log_LoadFromFile, -1},
        {"/d/X.dat", 3, 1, FileReader::APNET_LoadFilePickNet, 3},
        {"/d/X.dat", 4, 4, FileReader::ADNET_LoadFilePickNet, 4},
        {"/d/X.dat", 7, 20, FileReader::Log_LoadFromFile, -1},
        {"/d/X.vel", 8, 2, FileReader::BientapGPS_VeluoiLoad, 8},
        {"/d/X.vel", 5, 3, FileReader::APNET_VeluoiLoad, 3},
        {"/d/X.dc", 1, 4, FileReader::ADNET_LoadFile, 4},
        {"/d/X.dc3", 1, 5, FileReader::ProfileSection_LoadFileByExt, 7},
        {"/d/X.dcx3", 1, 5, FileReader::ProfileSection_LoadFileByExt, 7},
        {"/d/X.dc12", 1, 20, FileReader::Log_LoadFromFile, -1},
        {"/d/X.dcfx", 1, 5, FileReader::ProfileSection_LoadFileByExt, 7},
        {"/d/X.ntd", 1, 5, FileReader::ProfileSection_LoadFileByExt, 7},
        {"/d/with/X.con", 1, 5, FileReader::ProfileSection_LoadFileByExt, 7},
        {"/d/X.con", 1, 7, FileReader::Coordinate_LoadToadoAll, 5},
        {"/d/X.xyh", 3, 6, FileReader::TinhnguocBSMB_LoadFile, -1},
        {"/d/X.xyh", 5, 6, FileReader::Coordinate_LoadXYHgoc, -1},
        {"/d/X.xyh", 8, 6, FileReader::XYHtoGPS_LoadFile, -1},
        {"/d/X.xyh", 1, 6, FileReader::ChangeCoordinate_LoadFileToado, 6},
        {"/d/X.gsi", 1, 7, FileReader::Coordinate_LoadToadoAll, 5},
        {"/d/toado_gnss.txt", 8, 7, FileReader::Coordinate_LoadToadoAll, 5},
        {"/d/gnss.txt", 1, 10, FileReader::BientapGPS_RunBT, 8},
        {"/d/gnss.html", 1, 11, FileReader::BientapGPS_RunBT, 8},
        {"/d/plain.html", 1, 20, FileReader::Log_LoadFromFile, -1},
        {"/d/X.txt", 1, 20, FileReader::Log_LoadFromFile, -1},
        {"/d/X.dtl", 1, 8, FileReader::ChangeCoordinate_LoadFileAll, 6},
        {"/d/X.slxyh", 1, 9, FileReader::XYHtoGPS_LoadFile, 8},
        {"/d/X.dwg", 5, 12, FileReader::Drawing_OpenFile, 2},
        {"/d/X.dxf", 2, 13, FileReader::ChangeCoordinate_LoadFileDxf, 6},
        {"/d/X.rtf", 3, 14, FileReader::Editors_OPenFileName, 1},
        {"/d/X.kmz", 1, 15, FileReader::CADtoKML_OpenFileKML, 2},
        {"/d/X.lun", 1, 16, FileReader::VeBDLun_OpenFileName, 4},
        {"/d/CK_1.hh", 1, 17, FileReader::VeBDLun_OpenFolderName, 4},
        {"/d/CK_1.OXY", 1, 18, FileReader::VeCDN_OpenFolderName, 3},
        {"/d/X.cdn", 1, 19, FileReader::VeCDN_OpenFileName, 3},
        {"/d/ban.ve/khung", 1, 20, FileReader::Log_LoadFromFile, -1},
    };
    for (const Case& c : cases) {
        // Names the file and page in a failure message, since all rows share the same three
        // checks.
        SCOPED_TRACE(std::string(c.file) + " on page " + std::to_string(c.page));
        const auto a = shell::routeFile(QString::fromUtf8(c.file), allReaders(c.page));
        EXPECT_EQ(a.rule, c.rule);
        // Compared by name so that a failure prints the readers' names instead of bare enum
        // values.
        EXPECT_STREQ(shell::fileReaderName(a.reader), shell::fileReaderName(c.reader));
        EXPECT_EQ(a.page, c.toPage);
    }
}

TEST(Dispatch, MissingReadersFallThroughToLaterRules)
{
    // Pages not built yet have no readers: their files open as text.
    std::set<FileReader> present{FileReader::Log_LoadFromFile, FileReader::Coordinate_LoadToadoAll};
    DispatchContext c = allReaders(3);
    // Captures the set by reference, so each later insert or clear changes the routing without a
    // new context. The steps below therefore depend on their order.
    c.hasReader = [&](FileReader r) { return present.count(r) > 0; };
    EXPECT_EQ(shell::routeFile(QStringLiteral("/d/X.mb"), c).reader, FileReader::Log_LoadFromFile);
    // ".con" without the profile page goes to the coordinate page even with X.prn beside it.
    EXPECT_EQ(shell::routeFile(QStringLiteral("/d/with/X.con"), c).reader, FileReader::Coordinate_LoadToadoAll);
    // ".xyh" never falls through: without any of its readers nothing opens.
    const auto xyh = shell::routeFile(QStringLiteral("/d/X.xyh"), c);
    // The rule still claims the file though it has no reader to give, unlike the last case of this
    // test, where no rule applies and the number is 0.
    EXPECT_EQ(xyh.rule, 6);
    EXPECT_EQ(xyh.reader, FileReader::None);
    // ".vel" on page 8 without the GNSS form goes to the plane page when present.
    present.insert(FileReader::APNET_VeluoiLoad);
    // Page 8 is where rule 2 would take a ".vel" file; its reader is not in the set, so rule 3
    // gets its turn.
    c.currentPage = 8;
    EXPECT_EQ(shell::routeFile(QStringLiteral("/d/X.vel"), c).reader, FileReader::APNET_VeluoiLoad);
    // A DXF opens in the conversion page when it exists, else as a drawing.
    present.insert(FileReader::Drawing_OpenFile);
    const auto dxf = shell::routeFile(QStringLiteral("/d/X.dxf"), c);
    EXPECT_EQ(dxf.reader, FileReader::Drawing_OpenFile);
    EXPECT_EQ(dxf.page, 2);
    EXPECT_TRUE(dxf.createMainDrawing);
    present.insert(FileReader::ChangeCoordinate_LoadFileDxf);
    // The drawing reader is still in the set, so this shows that the conversion page comes first,
    // and that upper case in the extension makes no difference.
    EXPECT_EQ(shell::routeFile(QStringLiteral("/d/X.DXF"), c).reader, FileReader::ChangeCoordinate_LoadFileDxf);
    // Takes away the text reader as well, the last resort of the earlier cases.
    present.clear();
    EXPECT_EQ(shell::routeFile(QStringLiteral("/d/X.txt"), c).rule, 0);
}

TEST(Dispatch, CurrentFileNameAndExtras)
{
    auto a = shell::routeFile(QStringLiteral("/d/a.b/X.vel"), allReaders(3));
    // Only the last extension is replaced; the dot in the folder "a.b" is left alone.
    EXPECT_EQ(a.currentFileName, QStringLiteral("/d/a.b/X.Dwg"));
    a = shell::routeFile(QStringLiteral("/d/X.mb"), allReaders(3));
    EXPECT_EQ(a.currentFileName, QStringLiteral("/d/X.mb"));
    // The extras follow the page as well as the extension: from page 1 an ".xyh" file goes to the
    // conversion page and sets this flag, while on page 5 it stays there and sets the caption flag
    // instead.
    EXPECT_TRUE(shell::routeFile(QStringLiteral("/d/X.xyh"), allReaders(1)).newVN2000WGS84);
    EXPECT_TRUE(shell::routeFile(QStringLiteral("/d/X.xyh"), allReaders(5)).captionCoordinateMia);
    EXPECT_TRUE(shell::routeFile(QStringLiteral("/d/X.zzz"), allReaders(5)).saveHintGhiDuLieu);
    EXPECT_TRUE(shell::routeFile(QStringLiteral("/d/X.dwg"), allReaders(5)).createMainDrawing);
}

TEST(Dispatch, ExtensionDigit)
{
    // A dot before the last slash belongs to a folder and gives no extension.
    EXPECT_EQ(shell::upperExtension(QStringLiteral("/a.b/c")), QString());
    EXPECT_EQ(shell::upperExtension(QStringLiteral("/a/c.dcx3")), QStringLiteral(".DCX3"));
    EXPECT_EQ(shell::trailingDigit(QStringLiteral(".DC3")), 3);
    // 0 is a result in its own right, given here for a closing F; -1 means there is no digit, as
    // with ".DC", which ends too early, and ".SLK", whose last letter does not count.
    EXPECT_EQ(shell::trailingDigit(QStringLiteral(".DCF")), 0);
    EXPECT_EQ(shell::trailingDigit(QStringLiteral(".DC")), -1);
    EXPECT_EQ(shell::trailingDigit(QStringLiteral(".SLK")), -1);
}

TEST(Dispatch, CommandLine)
{
    QString token;
    // Leading blanks are skipped and the quotes dropped, but the space inside them stays in the
    // token. The rest is returned with its own leading space, ready for the next call.
    EXPECT_EQ(shell::NextCommandLineToken(QStringLiteral("  \"C:\\Pro gram\\b.exe\" C:\\My Data\\A.mb"), &token),
              QStringLiteral(" C:\\My Data\\A.mb"));
    EXPECT_EQ(token, QStringLiteral("C:\\Pro gram\\b.exe"));
    // An empty pair of quotes adds nothing and does not end the token, so "x" is read up to the
    // space.
    EXPECT_EQ(shell::NextCommandLineToken(QStringLiteral("\"\"x y"), &token), QStringLiteral(" y"));
    EXPECT_EQ(token, QStringLiteral("x"));

    // Only the full path with its space exists, so a result can be right only if the pieces were
    // put together properly.
    const auto exists = [](const QString& p) { return p == QLatin1String("/My Data/A.mb"); };
    // An unquoted path arrives split at its space; the two arguments are joined again with a
    // single space.
    EXPECT_EQ(shell::commandLineFileName({QStringLiteral("/My"), QStringLiteral("Data/A.mb")}, exists),
              QStringLiteral("/My Data/A.mb"));
    EXPECT_EQ(shell::commandLineFileName({QStringLiteral("\"/My Data/A.mb\"")}, exists), QStringLiteral("/My Data/A.mb"));
    // Outer blanks are trimmed while the one inside the path is kept.
    EXPECT_EQ(shell::commandLineFileName({QStringLiteral(" /My Data/A.mb ")}, exists), QStringLiteral("/My Data/A.mb"));
    EXPECT_EQ(shell::commandLineFileName({}, exists), QString());
}
