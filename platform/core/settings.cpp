/*
 * Reads and writes ini keys whose sections, names and defaults come from SettingKey constants. One
 * process-wide path picks the file; the default constructor resolves it through settingsFile() at
 * that moment, so a later useSettingsFile() leaves Settings objects already built on their old
 * file. Whole-number reads pass both the stored text and the default through settingInteger().
 */
#include "settings.h"

#include "app_paths.h"
#include "numtext.h"

#include <QFileInfo>
#include <climits>

namespace platform {
namespace {

QString& chosen()
{
    static QString path;
    return path;
}

QString sectionOf(const SettingKey& key) { return QString::fromLatin1(key.section); }
QString nameOf(const SettingKey& key) { return QString::fromLatin1(key.name); }

} // namespace

QString settingsFile() { return chosen().isEmpty() ? settingsFilePath() : chosen(); }

const QString& chosenSettingsFile() { return chosen(); }

QString useSettingsFile(const QString& path)
{
    // Copied before the assignment, because chosen() hands out a reference to the one static
    // string.
    QString previous = chosen();
    chosen() = path;
    return previous;
}

int settingInteger(const QString& text, int fallback)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return fallback;
    bool ok = false;
    const int64_t value = parseInt(trimmed, &ok);
    // A whole number outside the range of int also gives -1, as "3000000000" does.
    return ok && value >= INT_MIN && value <= INT_MAX ? int(value) : -1;
}

Settings::Settings() : Settings(settingsFile()) {}

Settings::Settings(const QString& path) : ini_(path)
{
    // Taken once at construction; save() does not update it.
    exists_ = QFileInfo::exists(path);
}

bool Settings::has(const SettingKey& key) const
{
    return !ini_.readString(sectionOf(key), nameOf(key)).trimmed().isEmpty();
}

QString Settings::text(const SettingKey& key) const
{
    return ini_.readString(sectionOf(key), nameOf(key), QString::fromUtf8(key.fallback));
}

int Settings::integer(const SettingKey& key) const
{
    const int fallback = settingInteger(QString::fromUtf8(key.fallback), 0);
    return settingInteger(ini_.readString(sectionOf(key), nameOf(key)), fallback);
}

void Settings::setText(const SettingKey& key, const QString& value)
{
    ini_.writeString(sectionOf(key), nameOf(key), value);
}

void Settings::setInteger(const SettingKey& key, int64_t value)
{
    ini_.writeInteger(sectionOf(key), nameOf(key), value);
}

bool Settings::save(QString* error) const { return ini_.save(error); }

} // namespace platform
