/*
 * Keeps the drawing commands and their menus as two constant tables and answers lookups on them.
 * The name string is the link between the two: a menu lists names, and drawingAction() turns a
 * name into the row with its engine command, caption and images. The command number cannot serve
 * as a key, since Attribute and BlockEditor both run 321, SelectbyId and SelectByIndenfifier both
 * 507, SelectByUserData and SelectBykey both 510. takesLightIcons() judges the skin and a row's
 * lightSet judges the single action; the light image applies when both are true.
 */
#include "drawing/ui/drawing_actions.h"

namespace {

// A row's last column points to one of these texts; a non-empty text marks the command as not
// offered, while its number, caption and images stay in the table. This one serves the eleven rows
// of the category 3D Views, commands 130 to 139 and 141. The texts are plain char pointers, set
// before the tables are constructed, so the rows below can copy them safely during start-up. They
// hold Vietnamese letters outside Latin-1 and must not be read through QLatin1String, as the names
// are.
const char* const k3D = "Bộ vẽ của chương trình chỉ có mặt bằng hai chiều, không có góc nhìn 3D";
// For commands with no more specific reason to give: SelectPage (125) and CreatPage (810). Their
// rows already carry a command number, so offering one later means emptying its last column once
// the engine runs that number.
const char* const kNone = "Bộ vẽ của chương trình chưa có lệnh này";
// Shared by InsertXREF (254) and XrefManeger (256). The two sit in different menus, "Chèn" and
// "Định dạng", so a change of wording shows in both places.
const char* const kXref = "Bộ vẽ của chương trình không liên kết bản vẽ ngoài (xref)";
// Used by the row MakeRasterize (942), which stays listed in PopupMenuTools although it is not
// offered.
const char* const kRaster = "Bộ vẽ của chương trình không chuyển bản vẽ thành ảnh";
// Used by the row Calibrate (954). The measuring rows near it, 952, 953, 963 and 964, have an
// empty last column and are offered.
const char* const kCalibrate = "Bộ vẽ của chương trình không hiệu chỉnh theo bản quét";
// Its one row, ConvertfontSHXfonttoVCFfont, has command 0. Elsewhere 0 stands for a handler of the
// module's own, so a caller has to look at the missing text before it acts on the number: here the
// text means that there is nothing to run.
const char* const kFont = "Chữ được vẽ bằng phông của hệ thống, không cần chuyển phông SHX";

// name, category, caption, command, image, light image, shortcut, light set, why missing
const std::vector<DrawingAction> kActions = {
    // edit
    {"UndoCad", "Edit", "Undo", 301, 185, 28, "", true, ""},
    {"Redocad", "Edit", "Redo", 302, 186, 22, "", true, ""},
    {"Cutcad", "Edit", "Cut", 303, 187, 23, "", true, ""},
    {"CopyClip", "Edit", "Copy Clip", 304, 188, 24, "", true, ""},
    {"Pastecad", "Edit", "Paste", 305, 189, 25, "", true, ""},
    {"Properties", "Edit", "Properties", 306, 190, 27, "", true, ""},
    {"EraseCad", "Edit", "Erase", 311, 191, 30, "", true, ""},
    {"CopyCad", "Edit", "Copy", 312, 192, 31, "", true, ""},
    {"MoveCad", "Edit", "Move", 313, 193, 32, "", true, ""},
    {"Rotate", "Edit", "Rotate", 314, 194, 33, "", true, ""},
    {"Scale", "Edit", "Scale", 315, 195, 34, "", true, ""},
    {"Mirror", "Edit", "Mirror", 316, 196, 35, "", true, ""},
    {"Explode", "Edit", "Explode", 317, 197, 36, "", true, ""},
    {"Join", "Edit", "Join", 318, 198, 37, "", true, ""},
    {"TrimCad", "Edit", "Trim", 319, 199, 38, "", true, ""},
    {"Extend", "Edit", "Extend", 320, 200, 39, "", true, ""},
    {"Attribute", "Edit", "Attribute", 321, 201, 40, "", true, ""},
    {"BlockEditor", "Edit", "Block Editor", 321, 202, 41, "", true, ""},
    // draw
    {"Line", "Draw", "Đường", 205, 142, 42, "", true, ""},
    {"Ray", "Draw", "Tia", 206, 143, 43, "", true, ""},
    {"Constructionline", "Draw", "Đường dây", 207, 144, 44, "", true, ""},
    {"Multiline", "Draw", "Đường song song", 208, 145, 45, "", true, ""},
    {"Polyline", "Draw", "Nhiều đường", 209, 146, 46, "", true, ""},
    {"Polygon", "Draw", "Đa giác", 210, 147, 47, "", true, ""},
    {"Ellipse", "Draw", "E líp", 211, 148, 48, "", true, ""},
    {"Rectangle", "Draw", "Hình chữ nhật", 212, 149, 49, "", true, ""},
    {"Point", "Draw", "Điểm", 0, 150, 50, "", true, ""},
    {"CircleCenterradius", "Circle", "Tâm, bán kính", 221, 151, 51, "", true, ""},
    {"CircleCenterDiameter", "Circle", "Tâm, đường kính", 222, 152, 52, "", true, ""},
    {"Circle2Point", "Circle", "2 điểm", 223, 153, 53, "", true, ""},
    {"Circle3Point", "Circle", "3 điểm", 224, 154, 54, "", true, ""},
    {"Arc", "Arc", "3 điểm", 229, 155, 55, "", true, ""},
    {"ArcStartCenterEnd", "Arc", "Đầu, tâm, cuối", 230, 156, 56, "", true, ""},
    {"ArcStartCenterAngle", "Arc", "Đầu, tâm, góc chắn cung", 231, 157, 57, "", true, ""},
    {"ArcStartEndAngle", "Arc", "Đầu, cuối, góc chắn cung", 233, 158, 57, "", true, ""},
    {"ArcStartEndDirection", "Arc", "Đầu, cuối, hướng", 234, 159, 58, "", true, ""},
    {"ArcStartEndRadius", "Arc", "Đầu, cuối, bán kính", 235, 160, 59, "", true, ""},
    {"ArcCenterStartEnd", "Arc", "Tâm, đầu, cuối", 236, 161, 56, "", true, ""},
    {"ArcCenterStartAngle", "Arc", "Tâm, đầu, góc chắn cung", 237, 162, 57, "", true, ""},
    {"Continue", "Arc", "Continue", 239, 165, 60, "", true, ""},
    {"Spline", "Draw", "Đường làm trơn", 242, 166, 61, "", true, ""},
    {"Text", "Text", "Text", 245, 239, 26, "", true, ""},
    {"Hatch", "Draw", "Tô vùng", 246, 167, 62, "", true, ""},
    {"Mtext", "Text", "Mtext", 249, 168, 63, "", true, ""},
    {"InsertBlock", "Insert", "Chèn khối", 252, 169, 64, "", true, ""},
    {"InsertImage", "Insert", "Chèn ảnh", 253, 170, 66, "", true, ""},
    {"InsertXREF", "Insert", "InsertXREF", 254, 217, 214, "", true, kXref},
    {"CreateBlock", "Draw", "Tạo khối", 257, 171, 67, "", true, ""},
    {"AttributeBlock", "Draw", "Tạo khối thuộc tính", 258, 172, 68, "", true, ""},
    // dimension and format
    {"QuickLeader", "Dimension", "Quick Leader", 247, 173, 69, "", true, ""},
    {"CenterMark", "Dimension", "Center Mark", 248, 174, 70, "", true, ""},
    {"Linear", "Dimension", "Linear", 290, 141, 11, "", true, ""},
    {"Aligned", "Dimension", "Aligned", 291, 175, 71, "", true, ""},
    {"Ordinate", "Dimension", "Ordinate", 292, 176, 72, "", true, ""},
    {"Radius", "Dimension", "Radius", 293, 177, 73, "", true, ""},
    {"Diameter", "Dimension", "Diameter", 294, 178, 74, "", true, ""},
    {"Angular", "Dimension", "Angular", 295, 179, 75, "", true, ""},
    {"DimensionStyle", "Dimension", "Dimension Style", 807, 180, 76, "", true, ""},
    {"ImageManager", "Insert", "Image Manager", 255, 181, 77, "", true, ""},
    {"XrefManeger", "Insert", "Xref Maneger", 256, 182, 78, "", true, kXref},
    {"Layer", "Tools", "Layer", 801, 183, 79, "", true, ""},
    {"Layerorder", "Tools", "Layer order", 802, 184, 80, "", true, ""},
    {"Corlor", "Tools", "Corlor", 803, 203, 203, "", false, ""},
    {"Linetype", "Tools", "Linetype", 804, 205, 81, "", true, ""},
    {"Lineweight", "Tools", "Lineweight", 805, 206, 82, "", true, ""},
    {"Textstyle", "Tools", "Text style", 806, 207, 83, "", true, ""},
    {"Pointstyle", "Tools", "Point style", 808, 208, 84, "", true, ""},
    {"Multilinestyle", "Tools", "Multiline style", 809, 117, 85, "", true, ""},
    {"CreatPage", "Tools", "Creat Page", 810, 215, 215, "", false, kNone},
    // view
    {"ZoomE", "View", "Zoom Extents", 102, 229, 29, "", true, ""},
    {"ZoomIn", "View", "Zoom In", 103, 218, 86, "", true, ""},
    {"ZoomOut", "View", "Zoom Out", 104, 219, 87, "", true, ""},
    {"ZoomPrevious", "View", "Zoom Previous", 105, 220, 88, "Ctrl+E", true, ""},
    {"ZoomWindow", "View", "Zoom Window", 106, 221, 89, "Ctrl+W", true, ""},
    {"ZoomRealtime", "View", "Zoom Realtime", 107, 222, 90, "", true, ""},
    {"Zoomselectedobject", "View", "Zoom selected object", 108, 223, 91, "", true, ""},
    {"Pan", "View", "Pan", 111, 224, 92, "", true, ""},
    {"PanPoint", "View", "Pan Point", 112, 225, 93, "", true, ""},
    {"SelectPage", "View", "Select Page", 125, 226, 94, "", true, kNone},
    {"NWIsometric", "3D Views", "NW Isometric ", 130, 209, 209, "", true, k3D},
    {"TopPlanview", "3D Views", "Xem từ đỉnh", 131, 227, 95, "", true, k3D},
    {"Buttonview", "3D Views", "Xem từ đáy", 132, 204, 204, "", true, k3D},
    {"Leftview", "3D Views", "Xem từ trái", 133, 230, 96, "", true, k3D},
    {"Rightview", "3D Views", "Xem từ phải", 134, 231, 97, "", true, k3D},
    {"Frontview", "3D Views", "Xem từ phía trước", 135, 232, 98, "", true, k3D},
    {"Backview", "3D Views", "Xem từ phía sau", 136, 233, 100, "", true, k3D},
    {"SWIsometric", "3D Views", "SW Isometric", 137, 210, 210, "", true, k3D},
    {"SEIsometric", "3D Views", "SE Isometric", 138, 211, 211, "", true, k3D},
    {"NEIsometric", "3D Views", "NE Isometric", 139, 212, 212, "", true, k3D},
    {"ViewpointPresets", "3D Views", "Viewpoint Presets", 141, 213, 213, "", true, k3D},
    // snap, select, tools
    {"SnapNode", "Object Snap", "Snap Node", 401, 234, 101, "", true, ""},
    {"SnapEndpoint", "Object Snap", "Snap Endpoint", 402, 235, 102, "", true, ""},
    {"SnapMidpoint", "Object Snap", "Snap Midpoint", 403, 236, 104, "", true, ""},
    {"SnapCenter", "Object Snap", "Snap Center", 404, 237, 105, "", true, ""},
    {"SnapNearest", "Object Snap", "Snap Nearest", 405, 238, 106, "", true, ""},
    {"SnapIntersection", "Object Snap", "Snap Intersection", 406, 240, 107, "", true, ""},
    {"SnapPerpen", "Object Snap", "Snap Perpendicular ", 407, 241, 108, "", true, ""},
    {"SnapTangent", "Object Snap", "Snap Tangent", 408, 242, 109, "", true, ""},
    {"SnapGrip", "Object Snap", "Snap Grip", 409, 243, 110, "", true, ""},
    {"SnapNone", "Object Snap", "Snap None", 410, 244, 111, "", true, ""},
    {"SnapSettings", "Object Snap", "Snap Settings", 411, 228, 99, "", true, ""},
    {"GridSettings", "Tools", "Grid Settings", 425, 245, 113, "", true, ""},
    {"PolarTSettings", "Tools", "Polar Tracking Settings", 426, 216, 114, "", true, ""},
    {"SeclectBypoint", "Select", "By point", 501, 120, 120, "", false, ""},
    {"SelectByRectangle", "Select", "By Rectangle", 502, 121, 121, "", false, ""},
    {"SelectByPolygon", "Select", "By Polygon", 503, 122, 122, "", false, ""},
    {"SelectByPolyline", "Select", "By Polyline", 504, 123, 123, "", false, ""},
    {"SelectByDistance", "Select", "By Distance", 505, 124, 124, "", false, ""},
    {"SelectbyId", "Select", "By Id", 507, 125, 125, "", false, ""},
    {"SelectByIndenfifier", "Select", "By Indenfifier", 507, 126, 126, "", false, ""},
    {"SelectCurrentLayer", "Select", "Current Layer", 508, 127, 80, "", true, ""},
    {"Selectbytext", "Select", "By text", 509, 128, 128, "", false, ""},
    {"SelectByUserData", "Select", "By User Data", 510, 129, 129, "", false, ""},
    {"SelectBykey", "Select", "By key", 510, 130, 130, "", false, ""},
    {"MakeRasterize", "Tools", "Make Rasterize", 942, 131, 131, "", false, kRaster},
    {"Options", "Tools", "Options...", 951, 132, 132, "", false, ""},
    {"Measuredistance", "Tools", "Distance", 952, 133, 115, "", true, ""},
    {"MeasureArea", "Tools", "Area", 953, 134, 134, "", false, ""},
    {"Calibrate", "Tools", "Calibrate...", 954, 135, 135, "", false, kCalibrate},
    {"DrawingInformation", "Tools", "Drawing Information", 955, 136, 136, "", false, ""},
    {"Areabyinnerpoint", "Tools", "Area by inner point", 963, 137, 137, "", false, ""},
    {"MeasureDistancealongpolyline", "Tools", "Distance along polyline", 964, 138, 116, "", true, ""},
    {"ConvertfontSHXfonttoVCFfont", "Tools", "Convert font SHX font to VCF font ", 0, 139, 139, "", false, kFont},
    // file
    {"NewCad", "File", "Tạo mới", 0, 0, 0, "", false, ""},
    {"OpenCad", "File", "Mở tệp", 0, 1, 1, "", false, ""},
    {"Recent", "File", "Mở tệp gần đây", 0, 3, 3, "", false, ""},
    {"SaveCad", "File", "Ghi tệp", 0, 4, 4, "", false, ""},
    {"SaveAScad", "File", "Ghi tệp tên khác", 0, 5, 5, "", false, ""},
    {"PrintCad", "File", "In lựa chọn", 901, 6, 6, "", false, ""},
    {"PrintF", "File", "In nhanh", 902, 7, 7, "", false, ""},
    {"PrintSetupcad", "File", "Thiết lập máy in", 0, 8, 8, "", false, ""},
    // points out of the drawing
    {"XuatDiemSD", "Xuất điểm", "Xuất điểm Softdesk ra tệp", 0, 150, 50, "", true, ""},
    {"XuatDSV", "Xuất điểm", "Xuất điểm brelko ra tệp", 0, 150, 50, "", true, ""},
    {"XuatDTim", "Xuất điểm", "Xuất điểm tim tuyến ra tệp", 0, 150, 50, "", true, ""},
    {"XuatBM", "Xuất điểm", "Xuất điểm khống chế ra tệp", 0, 150, 50, "", true, ""},
    {"XuatText", "Xuất điểm", "Xuất text số ra tệp", 0, 239, 26, "", true, ""},
    {"EntityToFile", "Xuất điểm", "Tất cả đối tượng bản vẽ -> tệp xyz", 0, 209, 46, "", true, ""},
    {"BlockToXYZ", "Xuất điểm", "Tất cả đối tượng Block -> tệp xyz", 0, 169, 64, "", true, ""},
    {"Doibanve3Dthanh2D", "Bề mặt", "Đổi bản vẽ 3D thành 2D", 0, 209, 46, "", true, ""},
};

// Entries are read in order and matched letter for letter with the names in kActions, which the
// compiler does not check: XrefManeger is spelled so in both tables, and changing it in one alone
// makes its lookup return nullptr. Submenus go one level deep, each closed by "<" before the next
// opens. In PopupMenuVe, ">D1" takes the four circle entries, "<" returns to the menu itself, and
// ">C1" then takes the nine arc entries. PopupMenuCircle and PopupMenuARC repeat these two groups
// in the same order, so a new circle or arc command belongs in both places.
const std::vector<DrawingMenu> kMenus = {
    {"PopupMenuVe", "Vẽ",
     {"Line", "Ray", "Constructionline", "Multiline", "Polyline", "Polygon", "Rectangle", "Spline", "Ellipse",
      ">D1", "CircleCenterradius", "CircleCenterDiameter", "Circle3Point", "Circle2Point", "<",
      ">C1", "Arc", "ArcStartCenterEnd", "ArcStartCenterAngle", "ArcStartEndAngle", "ArcStartEndDirection",
      "ArcStartEndRadius", "ArcCenterStartEnd", "ArcCenterStartAngle", "Continue", "<",
      "Point", "Hatch", "CreateBlock", "AttributeBlock", "Text", "Mtext"}},
    {"PopupMenuEdit", "Sửa",
     {"UndoCad", "Redocad", "-", "Cutcad", "CopyClip", "Pastecad", "-", "Properties", "EraseCad", "CopyCad",
      "MoveCad", "Rotate", "Scale", "Mirror", "Explode", "Join", "TrimCad", "Extend", "Attribute", "BlockEditor"}},
    {"PopupMenuFormat", "Định dạng",
     {"Layer", "Layerorder", "Corlor", "Linetype", "Lineweight", "Textstyle", "Pointstyle", "Multilinestyle",
      "XrefManeger", "ImageManager", "CreatPage"}},
    {"PopupMenuSnap", "Bắt điểm",
     {"SnapEndpoint", "SnapMidpoint", "SnapCenter", "SnapNode", "SnapIntersection", "SnapNearest", "SnapPerpen",
      "SnapTangent", "SnapGrip", "SnapNone", "SnapSettings"}},
    {"PopupMenuDimension", "Kích thước",
     {"Linear", "Aligned", "Ordinate", "Radius", "Diameter", "Angular", "DimensionStyle", "QuickLeader", "CenterMark"}},
    {"PopupMenuInsert", "Chèn", {"InsertBlock", "InsertImage", "InsertXREF"}},
    {"PopupMenuSelect", "Chọn",
     {"SelectByIndenfifier", "SelectByUserData", "Selectbytext", "SeclectBypoint", "SelectByRectangle",
      "SelectByPolygon", "SelectByPolyline", "SelectByDistance", "SelectbyId", "SelectCurrentLayer", "SelectBykey"}},
    {"PopupMenuARC", "Cung tròn",
     {"Arc", "ArcStartCenterEnd", "ArcStartCenterAngle", "ArcStartEndAngle", "ArcStartEndDirection", "ArcStartEndRadius",
      "ArcCenterStartEnd", "ArcCenterStartAngle", "Continue"}},
    {"PopupMenuCircle", "Đường tròn", {"CircleCenterradius", "CircleCenterDiameter", "Circle3Point", "Circle2Point"}},
    {"PopupMenuView", "Xem",
     {"ZoomE", "ZoomRealtime", "ZoomIn", "ZoomOut", "ZoomWindow", "ZoomPrevious", "Zoomselectedobject", "Pan",
      "PanPoint", "SelectPage", ">V1", "NWIsometric", "TopPlanview", "Buttonview", "Leftview", "Rightview",
      "Frontview", "Backview", "SWIsometric", "SEIsometric", "NEIsometric", "ViewpointPresets", "<"}},
    {"PopupMenuTools", "Công cụ",
     {"Measuredistance", "MeasureDistancealongpolyline", "MeasureArea", "Areabyinnerpoint", "Calibrate",
      "GridSettings", "PolarTSettings", "DrawingInformation", "MakeRasterize", "Options",
      "ConvertfontSHXfonttoVCFfont", "-", "XuatDiemSD", "XuatDSV", "XuatDTim", "XuatBM", "XuatText", "EntityToFile",
      "BlockToXYZ", "Doibanve3Dthanh2D"}},
};

} // namespace

