#pragma once
// Cross-section field books: the height sections of the profile document
// booked back as a surveyor measures them (measured layout 1 "K/C lẻ, chênh
// cao lẻ" or 2 "K/C dồn, chênh cao dồn"), then written by kind:
//   1, 2  the 3.22 measured file ".dc1"/".dc2" with its profile table ".dpf"
//   3     check sheets in layout 1: "<base>TD.xle" (stakes, legacy code page)
//         and "<base>TN.xle" (sections, UTF-16 LE with byte-order mark)
//   4     the same in layout 2, the TN sheet as the bilingual inspection sheet
//   5     the same, the TN sheet as the Vietnamese field book "SỔ ĐO TRẮC NGANG"
// <base> is the name given without its last extension. The sheets are tab
// separated; both are built whole before either is written.
//
// Lengths and heights in metres. `d` below is the section decimals
// (profile_drawing::SoThapPhanTDTN unless told).

#include "profile/editor/profile_document.h"

#include <QString>
#include <QStringList>

namespace profile {

struct FieldBookOptions {
    // Write the outputs from converted rows but give the document its own
    // measured rows, layout and entry back afterwards.
    bool keepMeasured = false;
    int decimals = -1; // -1: SoThapPhanTDTN
    int year = 0;      // of the field book's date line; 0: this year
};

// Converts every stake's height rows into measured rows of the kind's layout
// and writes the kind's output from `fName`. Unless keepMeasured, the
// converted rows replace the document's measured rows and the page is left in
// measured entry of that layout. False, with nothing done, when the profile
// grid holds no data. A side whose booked points and heights differ in number
// raises platform::Failure with the side's message, the profile grid's current
// row on the stake and nothing written; write failures raise as the writers do.
bool SaveDCFtoDCx(ProfileDocument& d, const QString& fName, int Id, const FieldBookOptions& o = {});

// True when the conversion of kind `Id` would replace measured data the
// document holds (rows with any cell after "TT") by something else.
bool MeasuredDataWouldBeReplaced(const ProfileDocument& d, int Id, int decimals = -1);

// The files kind `Id` writes from `fName`: ".dc<Id>" and ".dpf", or the TD
// and TN sheets.
QStringList FieldBookTargets(const QString& fName, int Id);
// "<base>TN.xle".
QString TNSheetName(const QString& fName);

// The chainage label K + "+" + M of a stake: whole kilometres, then the metres
// with `d` decimals and three whole digits. The chainage is rounded first, so
// 999.999 at d = 2 is "1+000.00"; 1250.5 gives "1+250.50"; a negative
// chainage is led by "-".
QString FieldBookChainage(double lt, int d);

// The spreadsheet program that opens a TN sheet: the setting
// "SpreadsheetProgram" when it names a program that is there, else LibreOffice
// Calc on PATH ("localc", or "libreoffice"/"soffice" with "--calc"). Empty
// `program` when there is none. The sheet goes after `arguments`.
struct SpreadsheetProgram {
    QString program;
    QStringList arguments;
};
SpreadsheetProgram GetExcelPath();

} // namespace profile
