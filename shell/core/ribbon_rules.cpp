/*
 * Holds the display rules of the ribbon as pure functions: a state or file property goes in, and
 * captions, numbers or sizes come out. The plane-network toggles work both ways, since the look
 * functions turn a state into a caption and positioningOf and designInputOf turn the caption back
 * into the state. The others describe a file by size and extension, take a sheet name out of a
 * layer name and fit the sheet list to its rows.
 */
#include "ribbon_rules.h"

#include "platform/core/numtext.h"

#include <QFileInfo>
#include <QStringList>

namespace shell {
namespace {

// Both directions use these constants, and the way back compares the whole caption exactly. A
// caption changed anywhere else, even by one blank, would no longer be recognised.
const QString kByPoint = QStringLiteral("Định vị lưới theo vị trí điểm");
const QString kByDirection = QStringLiteral("Định vị lưới theo hướng");
const QString kByCoordinates = QStringLiteral("Thiết kế lưới theo tọa độ");
const QString kByAngles = QStringLiteral("Thiết kế lưới theo góc cạnh");

bool lightDesignSkin(const QString& skinName)
{
    QString name = skinName;
    // The suffix is 11 characters long with its leading blank, so "BLUE (internal)" is looked up
    // as "BLUE". The comparison is case-sensitive.
    if (name.endsWith(QLatin1String(" (internal)")))
        name.chop(11);
    for (const char* s : {"STEEL", "BLUE", "BRELKO2019", "Dark Gray"})
        if (name == QLatin1String(s))
            return true;
    return false;
}

} // namespace

ToggleLook positioningLook(PlanePositioning state)
{
    if (state == PlanePositioning::ByDirection)
        return {kByDirection, 58,
                QStringLiteral("Hiện tại đang định vị lưới theo Hướng, ấn chuột để chọn định vị lưới theo vị trí điểm")};
    return {kByPoint, 0, QStringLiteral("Hiện tại đang định vị lưới theo vị trí điểm, ấn chuột để chọn định vị lưới theo hướng")};
}

ToggleLook designInputLook(PlaneDesignInput state, const QString& skinName)
{
    if (state == PlaneDesignInput::ByAnglesAndSides)
        return {kByAngles, 29, QStringLiteral("Hiện tại đang thiết kế theo Góc cạnh, ấn chuột để chọn thiết kế lưới theo tọa độ")};
    // The skin matters only for the coordinate state; the angle state returns 29 whatever the
    // skin.
    return {kByCoordinates, lightDesignSkin(skinName) ? 30 : 103,
            QStringLiteral("Hiện tại đang thiết kế theo Tọa độ, ấn chuột để chọn thiết kế lưới theo góc cạnh")};
}

std::optional<PlanePositioning> positioningOf(const QString& caption)
{
    if (caption == kByPoint)
        return PlanePositioning::ByPointPosition;
    if (caption == kByDirection)
        return PlanePositioning::ByDirection;
    // An empty result lets the caller tell a foreign caption from either state.
    return std::nullopt;
}

std::optional<PlaneDesignInput> designInputOf(const QString& caption)
{
    if (caption == kByCoordinates)
        return PlaneDesignInput::ByCoordinates;
    if (caption == kByAngles)
        return PlaneDesignInput::ByAnglesAndSides;
    return std::nullopt;
}

ToggleLook sectionViewLook(bool shown)
{
    // Here the caption names what the next click does: a shown window offers "Ẩn" (hide). The two
    // toggles above name the present state instead.
    return shown ? ToggleLook{QStringLiteral("Ẩn cửa sổ xem TN"), 79, {}} : ToggleLook{QStringLiteral("Nổi cửa sổ xem TN"), 78, {}};
}

QString fileSizeLine(int64_t bytes)
{
    // Exact halves go to the even number: 2560 bytes are 2.5 KB and show as 2, while 3584 bytes
    // are 3.5 KB and show as 4. A file of 512 bytes or less shows 0.
    return QStringLiteral("Dung lượng: ") + QString::number(platform::roundHalfEven(double(bytes) / 1024.0), 'f', 0)
         + QStringLiteral(" KB");
}

QString fileKindLine(const QString& fileName, bool profileLevellingShown)
{
    struct Kind {
        std::initializer_list<const char*> extensions;
        const char* line;
    };
    // Entries are upper case without the dot, as the lookup compares them with the upper-cased
    // suffix. Whole extensions are compared and none occurs twice, so "DC" does not catch "DC1"
    // and the order of rows is free.
    static const Kind kinds[] = {
        {{"RTF"}, "Thể loại: Microsoft Word rich text format"},
        {{"DWG"}, "Thể loại: Autocad DWG"},
        {{"DXF"}, "Thể loại: Autocad DXF"},
        {{"MB"}, "Thể loại: Bình sai mặt bằng"},
        {{"DC"}, "Thể loại: Bình sai độ cao"},
        {{"DC1", "DC2", "DC3", "DC4", "DC5", "DC6", "DCX1", "DCX2", "DCX3", "DCX4", "DCX5", "DCX6"},
         "Thể loại: Số liệu tính độ cao trắc ngang"},
        {{"DCF", "DPF", "DCFX"}, "Thể loại:  Số liệu vẽ trắc dọc, trắc ngang"},
        {{"TDD"}, "Thể loại: Số liệu tọa độ đỉnh, tính tọa độ tim tuyến"},
        {{"NTD"}, "Thể loại: Số liệu trắc dọc, trắc ngang định NOVA"},
        {{"SLA", "SLB", "SLC", "SLD", "SLE"}, "Thể loại:  Tính tọa độ điểm mia"},
        {{"BLH", "DTP"}, "Thể loại: Tọa độ trắc địa, trong tính chuyển tọa độ"},
        {{"XYH", "DTG", "DTL"}, "Thể loại: Tọa độ phẳng, trong tính chuyển tọa độ"},
        {{"T72"}, "Thể loại: Tọa độ HN72, trong tính chuyển VN2000 sang HN72 (Geotools)"},
        {{"VN2"}, "Thể loại: Tọa độ VN2000, trong tính lặp tính chuyển HN72 sang VN2000"},
        {{"SL"}, "Thể loại: Số liệu tọa độ phẳng, trong tính chuyển giữa các hệ tọa độ phẳng"},
        {{"XYZ"}, "Thể loại: Số liệu tọa độ địa tâm"},
        {{"SLG"}, "Thể loại: Số liệu góc cạnh, tính chuyền tọa độ"},
    };
    // suffix() takes what follows the last dot: "net.v2.mb" gives "MB".
    const QString ext = QFileInfo(fileName).suffix().toUpper();
    if (ext.isEmpty())
        return {};
    // A ".PRN" is a levelling table only while the profile page shows its levelling.
    if (ext == QLatin1String("PRN"))
        return profileLevellingShown ? QStringLiteral("Thể loại: Tính độ cao chi tiết, tổng quát") : QString();
    for (const Kind& k : kinds)
        for (const char* e : k.extensions)
            if (ext == QLatin1String(e))
                return QString::fromUtf8(k.line);
    return {};
}

std::optional<QString> sheetOfLayer(const QString& layerName)
{
    // "Manh_" + sheet + "_" + part, and the older "Manh: " + sheet + "_" + part
    const QString name = layerName.trimmed();
    // The length test comes first, so positions 3 and 4 are there to be read. Only these two
    // characters of the prefix are checked.
    if (name.size() < 11 || name[3] != QLatin1Char('h') || (name[4] != QLatin1Char(':') && name[4] != QLatin1Char('_')))
        return std::nullopt;
    // The last underscore ends the sheet name, so the name may contain underscores itself:
    // "Manh_A_1_Khung" gives "A_1", and "Manh: 12_Khung" gives "12" after trimming.
    const int underscore = name.lastIndexOf(QLatin1Char('_'));
    // An underscore at position 4 belongs to the prefix, which means that no part follows and
    // there is no sheet to return.
    if (underscore < 5)
        return std::nullopt;
    return name.mid(5, underscore - 5).trimmed();
}

SheetListSize sheetListSize(int sheets, int rowHeight, int fixedRowHeight)
{
    // The list grows with its rows up to a height of 240, then stays there and becomes 20 wider.
    // With both row heights 24, 8 sheets need 221 and give 318 by 221; 9 sheets need 245 and give
    // 338 by 240.
    const int height = sheets * rowHeight + fixedRowHeight + 5;
    return height <= 240 ? SheetListSize{318, height} : SheetListSize{338, 240};
}

} // namespace shell
