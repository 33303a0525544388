/*
 * Carries a project's page options between a SideSettings value and the ini file named after the
 * project. Saving turns the layout caption into an index; loading turns indices 0 to 4 back into a
 * caption, while index 5 has the column roles looked up in the stored format text. Loaded numbers
 * are checked or clamped before they reach the settings, so a hand-edited file can't put an index
 * past the end of its list.
 */
#include "coordinates/side_settings.h"

#include "common/column_rules.h"
#include "common/names.h"
#include "coordinates/coordinate_kinds.h"
#include "platform/core/errors.h"
#include "platform/core/ini_file.h"

#include <QFileInfo>

#include <algorithm>

namespace coordinates {
namespace {
const QString kSection = QStringLiteral("TOADO");

// With 4 items, 7 becomes 3 and -5 becomes -1.
int clampIndex(int value, int items) { return std::clamp(value, -1, items - 1); }
} // namespace

QString sideSettingsFileName(const QString& projectPath)
{
    // Projects that differ only in extension share one side file: job.sla and job.sle both give
    // job.ini.
    return ReplaceFileExt(projectPath, u".ini");
}

void SaveIniF(const QString& iniName, const SideSettings& s, const QString& formatText)
{
    platform::IniFile ini(iniName);
    const int layout = layoutIndexOfCaption(s.layoutCaption);
    ini.writeInteger(kSection, QStringLiteral("Tinhtoado"), s.kind);
    ini.writeInteger(kSection, QStringLiteral("RadioGroup17"), s.correction);
    ini.writeInteger(kSection, QStringLiteral("Kieusolieu"), layout);
    ini.writeInteger(kSection, QStringLiteral("RadioGroup19"), s.angleFormat);
    ini.writeInteger(kSection, QStringLiteral("RadioGroup22"), s.heightsMode);
    ini.writeInteger(kSection, QStringLiteral("RGBddung"), s.verticalCircle);
    if (layout == 5 && !formatText.trimmed().isEmpty())
        ini.writeString(kSection, QStringLiteral("Format"), formatText);
    QString error;
    if (!ini.save(&error))
        throw platform::Failure(QStringLiteral("Có lỗi trong việc ghi dữ liệu vào tệp tin ") + iniName);
}

bool LoadIniF(const QString& iniName, SideSettings& s, ColumnRoles& roles, bool* customLayout)
{
    // Set before the existence check, so the flag is also valid when the function returns false.
    if (customLayout)
        *customLayout = false;
    if (!QFileInfo::exists(iniName))
        return false;
    platform::IniFile ini(iniName);
    // A missing key reads as 0, so apart from the correction, guarded by valueExists below, an
    // absent key selects item 0 and not the default in SideSettings.
    const auto read = [&](const char* key) { return ini.readInteger(kSection, QString::fromLatin1(key), 0); };
    const int kind = read("Tinhtoado");
    if (kind >= 0 && kind < kKindCount)
        s.kind = kind;
    if (ini.valueExists(kSection, QStringLiteral("RadioGroup17")))
        s.correction = clampIndex(read("RadioGroup17"), 4);
    const int layout = read("Kieusolieu");
    const ObservationLayout fixed[] = {ObservationLayout::DH1, ObservationLayout::DH2, ObservationLayout::DH3,
                                       ObservationLayout::DH4, ObservationLayout::DH5};
    if (layout >= 0 && layout < 5)
        s.layoutCaption = layoutCaption(fixed[layout]);
    s.angleFormat = clampIndex(read("RadioGroup19"), 4);
    s.heightsMode = clampIndex(read("RadioGroup22"), 2);
    s.verticalCircle = clampIndex(read("RGBddung"), 2);
    // Roles missing from the format text become -1, so every role given by the caller is
    // overwritten here.
    if (layout == 5) {
        const QString format = ini.readString(kSection, QStringLiteral("Format")).trimmed();
        roles.pt = GetNumCol(format, QStringLiteral("pt"));
        roles.ht = GetNumCol(format, QStringLiteral("ht"));
        roles.hd = GetNumCol(format, QStringLiteral("hd"));
        roles.sd = GetNumCol(format, QStringLiteral("sd"));
        roles.ha = GetNumCol(format, QStringLiteral("ha"));
        roles.va = GetNumCol(format, QStringLiteral("va"));
        roles.vd = GetNumCol(format, QStringLiteral("vd"));
        roles.de = GetNumCol(format, QStringLiteral("desc"));
        if (customLayout)
            *customLayout = true;
    }
    return true;
}

int GetNumCol(const QString& line, const QString& word)
{
    const int n = ColumnCount(line);
    const QString w = word.toUpper();
    // Columns are numbered from 1 and roles from 0: "PT HT SD" searched for "sd" matches column 3
    // and returns 2.
    for (int k = 1; k <= n; ++k)
        if (GetStrColumn(line, k).toUpper() == w)
            return k - 1;
    return -1;
}

} // namespace coordinates
