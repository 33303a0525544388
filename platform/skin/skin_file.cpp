/*
 * Supplies skin colours as a map from role name to colour, either from a table compiled in or from
 * INI files in a folder. A lookup by name goes through the folder first and falls back on the
 * table, so a file can replace a built-in skin of the same name. Skin files are read again on each
 * call, with nothing cached here.
 */
#include "skin_file.h"

#include "platform/core/ini_file.h"

#include <QDir>
#include <QFileInfo>

namespace platform::skin {

namespace {

const QString kSection = QStringLiteral("Skin");

// The order must match the colours in BuiltIn::c, which builtInSkin pairs with these names by
// index. The same strings are the keys looked up in skin files, so renaming one also changes the
// file format.
const char* const kRoles[] = {"Window", "WindowText", "Base", "AlternateBase", "Text", "Button", "ButtonText",
                              "Highlight", "HighlightedText", "ToolTipBase", "ToolTipText", "Light", "Mid",
                              "Shadow", "Link", "PlaceholderText"};

// Takes `#` and six hex digits, with blanks around them allowed: ` #F0F2F5 ` gives 0xF0F2F5. `out`
// is written on success and otherwise left alone.
bool parseColor(const QString& text, Rgb* out)
{
    QString t = text.trimmed();
    if (!t.startsWith(QLatin1Char('#')) || t.size() != 7)
        return false;
    bool ok = false;
    const uint v = t.mid(1).toUInt(&ok, 16);
    if (!ok)
        return false;
    *out = v;
    return true;
}

struct BuiltIn {
    const char* name;
    // Window, WindowText, Base, AlternateBase, Text, Button, ButtonText,
    // Highlight, HighlightedText, ToolTipBase, ToolTipText, Light, Mid, Shadow, Link, PlaceholderText
    Rgb c[16];
};

// Our own colour sets, one per skin name of the program: light skins lean
// on cool greys and blues, dark ones on slate and charcoal.
const BuiltIn kBuiltIn[] = {
    {"STEEL", {0xE6E8EC, 0x1B2430, 0xFFFFFF, 0xF2F3F5, 0x1B2430, 0xDCE0E6, 0x1B2430, 0x8C9BB0, 0xFFFFFF, 0xFFFFE8, 0x1B2430, 0xFFFFFF, 0xB4BCC8, 0x7E8896, 0x2B579A, 0x8A929E}},
    {"BLUE", {0xE9EEF6, 0x10284A, 0xFFFFFF, 0xF3F6FB, 0x10284A, 0xD6E2F3, 0x10284A, 0x2B579A, 0xFFFFFF, 0xFFFFE8, 0x10284A, 0xFFFFFF, 0xA9BEDC, 0x6F86A8, 0x2B579A, 0x8494AA}},
    {"BLACK", {0x2B2B2B, 0xEDEDED, 0x1F1F1F, 0x262626, 0xEDEDED, 0x3A3A3A, 0xEDEDED, 0x5A5A5A, 0xFFFFFF, 0x3A3A3A, 0xEDEDED, 0x505050, 0x444444, 0x141414, 0x8AB4F8, 0x8A8A8A}},
    {"Dark Gray", {0xD4D4D4, 0x101010, 0xF4F4F4, 0xE8E8E8, 0x101010, 0xBDBDBD, 0x101010, 0x666666, 0xFFFFFF, 0xFFFFE8, 0x101010, 0xEEEEEE, 0x9E9E9E, 0x6A6A6A, 0x1F4E8C, 0x707070}},
    {"BRELKO2019", {0xEEF1F5, 0x1C2A3A, 0xFFFFFF, 0xF5F7FA, 0x1C2A3A, 0xDDE4EC, 0x1C2A3A, 0x8195AF, 0xFFFFFF, 0xFFFFE8, 0x1C2A3A, 0xFFFFFF, 0xB6C2D1, 0x7D8CA0, 0x2B579A, 0x8793A3}},
    {"BRELKO2019Black1", {0x3A4049, 0xF0F0F0, 0x2A2F36, 0x30353D, 0xF0F0F0, 0x4A515C, 0xF0F0F0, 0x9BA2AD, 0x000000, 0x4A515C, 0xF0F0F0, 0x5C646F, 0x4A515C, 0x1E2228, 0x9CC3FF, 0x8E959F}},
    {"BRELKO2019Black", {0x2A3142, 0xECEFF4, 0x1E2433, 0x242B3B, 0xECEFF4, 0x333C4E, 0xECEFF4, 0x434E66, 0xFFFFFF, 0x333C4E, 0xECEFF4, 0x4A556B, 0x3B4559, 0x151A24, 0x88C0D0, 0x8891A3}},
    {"BRELKO2019Black2", {0x3C4A54, 0xEEF2F4, 0x2C373F, 0x323E47, 0xEEF2F4, 0x4A5C69, 0xEEF2F4, 0x697D8A, 0xFFFFFF, 0x4A5C69, 0xEEF2F4, 0x5E717E, 0x4F606C, 0x1F282E, 0x9AD0E8, 0x90A0AA}},
    {"BRELKO2019Black3", {0x2E2E2E, 0xEEEEEE, 0x222222, 0x292929, 0xEEEEEE, 0x3C3C3C, 0xEEEEEE, 0x4D4D4D, 0xFFFFFF, 0x3C3C3C, 0xEEEEEE, 0x555555, 0x444444, 0x181818, 0x8AB4F8, 0x8C8C8C}},
    {"BRELKO2019Black4", {0x302E2D, 0xEFEDEB, 0x242221, 0x2B2928, 0xEFEDEB, 0x403D3B, 0xEFEDEB, 0x4D4D4D, 0xFFFFFF, 0x403D3B, 0xEFEDEB, 0x57534F, 0x474340, 0x1A1918, 0xE8B97A, 0x8F8B87}},
    {"BRELKO2019C", {0x3B4252, 0xECEFF4, 0x2E3440, 0x343B48, 0xECEFF4, 0x4C566A, 0xECEFF4, 0x727D93, 0xFFFFFF, 0x4C566A, 0xECEFF4, 0x5E6A80, 0x4C566A, 0x232831, 0x88C0D0, 0x8F98A8}},
    {"ACAD", {0x252B34, 0xE4E8EE, 0x1B2027, 0x20262E, 0xE4E8EE, 0x323A46, 0xE4E8EE, 0x3B4453, 0xFFFFFF, 0x323A46, 0xE4E8EE, 0x46505F, 0x3B4453, 0x12161B, 0x7FB3E6, 0x858D99}},
    {"WHITE", {0xFFFFFF, 0x202020, 0xFFFFFF, 0xF7F7F7, 0x202020, 0xF0F0F0, 0x202020, 0x3D7BD9, 0xFFFFFF, 0xFFFFE8, 0x202020, 0xFFFFFF, 0xD0D0D0, 0x9A9A9A, 0x1F5FBF, 0x8A8A8A}},
};

} // namespace

bool builtInSkin(const QString& name, SkinColors* out)
{
    const QString base = baseSkinName(name);
    for (const BuiltIn& b : kBuiltIn) {
        if (base != QLatin1String(b.name))
            continue;
        // Keeps the name as asked for, suffix included: `STEEL (internal)` finds the STEEL colours
        // but stays `STEEL (internal)` in the result.
        out->name = name;
        out->usableForm = true;
        out->roles.clear();
        for (int i = 0; i < 16; ++i)
            out->roles.insert(QString::fromLatin1(kRoles[i]), b.c[i]);
        return true;
    }
    return false;
}

bool readSkinFile(const QString& path, SkinColors* out)
{
    IniFile ini;
    if (!QFileInfo(path).isFile() || !ini.load(path) || !ini.sectionExists(kSection))
        return false;
    // Filled locally and copied at the end, so a rejected file leaves the caller's colours as they
    // were.
    SkinColors s;
    s.name = ini.readString(kSection, QStringLiteral("Name"), QFileInfo(path).completeBaseName()).trimmed();
    s.usableForm = ini.readInteger(kSection, QStringLiteral("FORM"), 1) != 0;
    for (const char* role : kRoles) {
        Rgb c;
        // A role whose value does not parse is left out of the map, and SkinColors::role then
        // answers with its caller's fallback.
        if (parseColor(ini.readString(kSection, QString::fromLatin1(role)), &c))
            s.roles.insert(QString::fromLatin1(role), c);
    }
    // A Window colour that is present but malformed counts as missing here, since it never reached
    // the map.
    if (!s.roles.contains(QStringLiteral("Window")) || s.name.isEmpty())
        return false;
    *out = s;
    return true;
}

QStringList folderSkinNames(const QString& folder)
{
    QStringList names;
    if (folder.isEmpty())
        return names;
    const QDir dir(folder);
    for (const QFileInfo& f : dir.entryInfoList({QStringLiteral("*.skin")}, QDir::Files, QDir::Name)) {
        SkinColors s;
        // Two files may carry the same Name; it is listed once.
        if (readSkinFile(f.filePath(), &s) && !names.contains(s.name))
            names << s.name;
    }
    // The directory order is by file name, while these names come from inside the files, so they
    // need a sort of their own.
    names.sort();
    return names;
}

bool findSkin(const QString& folder, const QString& name, SkinColors* out)
{
    if (!folder.isEmpty()) {
        const QDir dir(folder);
        for (const QFileInfo& f : dir.entryInfoList({QStringLiteral("*.skin")}, QDir::Files, QDir::Name)) {
            SkinColors s;
            // The first match in file name order wins. The comparison is exact, so `STEEL
            // (internal)` passes over a file named `STEEL` and reaches the built-in skin, which
            // gives a way to ask for that one.
            if (readSkinFile(f.filePath(), &s) && s.name == name) {
                *out = s;
                return true;
            }
        }
    }
    return builtInSkin(name, out);
}

} // namespace platform::skin
