#include "webmap/map_files.h"

#include "common/a_string_list.h"
#include "platform/core/app_paths.h"
#include "platform/core/encoding.h"
#include "platform/core/errors.h"
#include "platform/core/numtext.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace webmap {

namespace {

const QString kButtonText = QStringLiteral("Kích chuột");
// A marker list or point file bigger than this is not a file of this page.
constexpr qint64 kMaxFileBytes = qint64(64) << 20;

// The columns of a line: on tabs when it holds one (empty cells survive),
// else by the column rule of the program's text files.
QStringList lineColumns(aStringList& list, int line)
{
    const QString& text = list.at(line);
    if (text.contains(u'\t')) {
        QStringList cells = text.split(u'\t');
        for (QString& c : cells)
            c = c.trimmed();
        return cells;
    }
    QStringList cells;
    const int n = list.NumberOfColumn(line);
    for (int c = 0; c < n; ++c)
        cells << list.GetString(line, c);
    return cells;
}

bool loadList(aStringList& list, const QString& fileName)
{
    QFileInfo fi(fileName);
    if (!fi.isFile() || fi.size() > kMaxFileBytes)
        return false;
    return list.LoadFromFile(fileName);
}

std::optional<double> number(const QString& text)
{
    bool ok = false;
    const double v = platform::parseDouble(QStringView(text).trimmed(), &ok);
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

std::optional<int> whole(const QString& text)
{
    bool ok = false;
    const int64_t v = platform::parseInt(QStringView(text).trimmed(), &ok);
    if (!ok || v < INT32_MIN || v > INT32_MAX)
        return std::nullopt;
    return int(v);
}

} // namespace

std::optional<bool> MarkerBoolean(const QString& text)
{
    const QString t = text.trimmed();
    if (t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
        return true;
    if (t.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
        return false;
    if (auto v = whole(t))
        return *v != 0;
    return std::nullopt;
}

QString PrepareIconString(const QString& icon)
{
    if (icon.contains(QLatin1String("://")))
        return icon;
    QString path = icon;
    path.replace(u'\\', u'/');
    return QStringLiteral("file://") + path;
}

bool ParseMarkerLine(const QString& line, TMarker& m)
{
    // Ten fields, each ended by ";": what follows the tenth ";" is not read.
    QStringList fields;
    qsizetype from = 0;
    for (int i = 0; i < 10; ++i) {
        const qsizetype at = line.indexOf(u';', from);
        if (at < 0)
            return false;
        fields << line.mid(from, at - from);
        from = at + 1;
    }
    const auto lat = number(fields[1]);
    const auto lon = number(fields[2]);
    std::optional<bool> flags[5];
    for (int i = 0; i < 5; ++i)
        flags[i] = MarkerBoolean(fields[4 + i]);
    const auto z = whole(fields[9]);
    if (!lat || !lon || !z)
        return false;
    for (const auto& f : flags)
        if (!f)
            return false;
    m.Title = fields[0];
    m.Latitude = *lat;
    m.Longitude = *lon;
    m.Icon = PrepareIconString(fields[3]);
    m.Draggable = *flags[0];
    m.Visible = *flags[1];
    m.Clickable = *flags[2];
    m.Flat = *flags[3];
    m.DropAnimation = *flags[4];
    m.Zindex = *z;
    return true;
}

MarkerListResult ReadMarkerList(WebMap& map, const QString& fileName, platform::GridModel* list)
{
    MarkerListResult r;
    map.DeleteAllMapMarker();
    aStringList lines;
    try {
        if (!loadList(lines, fileName))
            return r;
    } catch (const platform::Failure& e) {
        r.error = e.message();
        return r;
    }
    r.lines = lines.Count();
    if (list) {
        for (int row = 0; row < list->rowCount(); ++row)
            for (int c = 0; c < list->columnCount(); ++c)
                list->setCell(c, row, QString());
        list->setRowCount(std::max(1, r.lines));
    }
    // The markers go onto the map in one batch: one page call for the list.
    std::vector<TMarker> markers;
    for (int i = 0; i < lines.Count(); ++i) {
        TMarker m;
        if (!ParseMarkerLine(lines.at(i), m)) {
            r.error = QStringLiteral("Dòng %1 của tệp \"%2\" không đọc được; các điểm đánh dấu từ dòng này trở đi "
                                     "không được đưa lên bản đồ.")
                          .arg(i + 1)
                          .arg(QDir::toNativeSeparators(fileName));
            break;
        }
        ++r.loaded;
        if (list && i < list->rowCount()) {
            list->setCell(0, i, m.Title);
            list->setCell(1, i, platform::formatGeneral(m.Latitude));
            list->setCell(2, i, platform::formatGeneral(m.Longitude));
        }
        markers.push_back(std::move(m));
    }
    map.CreateBatch(std::move(markers), {}, {});
    return r;
}

void Doctoado(platform::GridModel& grid, const QString& fileName)
{
    if (!QFileInfo(fileName).isFile())
        return;
    const QString fail = QStringLiteral("Có lỗi trong khi mở tệp tin: \"%1\"").arg(fileName);
    aStringList lines;
    try {
        if (!loadList(lines, fileName))
            throw platform::Failure(fail);
    } catch (const platform::Failure&) {
        throw platform::Failure(fail);
    }
    // A blank line holds no point and gets no row: a file of blank lines
    // costs no more than its text.
    std::vector<int> filled;
    for (int k = 0; k < lines.Count(); ++k)
        if (!QStringView(lines.at(k)).trimmed().isEmpty())
            filled.push_back(k);
    grid.setRowCount(int(filled.size()) + 1);
    if (grid.columnCount() < 6)
        grid.setColumnCount(6);
    for (size_t n = 0; n < filled.size(); ++n) {
        const int k = filled[n];
        const int row = int(n) + 1;
        QStringList cells;
        try {
            cells = lineColumns(lines, k);
        } catch (const platform::Failure&) {
            throw platform::Failure(fail);
        }
        for (int c = 0; c < 4; ++c)
            grid.setCell(c, row, cells.value(c));
        grid.setCell(4, row, kButtonText);
        grid.setReadOnly(4, row, true);
        grid.addCheckBox(5, row, true);
    }
}

void Ghitoado(const platform::GridModel& grid, const QString& fileName)
{
    aStringList lines;
    for (int row = 1; row < grid.rowCount(); ++row) {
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
    aStringList lines;
    try {
        if (!loadList(lines, fileName))
            return;
    } catch (const platform::Failure&) {
        return;
    }
    for (int i = 0; i < lines.Count(); ++i) {
        const int n = lines.NumberOfColumn(i);
        if (n <= 1)
            continue;
        const QString key = lines.GetString(i, 0);
        const QString value = lines.GetString(i, n - 1);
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
            s.Kinhtuyentrucdo = value;
        else if (key == QLatin1String("Kinhtuyentrucphut"))
            s.Kinhtuyentrucphut = value;
        else if (key == QLatin1String("IDMuichieu"))
            setIndex(s.IDMuichieu, 2);
        else if (key == QLatin1String("IDThamso"))
            setIndex(s.IDThamso, 2);
    }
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
    aStringList lines;
    try {
        if (!loadList(lines, fileName))
            return;
    } catch (const platform::Failure&) {
        return;
    }
    for (int i = 0; i < lines.Count(); ++i) {
        const int n = lines.NumberOfColumn(i);
        if (n <= 1)
            continue;
        const QString key = lines.GetString(i, 0);
        const double v = number(lines.GetString(i, n - 1)).value_or(0.0);
        if (key == QLatin1String("Vidomacdinh"))
            options.DefaultLatitude = v >= 8 && v <= 24 ? v : 21.0;
        else if (key == QLatin1String("Kinhdomacdinh"))
            options.DefaultLongitude = v >= 102 && v <= 110 ? v : 105.0;
    }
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
