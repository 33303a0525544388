#pragma once
// The section files a drawing run writes beside the document: the old
// cross-section list (".dcf"), the section file (".dcfx") and the NOVA
// section file (".ntd"), each with one point set of every stake:
// 0 and 4 measured, 1 interpolated, 2 centre shifted, 3 width-clipped.
// A file that cannot be written raises platform::Failure
// "Có lỗi trong việc ghi dữ liệu vào tệp tin <name>", which ends the run.

#include <QString>
#include <QStringList>

namespace profile {
class ProfileDocument;
}

namespace profile_drawing {

QStringList sectionListDcfLines(const profile::ProfileDocument& d, int mode);
QStringList sectionFileDcfxLines(profile::ProfileDocument& d, int mode, bool heightFromStake);
QStringList sectionFileNtdLines(profile::ProfileDocument& d, int mode);

void WriteSectionListDcf(profile::ProfileDocument& d, const QString& fileName, int mode);
void WriteSectionFileDcfx(profile::ProfileDocument& d, const QString& fileName, int mode, bool heightFromStake);
void WriteSectionFileNtd(profile::ProfileDocument& d, const QString& fileName, int mode);

} // namespace profile_drawing
