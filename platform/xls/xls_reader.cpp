/*
 * Opens an Excel 97-2003 workbook from a path or from bytes and hands out its sheets, turning each
 * failure into a Vietnamese message. Data passes from the file through CompoundFile, which takes
 * out the workbook stream, to BiffWorkbook, which is kept and asked again for each sheet. The list
 * of sheet names also serves as the sign of an open workbook: it is cleared first and filled only
 * when everything has succeeded. The free functions each use a reader of their own, so every call
 * reads the file again.
 */
#include "xls_workbook.h"

#include "platform/xls/biff_workbook.h"
#include "platform/xls/compound_file.h"

#include <QFile>
#include <QFileInfo>

#include <new>

namespace platform::xls {

namespace {

QString failure(const QString& path, const QString& why)
{
    return QStringLiteral("Không đọc được tệp ") + path + QStringLiteral(": ") + why;
}

const QString kNotWorkbook = QStringLiteral("không phải tệp Excel 97-2003 hợp lệ");
const QString kDamaged = QStringLiteral("tệp Excel bị hỏng");
const QString kNoMemory = QStringLiteral("không đủ bộ nhớ");
const QString kCannotOpen = QStringLiteral("không mở được tệp");

// Meant for real faults only: None would also fall to the default and be called damage, so callers
// test for it first.
QString faultText(BiffFault fault)
{
    switch (fault) {
    case BiffFault::Encrypted:
        return QStringLiteral("tệp được bảo vệ bằng mật khẩu");
    case BiffFault::NotWorkbook:
        return kNotWorkbook;
    default:
        return kDamaged;
    }
}

// The result is false in every case, so a failing function can report and return in one statement.
// A null `error` drops the message.
bool setError(QString* error, const QString& text)
{
    if (error)
        *error = text;
    return false;
}

} // namespace

// `names` is a copy of the book's list that can be emptied by itself when opening fails, whatever
// state `book` is left in.
struct WorkbookReader::Impl {
    QString fileName;
    BiffWorkbook book;
    QStringList names;
};

WorkbookReader::WorkbookReader() : d_(std::make_unique<Impl>()) {}
// Defined here because unique_ptr can delete Impl only where the type is complete.
WorkbookReader::~WorkbookReader() = default;

const QStringList& WorkbookReader::sheetNames() const { return d_->names; }

bool WorkbookReader::open(const QString& path, QString* error)
{
    // Cleared before the early returns below, so a failed open does not leave the sheets of the
    // previous workbook on offer.
    d_->names.clear();
    d_->fileName = path;
    QFile file(path);
    if (!QFileInfo::exists(path))
        return setError(error, failure(path, QStringLiteral("không tìm thấy tệp")));
    if (!file.open(QIODevice::ReadOnly))
        return setError(error, failure(path, kCannotOpen));
    // Checked before reading, so an oversized file costs no memory. The shift by 20 turns the
    // limit of 2^30 bytes into the 1024 shown in the message.
    if (file.size() > kMaxWorkbookBytes)
        return setError(error, failure(path, QStringLiteral("tệp lớn hơn %1 MB").arg(kMaxWorkbookBytes >> 20)));
    QByteArray bytes;
    try {
        bytes = file.readAll();
    } catch (const std::bad_alloc&) {
        return setError(error, failure(path, kNoMemory));
    }
    // readAll() does not report failure by its result, so a read that broke off shows only here.
    if (file.error() != QFileDevice::NoError)
        return setError(error, failure(path, kCannotOpen));
    return openBytes(bytes, path, error);
}

// The container only views `bytes`, but it lives no longer than this call and the stream is copied
// out of it, so the caller may drop the bytes afterwards.
bool WorkbookReader::openBytes(const QByteArray& bytes, const QString& fileName, QString* error)
{
    d_->names.clear();
    d_->fileName = fileName;
    try {
        // Repeated here for callers that pass bytes directly and do not come through open().
        if (bytes.size() > kMaxWorkbookBytes)
            return setError(error, failure(fileName, QStringLiteral("tệp lớn hơn %1 MB").arg(kMaxWorkbookBytes >> 20)));
        CompoundFile container;
        const CompoundFile::Status opened = container.open(bytes);
        if (opened != CompoundFile::Status::Ok)
            return setError(error, failure(fileName, opened == CompoundFile::Status::Damaged ? kDamaged : kNotWorkbook));
        // Excel 97 and later name the stream "Workbook"; Excel 5 and 95 "Book".
        QByteArray stream;
        CompoundFile::Status found = container.stream(u"Workbook", &stream);
        // NotCompound from stream() means that the name is absent, and only then is the older name
        // tried. A damaged "Workbook" stream is reported, not replaced by "Book".
        if (found == CompoundFile::Status::NotCompound)
            found = container.stream(u"Book", &stream);
        if (found != CompoundFile::Status::Ok)
            return setError(error, failure(fileName, found == CompoundFile::Status::Damaged ? kDamaged : kNotWorkbook));
        const BiffFault fault = d_->book.open(std::move(stream));
        if (fault != BiffFault::None)
            return setError(error, failure(fileName, faultText(fault)));
        d_->names = d_->book.sheetNames();
        return true;
    } catch (const std::bad_alloc&) {
        d_->names.clear();
        return setError(error, failure(fileName, kNoMemory));
    }
}

bool WorkbookReader::readSheet(int index, Sheet* sheet, QString* error) const
{
    // The list is empty before a successful open, so any index is refused then. The message counts
    // from 1: index 0 is shown as sheet 1.
    if (index < 0 || index >= d_->names.size())
        return setError(error, QStringLiteral("Không có trang thứ %1 trong tệp ").arg(index + 1) + d_->fileName);
    try {
        // Read into a local first, so the caller's sheet stays as it was when reading fails.
        Sheet read;
        const BiffFault fault = d_->book.readSheet(index, &read);
        if (fault != BiffFault::None)
            return setError(error, failure(d_->fileName, faultText(fault)));
        *sheet = std::move(read);
        return true;
    } catch (const std::bad_alloc&) {
        return setError(error, failure(d_->fileName, kNoMemory));
    }
}

bool readSheetNames(const QString& path, QStringList* out, QString* error)
{
    WorkbookReader reader;
    if (!reader.open(path, error))
        return false;
    *out = reader.sheetNames();
    return true;
}

// To take several sheets from one file, keep a WorkbookReader instead, as this parses the whole
// workbook for one.
bool readSheet(const QString& path, int index, Sheet* sheet, QString* error)
{
    WorkbookReader reader;
    return reader.open(path, error) && reader.readSheet(index, sheet, error);
}

bool readSheet(const QString& path, const QString& name, Sheet* sheet, QString* error)
{
    WorkbookReader reader;
    if (!reader.open(path, error))
        return false;
    const QStringList& list = reader.sheetNames();
    // Tested before the name is looked up, since an empty name would otherwise pick index 0 of an
    // empty list.
    if (list.isEmpty())
        return setError(error, QStringLiteral("Không có trang nào trong tệp ") + path);
    // The name must match exactly, letter case included; indexOf() gives -1 when there is none.
    const int index = name.isEmpty() ? 0 : int(list.indexOf(name));
    if (index < 0)
        return setError(error, QStringLiteral("Không có trang \"") + name + QStringLiteral("\" trong tệp ") + path);
    return reader.readSheet(index, sheet, error);
}

} // namespace platform::xls
