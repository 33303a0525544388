#include "ini_file.h"

#include "file_io.h"
#include "numtext.h"

#include <QFile>

namespace platform {

namespace {
// The first line or section of a name keeps it.
void addFirst(QHash<QString, int>& index, const QString& key, int at)
{
    if (!index.contains(key))
        index.insert(key, at);
}
} // namespace

IniFile::IniFile(const QString& path, SaveMode mode, TextEncoding newFileEncoding)
    : mode_(mode), encoding_(newFileEncoding)
{
    load(path);
}

bool IniFile::load(const QString& path)
{
    path_ = path;
    sections_.clear();
    sectionsIndexed_ = false;
    modified_ = false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) // read whole at once
        return false;
    const DecodedText decoded = decodeText(file.readAll());
    encoding_ = decoded.encoding;
    parse(decoded.text);
    modified_ = false;
    return true;
}

void IniFile::parse(const QString& text)
{
    sections_.clear();
    sectionsIndexed_ = false;
    // The lines are walked as views of the text, twice: first to count each
    // section's lines, so each list is made at its size, then to keep them.
    // A line's text is copied once, into its record.
    const QStringView all(text);
    const auto forEachLine = [all](auto&& take) {
        for (qsizetype start = 0;;) {
            const qsizetype nl = all.indexOf(u'\n', start);
            QStringView raw = all.mid(start, (nl < 0 ? all.size() : nl) - start);
            if (raw.endsWith(u'\r'))
                raw.chop(1);
            if (nl < 0 && raw.isEmpty())
                break; // the final line break
            const QStringView trimmed = raw.trimmed();
            take(raw, trimmed, trimmed.startsWith(u'[') && trimmed.endsWith(u']'));
            if (nl < 0)
                break;
            start = nl + 1;
        }
    };
    std::vector<size_t> counts{0};
    forEachLine([&](QStringView, QStringView, bool header) {
        if (header)
            counts.push_back(0);
        else
            ++counts.back();
    });
    sections_.reserve(counts.size());
    sections_.push_back({});
    sections_.back().lines.reserve(counts[0]);
    forEachLine([&](QStringView raw, QStringView trimmed, bool header) {
        if (header) {
            sections_.push_back({trimmed.mid(1, trimmed.size() - 2).trimmed().toString(), raw.toString(), {}, {}, false});
            sections_.back().lines.reserve(counts[sections_.size() - 1]);
            return;
        }
        Line line{raw.toString(), {}, {}};
        if (!trimmed.isEmpty() && !trimmed.startsWith(u';') && !trimmed.startsWith(u'#')) {
            const qsizetype eq = raw.indexOf(u'=');
            if (eq > 0) {
                line.key = raw.left(eq).trimmed().toString();
                line.value = raw.mid(eq + 1).trimmed().toString();
            }
        }
        sections_.back().lines.push_back(std::move(line));
    });
    modified_ = true;
}

QString IniFile::text() const
{
    QString out;
    for (const Section& s : sections_) {
        if (!s.rawHeader.isEmpty())
            out += s.rawHeader + QLatin1String("\r\n");
        for (const Line& l : s.lines)
            out += l.raw + QLatin1String("\r\n");
    }
    return out;
}

bool IniFile::save(QString* error) const
{
    if (path_.isEmpty()) {
        if (error)
            *error = QStringLiteral("No file name");
        return false;
    }
    TextEncoding used = encoding_;
    const QByteArray bytes = encodeForWrite(text(), encoding_, &used);
    return writeFileAtomically(path_, bytes, error);
}

IniFile::Section* IniFile::findSection(const QString& name)
{
    if (!sectionsIndexed_) {
        sectionIndex_.clear();
        sectionIndex_.reserve(qsizetype(sections_.size()));
        for (size_t k = 0; k < sections_.size(); ++k)
            if (!sections_[k].rawHeader.isEmpty())
                addFirst(sectionIndex_, sections_[k].name.toCaseFolded(), int(k));
        sectionsIndexed_ = true;
    }
    const auto it = sectionIndex_.constFind(name.toCaseFolded());
    return it == sectionIndex_.constEnd() ? nullptr : &sections_[size_t(it.value())];
}

const IniFile::Section* IniFile::findSection(const QString& name) const
{
    return const_cast<IniFile*>(this)->findSection(name);
}

const IniFile::Line* IniFile::findLine(const QString& section, const QString& key) const
{
    const Section* s = findSection(section);
    if (!s)
        return nullptr;
    if (!s->indexed) {
        s->keyLines.clear();
        for (size_t k = 0; k < s->lines.size(); ++k)
            if (!s->lines[k].key.isEmpty())
                addFirst(s->keyLines, s->lines[k].key.toCaseFolded(), int(k));
        s->indexed = true;
    }
    const auto it = s->keyLines.constFind(key.toCaseFolded());
    return it == s->keyLines.constEnd() ? nullptr : &s->lines[size_t(it.value())];
}

