#pragma once
// Stakes given by chainage: a chainage list ".sta" (one chainage a line) or
// the stake block of a profile table ".dpf" (name, chainage, height), each
// chainage positioned on the route element that holds it. The chainages are
// sorted first; those before the route's start or past its end are reported
// and left out of the stakes.

#include "route/setup/route_records.h"
#include "route/setup/route_stakes.h"

#include <QString>
#include <QStringList>

#include <vector>

class QIODevice;

namespace route_setup {

struct ChainageStake {
    QString Ten;
    double Lt = 0, h = 0;
};

// The stake block of a profile table: lines of at least three columns
// (name, chainage, height) from the first; from the third line on a line of
// fewer than two columns ends the block. Lines whose chainage or height is
// no number are left.
std::vector<ChainageStake> ParseDpfStakes(const QStringList& lines);
// The same of a whole text, its lines walked as views of it (cut at CR LF,
// LF or CR, as a chainage file is read).
std::vector<ChainageStake> ParseDpfStakes(QStringView text);

// Reads `path` by its extension (".dpf" or ".sta", any case); false when it
// cannot be read or is neither; `heights` set for a ".dpf".
bool LoadChainageFile(const QString& path, std::vector<ChainageStake>* out, bool* heights);

// The same from `in` (a device that seeks: read twice, from its start), as
// the stake block of a ".dpf" when `heights`, else as a ".sta"; `block`
// bytes read at a time, the text decoded as it is read.
bool ReadChainageLines(QIODevice& in, bool heights, std::vector<ChainageStake>* out, qsizetype block = 1 << 18);

// The rows of a chainage file as stakes not yet staked (each its chainage,
// height and name alone), read as LoadChainageFile and ReadChainageLines
// read them.
bool LoadChainageStakes(const QString& path, StakeList* out, bool* heights);
bool ReadChainageStakes(QIODevice& in, bool heights, StakeList* out, qsizetype block = 1 << 18);

// The stakes of `chainages` on `route`, in ascending chainage (equal
// chainages once); the chainages off the route go to `outside`.
StakeList TinhtoadochitietLoadiem(const AlineList& route, const StakeGeometry& g, std::vector<ChainageStake> chainages,
                                  std::vector<double>* outside);
// The same of rows read by LoadChainageStakes, each stake made in the place
// of its row.
StakeList TinhtoadochitietLoadiem(const AlineList& route, const StakeGeometry& g, StakeList rows,
                                  std::vector<double>* outside);

} // namespace route_setup
