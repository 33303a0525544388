#pragma once
// Version numbers of the program, the companion and the releases on the
// update server, and the version texts that announce a release.

#include <QByteArray>
#include <QString>
#include <cstdint>

namespace platform::net {

// Four parts: major, minor, release, build.
struct TVersionNumber {
    uint16_t Major = 0;
    uint16_t Minor = 0;
    uint16_t Release = 0;
    uint16_t Build = 0;
    bool operator==(const TVersionNumber&) const = default;
};

// "3.0.6.120" gives 3.0.6.120; parsing stops at the fourth part or at the
// first part that is not a whole number (an empty one too), and the parts not
// read stay 0: "2.1" and "2.1.x.4" both give 2.1.0.0.
TVersionNumber ParseVersion(const QString& text);
// The four parts joined by ".".
QString versionText(const TVersionNumber& v);
// `a` is newer than `b`: compared part by part, major first.
bool isNewer(const TVersionNumber& a, const TVersionNumber& b);

// A version text: lines "name=value", names without regard to case.
struct VersionInfo {
    TVersionNumber latest;   // "LatestVersion"; 0.0.0.0 when missing
    QString latestText;      // its four parts joined by "."
    QString updateUrl;       // "UpdateURL": the installer's address
    QString date;            // "DateUpdate"
    QString product;         // "ProductVersion"
    bool autoInstall = false; // "Auto" is TRUE in any case ("1" is not)
};
// The value of `name` in a version text; empty when missing.
QString versionTextValue(const QByteArray& text, const QString& name);
VersionInfo parseVersionInfo(const QByteArray& text);

// The text after the last "/" of an address (empty when there is none).
QString FileNameFromUrl(const QString& url);

} // namespace platform::net
