#include "xls_workbook.h"

#include "platform/core/numtext.h"

#include <QDate>
#include <QFile>
#include <freexl.h>

namespace platform::xls {

namespace {

QString failure(const QString& path, int code)
{
    QString why;
    switch (code) {
    case FREEXL_FILE_NOT_FOUND:
        why = QStringLiteral("không tìm thấy tệp");
        break;
    case FREEXL_INSUFFICIENT_MEMORY:
        why = QStringLiteral("không đủ bộ nhớ");
        break;
    default:
        why = QStringLiteral("không phải tệp Excel 97-2003 hợp lệ");
        break;
    }
    return QStringLiteral("Không đọc được tệp ") + path + QStringLiteral(": ") + why;
}

struct Handle {
    const void* h = nullptr;
    ~Handle()
    {
        if (h)
            freexl_close(h);
    }
};

bool open(const QString& path, Handle* handle, QString* error)
{
    const int rc = freexl_open(QFile::encodeName(path).constData(), &handle->h);
    if (rc != FREEXL_OK) {
        handle->h = nullptr;
        if (error)
            *error = failure(path, rc);
        return false;
    }
    return true;
}

bool names(const void* h, QStringList* out)
{
    unsigned int count = 0;
    if (freexl_get_info(h, FREEXL_BIFF_SHEET_COUNT, &count) != FREEXL_OK)
        return false;
    for (unsigned int i = 0; i < count; ++i) {
        const char* name = nullptr;
        if (freexl_get_worksheet_name(h, static_cast<unsigned short>(i), &name) != FREEXL_OK)
            return false;
        out->append(QString::fromUtf8(name ? name : ""));
    }
    return true;
}

QString cellText(const FreeXL_CellValue& v)
{
    switch (v.type) {
    case FREEXL_CELL_INT:
        return QString::number(v.value.int_value);
    case FREEXL_CELL_DOUBLE:
        return formatShortest(v.value.double_value);
    case FREEXL_CELL_TEXT:
    case FREEXL_CELL_SST_TEXT:
    case FREEXL_CELL_TIME:
        return QString::fromUtf8(v.value.text_value ? v.value.text_value : "");
    case FREEXL_CELL_DATE:
    case FREEXL_CELL_DATETIME: {
        // The program's dates are dd/mm/yyyy whatever the locale.
        const QString t = QString::fromUtf8(v.value.text_value ? v.value.text_value : "");
        const QDate d = QDate::fromString(t.left(10), QStringLiteral("yyyy-MM-dd"));
        if (!d.isValid())
            return t;
        QString out = d.toString(QStringLiteral("dd/MM/yyyy"));
        if (t.size() > 11)
            out += QLatin1Char(' ') + t.mid(11);
        return out;
    }
    default:
        return {};
    }
}

bool readAt(const void* h, const QString& path, int index, const QString& name, Sheet* sheet, QString* error)
{
    if (freexl_select_active_worksheet(h, static_cast<unsigned short>(index)) != FREEXL_OK) {
        if (error)
            *error = failure(path, FREEXL_BIFF_ILLEGAL_SHEET_INDEX);
        return false;
    }
    unsigned int rows = 0;
    unsigned short cols = 0;
    if (freexl_worksheet_dimensions(h, &rows, &cols) != FREEXL_OK) {
        if (error)
            *error = failure(path, FREEXL_INVALID_HANDLE);
        return false;
    }
    sheet->name = name;
    sheet->rows.assign(rows, QStringList());
    for (unsigned int r = 0; r < rows; ++r) {
        QStringList& line = sheet->rows[r];
        int last = -1;
        for (unsigned short c = 0; c < cols; ++c) {
            FreeXL_CellValue v;
            if (freexl_get_cell_value(h, r, c, &v) != FREEXL_OK)
                continue;
            const QString t = cellText(v);
            if (t.isEmpty())
                continue;
            while (line.size() < c)
                line.append(QString());
            line.append(t);
            last = c;
        }
        (void)last;
    }
    return true;
}

} // namespace

bool readSheetNames(const QString& path, QStringList* out, QString* error)
{
    Handle h;
    if (!open(path, &h, error))
        return false;
    out->clear();
    if (!names(h.h, out)) {
        if (error)
            *error = failure(path, FREEXL_INVALID_HANDLE);
        return false;
    }
    return true;
}

bool readSheet(const QString& path, int index, Sheet* sheet, QString* error)
{
    Handle h;
    if (!open(path, &h, error))
        return false;
    QStringList list;
    if (!names(h.h, &list) || index < 0 || index >= list.size()) {
        if (error)
            *error = QStringLiteral("Không có trang thứ %1 trong tệp ").arg(index + 1) + path;
        return false;
    }
    return readAt(h.h, path, index, list[index], sheet, error);
}

bool readSheet(const QString& path, const QString& name, Sheet* sheet, QString* error)
{
    Handle h;
    if (!open(path, &h, error))
        return false;
    QStringList list;
    if (!names(h.h, &list) || list.isEmpty()) {
        if (error)
            *error = QStringLiteral("Không có trang nào trong tệp ") + path;
        return false;
    }
    const int index = name.isEmpty() ? 0 : int(list.indexOf(name));
    if (index < 0) {
        if (error)
            *error = QStringLiteral("Không có trang \"") + name + QStringLiteral("\" trong tệp ") + path;
        return false;
    }
    return readAt(h.h, path, index, list[index], sheet, error);
}

} // namespace platform::xls
