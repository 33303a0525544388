/*
 * Decides which reader opens a file, which page it belongs to and what must be prepared, going by
 * the extension, the current page and a few questions asked through callbacks. routeFile() opens
 * nothing itself; it fills in a DispatchAction for the caller to carry out. Its rules are tried
 * from top to bottom and a rule whose reader is not available normally lets the file fall through
 * to the next, so moving a rule can send files elsewhere. The other functions name readers for
 * messages, take extensions from paths and put a file name together from the command line.
 */
#include "dispatch.h"

#include "platform/core/command_line.h"

#include <QFileInfo>
#include <QStringList>

namespace shell {
namespace {

// The comparison is exact, so the list must be written like the extensions it meets: upper case,
// with the dot.
bool isOneOf(const QString& ext, std::initializer_list<const char*> list)
{
    for (const char* e : list)
        if (ext == QLatin1String(e))
            return true;
    return false;
}

// The name without the extension of its file-name part; a dot inside a folder
// name is never taken for an extension.
QString withoutExtension(const QString& path)
{
    // Both kinds of slash count. In "D:\a.b\net" the last slash is at 6 and the last dot at 4, so
    // the dot belongs to the folder and the path comes back unchanged.
    const int slash = std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    const int dot = path.lastIndexOf(QLatin1Char('.'));
    return dot > slash ? path.left(dot) : path;
}

} // namespace

const char* fileReaderName(FileReader reader)
{
    switch (reader) {
    case FileReader::None: return "None";
    case FileReader::APNET_LoadFile: return "TFrameAPNET::LoadFile";
    case FileReader::APNET_LoadFilePickNet: return "TFrameAPNET::LoadFilePickNet";
    case FileReader::APNET_VeluoiLoad: return "TFrameAPNET::VeluoiLoad";
    case FileReader::BientapGPS_VeluoiLoad: return "TFormBientapGPS::VeluoiLoad";
    case FileReader::ADNET_LoadFile: return "TFrameADNET::LoadFile";
    case FileReader::ADNET_LoadFilePickNet: return "TFrameADNET::LoadFilePickNet";
    case FileReader::ProfileSection_LoadFileByExt: return "TFrameProfileSection::LoadFileByExt";
    case FileReader::TinhnguocBSMB_LoadFile: return "TFTinhnguocBSMB::LoadFile";
    case FileReader::Coordinate_LoadXYHgoc: return "TFrameCoordinate::LoadXYHgoc";
    case FileReader::XYHtoGPS_LoadFile: return "TFormXYHtoGPS::LoadFile";
    case FileReader::ChangeCoordinate_LoadFileToado: return "TFFrameChangeCoordinate::LoadFileToado";
    case FileReader::Coordinate_LoadToadoAll: return "TFrameCoordinate::LoadToadoAll";
    case FileReader::ChangeCoordinate_LoadFileAll: return "TFFrameChangeCoordinate::LoadFileAll";
    case FileReader::BientapGPS_RunBT: return "TFormBientapGPS::RunBT";
    case FileReader::Drawing_OpenFile: return "TFrameDrawing::OpenFile";
    case FileReader::ChangeCoordinate_LoadFileDxf: return "TFFrameChangeCoordinate::LoadFileDxf";
    case FileReader::Editors_OPenFileName: return "TFrameEditors::OPenFileName";
    case FileReader::CADtoKML_OpenFileKML: return "TFCADtoKML::OpenFileKML";
    case FileReader::VeBDLun_OpenFileName: return "TFormVeBDLun::OpenFileName";
    case FileReader::VeBDLun_OpenFolderName: return "TFormVeBDLun::OpenFolderName";
    case FileReader::VeCDN_OpenFolderName: return "TFormVeCDN::OpenFolderName";
    case FileReader::VeCDN_OpenFileName: return "TFormVeCDN::OpenFileName";
    case FileReader::Log_LoadFromFile: return "TLog::LoadFromFile";
    }
    // Reached only by a value that is not one of the enumerators. Without a default case, a
    // compiler can warn when a new reader is not named above.
    return "?";
}

QString upperExtension(const QString& path)
{
    const int slash = std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    const int dot = path.lastIndexOf(QLatin1Char('.'));
    // The dot is part of the result, as in ".MB" for "ga.mb"; a name without an extension gives an
    // empty string.
    return dot > slash ? path.mid(dot).toUpper() : QString();
}

int trailingDigit(const QString& ext)
{
    // Gives -1 unless the extension starts with ".D" and has at least four characters with the
    // dot. Then ".DC3" gives 3, while ".DCF", which ends in a letter, gives 0.
    if (ext.size() <= 3 || ext.at(1) != QLatin1Char('D'))
        return -1;
    const QChar last = ext.back();
    return last >= QLatin1Char('0') && last <= QLatin1Char('9') ? last.unicode() - '0' : 0;
}

DispatchAction routeFile(const QString& path, const DispatchContext& c)
{
    DispatchAction a;
    const QString ext = upperExtension(path);
    a.extension = ext;
    a.currentFileName = path;
    const int page = c.currentPage;
    // Without a hasReader callback no reader counts as available.
    auto has = [&](FileReader r) { return c.hasReader && c.hasReader(r); };
    // Fills in the three main fields and returns true, so a rule can choose its action and set
    // `done` in one statement. A page of -1 leaves the current page as it is.
    auto take = [&](int rule, FileReader reader, int toPage) {
        a.rule = rule;
        a.reader = reader;
        a.page = toPage;
        return true;
    };

    const int n = trailingDigit(ext);
    // These two extensions say too little by themselves, so the current page decides. ".SL" is
    // taken by the plane net, level net or coordinate page, ".DAT" by the first two; elsewhere
    // both fall to the last rule.
    const bool slOrDat = ext == QLatin1String(".SL") || ext == QLatin1String(".DAT");
    bool done = false;

    if (!done && (ext == QLatin1String(".MB") || (slOrDat && page == PagePlaneNet))) {
        const FileReader r = ext == QLatin1String(".MB") ? FileReader::APNET_LoadFile : FileReader::APNET_LoadFilePickNet;
        if (has(r))
            done = take(1, r, PagePlaneNet);
    }
    // The GNSS page has first claim on this extension. From another page, or without that reader,
    // the next rule opens the file on the plane net page.
    if (!done && ext == QLatin1String(".VEL") && page == PageGNSS && has(FileReader::BientapGPS_VeluoiLoad))
        done = take(2, FileReader::BientapGPS_VeluoiLoad, PageGNSS);
    if (!done && ext == QLatin1String(".VEL") && has(FileReader::APNET_VeluoiLoad))
        done = take(3, FileReader::APNET_VeluoiLoad, PagePlaneNet);
    if (!done && (ext == QLatin1String(".DC") || (slOrDat && page == PageLevelNet))) {
        const FileReader r = ext == QLatin1String(".DC") ? FileReader::ADNET_LoadFile : FileReader::ADNET_LoadFilePickNet;
        if (has(r))
            done = take(4, r, PageLevelNet);
    }
    if (!done && has(FileReader::ProfileSection_LoadFileByExt)) {
        bool profile = isOneOf(ext, {".NTD", ".DCF", ".DCFX", ".DPF", ".PRN"});
        // For ".DCX7" n is 7 and the second comparison matches. For ".DC12" n is 2, and neither
        // ".DC2" nor ".DCX2" equals it, so only one digit is accepted.
        if (n >= 0 && (ext == QStringLiteral(".DC%1").arg(n) || ext == QStringLiteral(".DCX%1").arg(n)))
            profile = true;
        // A ".CON" file belongs to the profile when a ".prn" of the same name lies beside it:
        // "t1.con" with "t1.prn" is taken here. Without that file it goes on to the coordinate
        // rule, which lists ".CON" too.
        if (ext == QLatin1String(".CON") && c.fileExists && c.fileExists(withoutExtension(path) + QStringLiteral(".prn")))
            profile = true;
        if (profile)
            done = take(5, FileReader::ProfileSection_LoadFileByExt, PageProfile);
    }
    if (!done && ext == QLatin1String(".XYH")) {
        // Known points go to whichever page is asking for them; the page stays.
        if (page == PagePlaneNet && has(FileReader::TinhnguocBSMB_LoadFile)) {
            take(6, FileReader::TinhnguocBSMB_LoadFile, -1);
            a.showForm = true;
        } else if (page == PageCoordinate && has(FileReader::Coordinate_LoadXYHgoc)) {
            take(6, FileReader::Coordinate_LoadXYHgoc, -1);
            a.captionCoordinateMia = true;
        } else if (page == PageGNSS && has(FileReader::XYHtoGPS_LoadFile)) {
            take(6, FileReader::XYHtoGPS_LoadFile, -1);
            a.newXYHtoGPS = true;
            a.showForm = true;
        } else if (has(FileReader::ChangeCoordinate_LoadFileToado)) {
            // The only branch of this rule that changes the page, used when the current page has
            // no reader for known points.
            take(6, FileReader::ChangeCoordinate_LoadFileToado, PageTransform);
            a.newVN2000WGS84 = true;
        } else {
            // Even with no reader the rule closes the matter: `done` is set below, so the file
            // does not end up in the log window as plain text.
            take(6, FileReader::None, -1);
        }
        done = true;
    }
    if (!done && has(FileReader::Coordinate_LoadToadoAll)) {
        bool coord = isOneOf(ext, {".SLA", ".SLB", ".SLC", ".SLD", ".SLE", ".SLK", ".XYZ", ".XY", ".CSV",
                                   ".TDG", ".SDR", ".RAW", ".GSI", ".IDX", ".TOP", ".TDT", ".TDCN", ".LBD",
                                   ".GT6", ".OPE", ".OPEX", ".TDD", ".CON"});
        // Text files are claimed by content, not by extension alone. This question comes before
        // the GNSS one, so a file both would accept goes to the coordinate page.
        if (ext == QLatin1String(".TXT") && c.coordinateAcceptsTxt && c.coordinateAcceptsTxt(path))
            coord = true;
        if (ext == QLatin1String(".SL") && page == PageCoordinate)
            coord = true;
        if (coord)
            done = take(7, FileReader::Coordinate_LoadToadoAll, PageCoordinate);
    }
    if (!done && isOneOf(ext, {".DTG", ".DTP", ".XYCT", ".BL", ".DTL", ".BLH", ".VN2", ".T72"})
        && has(FileReader::ChangeCoordinate_LoadFileAll))
        done = take(8, FileReader::ChangeCoordinate_LoadFileAll, PageTransform);
    if (!done && ext == QLatin1String(".SLXYH") && has(FileReader::XYHtoGPS_LoadFile)) {
        done = take(9, FileReader::XYHtoGPS_LoadFile, PageGNSS);
        a.newXYHtoGPS = true;
        a.showForm = true;
    }
    // Without the recognising callback both rules are skipped, and such a file can still reach the
    // last rule.
    if (!done && has(FileReader::BientapGPS_RunBT) && c.gnssRecognises) {
        if (ext == QLatin1String(".TXT") && c.gnssRecognises(path, ext))
            done = take(10, FileReader::BientapGPS_RunBT, PageGNSS);
        else if ((ext == QLatin1String(".HTM") || ext == QLatin1String(".HTML")) && c.gnssRecognises(path, ext))
            done = take(11, FileReader::BientapGPS_RunBT, PageGNSS);
    }
    if (!done && ext == QLatin1String(".DWG") && has(FileReader::Drawing_OpenFile)) {
        done = take(12, FileReader::Drawing_OpenFile, PageDrawing);
        a.createMainDrawing = true;
    }
    // With both readers present a DXF is taken here and the drawing rule below never sees it.
    if (!done && ext == QLatin1String(".DXF") && has(FileReader::ChangeCoordinate_LoadFileDxf))
        done = take(13, FileReader::ChangeCoordinate_LoadFileDxf, PageTransform);
    // Drawings are DXF here: without the conversion page a DXF opens as a
    // drawing rather than as text.
    if (!done && ext == QLatin1String(".DXF") && has(FileReader::Drawing_OpenFile)) {
        done = take(12, FileReader::Drawing_OpenFile, PageDrawing);
        a.createMainDrawing = true;
    }
    if (!done && ext == QLatin1String(".RTF") && has(FileReader::Editors_OPenFileName))
        done = take(14, FileReader::Editors_OPenFileName, PageEditor);
    if (!done && isOneOf(ext, {".KML", ".KMZ", ".GPX"}) && has(FileReader::CADtoKML_OpenFileKML)) {
        done = take(15, FileReader::CADtoKML_OpenFileKML, PageDrawing);
        a.createMainDrawing = true;
    }
    if (!done && isOneOf(ext, {".LUN", ".DCA"}) && has(FileReader::VeBDLun_OpenFileName)) {
        done = take(16, FileReader::VeBDLun_OpenFileName, PageLevelNet);
        a.showForm = true;
    }
    if (!done && isOneOf(ext, {".HH", ".HHH"}) && has(FileReader::VeBDLun_OpenFolderName)) {
        done = take(17, FileReader::VeBDLun_OpenFolderName, PageLevelNet);
        a.showForm = true;
    }
    if (!done && ext == QLatin1String(".OXY") && has(FileReader::VeCDN_OpenFolderName)) {
        done = take(18, FileReader::VeCDN_OpenFolderName, PagePlaneNet);
        a.showForm = true;
    }
    if (!done && ext == QLatin1String(".CDN") && has(FileReader::VeCDN_OpenFileName)) {
        done = take(19, FileReader::VeCDN_OpenFileName, PagePlaneNet);
        a.showForm = true;
    }
    // The catch-all: whatever is left opens in the log window, including known extensions whose
    // reader is not available. If the log has no reader either, rule, reader and page keep their
    // initial values.
    if (!done && has(FileReader::Log_LoadFromFile)) {
        done = take(20, FileReader::Log_LoadFromFile, -1);
        a.saveHintGhiDuLieu = true;
        a.showForm = true;
    }

    // Applied after the rules, whichever of them took the file: "do/net.vel" makes the current
    // name "do/net.Dwg", while the extension field stays ".VEL".
    if (ext == QLatin1String(".VEL"))
        a.currentFileName = withoutExtension(path) + QStringLiteral(".Dwg");
    return a;
}

QString NextCommandLineToken(const QString& line, QString* token)
{
    // The word goes into `token` and the rest of the line is returned, so repeated calls walk
    // through the line.
    const int i = platform::nextCommandLineWord(line, 0, token);
    return line.mid(i);
}

QString commandLineFileName(const QStringList& arguments,
                            const std::function<bool(const QString&)>& fileExists)
{
    if (arguments.isEmpty())
        return {};
    // A path with spaces that was passed without quotes arrives in pieces; "D:/do" and "net.mb"
    // become "D:/do net.mb" again. All the arguments therefore make up one file name.
    QString name = arguments.join(QLatin1Char(' ')).trimmed();
    // A name that exists is kept exactly as it is. Otherwise one quote is taken off each end where
    // there is one, and the result is returned without asking again whether it exists.
    if (!fileExists(name)) {
        // The size test keeps a name that is just a single quote from becoming empty.
        if (name.size() > 1 && name.startsWith(QLatin1Char('"')))
            name.remove(0, 1);
        if (name.size() > 1 && name.endsWith(QLatin1Char('"')))
            name.chop(1);
        name = name.trimmed();
    }
    return name;
}

} // namespace shell
