/*
 * Puts the texts of Qt's own dialogs, menus and buttons into Vietnamese, and rewrites the size,
 * kind and date columns of Qt's file dialog, which a translator alone does not reach. Once
 * installed on the application, the translator answers Qt's requests from a constant table, and a
 * null answer leaves Qt with its own text. The same installation adds an application-wide event
 * filter that catches a file dialog being shown and puts a proxy model over its file model. That
 * proxy builds its cells with the size, kind and date functions defined here, which need no
 * installation and can be called on their own.
 */
#include "vietnamese_texts.h"

#include <QApplication>
#include <QDateTime>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QTreeView>
#include <QIdentityProxyModel>
#include <QPointer>

#include <algorithm>
#include <cstring>

namespace platform {

namespace {

// One row of the translation table. Context and source together form the key, because the same
// English word may need different Vietnamese in different dialogs: "Open" is "Mở" on a standard
// button but "Mở tệp" under QFileDialog.
struct Text {
    // The context name Qt passes when it asks for a text, compared byte for byte, so a row with a
    // misspelt context is never found.
    const char* context;
    // Compared whole, with its accelerator marks, line breaks and trailing spaces: "&Open" and
    // "Open" are different keys, and "Show " is found only with its space.
    const char* source;
    // UTF-8, decoded when the row is found. A %1 in the source must stay in the translation, since
    // the caller fills it in afterwards; it may move within the sentence, as in "%1 File" and "Tệp
    // %1".
    const char* vietnamese;
};

// The source texts are Qt's own, letter for letter; an accelerator mark (&)
// stays on a letter of the Vietnamese word.
constexpr Text kTexts[] = {
    // the standard buttons of questions and dialogs
    {"QPlatformTheme", "OK", "Đồng ý"},
    {"QPlatformTheme", "Save", "Ghi"},
    {"QPlatformTheme", "Save All", "Ghi tất cả"},
    {"QPlatformTheme", "Open", "Mở"},
    {"QPlatformTheme", "&Yes", "&Có"},
    {"QPlatformTheme", "Yes to &All", "Có với &tất cả"},
    {"QPlatformTheme", "&No", "&Không"},
    {"QPlatformTheme", "N&o to All", "Không với tất &cả"},
    {"QPlatformTheme", "Abort", "Bỏ"},
    {"QPlatformTheme", "Retry", "Thử lại"},
    {"QPlatformTheme", "Ignore", "Bỏ qua"},
    {"QPlatformTheme", "Close", "Đóng"},
    {"QPlatformTheme", "Cancel", "Hủy"},
    {"QPlatformTheme", "Discard", "Không ghi"},
    {"QPlatformTheme", "Don't Save", "Không ghi"},
    {"QPlatformTheme", "Help", "Trợ giúp"},
    {"QPlatformTheme", "Apply", "Áp dụng"},
    {"QPlatformTheme", "Reset", "Đặt lại"},
    {"QPlatformTheme", "Restore Defaults", "Trở về mặc định"},
    {"QMessageBox", "Show Details...", "Xem chi tiết..."},
    {"QMessageBox", "Hide Details...", "Ẩn chi tiết..."},
    {"QMessageBox", "OK", "Đồng ý"},
    // the file dialog
    {"QFileDialog", "Look in:", "Tìm trong:"},
    {"QFileDialog", "File &name:", "&Tên tệp:"},
    {"QFileDialog", "Files of type:", "Kiểu tệp:"},
    {"QFileDialog", "&Open", "&Mở"},
    {"QFileDialog", "&Save", "&Ghi"},
    {"QFileDialog", "&Choose", "&Chọn"},
    {"QFileDialog", "Open", "Mở tệp"},
    {"QFileDialog", "Save As", "Ghi tệp"},
    {"QFileDialog", "Find Directory", "Chọn thư mục"},
    {"QFileDialog", "Directory:", "Thư mục:"},
    {"QFileDialog", "Directories", "Thư mục"},
    {"QFileDialog", "All Files (*)", "Mọi tệp (*)"},
    {"QFileDialog", "Back", "Lùi"},
    {"QFileDialog", "Forward", "Tiến"},
    {"QFileDialog", "Parent Directory", "Thư mục cha"},
    {"QFileDialog", "Create New Folder", "Tạo thư mục mới"},
    {"QFileDialog", "List View", "Danh sách"},
    {"QFileDialog", "Detail View", "Chi tiết"},
    {"QFileDialog", "New Folder", "Thư mục mới"},
    {"QFileDialog", "&New Folder", "Thư mục &mới"},
    {"QFileDialog", "&Rename", "Đổi &tên"},
    {"QFileDialog", "&Delete", "&Xóa"},
    {"QFileDialog", "Show &hidden files", "Hiện tệp &ẩn"},
    {"QFileDialog", "Recent Places", "Nơi mở gần đây"},
    {"QFileDialog", "My Computer", "Máy tính"},
    {"QFileDialog", "Computer", "Máy tính"},
    {"QFileDialog", "Could not delete directory.", "Không xóa được thư mục."},
    {"QFileDialog", "Are you sure you want to delete '%1'?", "Có chắc xóa '%1'?"},
    {"QFileDialog", "%1 already exists.\nDo you want to replace it?", "%1 đã có.\nCó ghi đè lên không?"},
    {"QFileDialog", "%1\nFile not found.\nPlease verify the correct file name was given.",
     "%1\nKhông tìm thấy tệp.\nHãy xem lại tên tệp."},
    {"QFileDialog", "%1\nDirectory not found.\nPlease verify the correct directory name was given.",
     "%1\nKhông tìm thấy thư mục.\nHãy xem lại tên thư mục."},
    {"QFileDialog", "%1 File", "Tệp %1"},
    {"QFileDialog", "'%1' is write protected.\nDo you want to delete it anyway?",
     "'%1' được bảo vệ, không ghi được.\nVẫn xóa nó chứ?"},
    {"QFileDialog", "All files (*)", "Mọi tệp (*)"},
    {"QFileDialog", "Alias", "Bí danh"},
    {"QFileDialog", "Change to detail view mode", "Xem chi tiết"},
    {"QFileDialog", "Change to list view mode", "Xem danh sách"},
    {"QFileDialog", "Create a New Folder", "Tạo thư mục mới"},
    {"QFileDialog", "Delete", "Xóa"},
    {"QFileDialog", "Drive", "Ổ đĩa"},
    {"QFileDialog", "File", "Tệp"},
    {"QFileDialog", "File Folder", "Thư mục"},
    {"QFileDialog", "Files", "Tệp"},
    {"QFileDialog", "Folder", "Thư mục"},
    {"QFileDialog", "Go back", "Lùi lại"},
    {"QFileDialog", "Go forward", "Tiến tới"},
    {"QFileDialog", "Go to the parent directory", "Lên thư mục cha"},
    {"QFileDialog", "List of places and bookmarks", "Các nơi và dấu trang"},
    {"QFileDialog", "Remove", "Bỏ khỏi danh sách"},
    {"QFileDialog", "Shortcut", "Lối tắt"},
    {"QFileDialog", "Show ", "Hiện "},
    {"QFileDialog", "Sidebar", "Thanh bên"},
    {"QFileDialog", "Unknown", "Không rõ"},
    {"QFileSystemModel", "%1 byte(s)", "%1 byte"},
    {"QFileSystemModel", "%1 bytes", "%1 byte"},
    {"QFileSystemModel", "Invalid filename", "Tên tệp không hợp lệ"},
    {"QFileSystemModel",
     "<b>The name \"%1\" cannot be used.</b><p>Try using another name, with fewer characters or no punctuation marks.",
     "<b>Không dùng được tên \"%1\".</b><p>Hãy dùng tên khác, ít ký tự hơn hoặc không có dấu câu."},
    {"QFileSystemModel",
     "<b>The name \"%1\" can not be used.</b><p>Try using another name, with fewer characters or no punctuations marks.",
     "<b>Không dùng được tên \"%1\".</b><p>Hãy dùng tên khác, ít ký tự hơn hoặc không có dấu câu."},
    {"QFileSystemModel", "Name", "Tên"},
    {"QFileSystemModel", "Size", "Cỡ"},
    {"QFileSystemModel", "Type", "Kiểu"},
    {"QFileSystemModel", "Kind", "Kiểu"},
    {"QFileSystemModel", "Date Modified", "Ngày sửa"},
    {"QFileSystemModel", "My Computer", "Máy tính"},
    {"QFileSystemModel", "Computer", "Máy tính"},
    {"QAbstractFileIconProvider", "Folder", "Thư mục"},
    {"QAbstractFileIconProvider", "File Folder", "Thư mục"},
    {"QAbstractFileIconProvider", "Drive", "Ổ đĩa"},
    {"QAbstractFileIconProvider", "File", "Tệp"},
    {"QAbstractFileIconProvider", "Alias", "Bí danh"},
    {"QAbstractFileIconProvider", "Shortcut", "Lối tắt"},
    {"QAbstractFileIconProvider", "Unknown", "Không rõ"},
    {"QDialogButtonBox", "OK", "Đồng ý"},
    {"QProgressDialog", "Cancel", "Hủy"},
    {"QInputDialog", "Enter a value:", "Nhập giá trị:"},
    // the print dialog, its printer properties and page set-up, and the print preview
    {"QPrintDialog", "Print", "In"},
    {"QPrintDialog", "&Print", "&In"},
    {"QPrintDialog", "OK", "Đồng ý"},
    {"QPrintDialog", "&Options >>", "&Tùy chọn >>"},
    {"QPrintDialog", "&Options <<", "&Tùy chọn <<"},
    {"QPrintDialog", "Print to File (PDF)", "In ra tệp (PDF)"},
    {"QPrintDialog", "Print To File ...", "In ra tệp ..."},
    {"QPrintDialog", "Local file", "Tệp trên máy"},
    {"QPrintDialog", "Write PDF file", "Ghi tệp PDF"},
    {"QPrintDialog", "Automatic", "Tự động"},
    {"QPrintDialog", "All Pages", "Tất cả các trang"},
    {"QPrintDialog", "Odd Pages", "Trang lẻ"},
    {"QPrintDialog", "Even Pages", "Trang chẵn"},
    {"QPrintDialog", "Left to Right, Top to Bottom", "Trái sang phải, trên xuống dưới"},
    {"QPrintDialog", "Left to Right, Bottom to Top", "Trái sang phải, dưới lên trên"},
    {"QPrintDialog", "Right to Left, Bottom to Top", "Phải sang trái, dưới lên trên"},
    {"QPrintDialog", "Right to Left, Top to Bottom", "Phải sang trái, trên xuống dưới"},
    {"QPrintDialog", "Bottom to Top, Left to Right", "Dưới lên trên, trái sang phải"},
    {"QPrintDialog", "Bottom to Top, Right to Left", "Dưới lên trên, phải sang trái"},
    {"QPrintDialog", "Top to Bottom, Left to Right", "Trên xuống dưới, trái sang phải"},
    {"QPrintDialog", "Top to Bottom, Right to Left", "Trên xuống dưới, phải sang trái"},
    {"QPrintDialog", "%1 already exists.\nDo you want to overwrite it?", "%1 đã có.\nCó ghi đè lên không?"},
    {"QPrintDialog", "%1 is a directory.\nPlease choose a different file name.", "%1 là một thư mục.\nHãy chọn tên tệp khác."},
    {"QPrintDialog", "File %1 is not writable.\nPlease choose a different file name.",
     "Không ghi được vào tệp %1.\nHãy chọn tên tệp khác."},
    {"QPrintDialog", "The 'From' value cannot be greater than the 'To' value.",
     "Trang 'từ' không được lớn hơn trang 'đến'."},
    {"QPrintDialog", "Invalid Pages Definition", "Khoảng trang không hợp lệ"},
    {"QPrintDialog",
     "%1 does not follow the correct syntax. Please use ',' to separate ranges and pages, '-' to define ranges and "
     "make sure ranges do not intersect with each other.",
     "%1 viết chưa đúng. Hãy dùng ',' để ngăn các trang và khoảng trang, '-' để ghi một khoảng trang, và các khoảng "
     "không được chồng lên nhau."},
    {"QPrintDialog", "Options 'Pages Per Sheet' and 'Page Set' cannot be used together.\nPlease turn one of those options off.",
     "Không dùng cùng lúc được 'Số trang trên một tờ' và 'Tập trang'.\nHãy bỏ một trong hai tùy chọn."},
    {"QPrintDialog", "Duplex Settings Conflicts", "Thiết lập in hai mặt xung đột"},
    {"QPrintDialog", "There are conflicts in duplex settings. Do you want to fix them?",
     "Thiết lập in hai mặt có xung đột. Có sửa lại không?"},
    {"QPrintWidget", "Form", "Mẫu"},
    {"QPrintWidget", "Printer", "Máy in"},
    {"QPrintWidget", "&Name:", "&Tên:"},
    {"QPrintWidget", "P&roperties", "&Thuộc tính"},
    {"QPrintWidget", "Location:", "Vị trí:"},
    {"QPrintWidget", "Preview", "Xem trước"},
    {"QPrintWidget", "Type:", "Kiểu:"},
    {"QPrintWidget", "Output &file:", "&Tệp in ra:"},
    {"QPrintSettingsOutput", "Form", "Mẫu"},
    {"QPrintSettingsOutput", "Copies", "Số bản"},
    {"QPrintSettingsOutput", "Copies:", "Số bản:"},
    {"QPrintSettingsOutput", "Collate", "Xếp theo bộ"},
    {"QPrintSettingsOutput", "Reverse", "Đảo ngược"},
    {"QPrintSettingsOutput", "Print range", "Phạm vi in"},
    {"QPrintSettingsOutput", "Print all", "In tất cả"},
    {"QPrintSettingsOutput", "Pages from", "Các trang từ"},
    {"QPrintSettingsOutput", "to", "đến"},
    {"QPrintSettingsOutput", "Pages", "Các trang"},
    {"QPrintSettingsOutput",
     "Specify pages or ranges separated by commas. Ranges are specified by two numbers separated by a hyphen. E.g: "
     "3,5-7,9 prints pages 3, 5, 6, 7 and 9.",
     "Ghi các trang hoặc khoảng trang, ngăn cách bằng dấu phẩy; một khoảng là hai số nối bằng dấu gạch ngang. Ví "
     "dụ: 3,5-7,9 in các trang 3, 5, 6, 7 và 9."},
    {"QPrintSettingsOutput", "Current Page", "Trang hiện tại"},
    {"QPrintSettingsOutput", "Selection", "Phần chọn"},
    {"QPrintSettingsOutput", "Page Set:", "Tập trang:"},
    {"QPrintSettingsOutput", "Output Settings", "Thiết lập bản in"},
    {"QPrintSettingsOutput", "Color Mode", "Chế độ màu"},
    {"QPrintSettingsOutput", "Color", "Màu"},
    {"QPrintSettingsOutput", "Grayscale", "Thang xám"},
    {"QPrintSettingsOutput", "Duplex Printing", "In hai mặt"},
    {"QPrintSettingsOutput", "Double Sided Printing", "In hai mặt"},
    {"QPrintSettingsOutput", "None", "Không"},
    {"QPrintSettingsOutput", "Off", "Tắt"},
    {"QPrintSettingsOutput", "Long side", "Cạnh dài"},
    {"QPrintSettingsOutput", "Short side", "Cạnh ngắn"},
    {"QPrintSettingsOutput", "Long side binding", "Đóng theo cạnh dài"},
    {"QPrintSettingsOutput", "Short side binding", "Đóng theo cạnh ngắn"},
    {"QPrintSettingsOutput", "Options", "Tùy chọn"},
    {"QPrintPropertiesDialog", "Printer Properties", "Thuộc tính máy in"},
    {"QPrintPropertiesDialog", "Job Options", "Tùy chọn lệnh in"},
    {"QPrintPropertiesDialog", "Page Setup Conflicts", "Thiết lập trang xung đột"},
    {"QPrintPropertiesDialog", "There are conflicts in page setup options. Do you want to fix them?",
     "Thiết lập trang có xung đột. Có sửa lại không?"},
    {"QPrintPropertiesDialog", "Advanced Option Conflicts", "Tùy chọn nâng cao xung đột"},
    {"QPrintPropertiesDialog", "There are conflicts in some advanced options. Do you want to fix them?",
     "Một số tùy chọn nâng cao có xung đột. Có sửa lại không?"},
    {"QPrintPropertiesWidget", "Form", "Mẫu"},
    {"QPrintPropertiesWidget", "Page", "Trang"},
    {"QPrintPropertiesWidget", "Advanced", "Nâng cao"},
    {"QPrintPropertiesWidget", "There are conflicts in some options. Please fix them.",
     "Một số tùy chọn xung đột nhau. Hãy sửa lại."},
    {"QPageSetupWidget", "Form", "Mẫu"},
    {"QPageSetupWidget", "Paper", "Giấy"},
    {"QPageSetupWidget", "Page size:", "Khổ giấy:"},
    {"QPageSetupWidget", "Width:", "Rộng:"},
    {"QPageSetupWidget", "Height:", "Cao:"},
    {"QPageSetupWidget", "Paper source:", "Nguồn giấy:"},
    {"QPageSetupWidget", "Orientation", "Hướng giấy"},
    {"QPageSetupWidget", "Portrait", "Đứng"},
    {"QPageSetupWidget", "Landscape", "Nằm ngang"},
    {"QPageSetupWidget", "Reverse landscape", "Nằm ngang, đảo chiều"},
    {"QPageSetupWidget", "Reverse portrait", "Đứng, đảo chiều"},
    {"QPageSetupWidget", "Margins", "Lề"},
    {"QPageSetupWidget", "top margin", "lề trên"},
    {"QPageSetupWidget", "left margin", "lề trái"},
    {"QPageSetupWidget", "right margin", "lề phải"},
    {"QPageSetupWidget", "bottom margin", "lề dưới"},
    {"QPageSetupWidget", "Page Layout", "Bố cục trang"},
    {"QPageSetupWidget", "Page order:", "Thứ tự trang:"},
    {"QPageSetupWidget", "Pages per sheet:", "Số trang trên một tờ:"},
    {"QPageSetupWidget", "Custom", "Khổ riêng"},
    {"QPageSetupWidget", "Millimeters (mm)", "Milimét (mm)"},
    {"QPageSetupWidget", "Inches (in)", "Inch (in)"},
    {"QPageSetupWidget", "Points (pt)", "Điểm (pt)"},
    {"QCupsJobWidget", "Job", "Lệnh in"},
    {"QCupsJobWidget", "Job Control", "Điều khiển lệnh in"},
    {"QCupsJobWidget", "Scheduled printing:", "Hẹn giờ in:"},
    {"QCupsJobWidget", "Billing information:", "Thông tin thanh toán:"},
    {"QCupsJobWidget", "Job priority:", "Mức ưu tiên:"},
    {"QCupsJobWidget", "Banner Pages", "Trang bìa"},
    {"QCupsJobWidget", "End:", "Cuối:"},
    {"QCupsJobWidget", "Start:", "Đầu:"},
    {"QCupsJobWidget", "Print Immediately", "In ngay"},
    {"QCupsJobWidget", "Hold Indefinitely", "Giữ lại, chưa in"},
    {"QCupsJobWidget", "Day (06:00 to 17:59)", "Ban ngày (06:00 đến 17:59)"},
    {"QCupsJobWidget", "Night (18:00 to 05:59)", "Ban đêm (18:00 đến 05:59)"},
    {"QCupsJobWidget", "Second Shift (16:00 to 23:59)", "Ca hai (16:00 đến 23:59)"},
    {"QCupsJobWidget", "Third Shift (00:00 to 07:59)", "Ca ba (00:00 đến 07:59)"},
    {"QCupsJobWidget", "Weekend (Saturday to Sunday)", "Cuối tuần (thứ Bảy, Chủ nhật)"},
    {"QCupsJobWidget", "Specific Time", "Giờ định trước"},
    {"QCupsJobWidget", "None", "Không"},
    {"QCupsJobWidget", "Standard", "Chuẩn"},
    {"QCupsJobWidget", "Unclassified", "Không mật"},
    {"QCupsJobWidget", "Confidential", "Mật"},
    {"QCupsJobWidget", "Classified", "Hạn chế"},
    {"QCupsJobWidget", "Secret", "Tối mật"},
    {"QCupsJobWidget", "Top Secret", "Tuyệt mật"},
    {"QPrintPreviewDialog", "Print Preview", "Xem trước khi in"},
    {"QPrintPreviewDialog", "Print", "In"},
    {"QPrintPreviewDialog", "Export to PDF", "Xuất ra PDF"},
    {"QPrintPreviewDialog", "Page Setup", "Thiết lập trang"},
    {"QPrintPreviewDialog", "Page setup", "Thiết lập trang"},
    {"QPrintPreviewDialog", "First page", "Trang đầu"},
    {"QPrintPreviewDialog", "Previous page", "Trang trước"},
    {"QPrintPreviewDialog", "Next page", "Trang sau"},
    {"QPrintPreviewDialog", "Last page", "Trang cuối"},
    {"QPrintPreviewDialog", "Fit width", "Vừa chiều rộng"},
    {"QPrintPreviewDialog", "Fit page", "Vừa trang"},
    {"QPrintPreviewDialog", "Zoom in", "Phóng to"},
    {"QPrintPreviewDialog", "Zoom out", "Thu nhỏ"},
    {"QPrintPreviewDialog", "Portrait", "Đứng"},
    {"QPrintPreviewDialog", "Landscape", "Nằm ngang"},
    {"QPrintPreviewDialog", "Show single page", "Xem từng trang"},
    {"QPrintPreviewDialog", "Show facing pages", "Xem hai trang đối nhau"},
    {"QPrintPreviewDialog", "Show overview of all pages", "Xem toàn bộ các trang"},
    // the edit menus of line and text boxes
    {"QLineEdit", "&Undo", "&Hoàn tác"},
    {"QLineEdit", "&Redo", "&Làm lại"},
    {"QLineEdit", "Cu&t", "&Cắt"},
    {"QLineEdit", "&Copy", "&Sao chép"},
    {"QLineEdit", "&Paste", "&Dán"},
    {"QLineEdit", "Delete", "Xóa"},
    {"QLineEdit", "Select All", "Chọn tất cả"},
    {"QWidgetTextControl", "&Undo", "&Hoàn tác"},
    {"QWidgetTextControl", "&Redo", "&Làm lại"},
    {"QWidgetTextControl", "Cu&t", "&Cắt"},
    {"QWidgetTextControl", "&Copy", "&Sao chép"},
    {"QWidgetTextControl", "Copy &Link Location", "Sao chép địa chỉ &liên kết"},
    {"QWidgetTextControl", "&Paste", "&Dán"},
    {"QWidgetTextControl", "Delete", "Xóa"},
    {"QWidgetTextControl", "Select All", "Chọn tất cả"},
    {"QAbstractSpinBox", "&Select All", "&Chọn tất cả"},
    {"QAbstractSpinBox", "&Step up", "&Tăng"},
    {"QAbstractSpinBox", "Step &down", "&Giảm"},
};

// Kinds of the files a surveyor meets, by their suffix.
struct Kind {
    // Lower case and without the dot, because fileKindName() lowers the file's suffix before
    // comparing. A row written with capitals would never match.
    const char* suffix;
    // The whole text of the kind column, in UTF-8. A name longer than "Bảng số liệu CSV" also
    // calls for a new sample text in useVietnameseColumns(), which sizes the column by that one.
    const char* name;
};

// Suffixes are compared whole, so "doc" does not catch "docx", and each spelling of one format
// needs its own entry, as with "jpg" and "jpeg". The order of the entries does not matter while no
// suffix appears twice. A suffix that is not listed still gets a readable name from
// fileKindName().
constexpr Kind kKinds[] = {
    {"txt", "Tệp văn bản"},       {"rtf", "Tài liệu RTF"},      {"doc", "Tài liệu Word"},
    {"docx", "Tài liệu Word"},    {"pdf", "Tài liệu PDF"},      {"dxf", "Bản vẽ DXF"},
    {"dwg", "Bản vẽ DWG"},        {"xls", "Bảng tính Excel"},   {"xlsx", "Bảng tính Excel"},
    {"csv", "Bảng số liệu CSV"},  {"kml", "Tệp KML"},           {"kmz", "Tệp KMZ"},
    {"gpx", "Tệp GPX"},           {"png", "Ảnh PNG"},           {"jpg", "Ảnh JPEG"},
    {"jpeg", "Ảnh JPEG"},         {"bmp", "Ảnh BMP"},           {"tif", "Ảnh TIFF"},
    {"tiff", "Ảnh TIFF"},         {"zip", "Tệp nén ZIP"},       {"htm", "Trang web"},
    {"html", "Trang web"},        {"ini", "Tệp thiết lập"},     {"xml", "Tệp XML"},
};

// The file dialog's columns of kind and date in Vietnamese: Qt writes them
// in English from the system's mime names and the "C" locale's month names.
class FileColumns : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    // Answers for the display text of columns 1 to 3 (size, kind, date) straight from the file
    // model, by index, and leaves the rest to the base class. The underlying values are not
    // altered; only what the cell shows is.
    QVariant data(const QModelIndex& index, int role) const override
    {
        // Column 0, the file name, is left out on purpose, as are the other roles, such as the
        // icon and the alignment. If the source is not a QFileSystemModel the cast gives null and
        // the cell falls through to the base class.
        if (role == Qt::DisplayRole && index.column() >= 1 && index.column() <= 3)
            if (const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel())) {
                // The file model understands only its own indexes, so the proxy's index has to be
                // translated before isDir(), size(), fileInfo() or lastModified() may be asked
                // about it.
                const QModelIndex source = mapToSource(index);
                // A folder's size cell stays blank instead of showing a number that says nothing
                // about its contents.
                if (index.column() == 1)
                    return files->isDir(source) ? QString() : fileSizeText(files->size(source));
                // The kind is worked out from the file's information, not from the text the source
                // model would show, so it depends on the suffix table and not on the mime names of
                // the system.
                if (index.column() == 2)
                    return fileKindName(files->fileInfo(source));
                // Column 3 is all that is left here. An invalid time gives a blank cell.
                const QDateTime at = files->lastModified(source);
                return at.isValid() ? fileDateText(at) : QString();
            }
        // Passes through the names, icons and other roles unchanged, so the proxy can stand in
        // front of the file model without the dialog losing anything.
        return QIdentityProxyModel::data(index, role);
    }
};

