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

struct Text {
    const char* context;
    const char* source;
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
    const char* suffix;
    const char* name;
};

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

    QVariant data(const QModelIndex& index, int role) const override
    {
        if (role == Qt::DisplayRole && index.column() >= 1 && index.column() <= 3)
            if (const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel())) {
                const QModelIndex source = mapToSource(index);
                if (index.column() == 1)
                    return files->isDir(source) ? QString() : fileSizeText(files->size(source));
                if (index.column() == 2)
                    return fileKindName(files->fileInfo(source));
                const QDateTime at = files->lastModified(source);
                return at.isValid() ? fileDateText(at) : QString();
            }
        return QIdentityProxyModel::data(index, role);
    }
};

// Gives every file dialog the Vietnamese columns when it opens.
class FileDialogs : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() == QEvent::Show)
            if (auto* dialog = qobject_cast<QFileDialog*>(o))
                useVietnameseColumns(dialog);
        return false;
    }
};

} // namespace

QString fileKindName(const QFileInfo& file)
{
    if (file.isDir())
        return QStringLiteral("Thư mục");
    const QString suffix = file.suffix().toLower();
    if (suffix.isEmpty())
        return QStringLiteral("Tệp");
    for (const Kind& k : kKinds)
        if (suffix == QLatin1String(k.suffix))
            return QString::fromUtf8(k.name);
    return QStringLiteral("Tệp ") + suffix.toUpper();
}

QString fileSizeText(qint64 bytes)
{
    if (bytes < 1024)
        return QString::number(bytes) + QStringLiteral(" byte");
    static const char* const units[] = {"KB", "MB", "GB", "TB"};
    double size = double(bytes);
    int unit = -1;
    while (size >= 1024 && unit < 3) {
        size /= 1024;
        ++unit;
    }
    return QString::number(size, 'f', size < 10 ? 1 : 0) + QLatin1Char(' ') + QLatin1String(units[unit]);
}

QString fileDateText(const QDateTime& at) { return at.toString(QStringLiteral("dd/MM/yyyy HH:mm")); }

void useVietnameseColumns(QFileDialog* dialog)
{
    if (!dialog || dialog->proxyModel())
        return;
    const QString directory = dialog->directory().absolutePath();
    const QStringList chosen = dialog->selectedFiles();
    dialog->setProxyModel(new FileColumns(dialog));
    dialog->setDirectory(directory);
    // Room for the longest kind and a whole date.
    if (auto* view = dialog->findChild<QTreeView*>(QStringLiteral("treeView"))) {
        const QFontMetrics fm(view->font());
        QHeaderView* header = view->header();
        header->resizeSection(1, std::max(header->sectionSize(1), fm.horizontalAdvance(QStringLiteral("1023 byte")) + 24));
        header->resizeSection(2, std::max(header->sectionSize(2), fm.horizontalAdvance(QStringLiteral("Bảng số liệu CSV")) + 24));
        header->resizeSection(3, std::max(header->sectionSize(3), fm.horizontalAdvance(QStringLiteral("00/00/0000 00:00")) + 24));
    }
    for (const QString& file : chosen)
        if (!QFileInfo(file).isDir())
            dialog->selectFile(QFileInfo(file).fileName());
}

QString VietnameseQtTexts::translate(const char* context, const char* sourceText, const char*, int) const
{
    if (!context || !sourceText)
        return {};
    for (const Text& t : kTexts)
        if (std::strcmp(t.context, context) == 0 && std::strcmp(t.source, sourceText) == 0)
            return QString::fromUtf8(t.vietnamese);
    return {};
}

void installVietnameseQtTexts()
{
    static QPointer<VietnameseQtTexts> installed;
    if (installed || !QCoreApplication::instance())
        return;
    installed = new VietnameseQtTexts(QCoreApplication::instance());
    QCoreApplication::installTranslator(installed);
    if (qobject_cast<QApplication*>(QCoreApplication::instance()))
        QCoreApplication::instance()->installEventFilter(new FileDialogs(installed));
}

} // namespace platform