// Hands out the table itself, not a copy. It is constructed during static initialisation, so a
// global object in another source file must not call this from its constructor: the order between
// source files is not fixed, and the vector may not exist yet. The order of the rows carries no
// meaning for drawingAction() as long as names stay unique.
const std::vector<DrawingAction>& drawingActions() { return kActions; }

// Finds a row by its exact name, capitals included: "TrimCad" gives the row with command 319,
// "trimcad" gives nullptr. The menu marks "-", "<" and ">D1" are no names either and also give
// nullptr, so code that walks a menu has to handle the marks before it looks an entry up. The
// pointer leads into the constant table, which never grows or moves, so it may be kept for the
// rest of the run and must not be deleted.
const DrawingAction* drawingAction(const QString& name)
{
    // A linear scan is enough for a table of this size. The loop variable has to stay a reference:
    // with a copy, the address returned below would point to a local that is gone on return.
    // QLatin1String compares without building a QString for each row, which requires the names to
    // stay plain ASCII. If two rows had one name, the first would win and the second could not be
    // reached from here.
    for (const DrawingAction& a : kActions)
        if (name == QLatin1String(a.name))
            return &a;
    // An unknown name is an ordinary answer, not an error, and nothing is reported here; the
    // caller must test the pointer before it reads the row.
    return nullptr;
}