// Gives every file dialog the Vietnamese columns when it opens.
class FileDialogs : public QObject {
public:
    using QObject::QObject;

protected:
    // Installed on the application object, this sees the events of the other objects too, so the
    // cheap test of the event type comes before the cast. A file dialog is recognised by its
    // class, which lets dialogs opened anywhere in the program get the columns without their
    // callers asking for them.
    bool eventFilter(QObject* o, QEvent* e) override
    {
        // A dialog that is hidden and shown again comes through here once more;
        // useVietnameseColumns() then finds its proxy in place and does nothing.
        if (e->type() == QEvent::Show)
            if (auto* dialog = qobject_cast<QFileDialog*>(o))
                useVietnameseColumns(dialog);
        // The event must go on to the dialog: returning true would swallow it, and the dialog
        // would miss its own handling of being shown.
        return false;
    }
};

} // namespace

// Names a file's kind from its suffix alone, without opening the file. There are four outcomes: a
// folder, a file without suffix, a suffix listed in kKinds, and an unlisted one, which is shown in
// capitals after "Tệp".
QString fileKindName(const QFileInfo& file)
{
    // Tested before the suffix, so that a folder called "plans.pdf" is still shown as a folder.
    if (file.isDir())
        return QStringLiteral("Thư mục");
    // Only the part after the last dot counts: "points.tar.gz" gives "gz" and ends as "Tệp GZ".
    // Lowering it makes "PLAN.DXF" match the entry "dxf".
    const QString suffix = file.suffix().toLower();
    if (suffix.isEmpty())
        return QStringLiteral("Tệp");
    for (const Kind& k : kKinds)
        if (suffix == QLatin1String(k.suffix))
            return QString::fromUtf8(k.name);
    // Keeps unknown formats apart from one another in the column: "survey.abc" becomes "Tệp ABC".
    return QStringLiteral("Tệp ") + suffix.toUpper();
}

