#pragma once
// The document layer of the profile page without its dialogs: which reader
// takes a file by its extension (one table, whose rows for the formats not
// read yet are empty slots), what Save writes or whether it must ask for a
// name, the Save-as dialog's texts and targets, and the save questions. The
// frame shows the dialogs and questions; everything it decides with lives
// here, so the rules run in tests without a window.
//
// A read fills a new document made like the current one and is swapped in
// only when it succeeds, so a failed read loses nothing.

#include "profile/editor/profile_document.h"

#include <functional>
#include <map>

namespace profile {

// The readers of the page's file family, by the format they read.
enum class ProfileReader {
    Dcfx,        // ".dcfx"
    Dcx,         // ".dcx1".."dcx6"
    DpfDcf,      // ".dpf" with ".dcf" (3.22)
    Dc,          // ".dc1".."dc6" (3.22 measured)
    Compressed,  // compressed older documents
    Xls,         // Excel 97-2003 workbooks
    Ntd,         // NOVA ".ntd"
    Vmc,         // ".vmc"
    Prn,         // levelling tables and SoftDesk listings from the dispatcher
    SoftDesk,    // SoftDesk section ".prn" (and ".con" beside one)
    SoftOS,      // SoftDesk station-offset ".prn"
    Sdmr,        // extended SoftDesk pair ".dpf" + ".prn"
    LTec,        // LTEC pair ".ltec" + ".dpf"
    Xyz,         // point files made into ".dc2" and ".dpf"
};
// A reader: the file into the fresh document; false when it was not there.
using ReaderFn = std::function<bool(ProfileDocument& d, const QString& path, ReadFaults* faults)>;
// The table; formats nobody reads yet have no entry.
std::map<ProfileReader, ReaderFn>& readerTable();
// Fills a slot (a later format's module does it when it is linked).
void setReader(ProfileReader reader, ReaderFn fn);
// The message for a format whose reader is not there yet.
QString notReadYetText(const QString& path);

// Which reader takes `path` dropped on the window or named on the command
// line (extension upper-cased, with its "."), and the entry it opens in.
struct OpenPlan {
    ProfileReader reader = ProfileReader::Dcfx;
    int entry = 0;          // RadioGSLTN: 0 heights, 1 measured
    int layout = 0;         // measured layout number, 0 none
    QString readPath;       // the file the reader is given
    QString heightName;     // FileNameDCF after the read
    QString measuredName;   // FileName after the read (empty: unchanged)
    bool drawing = false;   // a drawing for the section drawing tab
};
OpenPlan PlanLoadFileByExt(const QString& path, const QString& extension);
// The plan of Open's filter `filter` (1..9) for `path`; `levellingGeneral`
// tells a general from a detail levelling table on filters 4 and 5.
OpenPlan PlanOpen(const QString& path, int filter);

// Runs a plan: a new document like `current`, the reader, and on success the
// swap. Raises platform::Failure for a format not read yet.
bool RunOpenPlan(std::unique_ptr<ProfileDocument>& current, const OpenPlan& plan, ReadFaults* faults);
// The same into a document the widgets show: read aside, then moved in.
bool RunOpenPlanInto(ProfileDocument& current, const OpenPlan& plan, ReadFaults* faults);

// ---- Save

enum class SaveOutcome { Written, NeedsName, Cancelled };
// Save: the document of the entry in use written under its name by its
// extension, or NeedsName (unnamed, or a name no writer of the entry takes).
// A file there that is not one of the document's own is replaced only after
// the overwrite question; Cancelled when the user keeps it.
SaveOutcome Save(ProfileDocument& d);

struct SaveAsRequest {
    QString title, defaultExt, filter, fileName;
    int filterIndex = 1;
};
SaveAsRequest SaveAsRequestFor(const ProfileDocument& d);
// The target of the chosen name and filter (1-based).
QString SaveAsTarget(const ProfileDocument& d, const QString& chosen, int filter);
// Writes the target by its extension and takes its name; a write that fails
// raises platform::Failure("Có lỗi trong việc ghi dữ liệu vào tệp tin " + T).
void WriteAs(ProfileDocument& d, const QString& target);
// Both take the grid's rows first (TakeGridRows). Rows that show a chainage
// or a height but no stake name are no stakes a writer can write: the save
// leaves the document changed, and this tells the user which rows of `file`
// were left out (empty when none was).
QString UnwrittenRowsText(const ProfileDocument& d, const QString& file);

// The save question of the entry in use (%s filled in).
QString SaveQuestionText(const ProfileDocument& d);
QString OverwriteQuestionText(const QString& target);

// The path without the extension of its file name.
QString BaseOf(const QString& path);

} // namespace profile
