#pragma once
// Which page reads a file named on the command line or dropped on the main
// window. The decision is data: the upper-cased extension, the page showing
// and which readers are present give one action; the main window then selects
// the page and calls the reader registered for it.

#include <QString>
#include <QStringList>
#include <functional>

namespace shell {

// The readers the dispatcher can hand a file to. A page or form registers the
// readers it offers (see shell/services/file_readers.h); a reader that is
// not registered counts as a page or form that does not exist.
enum class FileReader {
    None,
    APNET_LoadFile,             // plane network ".mb"
    APNET_LoadFilePickNet,      // foreign ".sl", ".dat" on the plane page
    APNET_VeluoiLoad,           // network figure ".vel"
    BientapGPS_VeluoiLoad,      // ".vel" on the GNSS page
    ADNET_LoadFile,             // levelling ".dc"
    ADNET_LoadFilePickNet,      // foreign ".sl", ".dat" on the levelling page
    ProfileSection_LoadFileByExt,
    TinhnguocBSMB_LoadFile,     // ".xyh" into the plane-network builder
    Coordinate_LoadXYHgoc,      // ".xyh" as known points of the coordinate page
    XYHtoGPS_LoadFile,          // ".xyh", ".slxyh" into the coordinates-to-GNSS form
    ChangeCoordinate_LoadFileToado, // ".xyh" into a new VN2000 to WGS-84 job
    Coordinate_LoadToadoAll,
    ChangeCoordinate_LoadFileAll,
    BientapGPS_RunBT,           // GNSS office-package reports
    Drawing_OpenFile,           // ".dwg" in the drawing page
    ChangeCoordinate_LoadFileDxf,
    Editors_OPenFileName,       // ".rtf" in the report page
    CADtoKML_OpenFileKML,
    VeBDLun_OpenFileName,
    VeBDLun_OpenFolderName,
    VeCDN_OpenFolderName,
    VeCDN_OpenFileName,
    Log_LoadFromFile,           // anything else, as text in the input-error window
};

const char* fileReaderName(FileReader reader);

// Pages of the main window's page control.
enum Page : int {
    PageFile = 0,
    PageEditor = 1,
    PageDrawing = 2,
    PagePlaneNet = 3,
    PageLevelNet = 4,
    PageCoordinate = 5,
    PageTransform = 6,
    PageProfile = 7,
    PageGNSS = 8,
    PageGoogleMaps = 9,
    PageWeb = 10,
    PageCount = 11,
};

struct DispatchContext {
    int currentPage = PageFile;
    // True when the reader is present (its page or form exists).
    std::function<bool(FileReader)> hasReader;
    // The coordinate page's test of a ".txt" file.
    std::function<bool(const QString& path)> coordinateAcceptsTxt;
    // The GNSS report importer's recognition of a ".txt", ".htm" or ".html" file.
    std::function<bool(const QString& path, const QString& ext)> gnssRecognises;
    // Whether a file exists (the ".con" rule looks for a ".prn" beside it).
    std::function<bool(const QString& path)> fileExists;
};

struct DispatchAction {
    int rule = 0;                   // 1..20 as tried, 0 when nothing opens
    FileReader reader = FileReader::None;
    int page = -1;                  // the page to select, -1: the page stays
    bool createMainDrawing = false; // page 2 needs its drawing frame first
    QString extension;              // upper-cased, dot included (".MB")
    // The current file name after the dispatch (".vel" gives the drawing name).
    QString currentFileName;
    // The input-error window's save button hint.
    bool saveHintGhiDuLieu = false;
    // Extra steps of the ".xyh" rules.
    bool captionCoordinateMia = false; // sSpeedButton11 takes "Tính tọa độ điểm mia"
    bool newVN2000WGS84 = false;       // conversion page: kind box 1, new job
    bool newXYHtoGPS = false;          // coordinates-to-GNSS form: new document first
    bool showForm = false;             // the reader's form is shown afterwards
};

// The upper-cased extension, from the last dot of the file-name part.
QString upperExtension(const QString& path);

// The digit n of ".DC"+n and ".DCX"+n: the last character for extensions
// longer than 3 characters whose second character is "D"; -1 when the
// extension has no such digit.
int trailingDigit(const QString& upperExt);

// The routing of one existing file. Pure: it calls nothing but the context.
DispatchAction routeFile(const QString& path, const DispatchContext& context);

// Splits one parameter off a whole command line, as a command line typed or
// written by another program arrives: skips characters of codes 1 to 32 and
// pairs of double quotes, reads one parameter (quotes open a part that runs
// to the next quote, so a path with blanks stays whole) and returns the text
// after it.
QString NextCommandLineToken(const QString& commandLine, QString* token = nullptr);

// The file named by program arguments (without the program itself): all of
// them joined by blanks and trimmed, so an unquoted name with blanks survives;
// when no such file exists, one leading and one trailing double quote are
// removed and the name trimmed again. Empty when there are no arguments.
QString commandLineFileName(const QStringList& arguments,
                            const std::function<bool(const QString&)>& fileExists);

} // namespace shell
