#pragma once
// Horizontal displacement of monitoring points: the coordinate table (a name
// and an X, Y pair per cycle, in metres, X north and Y east), the ".cdn" file
// with its ".ini" side file, the folder of cycle coordinate files "CK_n.OXY",
// the data list, the displacement report and the vector diagrams. No widgets.

#include "monitoring/name_list.h"
#include "platform/grid/grid_model.h"

#include <QString>
#include <QStringList>
#include <QStringView>
#include <initializer_list>
#include <vector>

namespace platform::cad {
class CadDocument;
}

namespace monitoring {

// A point without a coordinate in a cycle.
inline constexpr double kNoCoord = -99999999.0;

// The cycles' names as the three cycle boxes list them, in order.
using CycleList = NameList;

inline const QString kDefaultDisplacementTitle = QStringLiteral("LƯỚI QUAN TRẮC CHUYỂN DỊCH NGANG CÔNG TRÌNH");

struct DisplacementDocument {
    DisplacementDocument();
    // Two heading rows ("Chu kỳ n" over "X(m)", "Y(m)"); column 0 "STT",
    // column 1 "Tên điểm "; a pair of columns per cycle from column 2.
    platform::GridModel GridTD;
    QString Etct = kDefaultDisplacementTitle;
    QString sEdit1 = QStringLiteral("0.2");   // "Tỷ lệ : 1/": 1 cm of chart shows 10·s mm
    QString sEdit2 = QStringLiteral("2");     // "Cỡ chữ (mm)"
    QString sEdit3 = QStringLiteral("2");     // "Ô lưới" (mm)
    QString sEdit1Hint = QStringLiteral("2 mm thực địa ứng với 1cm trên bản vẽ");
    CycleList cycles;                         // the items of the three cycle boxes
    QString CBoxCkcs, CBoxCKi, CBoxCKJ;       // base cycle, cycle i, cycle i - 1
    QString filename;
    double dMax = 0;                          // largest displacement component (mm)

    void clear();                             // empties the data cells, forgets the name
};

struct Tdatcdn {
    QString Ten;
    int Id = -1;               // position of the first cycle with an X; -1 none
    int Ic = 0;                // cycles with an X
    std::vector<double> X, Y;  // metres per column pair, or kNoCoord
    std::vector<int> cK;       // cycle number per column pair
};

// Heads the pair at column `c` (even) as cycle `number`.
void SetPairHeader(platform::GridModel& g, int c, const QString& number);
// The cycle boxes' usual choices: base the first, i the third and i - 1 the
// second (with two cycles: i the second, i - 1 the first).
void SelectCycles(DisplacementDocument& d);

// Reads ".cdn" text into the table (after clear()). A header line of cycle
// words ("CK 1 CK 2 ...") numbers the pairs; "NO" is an empty cell.
void LoadCdnText(DisplacementDocument& d, const QString& text);
bool LoadCdnFile(DisplacementDocument& d, const QString& path, QString* error = nullptr);
QStringList CdnSaveLines(const DisplacementDocument& d);
// The same lines as the file's text, each ended by CR LF, made in one string.
QString CdnSaveText(const DisplacementDocument& d);
// Writes the ".cdn" and its ".ini"; false with the reason.
bool SaveCdnFile(DisplacementDocument& d, const QString& path, QString* error = nullptr);
QString IniFileOf(const QString& path);
void LoadIniText(DisplacementDocument& d, const QString& text);
QString IniText(const DisplacementDocument& d);

// Reads the "*.oxy" files under `folder` in cycle order; false when none
// holds a cycle line (the table is then untouched).
bool ReadOxyFolder(DisplacementDocument& d, const QString& folder);

// The data list from the table, every named row (blank rows are passed
// over). Raises platform::Failure on a coordinate that is not a number.
std::vector<Tdatcdn> GetValues(const DisplacementDocument& d);
// The largest |dX| or |dY| in mm from each point's first cycle.
double GetdMax(const std::vector<Tdatcdn>& list);
// The scale and grid cell for dMax; the hint and cell for the scale text.
void SetTyle(DisplacementDocument& d);
void ScaleChanged(DisplacementDocument& d);

// The report's name: data file without extension + "_CK-i voi CK-b va j.rtf".
QString ReportFileName(const DisplacementDocument& d);
// The report (RTF lines). Raises platform::Failure when the chosen cycles are
// not in the table or not in the order base <= i - 1 < i.
QStringList SaveKQLines(const DisplacementDocument& d, const std::vector<Tdatcdn>& list);
// The report written to ReportFileName(d); false with the reason.
bool WriteReport(const DisplacementDocument& d, const std::vector<Tdatcdn>& list, QString* path, QString* error = nullptr);

// The vector diagrams, one per point, below one another. A list whose
// diagrams make more than kMaxDisplacementChartEntities objects (about
// DisplacementChartEntities) is refused (platform::Failure) before anything
// is drawn.
void MakeLayers(platform::cad::CadDocument& cad);
inline constexpr size_t kMaxDisplacementChartEntities = 1'500'000;
size_t DisplacementChartEntities(const DisplacementDocument& d, const std::vector<Tdatcdn>& list);
void DrawVectors(platform::cad::CadDocument& cad, const DisplacementDocument& d, const std::vector<Tdatcdn>& list);

} // namespace monitoring