// Gives a size in steps of 1024, with one decimal below ten units and none from ten up: 1536 bytes
// give "1.5 KB", 20480 give "20 KB". The decimal mark is a point whatever the system's locale, as
// QString::number() does not use it.
QString fileSizeText(qint64 bytes)
{
    // Besides keeping small sizes exact, this return guarantees that the loop below runs at least
    // once, and so that the unit index is no longer -1 when it is used.
    if (bytes < 1024)
        return QString::number(bytes) + QStringLiteral(" byte");
    static const char* const units[] = {"KB", "MB", "GB", "TB"};
    double size = double(bytes);
    int unit = -1;
    // Each pass divides once and moves one unit on: 5242880 becomes 5120 (KB), then 5 (MB), and is
    // shown as "5.0 MB". The limit on the unit stops at the last entry, so larger sizes stay in TB
    // with a number that may pass 1024. A further unit in the list needs this limit raised with
    // it.
    while (size >= 1024 && unit < 3) {
        size /= 1024;
        ++unit;
    }
    return QString::number(size, 'f', size < 10 ? 1 : 0) + QLatin1Char(' ') + QLatin1String(units[unit]);
}

// Day first and a 24-hour clock, in digits only, so no month name of any locale can appear: five
// past two in the afternoon of 31 January 2024 gives "31/01/2024 14:05". The widest text is always
// 16 characters for four-digit years, which the column width relies on.
QString fileDateText(const QDateTime& at) { return at.toString(QStringLiteral("dd/MM/yyyy HH:mm")); }

