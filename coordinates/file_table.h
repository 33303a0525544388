#pragma once
// The coordinate page's readers and writers of project files, by the names
// the page calls them. Each entry is replaceable: the file formats of the
// staff-point, apex, traverse and polar, stake, field and workbook files fill
// their entries; an entry nobody filled says plainly that the format cannot
// be read or written yet (platform::Failure), never a silent no-op.

#include "platform/grid/grid_model.h"

#include <QString>
#include <functional>

namespace coordinates {

using platform::GridModel;

struct CoordinateFiles {
    // Staff points: known-point grid, observation grid, path. Readers answer
    // false when the file is not theirs (an older compressed project).
    std::function<bool(GridModel&, GridModel&, const QString&)> LoadFiletoadodiemmia;
    std::function<bool(GridModel&, GridModel&, const QString&)> LoadFiletoadodiemmiaK;
    std::function<bool(GridModel&, GridModel&, const QString&)> LoadFiletoadodiemmiaNen;
    std::function<void(GridModel&, GridModel&, const QString&)> SaveFiletoadodiemmia;
    // Apexes: apex grid, special-chainage grid, path.
    std::function<bool(GridModel&, GridModel&, const QString&)> LoadFiletoadodinh;
    std::function<void(GridModel&, GridModel&, const QString&)> SaveFiletoadodinh;
    // Polar and traverse: the grid, path.
    std::function<bool(GridModel&, const QString&)> LoadFileNenTDCvaCTD;
    std::function<void(GridModel&, const QString&)> SaveFiletinhchuyentoado;
    std::function<void(GridModel&, const QString&)> Ghiteptoadocuc;
    // Stakes: the stake grid, path.
    std::function<bool(GridModel&, const QString&)> LoadFileTDTN;
    std::function<void(GridModel&, const QString&)> SaveFileTDTN;
    // A total-station field file converted into a staff-point file beside
    // it; the converted file's path.
    std::function<QString(const QString&)> LoadFieldFile;
    // Excel workbooks.
    std::function<bool(const QString&)> LoadFileXLS;
    std::function<void(const QString&)> SaveFileXLS;
};

// The program's table; unfilled entries fail with the texts below.
CoordinateFiles& coordinateFiles();
// Puts back the unfilled table (tests).
void resetCoordinateFiles();

// "Chương trình chưa đọc được định dạng: " / "... chưa ghi được ..." + the extension.
QString cannotReadText(const QString& path);
QString cannotWriteText(const QString& path);

} // namespace coordinates
