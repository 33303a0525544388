#pragma once
// Files of road-design packages read into the profile page's document:
//   alignment report   "PI", "TS", "SPI", "SC", "PC", "CC", "PT", "DELTA",
//                      "RADIUS" lines; the vertex file ".tdd" is written beside
//                      it ("TOA DO DINH", start chainage and spacing, "DD",
//                      vertex lines, "DC")
//   SoftDesk section listing ".prn"   stations and "Existing" sections of
//                      offset / elevation / description points
//   SoftDesk station-offset ".prn"    one stake per point: station with "+",
//                      offset, elevation, description
// All are foreign free-layout text, split by the column rule.
//
// The values of the conversion dialog ("Tỉa điểm theo", the two thinning
// tolerances, the decimals, the curve table, the first vertex number) and of
// the stake-name choice live for the whole run; the dialogs set them. The
// tolerances start at the dialog's own defaults, so a listing named on the
// command line is thinned as one opened from the dialog.

#include "profile/editor/profile_document.h"

#include "common/a_string_list.h"

namespace profile {

// "Chuyển đổi số liệu" dialog values (DTSSDK).
struct TDTSSDKValues {
    bool thin = true;        // RB2 "Tỉa điểm theo"; false: RB1 "Lấy toàn bộ điểm"
    double KcTiaSD = 5;      // Edit3 "Khoảng cách tỉa điểm trắc ngang" (m)
    double CcTiaSD = 0.3;    // Edit1 "Chênh cao tỉa điểm trắc ngang" (m)
    int SoThapPhanSD = 2;    // Edit5 "Ghi kết quả chuyển đổi, sau dấu phẩy"
    bool showCurves = false; // sCheckBox1 "Thể hiện bảng yếu tố cong"
    int firstVertex = 1;     // "Đánh số thứ tự đỉnh đầu tiên"
};
// Stake-name choice of the station-offset listing (LuachonTD).
struct TLuachonTDValues {
    bool byOrder = true;     // RB1 "Ghi tên điểm theo thứ tự"; false: RB2 by description
};

// The run's values and counters.
TDTSSDKValues& DTSSDKValues();
TLuachonTDValues& LuachonTDValues();
// The vertex counter of the alignment reports: vertices read later continue
// the numbering until the dialog sets the first number again.
int& DemDinhSD();
// The running stake number of the chainage names.
int& DemTenCoc();
// Confirms the dialog: its values taken, the vertex counter restarted.
void ConfirmDTSSDK(const TDTSSDKValues& values);

// A stake name from a chainage (m): "KM" and the kilometre at a whole
// kilometre (the running number restarts), "H" and the hectometre's last
// digit at a whole hundred metres, else the next running number.
QString GetTenCoc(double x);
// A station text: the first "+" removed, read as a number; 0 when none.
double GetLytrinhSD(const QString& text);
// The vertex angle of a deflection "D-M-S": 180° minus it, in whole degrees,
// whole minutes and seconds. False, and D, M and S left alone, when the text
// is no such angle: a part negative, degrees beyond 360, minutes or seconds
// beyond 60.
bool GetGocDinh(const QString& text, int* D, int* M, double* S);
// "P" (right) or "T" (left) at a vertex between two plane points (X north).
QString GetHuongRe(double Xp, double Yp, double Xv, double Yv, double Xn, double Yn);
// x written with n decimals and read back.
double RoundDecimals(int n, double x);

// One line of the vertex file ".tdd": a point's name and the texts of its X
// and Y and, for a vertex, of its radius and transition length.
struct TddLine {
    QString name, X, Y, R, L;
};
// Writes the vertex file the coordinate page and the centre-line tools read:
// "TOA DO DINH", the start chainage with the stake spacing "20", the start
// point, the vertices (name, X, Y, radius, transition), the end point; tab
// separated, in the legacy code page. platform::Failure when it cannot be
// written.
void SaveToFileTDD(const QString& fileName, const QString& startChainage, const TddLine& start,
                   const std::vector<TddLine>& vertices, const TddLine& end);

// Reads an alignment report and writes its vertex file (the report's base +
// ".tdd"). With Iactive 0 the curve grid is filled and the stakes of the
// document are renamed by chainage and get the curves of their vertices.
// A report with fewer than two "PI" lines has no end point: platform::Failure
// naming it, and no ".tdd". False when the report does not exist.
bool GetYtcSD(ProfileDocument& d, const QString& fName, int Iactive);

// The SoftDesk section listing into the fresh document (heights, individual
// distances, thinned when the dialog says so). Sections without left, right
// or centre points are reported; an alignment report ".con" beside the
// listing is read with GetYtcSD. False when the listing does not exist.
bool LoadFileSoftDesk(ProfileDocument& d, const QString& fName, ReadFaults* faults);
// The SoftDesk station-offset listing into the fresh document's profile.
bool LoadFileSoftOS(ProfileDocument& d, const QString& fName, ReadFaults* faults);
// ---- The extended SoftDesk pair ".dpf" + ".prn" (cumulative distances).
// Writes the pair from the stake records, N decimals; platform::Failure
// naming the profile file when it cannot be written.
void SaveToFileSDMR(ProfileDocument& d, const QString& fName, const QString& fName1, int N = 2);
// The export's targets: the height document's base + "_S.dpf" and "_S.prn".
QStringList SDMRTargets(const ProfileDocument& d);
// Reads the pair into the fresh document. Stakes out of chainage order ask
// whether to sort them; a "No" shows the profile file at those lines once the
// read is over (faults with the re-read code 73). False when a file is missing.
bool LoadFileSDMR(ProfileDocument& d, const QString& fName, const QString& fName1, ReadFaults* faults);

// ---- The LTEC pair ".dpf" + ".ltec" (cumulative distances), read only.
// Stakes out of order ask as the extended SoftDesk reader does; suspicious
// section lines (a first point right of the centre, an offset of 1000 m or
// more) are faults shown once the read is over, code 73.
bool LoadFileLTec(ProfileDocument& d, const QString& fName, const QString& fName1, ReadFaults* faults);

// True when the first non-blank line's first column is "Project" (a SoftDesk
// listing handed over as ".prn").
bool IsSoftDeskListing(const QString& fName);

} // namespace profile
