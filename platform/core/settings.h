#pragma once
// The settings file brelko.ini: every key the programs keep in it, declared
// once below with its section and default, and the one file that every reader
// and writer of Brelko uses.
//
// Brelko's file is the one its main window chose at start (a test points it
// at a file of its own), else the file of the rule in app_paths.h (beside the
// program when that folder is writable, else in the data folder). Vostel keeps
// a brelko.ini of its own beside its own executable and opens it by path.
//
// Keys are read and written as text. A whole-number key that is missing or
// blank reads as its default; one whose text is not a whole number reads as
// -1 (so a damaged "Width" ends as the smallest window, not as garbage).

#include "platform/core/ini_file.h"

#include <QString>
#include <cstdint>

namespace platform {

// One key of brelko.ini.
struct SettingKey {
    const char* section;
    const char* name;
    const char* fallback; // the default as the file would hold it; empty: none
};

namespace settings {

// The main window's placement and page.
inline constexpr SettingKey Top{"brelko", "Top", ""};
inline constexpr SettingKey Left{"brelko", "Left", ""};
inline constexpr SettingKey Width{"brelko", "Width", "1270"};    // at scale 1
inline constexpr SettingKey Height{"brelko", "Height", "750"};   // at scale 1
inline constexpr SettingKey ActivePage{"brelko", "sPageControl1", "1"};
inline constexpr SettingKey WindowState{"brelko", "WindowState", ""}; // "wsNormal", "wsMaximized"

// The skin.
inline constexpr SettingKey SkinDirectory{"brelko", "SkinDirectory", ""};
inline constexpr SettingKey SkinName{"brelko", "SkinName", "BRELKO2019"};
inline constexpr SettingKey SkinActive{"brelko", "SkinActive", "1"};
inline constexpr SettingKey SkinHue{"brelko", "sTrackBar1", "0"};        // 0 to 360
inline constexpr SettingKey SkinSaturation{"brelko", "sTrackBar2", "0"}; // -100 to 100

// The drawing-to-KML page (Brelko's dialog and Vostel's page alike): item
// indexes of the coordinate system, the province (19 is "Hà Nội") and the
// zone width (0 "3°", 1 "6°").
inline constexpr SettingKey KmlSystem{"brelko", "Hetoado_KML", "0"};
inline constexpr SettingKey KmlProvince{"brelko", "Tinh_KML", "19"};
inline constexpr SettingKey KmlZone{"brelko", "Muichieu_KML", "0"};

// The program's printer (never the system's default) and the calculator
// that "Máy tính" starts.
inline constexpr SettingKey Printer{"brelko", "Printer", ""};
inline constexpr SettingKey Calculator{"brelko", "Calculator", ""};
// The program that opens the help document "help/help.pdf"; empty: the
// desktop's choice for PDF documents.
inline constexpr SettingKey PdfViewer{"brelko", "PdfViewer", ""};

// The update check. No address: no request is ever made. Downloads run or
// replace anything only after their detached Ed25519 signature (the address
// followed by ".sig") checks against the public key (the base64 text of
// `openssl pkey -pubout`). The share is a folder of the local network tried
// when the server cannot be reached; an incomplete download starts again at
// most "UpdateRestarts" times.
inline constexpr SettingKey UpdateAddress{"brelko", "UpdateAddress", ""};
inline constexpr SettingKey UpdatePublicKey{"brelko", "UpdatePublicKey", ""};
inline constexpr SettingKey UpdateShare{"brelko", "UpdateShare", ""};
inline constexpr SettingKey UpdateRestarts{"brelko", "UpdateRestarts", "3"};

// The conversion page: the outside coordinate-transfer program (empty: none
// is set, and the page says so) and how long its report is awaited
// (seconds); the password of the common-point archive "Geodata/VN2000-HN72.dat";
// the addresses the GPX and KML files carry (the program's point icon, the
// receiver maker's page, the host of the public map icons).
inline constexpr SettingKey TransferProgram{"brelko", "TransferProgram", ""};
inline constexpr SettingKey TransferTimeout{"brelko", "TransferTimeout", "600"};
inline constexpr SettingKey GeodataPassword{"brelko", "GeodataPassword", ""};
// The password of the height-anomaly model "Geodata/Geodata.dat" of the GNSS page.
inline constexpr SettingKey GeodataModelPassword{"brelko", "GeodataModelPassword", ""};
inline constexpr SettingKey PointIconUrl{"brelko", "PointIconUrl", ""};
inline constexpr SettingKey GpsMakerUrl{"brelko", "GpsMakerUrl", "http://www.garmin.com"};
inline constexpr SettingKey MapIconHost{"brelko", "MapIconHost", "http://maps.google.com"};
// The web map's background tiles, addresses with {z}, {x} and {y}: the street
// map and the imagery, each with the attribution its maker asks to be shown;
// empty: a plain background. Tiles seen once are kept on disk, up to the
// cache's size, so that the map shows again without a network.
inline constexpr SettingKey MapTileAddress{"brelko", "MapTileAddress", "https://tile.openstreetmap.org/{z}/{x}/{y}.png"};
inline constexpr SettingKey MapTileAttribution{"brelko", "MapTileAttribution", "© OpenStreetMap contributors"};
inline constexpr SettingKey MapImageryAddress{"brelko", "MapImageryAddress",
                                              "https://server.arcgisonline.com/ArcGIS/rest/services/World_Imagery/MapServer/tile/{z}/{y}/{x}"};
inline constexpr SettingKey MapImageryAttribution{"brelko", "MapImageryAttribution", "Tiles © Esri"};
inline constexpr SettingKey MapTileCacheMegabytes{"brelko", "MapTileCacheMegabytes", "200"};
// "0": the map page is drawn by the program itself, never by the web engine.
inline constexpr SettingKey MapWebEngine{"brelko", "MapWebEngine", "1"};

// The spreadsheet program that opens the profile page's field-book sheets;
// empty: LibreOffice Calc found on PATH.
inline constexpr SettingKey SpreadsheetProgram{"brelko", "SpreadsheetProgram", ""};

} // namespace settings

// Brelko's settings file: the one chosen with useSettingsFile, else the rule
// of app_paths.h.
QString settingsFile();
// The file chosen with useSettingsFile; empty until one is chosen.
const QString& chosenSettingsFile();
// Makes `path` Brelko's settings file (empty: back to the rule) and returns
// the one chosen before.
QString useSettingsFile(const QString& path);

// The rule of whole-number keys on a value read from the file: `fallback`
// for a blank text, -1 for one that is not a whole number.
int settingInteger(const QString& text, int fallback);

// A settings file read into memory; writes stay there until save().
class Settings {
public:
    // Brelko's settings file.
    Settings();
    // The file `path` (Vostel's, say); a missing file reads as an empty one.
    explicit Settings(const QString& path);

    const QString& path() const { return ini_.path(); }
    // Whether the file was there when read.
    bool fileExists() const { return exists_; }

    // The key holds a value that is not blank.
    bool has(const SettingKey& key) const;
    // The value; the default when the key is missing.
    QString text(const SettingKey& key) const;
    // A whole number: the default when missing or blank (0 for a key without
    // one), -1 when the text is not a whole number.
    int integer(const SettingKey& key) const;

    void setText(const SettingKey& key, const QString& value);
    void setInteger(const SettingKey& key, int64_t value);

    // Writes the file in place (the rest of it stays as it was); false, with
    // the reason, when it cannot.
    bool save(QString* error = nullptr) const;

private:
    IniFile ini_;
    bool exists_ = false;
};

} // namespace platform
