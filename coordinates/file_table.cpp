/*
 * Keeps two replaceable sets of functions, one that reads and writes files and one that talks to
 * the page, plus the values behind the default page functions. Each is a function-local static,
 * built on the first call and handed out by reference, so an entry is installed by assigning to
 * it. What the default page functions store goes into pageValues(), and the resets assign over the
 * same objects, so references to them stay valid.
 */
#include "coordinates/file_table.h"

#include "common/names.h"
#include "coordinates/side_settings.h"
#include "platform/core/errors.h"

namespace coordinates {
namespace {

CoordinateFiles unfilled()
{
    using platform::Failure;
    CoordinateFiles f;
    // The readers spell out their bool result because a lambda that only throws would deduce void,
    // which std::function<bool(...)> does not accept.
    const auto read2 = [](GridModel&, GridModel&, const QString& p) -> bool { throw Failure(cannotReadText(p)); };
    const auto write2 = [](GridModel&, GridModel&, const QString& p) { throw Failure(cannotWriteText(p)); };
    const auto read1 = [](GridModel&, const QString& p) -> bool { throw Failure(cannotReadText(p)); };
    const auto write1 = [](GridModel&, const QString& p) { throw Failure(cannotWriteText(p)); };
    f.LoadFiletoadodiemmia = read2;
    f.LoadFiletoadodiemmiaK = read2;
    // Answers false, the sign for a file that is not this reader's, where the other entries throw.
    f.LoadFiletoadodiemmiaNen = [](GridModel&, GridModel&, const QString&) { return false; };
    f.SaveFiletoadodiemmia = write2;
    f.LoadFiletoadodinh = read2;
    f.SaveFiletoadodinh = write2;
    f.LoadFileNenTDCvaCTD = read1;
    f.SaveFiletinhchuyentoado = write1;
    f.Ghiteptoadocuc = write1;
    f.LoadFileTDTN = [](TStakeGrids&, const QString& p) -> bool { throw Failure(cannotReadText(p)); };
    f.SaveFileTDTN = [](TStakeGrids&, const QString& p) { throw Failure(cannotWriteText(p)); };
    f.LoadFieldFile = [](const QString& p) -> QString { throw Failure(cannotReadText(p)); };
    f.LoadFileXLS = [](const QString& p) -> bool { throw Failure(cannotReadText(p)); };
    f.SaveFileXLS = [](const QString& p) { throw Failure(cannotWriteText(p)); };
    return f;
}

} // namespace

CoordinateFiles& coordinateFiles()
{
    static CoordinateFiles table = unfilled();
    return table;
}

void resetCoordinateFiles() { coordinateFiles() = unfilled(); }

PageValues& pageValues()
{
    static PageValues values;
    return values;
}

namespace {
CoordinatePageHooks defaultHooks()
{
    CoordinatePageHooks h;
    h.caption = [] { return pageValues().caption; };
    h.setCaption = [](const QString& c) { pageValues().caption = c; };
    h.setHeightsMode = [](int v) { pageValues().heightsMode = v; };
    h.setAngleFormat = [](int v) { pageValues().angleFormat = v; };
    h.setVerticalCircle = [](int v) { pageValues().verticalCircle = v; };
    // The reference result must be written out: a deduced one would be a copy, not the stored
    // columns.
    h.columns = []() -> ObservationColumns& { return pageValues().columns; };
    h.loadSideRoles = [](const QString& ini, ColumnRoles& roles) {
        // Only the roles reach the caller; whatever LoadIniF puts in scratch is dropped on return.
        SideSettings scratch;
        return LoadIniF(ini, scratch, roles);
    };
    h.chooseKnownPointFile = [](const QString&, const QString&, const QString&) { return pageValues().knownPointFile; };
    h.showLayoutForm = [] { ++pageValues().layoutFormShown; };
    h.setFileName = [](const QString& f) { pageValues().fileName = f; };
    return h;
}
} // namespace

CoordinatePageHooks& coordinatePage()
{
    static CoordinatePageHooks hooks = defaultHooks();
    return hooks;
}

void resetCoordinatePage()
{
    coordinatePage() = defaultHooks();
    pageValues() = PageValues();
}

QString cannotReadText(const QString& path)
{
    return QStringLiteral("Chương trình chưa đọc được định dạng: ") + PathExt(path);
}

QString cannotWriteText(const QString& path)
{
    return QStringLiteral("Chương trình chưa ghi được định dạng: ") + PathExt(path);
}

} // namespace coordinates
