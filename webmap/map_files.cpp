#include "webmap/map_files.h"

#include "common/a_string_list.h"
#include "common/column_rules.h"
#include "common/list_text.h"
#include "common/list_file_lines.h"
#include "platform/core/app_paths.h"
#include "platform/core/encoding.h"
#include "platform/core/errors.h"
#include "platform/core/numtext.h"
#include "platform/core/text_lines.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace webmap {

namespace {

const QString kButtonText = QStringLiteral("Kích chuột");
// A marker list or point file bigger than this is not a file of this page.
constexpr qint64 kMaxFileBytes = qint64(64) << 20;

// Lines that hold no point (a word alone) or no marker keep their rows,
// unless there are more than this many of them and more of them than lines
// with one: such a file is a flood, and only its lines with a point or a
// marker get rows.
constexpr int kFloodLines = 1000;

// The first four columns of a line, as views of it: on tabs when it holds one
// (empty cells survive, each trimmed), else by the column rule of the
// program's text files. Returns how many the line has (at most 4 counted).
int lineColumns(QStringView line, ColumnLayout& layout, QStringView (&cells)[4])
{
    for (QStringView& c : cells)
        c = QStringView();
    if (line.contains(u'\t')) {
        int n = 0;
        qsizetype from = 0;
        for (; n < 4; ++n) {
            const qsizetype at = line.indexOf(u'\t', from);
            cells[n] = line.sliced(from, (at < 0 ? line.size() : at) - from).trimmed();
            if (at < 0) {
                ++n;
                break;
            }
            from = at + 1;
        }
        return n;
    }
    ComputeColumns(line, ColumnRule::Normal, layout);
    const int n = std::min(layout.count, 4);
    for (int c = 0; c < n; ++c)
        cells[c] = layout.column(line, c);
    return layout.count;
}

// The file's text as the line list reads it, walked by line as views of it:
// a file of many short lines costs its text, not a string for each line.
// False when the file is missing or too big for this page.
bool loadText(QString& text, const QString& fileName)
{
    QFileInfo fi(fileName);
    if (!fi.isFile() || fi.size() > kMaxFileBytes)
        return false;
    return LoadListText(fileName, &text);
}

// The file's lines as the line list reads them, read a block of lines at a
// time: a file costs a line, not its text. False when the file is missing,
// too big for this page or its text does not fit.
bool loadLines(std::optional<TListFileLines>& lines, const QString& fileName)
{
    QFileInfo fi(fileName);
    if (!fi.isFile() || fi.size() > kMaxFileBytes)
        return false;
    try {
        lines.emplace(fileName);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

// A key line of a settings file: its column 0 and its last column, when it
// has more than one column under the column rule.
bool keyAndValue(QStringView line, ColumnLayout& layout, QStringView& key, QStringView& value)
{
    ComputeColumns(line, ColumnRule::Normal, layout);
    const int n = layout.count;
    if (n <= 1)
        return false;
    key = layout.column(line, 0);
    value = layout.column(line, n - 1);
    return true;
}

// f(key, value) for each key line of a settings file: nothing when the file
// is missing, too big or unreadable; one that cannot be read again (gone
// since) keeps what f was given.
template <class F>
void forEachSetting(const QString& fileName, F&& f)
{
    std::optional<TListFileLines> text;
    try {
        if (!loadLines(text, fileName))
            return;
    } catch (const platform::Failure&) {
        return;
    }
    try {
        ColumnLayout layout;
        text->forEach([&](int, QStringView line) {
            QStringView key, value;
            if (keyAndValue(line, layout, key, value))
                f(key, value);
        });
    } catch (const platform::Failure&) {
    } catch (const std::bad_alloc&) {
    }
}

std::optional<double> number(QStringView text)
{
    bool ok = false;
    const double v = platform::parseDouble(text.trimmed(), &ok);
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

std::optional<int> whole(QStringView text)
{
    bool ok = false;
    const int64_t v = platform::parseInt(text.trimmed(), &ok);
    if (!ok || v < INT32_MIN || v > INT32_MAX)
        return std::nullopt;
    return int(v);
}

} // namespace

namespace {

std::optional<bool> markerBoolean(QStringView text)
{
    const QStringView t = text.trimmed();
    if (t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
        return true;
    if (t.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
        return false;
    if (auto v = whole(t))
        return *v != 0;
    return std::nullopt;
}

} // namespace

std::optional<bool> MarkerBoolean(const QString& text)
{
    return markerBoolean(text);
}

QString PrepareIconString(const QString& icon)
{
    if (icon.contains(QLatin1String("://")))
        return icon;
    QString path = icon;
    path.replace(u'\\', u'/');
    return QStringLiteral("file://") + path;
}

namespace {

// What a marker line gives, its texts still views of the line.
struct MarkerFields {
    QStringView title, icon;
    double lat = 0, lon = 0;
    bool flags[5] = {};
    int z = 0;
};

bool readMarkerFields(QStringView line, MarkerFields& out)
{
    // Ten fields, each ended by ";": what follows the tenth ";" is not read.
    QStringView fields[10];
    qsizetype from = 0;
    for (QStringView& field : fields) {
        const qsizetype at = line.indexOf(u';', from);
        if (at < 0)
            return false;
        field = line.sliced(from, at - from);
        from = at + 1;
    }
    const auto lat = number(fields[1]);
    const auto lon = number(fields[2]);
    std::optional<bool> flags[5];
    for (int i = 0; i < 5; ++i)
        flags[i] = markerBoolean(fields[4 + i]);
    const auto z = whole(fields[9]);
    if (!lat || !lon || !z)
        return false;
    for (const auto& f : flags)
        if (!f)
            return false;
    out.title = fields[0];
    out.icon = fields[3];
    out.lat = *lat;
    out.lon = *lon;
    for (int i = 0; i < 5; ++i)
        out.flags[i] = *flags[i];
    out.z = *z;
    return true;
}

} // namespace

bool ParseMarkerLine(QStringView line, TMarker& m)
{
    MarkerFields f;
    if (!readMarkerFields(line, f))
        return false;
    m.Title = f.title.toString();
    m.Latitude = f.lat;
    m.Longitude = f.lon;
    m.Icon = PrepareIconString(f.icon.toString());
    m.Draggable = f.flags[0];
    m.Visible = f.flags[1];
    m.Clickable = f.flags[2];
    m.Flat = f.flags[3];
    m.DropAnimation = f.flags[4];
    m.Zindex = f.z;
    return true;
}

MarkerListResult ReadMarkerList(WebMap& map, const QString& fileName, platform::GridModel* list)
{
    MarkerListResult r;
    map.DeleteAllMapMarker();
    QString text;
    try {
        if (!loadText(text, fileName))
            return r;
    } catch (const platform::Failure& e) {
        r.error = e.message();
        return r;
    }
    // The markers go onto the map in one batch: one page call for the list.
    // The lines after the first that does not read are only counted. Each
    // marker is made where the map keeps it; the markers that will read are
    // counted first, so their list takes its room once.
    size_t reading = 0;
    platform::forEachLine(text, [&](int, QStringView line) {
        MarkerFields f;
        if (!readMarkerFields(line, f))
            return false;
        ++reading;
        return true;
    });
    std::vector<std::unique_ptr<TMarker>> markers;
    markers.reserve(reading);
    platform::forEachLine(text, [&](int i, QStringView line) {
        ++r.lines;
        if (!r.error.isEmpty())
            return;
        TMarker m;
        if (!ParseMarkerLine(line, m)) {
            r.error = QStringLiteral("Dòng %1 của tệp \"%2\" không đọc được; các điểm đánh dấu từ dòng này trở đi "
                                     "không được đưa lên bản đồ.")
                          .arg(i + 1)
                          .arg(QDir::toNativeSeparators(fileName));
            return;
        }
        markers.push_back(std::make_unique<TMarker>(std::move(m)));
    });
    // what was read holds copies of its texts: the file's text goes before
    // the list fills the grid and the map
    text = QString();
    r.loaded = int(markers.size());
    if (list) {
        for (int row = 0; row < list->rowCount(); ++row)
            for (int c = 0; c < list->columnCount(); ++c)
                list->setCell(c, row, QString());
        // A row for each line of the list; the rows past a line that did not
        // read stay empty. A file whose unread lines are a flood (a marker
        // list followed by, or made of, a mass of other lines) gets rows for
        // its markers only.
        const int unread = r.lines - r.loaded;
        const bool flood = unread > kFloodLines && unread > r.loaded;
        list->setRowCount(std::max(1, flood ? r.loaded : r.lines));
        for (int i = 0; i < r.loaded && i < list->rowCount(); ++i) {
            const TMarker& m = *markers[size_t(i)];
            list->setCell(0, i, m.Title);
            list->setCell(1, i, platform::formatGeneral(m.Latitude));
            list->setCell(2, i, platform::formatGeneral(m.Longitude));
        }
    }
    map.CreateMadeBatch(std::move(markers));
    return r;
}

void Doctoado(platform::GridModel& grid, const QString& fileName)
{
    if (!QFileInfo(fileName).isFile())
        return;
    const QString fail = QStringLiteral("Có lỗi trong khi mở tệp tin: \"%1\"").arg(fileName);
    std::optional<TListFileLines> file;
    try {
        if (!loadLines(file, fileName))
            throw platform::Failure(fail);
    } catch (const platform::Failure&) {
        throw platform::Failure(fail);
    }
    // The file is read again for each walk: one that cannot be (gone since)
    // fails as the opening does.
    const auto walk = [&](auto&& line) {
        try {
            file->forEach(line);
        } catch (const platform::Failure&) {
            throw platform::Failure(fail);
        }
    };
    // A blank line holds no point and gets no row: a file of blank lines
    // costs no more than its text. A line of one column (a word alone) gets
    // its row unless such lines are a flood.
    ColumnLayout layout;
    QStringView cells[4];
    int filled = 0, single = 0;
    walk([&](int, QStringView line) {
        if (line.trimmed().isEmpty())
            return;
        if (lineColumns(line, layout, cells) >= 2)
            ++filled;
        else
            ++single;
    });
    const bool flood = single > kFloodLines && single > filled;
    const int rows = filled + (flood ? 0 : single);
    grid.setRowCount(rows + 1);
    if (grid.columnCount() < 6)
        grid.setColumnCount(6);
    const int columns = grid.columnCount();
    const QString checkTrue = grid.checkTrueText();
    const QString checkFalse = grid.checkFalseText();
    int row = 0;
    walk([&](int, QStringView line) {
        if (line.trimmed().isEmpty())
            return;
        const int n = lineColumns(line, layout, cells);
        if (flood && n < 2)
            return;
        ++row;
        // The row's text is written at once, in a string of its own size: its
        // four columns, the button's caption and the check box's text (a row
        // kept from the grid's last file keeps its check state and its
        // further columns).
        const QString check = grid.cell(5, row);
        QStringList text;
        text.reserve(columns);
        for (int c = 0; c < 4; ++c)
            text << cells[c].toString();
        text << kButtonText << (check == checkTrue || check == checkFalse ? check : checkTrue);
        for (int c = 6; c < columns; ++c)
            text << grid.cell(c, row);
        grid.setRowCells(row, text);
        grid.setReadOnly(4, row, true);
        grid.addCheckBox(5, row, true);
    });
}

void Ghitoado(const platform::GridModel& grid, const QString& fileName)
{
    aStringList lines;
    for (int row = 1; row < grid.rowCount(); ++row) {
        // A row of nothing but its number is one made ready for typing: no point.
        if (grid.cellView(1, row).trimmed().isEmpty() && grid.cellView(2, row).trimmed().isEmpty() &&
            grid.cellView(3, row).trimmed().isEmpty())
            continue;
        QStringList cells;
        for (int c = 0; c < 4; ++c)
            cells << grid.cell(c, row);
        lines.Add(cells.join(u'\t').trimmed());
    }
    try {
        lines.SaveToFile(fileName);
    } catch (const platform::Failure&) {
        throw platform::Failure(
            QStringLiteral("Chương trình khác đang mở, hoặc có lỗi trong việc ghi dữ liệu vào tệp tin: \"%1\"")
                .arg(fileName));
    }
}

QString DocumentIniName(const QString& pointFile)
{
    const QFileInfo fi(pointFile);
    const QString name = fi.fileName();
    const qsizetype dot = name.lastIndexOf(u'.');
    const QString base = dot > 0 ? name.left(dot) : name;
    const QString folder = pointFile.left(pointFile.size() - name.size());
    return folder + base + QStringLiteral(".ini");
}

void LoadIni(const QString& fileName, MapDocumentSettings& s)
{
    forEachSetting(fileName, [&](QStringView key, QStringView value) {
        const auto index = whole(value);
        auto setIndex = [&](int& target, int count) {
            if (index && *index >= 0 && *index < count)
                target = *index;
        };
        if (key == QLatin1String("IDHetoado"))
            setIndex(s.IDHetoado, 4);
        else if (key == QLatin1String("IDTinhthanh"))
            setIndex(s.IDTinhthanh, 1000);
        else if (key == QLatin1String("Kinhtuyentrucdo"))
            s.Kinhtuyentrucdo = value.toString();
        else if (key == QLatin1String("Kinhtuyentrucphut"))
            s.Kinhtuyentrucphut = value.toString();
        else if (key == QLatin1String("IDMuichieu"))
            setIndex(s.IDMuichieu, 2);
        else if (key == QLatin1String("IDThamso"))
            setIndex(s.IDThamso, 2);
    });
}

void SaveIni(const QString& fileName, const MapDocumentSettings& s)
{
    aStringList lines;
    lines.Add(QStringLiteral("[GoogleMaps]"));
    lines.Add(QStringLiteral("IDHetoado = %1").arg(s.IDHetoado));
    lines.Add(QStringLiteral("IDTinhthanh = %1").arg(s.IDTinhthanh));
    lines.Add(QStringLiteral("Kinhtuyentrucdo = ") + s.Kinhtuyentrucdo);
    lines.Add(QStringLiteral("Kinhtuyentrucphut = ") + s.Kinhtuyentrucphut);
    lines.Add(QStringLiteral("IDMuichieu = %1").arg(s.IDMuichieu));
    lines.Add(QStringLiteral("IDThamso = %1").arg(s.IDThamso));
    lines.SaveToFile(fileName);
}

QString GetFileNameIni()
{
    if (platform::isProgramFolderWritable())
        return platform::programPath(QStringLiteral("Googlegmaps.ini"));
    return QDir(platform::dataFolder()).filePath(QStringLiteral("Googlegmaps.ini"));
}

void LoadIniCf(const QString& fileName, TMapOptions& options)
{
    forEachSetting(fileName, [&](QStringView key, QStringView value) {
        const double v = number(value).value_or(0.0);
        if (key == QLatin1String("Vidomacdinh"))
            options.DefaultLatitude = v >= 8 && v <= 24 ? v : 21.0;
        else if (key == QLatin1String("Kinhdomacdinh"))
            options.DefaultLongitude = v >= 102 && v <= 110 ? v : 105.0;
    });
}

bool SaveIniCf(const QString& fileName, double lat, double lon, QString* error)
{
    if (lat == 0.0 && lon == 0.0)
        return true;
    const QString text = QStringLiteral("[GoogleMaps]\r\nVidomacdinh = %1\r\nKinhdomacdinh = %2\r\n")
                             .arg(platform::formatGeneral(lat), platform::formatGeneral(lon));
    QSaveFile f(fileName);
    if (!f.open(QIODevice::WriteOnly) || f.write(platform::encodeText(text, platform::TextEncoding::Legacy)) < 0 ||
        !f.commit()) {
        if (error)
            *error = QStringLiteral("Không ghi được tệp \"%1\": %2").arg(QDir::toNativeSeparators(fileName), f.errorString());
        return false;
    }
    return true;
}

} // namespace webmap