bool IniFile::sectionExists(const QString& section) const { return findSection(section) != nullptr; }

bool IniFile::valueExists(const QString& section, const QString& key) const
{
    return findLine(section, key) != nullptr;
}

QStringList IniFile::sections() const
{
    QStringList out;
    for (const Section& s : sections_)
        if (!s.rawHeader.isEmpty())
            out << s.name;
    return out;
}

QStringList IniFile::keys(const QString& section) const
{
    QStringList out;
    if (const Section* s = findSection(section))
        for (const Line& l : s->lines)
            if (!l.key.isEmpty())
                out << l.key;
    return out;
}

QString IniFile::readString(const QString& section, const QString& key, const QString& fallback) const
{
    const Line* l = findLine(section, key);
    return l ? l->value : fallback;
}

namespace {
int64_t parseIniInteger(const QString& v, bool* ok)
{
    if (v.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        return v.mid(2).toLongLong(ok, 16);
    if (v.startsWith(QLatin1Char('$')))
        return v.mid(1).toLongLong(ok, 16);
    return parseInt(v, ok);
}
} // namespace

int IniFile::readInteger(const QString& section, const QString& key, int fallback) const
{
    const Line* l = findLine(section, key);
    if (!l)
        return fallback;
    bool ok = false;
    const int64_t result = parseIniInteger(l->value, &ok);
    return ok ? int(result) : fallback;
}

bool IniFile::readBool(const QString& section, const QString& key, bool fallback) const
{
    const Line* l = findLine(section, key);
    if (!l)
        return fallback;
    const QString v = l->value.toLower();
    if (v == QLatin1String("true") || v == QLatin1String("yes"))
        return true;
    if (v == QLatin1String("false") || v == QLatin1String("no"))
        return false;
    bool ok = false;
    const int64_t n = parseIniInteger(v, &ok);
    return ok ? n != 0 : fallback;
}

double IniFile::readFloat(const QString& section, const QString& key, double fallback) const
{
    const Line* l = findLine(section, key);
    if (!l)
        return fallback;
    bool ok = false;
    const double v = parseDouble(l->value, &ok);
    return ok ? v : fallback;
}

void IniFile::writeString(const QString& section, const QString& key, const QString& value)
{
    Section* s = findSection(section);
    if (!s) {
        if (sections_.empty())
            sections_.push_back({});
        sections_.push_back({section, QLatin1Char('[') + section + QLatin1Char(']'), {}, {}, false});
        addFirst(sectionIndex_, section.toCaseFolded(), int(sections_.size()) - 1);
        s = &sections_.back();
    }
    if (const Line* found = findLine(section, key)) {
        Line& l = const_cast<Line&>(*found);
        if (l.value == value)
            return;
        l.value = value;
        l.raw = l.key + QLatin1Char('=') + value;
        changed();
        return;
    }
    // New keys go after the section's last key, before any trailing blank lines.
    // Only keyless lines lie behind it, so no key's line moves.
    auto insertAt = s->lines.end();
    while (insertAt != s->lines.begin() && std::prev(insertAt)->raw.trimmed().isEmpty())
        --insertAt;
    const int at = int(insertAt - s->lines.begin());
    s->lines.insert(insertAt, Line{key + QLatin1Char('=') + value, key, value});
    if (!key.isEmpty())
        addFirst(s->keyLines, key.toCaseFolded(), at);
    changed();
}

void IniFile::writeInteger(const QString& section, const QString& key, int64_t value)
{
    writeString(section, key, QString::number(value));
}

void IniFile::writeBool(const QString& section, const QString& key, bool value)
{
    writeString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

void IniFile::writeFloat(const QString& section, const QString& key, double value)
{
    writeString(section, key, formatShortest(value));
}

void IniFile::deleteKey(const QString& section, const QString& key)
{
    Section* s = findSection(section);
    if (!s)
        return;
    for (auto it = s->lines.begin(); it != s->lines.end(); ++it) {
        if (!it->key.isEmpty() && it->key.compare(key, Qt::CaseInsensitive) == 0) {
            s->lines.erase(it);
            s->indexed = false;
            changed();
            return;
        }
    }
}

void IniFile::eraseSection(const QString& section)
{
    for (auto it = sections_.begin(); it != sections_.end(); ++it) {
        if (!it->rawHeader.isEmpty() && it->name.compare(section, Qt::CaseInsensitive) == 0) {
            sections_.erase(it);
            sectionsIndexed_ = false;
            changed();
            return;
        }
    }
}

void IniFile::changed()
{
    modified_ = true;
    if (mode_ == SaveMode::EveryWrite && !path_.isEmpty()) {
        lastError_.clear();
        save(&lastError_);
    }
}

} // namespace platform
