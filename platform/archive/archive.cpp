/*
 * Reads named members out of zip files, folders and in-memory maps into byte arrays, and writes
 * new zip files. A zip read checks the name first, then the stated size and methods, and only then
 * inflates while counting bytes against the limit. A refused name or missing member gives an empty
 * optional, while an oversized or unreadable zip member ends in fail. A writer keeps its libzip
 * handle, temporary path and held buffers in one Impl, and the target is untouched until commit
 * closes the temporary file and renames it.
 */
#include "platform/archive/archive.h"

#include "platform/core/errors.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <limits>

#include <zip.h>

namespace platform {

bool isPlainMemberName(const QString& name)
{
    // The dots are compared with the whole name, so "a..b" passes while ".." does not.
    return !name.isEmpty() && !name.contains(u'/') && !name.contains(u'\\') && !name.contains(u':') && name != "."
           && name != "..";
}

bool isInnerMemberPath(const QString& name)
{
    if (name.isEmpty() || name.contains(u'\\') || name.contains(u':'))
        return false;
    // split keeps empty parts, so a leading, trailing or doubled slash is refused here: "/a" gives
    // "" and "a".
    for (const QStringView part : QStringView(name).split(u'/'))
        if (part.isEmpty() || part == u"." || part == u"..")
            return false;
    return true;
}

namespace {

[[noreturn]] void failTooLarge(const QString& name, qint64 maxBytes)
{
    fail(QStringLiteral("\"%1\" trong tệp nén quá lớn để đọc (tối đa %2 MB).")
             .arg(name)
             .arg(double(maxBytes) / (1 << 20), 0, 'f', 1));
}

} // namespace

std::optional<QByteArray> ArchiveReader::readMemberAtMost(const QString& name, qint64 maxBytes) const
{
    std::optional<QByteArray> bytes = readMember(name);
    // The size is known only once readMember has returned, so here the limit bounds what the
    // caller gets; ZipArchive overrides this to stop while inflating. A member of exactly maxBytes
    // passes.
    if (bytes && bytes->size() > maxBytes)
        failTooLarge(name, maxBytes);
    return bytes;
}

std::optional<QByteArray> ArchiveReader::readInnerMemberAtMost(const QString& name, qint64 maxBytes) const
{
    // A reader without its own override has no folders, so a path with "/" gives nothing rather
    // than an error.
    return isPlainMemberName(name) ? readMemberAtMost(name, maxBytes) : std::nullopt;
}

std::optional<QByteArray> MemoryArchive::readMember(const QString& name) const
{
    if (!isPlainMemberName(name) || !members_.contains(name))
        return std::nullopt;
    return members_.value(name);
}

std::optional<QByteArray> DirectoryArchive::readMember(const QString& name) const
{
    if (!isPlainMemberName(name))
        return std::nullopt;
    // The name has to be checked before this join, since filePath would take "../x" as it is.
    QFile file(QDir(folder_).filePath(name));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll();
}

struct ZipArchive::Impl {
    zip_t* archive = nullptr;
    QString path;
};

ZipArchive::ZipArchive(const QString& path, const QByteArray& password) : impl_(std::make_unique<Impl>())
{
    impl_->path = path;
    int error = 0;
    impl_->archive = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &error);
    if (!impl_->archive) {
        // A failed zip_open leaves no archive to ask for its message, only a code. The text is
        // copied into reason before zip_error_fini releases it.
        zip_error_t ze;
        zip_error_init_with_code(&ze, error);
        const QString reason = QString::fromLocal8Bit(zip_error_strerror(&ze));
        zip_error_fini(&ze);
        fail(QStringLiteral("Không mở được tệp nén \"%1\": %2").arg(QDir::toNativeSeparators(path), reason));
    }
    // libzip uses this password when an encrypted member is opened, so a wrong one shows up while
    // reading a member and not here.
    if (!password.isEmpty())
        zip_set_default_password(impl_->archive, password.constData());
}

ZipArchive::~ZipArchive()
{
    if (impl_->archive)
        zip_discard(impl_->archive);
}

std::optional<QByteArray> ZipArchive::readMember(const QString& name) const
{
    return readMemberAtMost(name, kDefaultMaxMemberBytes);
}

// maxBytes < 0: no limit. The size the archive declares is only a claim:
// the bytes are counted as they inflate, and the buffer grows with them.
std::optional<QByteArray> ZipArchive::readMemberAtMost(const QString& name, qint64 maxBytes) const
{
    if (!isPlainMemberName(name))
        return std::nullopt;
    return readChecked(name, maxBytes);
}

std::optional<QByteArray> ZipArchive::readInnerMemberAtMost(const QString& name, qint64 maxBytes) const
{
    if (!isInnerMemberPath(name))
        return std::nullopt;
    return readChecked(name, maxBytes);
}

