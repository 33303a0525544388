#pragma once
// The RINEX time-shift and header tool: observation and navigation files of
// one folder rewritten into its subfolder "CHTIME" with their dates moved to
// another year (month and day kept), the GPS week and leap seconds of that
// year, and, in observation headers, a corrected station name and antenna
// height. Files are streamed line by line; the inputs are never written.

#include <QString>
#include <QStringList>

#include <vector>

namespace gnss_rinex {

enum class RinexKind { None, Observation, Navigation };

// By the extension: ".yyO"/".yyo" or ".OBS" observation, ".yyN"/".yyn" or
// ".NAV" navigation (the last two in any case).
RinexKind RinexFileKind(const QString& fileName);

// Leap seconds between GPS time and UTC in force on 1 January of `year`.
int LeapSeconds(int year);
// Whole weeks from the GPS epoch (6 January 1980) to the day.
int GpsWeek(int day, int month, int year);

// What an observation header says.
struct TRinexHeader {
    QString station;        // MARKER NAME
    QString receiverType, receiverNumber, antenna, antennaHeight;
    int year = 0, month = 0, day = 0; // TIME OF FIRST OBS (0 when none)
    bool hasStation = false;
};
// ReadAngten: the header fields of an observation file; `stopAtTime` ends
// the reading at the time line without taking the date (a first date is
// already known).
TRinexHeader ReadAngten(const QString& fileName, bool stopAtTime = false);

// A user's corrections of one observation file's header.
struct TRinexEdit {
    bool edited = false;
    QString station;       // written as the 60-character MARKER NAME field
    QString antennaHeight; // written as the first F14.4 field of ANTENNA: DELTA H/E/N
};
// Empty when the edit fits the RINEX fields; else the message that refuses it.
QString CheckEdit(const TRinexEdit& edit);

struct TRinexTarget {
    int year = 0;  // dates are changed only for a four-digit year
    int week = 0;
    int leap = 0;
};

// The name in the output folder: the base name, ".", the target year's last
// two digits and "o" or "n" for the ".yyO"/".yyN" forms; else unchanged.
QString OutputName(const QString& fileName, int targetYear);

// File11o / File11n: `in` rewritten to `out` (through a temporary name).
// Returns the number of lines read; a failure raises platform::Failure.
qint64 File11o(const QString& in, const QString& out, const TRinexTarget& target, const TRinexEdit& edit);
qint64 File11n(const QString& in, const QString& out, const TRinexTarget& target);

// One grid row of the tool: an observation file and its header.
struct TRinexRow {
    QString file; // the file name (no folder)
    TRinexHeader header;
    TRinexEdit edit;
};

struct TRinexRun {
    QString outputFolder;
    QStringList memo; // one line per rewritten file
    int count = 0;
};

// Prosess: every file of `files` (full names) that an observation row names
// is rewritten into folder/CHTIME. `yearText` is the year box; the week is
// that of the first observation's day and month in the target year. Nothing
// is written when CHTIME cannot be made or an edit does not fit
// (platform::Failure).
TRinexRun Prosess(const QString& folder, const QStringList& files, const std::vector<TRinexRow>& rows, const QString& yearText,
                  int firstMonth, int firstDay);

// Addlist: the RINEX files of a folder (full names, sorted by name).
QStringList RinexFilesOf(const QString& folder);

// The year the box proposes for a first observation in `year`: six years
// earlier when the year is after 1985; 0 for no proposal.
int ProposedYear(int year);

} // namespace gnss_rinex