// The same rules hold as for drawingActions(): a reference to constant data, not to be read before
// static initialisation is over. The entries are bare names, so a caller needs drawingAction() for
// each one to get its caption, command and images.
const std::vector<DrawingMenu>& drawingMenus() { return kMenus; }

// Tells whether a skin uses the light image set at all; the choice for a single action also needs
// its lightSet. With the skin "STEEL", TrimCad (lightSet true) takes image 38 instead of 199,
// while MeasureArea (lightSet false) keeps 134. Rows with lightSet false hold the same number in
// both image columns, so even a caller that skips the flag gets the standard number for them.
bool takesLightIcons(const QString& skin)
{
    // Four base names, each accepted in two spellings, make the eight skins. A new light skin
    // needs its base name here once, without the suffix.
    static const char* const kSkins[] = {"STEEL", "BLUE", "BRELKO2019", "Dark Gray"};
    for (const char* s : kSkins) {
        const QString n = QString::fromLatin1(s);
        // The comparison is exact: "Dark Gray" and "Dark Gray (internal)" match, while "dark gray"
        // or a name with another ending does not. The suffix begins with a space, which must stay,
        // or the second spelling would no longer match.
        if (skin == n || skin == n + QStringLiteral(" (internal)"))
            return true;
    }
    // Any skin not listed, an unknown one included, falls back to the standard images.
    return false;
}