// Expects a name its caller has already checked. A negative maxBytes switches off the size tests
// before and during inflation and the cap on the reserved room.
std::optional<QByteArray> ZipArchive::readChecked(const QString& name, qint64 maxBytes) const
{
    const QByteArray utf8 = name.toUtf8();
    zip_stat_t st;
    // Clears the valid mask; below, a field of st is used only when its bit is set there.
    zip_stat_init(&st);
    if (zip_stat(impl_->archive, utf8.constData(), 0, &st) != 0)
        return std::nullopt;
    // a member that says it is too large is refused before it is opened
    if (maxBytes >= 0 && (st.valid & ZIP_STAT_SIZE) && st.size > zip_uint64_t(maxBytes))
        failTooLarge(name, maxBytes);
    // a method this library cannot undo is refused before the member is
    // opened: opening one fails, and the library's failed open keeps memory
    if (((st.valid & ZIP_STAT_COMP_METHOD) && !zip_compression_method_supported(st.comp_method, 0)) ||
        ((st.valid & ZIP_STAT_ENCRYPTION_METHOD) && !zip_encryption_method_supported(st.encryption_method, 0)))
        fail(QStringLiteral("Không đọc được \"%1\" trong tệp nén \"%2\": cách nén hay mã hoá không được hỗ trợ.")
                 .arg(name, QDir::toNativeSeparators(impl_->path)));
    // The unique_ptr closes the member on the normal return and on the throws out of the read
    // loop.
    const std::unique_ptr<zip_file_t, int (*)(zip_file_t*)> file(zip_fopen(impl_->archive, utf8.constData(), 0),
                                                                 &zip_fclose);
    if (!file)
        fail(QStringLiteral("Không đọc được \"%1\" trong tệp nén \"%2\": %3")
                 .arg(name, QDir::toNativeSeparators(impl_->path),
                      QString::fromLocal8Bit(zip_strerror(impl_->archive))));
    QByteArray bytes;
    // The member is read into room of its stated size at once: grown block by
    // block, the list's earlier rooms stayed with the allocator (about 32 MB
    // beside a member of 40). A size no deflated member of its stored length
    // can reach is not believed beyond that reach.
    if ((st.valid & ZIP_STAT_SIZE) && st.size > 0) {
        zip_uint64_t room = st.size;
        // A member stored in 1000 bytes gets room for at most 1000 * 1032 + 65536 = 1097536 bytes,
        // even if it states a gigabyte.
        if (st.valid & ZIP_STAT_COMP_SIZE)
            room = std::min<zip_uint64_t>(room, st.comp_size * 1032 + 65536);
        if (maxBytes >= 0)
            room = std::min<zip_uint64_t>(room, zip_uint64_t(maxBytes));
        // This is only a reservation: append still grows the buffer if more inflates. Half of the
        // qsizetype maximum keeps the cast in range.
        bytes.reserve(qsizetype(std::min<zip_uint64_t>(room, zip_uint64_t(std::numeric_limits<qsizetype>::max() / 2))));
    }
    char buffer[65536];
    for (;;) {
        const zip_int64_t got = zip_fread(file.get(), buffer, sizeof buffer);
        if (got < 0)
            fail(QStringLiteral("Không đọc được \"%1\" trong tệp nén \"%2\": %3")
                     .arg(name, QDir::toNativeSeparators(impl_->path),
                          QString::fromLocal8Bit(zip_file_strerror(file.get()))));
        if (got == 0)
            break;
        // Tested before the append, so bytes never exceeds the limit: with maxBytes 100000, a
        // second full block would make 131072 and is refused.
        if (maxBytes >= 0 && bytes.size() + got > maxBytes)
            failTooLarge(name, maxBytes);  // the stored size understated what inflates
        bytes.append(buffer, qsizetype(got));
    }
    // Squeezing may copy the whole member, so spare room of up to 64 KB is left alone.
    if (bytes.capacity() - bytes.size() > 65536)
        bytes.squeeze();  // a stated size beyond what inflated holds no room
    return bytes;
}

// --- writing ------------------------------------------------------------------

struct ZipWriter::Impl {
    zip_t* archive = nullptr;
    // temporary is empty until a free name is found and again after the rename in commit; the
    // destructor removes a file only while it is set.
    QString path, temporary;
    // A list does not move its elements as it grows, so the data pointers given to libzip in
    // addBytes stay valid.
    std::list<QByteArray> buffers;  // held until the archive is written
    int level = ZipWriter::kHighestLevel;
};

