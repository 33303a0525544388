// The RINEX tool over any bytes as an observation and as a navigation file:
// the header read, then both rewritten to another year with a station name
// and antenna height; never a crash or a hang, and a refused file refused by
// its message.
#include "fuzz_support.h"

#include "gnss/import/rinex/rinex_shift.h"

#include "platform/core/errors.h"

#include <QFile>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz_support::ensureApplication();
    const QString obs = fuzz_support::inputFile(data, size, QStringLiteral("site0010.21o"));
    const QString nav = fuzz_support::inputFile(data, size, QStringLiteral("site0010.21n"));
    gnss_rinex::ReadAngten(obs);
    gnss_rinex::ReadAngten(obs, true);
    const gnss_rinex::TRinexTarget target{2024, gnss_rinex::GpsWeek(1, 1, 2024), gnss_rinex::LeapSeconds(2024)};
    gnss_rinex::TRinexEdit edit;
    edit.edited = true;
    edit.station = QStringLiteral("TRAM 01");
    edit.antennaHeight = QStringLiteral("1.5230");
    try {
        gnss_rinex::File11o(obs, obs + QStringLiteral(".out"), target, edit);
    } catch (const platform::Failure&) {
    }
    try {
        gnss_rinex::File11n(nav, nav + QStringLiteral(".out"), target);
    } catch (const platform::Failure&) {
    }
    QFile::remove(obs + QStringLiteral(".out"));
    QFile::remove(nav + QStringLiteral(".out"));
    return 0;
}