// Puts the FileColumns proxy between the dialog's file model and its views, then restores what the
// change of model disturbs. The order matters: read the directory and selection, set the proxy,
// set the directory, and select the files last.
void useVietnameseColumns(QFileDialog* dialog)
{
    // A dialog that already has a proxy is left alone, whether it is ours from an earlier showing
    // or one its creator set for filtering or sorting. This is what makes repeated calls harmless.
    if (!dialog || dialog->proxyModel())
        return;
    // Read before the proxy goes in: views given a new model start with a new selection, so the
    // caller's directory and preselected file could not be recovered from them afterwards.
    const QString directory = dialog->directory().absolutePath();
    const QStringList chosen = dialog->selectedFiles();
    // setProxyModel() connects the proxy to the dialog's own file model, which is the source that
    // data() expects. The dialog is the parent, so the proxy is deleted with it.
    dialog->setProxyModel(new FileColumns(dialog));
    dialog->setDirectory(directory);
    // Room for the longest kind and a whole date.
    if (auto* view = dialog->findChild<QTreeView*>(QStringLiteral("treeView"))) {
        // Measured with the view's own font, so the widths follow the font size in use. Each
        // column is only ever widened: std::max keeps a width that is already larger, and the 24
        // pixels leave room around the text.
        const QFontMetrics fm(view->font());
        QHeaderView* header = view->header();
        header->resizeSection(1, std::max(header->sectionSize(1), fm.horizontalAdvance(QStringLiteral("1023 byte")) + 24));
        header->resizeSection(2, std::max(header->sectionSize(2), fm.horizontalAdvance(QStringLiteral("Bảng số liệu CSV")) + 24));
        header->resizeSection(3, std::max(header->sectionSize(3), fm.horizontalAdvance(QStringLiteral("00/00/0000 00:00")) + 24));
    }
    // The list may hold a directory, which is not a file to choose and is skipped. The bare name
    // is enough for the others, because the dialog has just been set back to their directory.
    for (const QString& file : chosen)
        if (!QFileInfo(file).isDir())
            dialog->selectFile(QFileInfo(file).fileName());
}