ZipWriter::ZipWriter(const QString& path, int level) : impl_(std::make_unique<Impl>())
{
    impl_->path = path;
    // Levels outside the range are pulled in: 0 becomes 1 and 12 becomes 9.
    impl_->level = std::clamp(level, 1, 9);
    const QFileInfo info(path);
    for (int attempt = 0; attempt < 100 && impl_->temporary.isEmpty(); ++attempt) {
        // The name is built in the target's own folder so that the final rename stays within one
        // file system.
        const QString candidate = info.absoluteDir().filePath(
            QStringLiteral(".%1.%2.tmp").arg(info.fileName()).arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0')));
        if (!QFileInfo::exists(candidate))
            impl_->temporary = candidate;
    }
    int error = 0;
    if (!impl_->temporary.isEmpty())
        impl_->archive = zip_open(QFile::encodeName(impl_->temporary).constData(), ZIP_CREATE | ZIP_EXCL, &error);
    if (!impl_->archive)
        fail(QStringLiteral("Không tạo được tệp nén \"%1\".").arg(info.fileName()));
}

ZipWriter::~ZipWriter()
{
    // The archive goes first, as its sources may still point into buffers, which are destroyed
    // with impl_ after this body.
    if (impl_->archive)
        zip_discard(impl_->archive);
    if (!impl_->temporary.isEmpty())
        QFile::remove(impl_->temporary);
}

// Takes over the source: a null one means its creation failed, and after success the archive owns
// it. A second member of the same name replaces the first (ZIP_FL_OVERWRITE).
void ZipWriter::add(const QString& member, void* source)
{
    zip_source_t* src = static_cast<zip_source_t*>(source);
    if (!src)
        fail(QStringLiteral("Không thêm được \"%1\" vào tệp nén: %2").arg(member, QString::fromUtf8(zip_strerror(impl_->archive))));
    const zip_int64_t index =
        zip_file_add(impl_->archive, member.toUtf8().constData(), src, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
    if (index < 0) {
        // zip_file_add takes ownership only when it succeeds, so a refused source is still ours to
        // free.
        zip_source_free(src);
        fail(QStringLiteral("Không thêm được \"%1\" vào tệp nén: %2").arg(member, QString::fromUtf8(zip_strerror(impl_->archive))));
    }
    zip_set_file_compression(impl_->archive, zip_uint64_t(index), ZIP_CM_DEFLATE, zip_uint32_t(impl_->level));
}

void ZipWriter::addFile(const QString& member, const QString& sourcePath)
{
    if (!impl_->archive || !isPlainMemberName(member))
        fail(QStringLiteral("Tên \"%1\" không dùng được trong tệp nén.").arg(member));
    if (!QFileInfo(sourcePath).isFile())
        fail(QStringLiteral("Không đọc được tệp \"%1\".").arg(QFileInfo(sourcePath).fileName()));
    // Only the path is handed over, so the source file must stay in place until commit.
    add(member, zip_source_file(impl_->archive, QFile::encodeName(sourcePath).constData(), 0, -1));
}

void ZipWriter::addBytes(const QString& member, const QByteArray& bytes)
{
    if (!impl_->archive || !isPlainMemberName(member))
        fail(QStringLiteral("Tên \"%1\" không dùng được trong tệp nén.").arg(member));
    // libzip reads the data at zip_close and, with the last argument 0, does not free it; the copy
    // held here keeps it alive until then.
    const QByteArray& held = impl_->buffers.emplace_back(bytes);
    add(member, zip_source_buffer(impl_->archive, held.constData(), zip_uint64_t(held.size()), 0));
}

void ZipWriter::commit()
{
    if (!impl_->archive)
        fail(QStringLiteral("Tệp nén \"%1\" đã đóng.").arg(QFileInfo(impl_->path).fileName()));
    // Sources are read, deflated and written in this call. On failure the handle stays open, so it
    // is discarded here, after its message has been copied.
    if (zip_close(impl_->archive) != 0) {
        const QString reason = QString::fromUtf8(zip_strerror(impl_->archive));
        zip_discard(impl_->archive);
        impl_->archive = nullptr;
        fail(QStringLiteral("Không ghi được tệp nén \"%1\": %2").arg(QFileInfo(impl_->path).fileName(), reason));
    }
    // The handle was freed by zip_close. Null keeps the destructor from discarding it and makes a
    // later add or commit fail with a message.
    impl_->archive = nullptr;
    impl_->buffers.clear();
    // An archive with no member is never written by the library: an empty zip it is.
    if (!QFileInfo::exists(impl_->temporary)) {
        // The file object ends with this block, so it is flushed and closed before the rename.
        QFile empty(impl_->temporary);
        static const char kEmptyZip[22] = {'P', 'K', 5, 6};
        if (!empty.open(QIODevice::WriteOnly) || empty.write(kEmptyZip, sizeof kEmptyZip) != sizeof kEmptyZip)
            fail(QStringLiteral("Không ghi được tệp nén \"%1\".").arg(QFileInfo(impl_->path).fileName()));
    }
    // The single step that changes the target. If it fails, temporary is still set and the
    // destructor removes the file.
    if (std::rename(QFile::encodeName(impl_->temporary).constData(), QFile::encodeName(impl_->path).constData()) != 0)
        fail(QStringLiteral("Không ghi được tệp nén \"%1\": %2")
                 .arg(QFileInfo(impl_->path).fileName(), QString::fromLocal8Bit(std::strerror(errno))));
    impl_->temporary.clear();
}

} // namespace platform
