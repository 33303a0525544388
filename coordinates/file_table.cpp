#include "coordinates/file_table.h"

#include "common/names.h"
#include "platform/core/errors.h"

namespace coordinates {
namespace {

CoordinateFiles unfilled()
{
    using platform::Failure;
    CoordinateFiles f;
    const auto read2 = [](GridModel&, GridModel&, const QString& p) -> bool { throw Failure(cannotReadText(p)); };
    const auto write2 = [](GridModel&, GridModel&, const QString& p) { throw Failure(cannotWriteText(p)); };
    const auto read1 = [](GridModel&, const QString& p) -> bool { throw Failure(cannotReadText(p)); };
    const auto write1 = [](GridModel&, const QString& p) { throw Failure(cannotWriteText(p)); };
    f.LoadFiletoadodiemmia = read2;
    f.LoadFiletoadodiemmiaK = read2;
    f.LoadFiletoadodiemmiaNen = [](GridModel&, GridModel&, const QString&) { return false; };
    f.SaveFiletoadodiemmia = write2;
    f.LoadFiletoadodinh = read2;
    f.SaveFiletoadodinh = write2;
    f.LoadFileNenTDCvaCTD = read1;
    f.SaveFiletinhchuyentoado = write1;
    f.Ghiteptoadocuc = write1;
    f.LoadFileTDTN = read1;
    f.SaveFileTDTN = write1;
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

QString cannotReadText(const QString& path)
{
    return QStringLiteral("Chương trình chưa đọc được định dạng: ") + PathExt(path);
}

QString cannotWriteText(const QString& path)
{
    return QStringLiteral("Chương trình chưa ghi được định dạng: ") + PathExt(path);
}

} // namespace coordinates