namespace {

// The paper sizes of the print dialog: envelopes, postcards and the sizes of
// one's own in Vietnamese; the names of the series (A4, JIS B5, Letter,
// Legal, ANSI C ...) are names and stay.
QString paperSizeName(const char* source)
{
    // Prefixes are replaced and the remainder is kept, so the maker's or series' designation
    // survives: "Envelope DL" becomes "Phong bì DL".
    const QString s = QString::fromUtf8(source);
    // The 9 is the length of "Envelope " with its space; the Vietnamese prefix brings its own
    // space. The two numbers must change together with the literals they belong to.
    if (s.startsWith(QLatin1String("Envelope ")))
        return QStringLiteral("Phong bì ") + s.mid(9);
    // Here the 6 covers the word alone, so whatever follows it, space included, is kept. Plain
    // "Custom" leaves an empty remainder and gives just "Khổ riêng".
    if (s.startsWith(QLatin1String("Custom")))
        return QStringLiteral("Khổ riêng") + s.mid(6);
    if (s == QLatin1String("Postcard"))
        return QStringLiteral("Bưu thiếp");
    if (s == QLatin1String("Double Postcard"))
        return QStringLiteral("Bưu thiếp đôi");
    // A null string tells translate(), and through it Qt, that there is no translation, so a name
    // such as "A4" is shown as Qt wrote it.
    return {};
}

} // namespace

