#pragma once
// The interpolation run's output: the profile table ".dpf", the section
// height table ".dcf", the centreline and section point coordinate lists
// ".tdt" and ".tdcn" and the chainage list ".sta", built from the stakes once
// their heights are known; the older tables kept as ".bak", ".bak1" and
// ".bak2" before they are rewritten.

#include "route/setup/route_records.h"
#include "route/setup/setup_settings.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace route_setup {

// v with exactly k decimals ("-" only for a value that is not 0 at k decimals).
QString FixedText(double v, int k);
// The most compact text of v with at most 15 significant digits (1200, 1234.5).
QString GeneralText(double v);

// Removes repeated section points of a stake: per side, a point whose
// height equals an inner point's to the millimetre no more than 0.05 m
// beyond it, passes repeated until none goes.
void LoaiBotdiemTN(TTD& st);
// Rebuilds the individual distances dst, dsp from the offsets st, sp.
void ChuyenDonthanhLe(TTD& st);

// The thinned points of one side, from the individual distances d, heights
// h and codes c in increasing offset, the centre height hc, the plan
// threshold Tp and the height threshold Th: the lines "D\th\tcode" with k
// decimals, D the distance from the point written before. The outermost
// point always; a point that rises or falls by Th or more from the point
// before it; one Tp or more from the last written point, Tp + 1 next to the
// outermost one.
QStringList ThinSide(const std::vector<double>& d, const std::vector<double>& h, const QStringList& c, double hc, double Tp,
                     double Th, int k);

// The lines of the chainage list: every stake's chainage, general form.
QStringList StaLines(const StakeList& stakes);
// Reads a chainage list: a line holding one number gives one chainage;
// blank lines, lines of more columns and lines that are no number are left.
std::vector<double> ParseSta(const QStringList& lines);
// The same of a whole text, its lines walked as views of it (cut at CR LF,
// LF or CR, as a chainage file is read).
std::vector<double> ParseSta(QStringView text);
// The chainage of one line of a chainage list, as ParseSta takes it; false
// for a line it leaves.
bool StaValue(QStringView line, double* v);

// What one run writes.
struct InterpolationOutput {
    QStringList dpf, dcf, tdt, tdcn, sta;
    int profileStakes = 0;    // stakes in the profile table
    int sectionStakes = 0;    // stakes in the height table
};

// Builds the files from stakes whose heights are known (CheckTD). In
// terrain-model mode (RGRkieuDL 0) repeated points are removed from the
// stakes; every written stake gets its individual distances rebuilt.
InterpolationOutput BuildInterpolationOutput(StakeList& stakes, CurveTable& curves, const RouteSettings& s);

// Keeps an existing `path` before it is rewritten: as path + ".bak" when
// there is none, else ".bak1" when there is none, else ".bak2" (an older
// ".bak2" removed first). False with the reason when a step fails; `path`
// is then still in place and must not be written.
bool BackUpOlder(const QString& path, QString* error);

// Writes `lines` to `path` (legacy code page, CR LF) through a temporary
// file; false with the reason.
bool WriteLines(const QStringList& lines, const QString& path, QString* error);

// The files of one run on base B (B + ".dpf", ...): the tables after their
// backups, the coordinate lists when `coordinates`, the chainage list when
// `chainageList`. Every file is tried; the paths written go to `written`,
// one message per failure to `errors`.
void WriteInterpolationFiles(const InterpolationOutput& out, const QString& base, bool coordinates, bool chainageList,
                             QStringList* written, QStringList* errors);

} // namespace route_setup
