#pragma once
// The coordinate page's readers and writers of project files, by the names
// the page calls them. Each entry is replaceable: the file formats of the
// staff-point, apex, traverse and polar, stake, field and workbook files fill
// their entries; an entry nobody filled says plainly that the format cannot
// be read or written yet (platform::Failure), never a silent no-op.

#include "coordinates/column_layout.h"
#include "coordinates/stake_list.h"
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
    // Stakes: the stake grid with its entry grids, path. Any stake file by
    // its extension; the save writes ".dcfx" or ".opex".
    std::function<bool(TStakeGrids&, const QString&)> LoadFileTDTN;
    std::function<void(TStakeGrids&, const QString&)> SaveFileTDTN;
    // A total-station field file converted into a staff-point file beside
    // it; the converted file's path.
    std::function<QString(const QString&)> LoadFieldFile;
    // Excel workbooks.
    std::function<bool(const QString&)> LoadFileXLS;
    std::function<void(const QString&)> SaveFileXLS;
};

// What the staff-point, polar and traverse readers set or ask of the page
// besides its grids. The page installs its own (its layout tab, its radio
// groups, its layout form, its open dialog); the defaults keep the values in
// `PageValues`, so the readers run headless.
struct CoordinatePageHooks {
    std::function<QString()> caption;                   // the layout tab's caption
    std::function<void(const QString&)> setCaption;
    std::function<void(int)> setHeightsMode;            // RadioGroup22 item
    std::function<void(int)> setAngleFormat;            // RGNhapgoc item
    std::function<void(int)> setVerticalCircle;         // RGBddung item
    std::function<ObservationColumns&()> columns;       // the layout form's model
    // Role positions from a project's side settings file; false when none.
    std::function<bool(const QString& iniName, ColumnRoles& roles)> loadSideRoles;
    // The open dialog for a separate known-point file; empty when cancelled.
    std::function<QString(const QString& title, const QString& ext, const QString& filter)> chooseKnownPointFile;
    std::function<void()> showLayoutForm;
    std::function<void(const QString&)> setFileName;    // the page's current staff-point file
};
struct PageValues {
    QString caption;
    int heightsMode = -1, angleFormat = -1, verticalCircle = -1;
    ObservationColumns columns;
    int layoutFormShown = 0;
    QString fileName;
    QString knownPointFile; // what the default dialog answers
};
CoordinatePageHooks& coordinatePage();
PageValues& pageValues();
// Puts back the default hooks and fresh values (tests).
void resetCoordinatePage();

// The program's table; unfilled entries fail with the texts below.
CoordinateFiles& coordinateFiles();
// Puts back the unfilled table (tests).
void resetCoordinateFiles();

// "Chương trình chưa đọc được định dạng: " / "... chưa ghi được ..." + the extension.
QString cannotReadText(const QString& path);
QString cannotWriteText(const QString& path);

} // namespace coordinates