// Called by Qt for each text it looks up while this translator is installed, including texts of
// contexts the table does not know. The two unnamed parameters, the disambiguation and the count,
// are ignored: one source text in one context has one translation, whatever the number, which
// suits Vietnamese as its nouns have no plural form.
QString VietnameseQtTexts::translate(const char* context, const char* sourceText, const char*, int) const
{
    // std::strcmp below must not be given a null pointer.
    if (!context || !sourceText)
        return {};
    // The first matching row wins, so a second row with the same context and source would never be
    // used. The scan goes through the table row by row, and a text that is not there costs a full
    // pass.
    for (const Text& t : kTexts)
        if (std::strcmp(t.context, context) == 0 && std::strcmp(t.source, sourceText) == 0)
            return QString::fromUtf8(t.vietnamese);
    // Paper names are handled by rule because their tails vary. The table is searched first, so a
    // row with the context "QPageSize" would take precedence over the rule.
    if (std::strcmp(context, "QPageSize") == 0)
        return paperSizeName(sourceText);
    // Null, not merely empty: Qt then asks the next translator and at last falls back to the
    // source text. A non-null empty string would be taken as the translation and leave a blank
    // label.
    return {};
}

// Has to be called once the application object exists; before that it does nothing, and a later
// call can still succeed. Further calls return at once while the translator is alive.
void installVietnameseQtTexts()
{
    // A QPointer turns null when the translator is deleted along with its application. A plain
    // static pointer would then dangle and would also prevent installation on an application
    // created later in the same process.
    static QPointer<VietnameseQtTexts> installed;
    if (installed || !QCoreApplication::instance())
        return;
    // Owned by the application through its parent, since installTranslator() does not take
    // ownership.
    installed = new VietnameseQtTexts(QCoreApplication::instance());
    QCoreApplication::installTranslator(installed);
    // File dialogs are widgets and need a QApplication, so a program without one gets the texts
    // but no filter. The filter is a child of the translator and goes when it goes.
    if (qobject_cast<QApplication*>(QCoreApplication::instance()))
        QCoreApplication::instance()->installEventFilter(new FileDialogs(installed));
}

} // namespace platform
