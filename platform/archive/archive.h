#pragma once
// Archives whose members are read by name into memory. A member name with a
// folder part, a drive or ".." is refused: only plain names at the top of the
// archive can be read, so an archive cannot point outside itself.

#include <QByteArray>
#include <QMap>
#include <QString>
#include <list>
#include <memory>
#include <optional>

namespace platform {

class ArchiveReader {
public:
    static constexpr qint64 kDefaultMaxMemberBytes = qint64(256) << 20;
    virtual ~ArchiveReader() = default;
    // The member's bytes, or nothing when there is no such member or the name
    // is not a plain member name. Throws Failure when the archive cannot be
    // read (damaged, wrong password). A zip member is read at most
    // kDefaultMaxMemberBytes; readers of outside archives give their own limit.
    virtual std::optional<QByteArray> readMember(const QString& name) const = 0;
    // The same, but a member of more than `maxBytes` bytes is refused with a
    // Failure naming it, before it is held whole (a zip member is never
    // inflated past the limit, and its buffer grows with the bytes inflated,
    // whatever size the archive declares).
    virtual std::optional<QByteArray> readMemberAtMost(const QString& name, qint64 maxBytes) const;
    // A member in a folder of the archive ("layers/roads.kml"), read into
    // memory as readMemberAtMost reads a plain one; nothing when the name is
    // not an inner path. Archives without folders read plain names only.
    virtual std::optional<QByteArray> readInnerMemberAtMost(const QString& name, qint64 maxBytes) const;
};

// True for a plain member name: not empty, no "/" or "\", no ":", not "." or "..".
bool isPlainMemberName(const QString& name);
// True for a path inside an archive: plain names joined by "/", none of them
// empty, "." or "..", and no "\" or ":" (so it cannot name a place outside).
bool isInnerMemberPath(const QString& name);

// Members held in memory (tests, archives assembled by the program).
class MemoryArchive : public ArchiveReader {
public:
    void add(const QString& name, const QByteArray& bytes) { members_.insert(name, bytes); }
    std::optional<QByteArray> readMember(const QString& name) const override;

private:
    QMap<QString, QByteArray> members_;
};

// The files of one folder as members.
class DirectoryArchive : public ArchiveReader {
public:
    explicit DirectoryArchive(QString folder) : folder_(std::move(folder)) {}
    std::optional<QByteArray> readMember(const QString& name) const override;

private:
    QString folder_;
};

// A zip archive, optionally with a password (traditional or AES encryption).
class ZipArchive : public ArchiveReader {
public:
    // Throws Failure with a message when the file is missing or not a zip archive.
    explicit ZipArchive(const QString& path, const QByteArray& password = {});
    ~ZipArchive() override;
    std::optional<QByteArray> readMember(const QString& name) const override;
    std::optional<QByteArray> readMemberAtMost(const QString& name, qint64 maxBytes) const override;
    std::optional<QByteArray> readInnerMemberAtMost(const QString& name, qint64 maxBytes) const override;

private:
    std::optional<QByteArray> readChecked(const QString& name, qint64 maxBytes) const;
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// A zip archive being written. The members go to a temporary file beside the
// target, which replaces the target only when `commit` succeeds: an archive
// dropped before (an error, a stop) leaves the old one whole and no temporary
// file behind. Members are deflated at `level` (1 fastest to 9 smallest, the
// highest by default); only plain member names (isPlainMemberName) are taken.
class ZipWriter {
public:
    static constexpr int kHighestLevel = 9;
    // zlib's own balance of size and time, a few per cent larger than the
    // highest level in a fraction of its time on long texts.
    static constexpr int kDefaultLevel = 6;
    // Throws Failure when the temporary file cannot be created.
    explicit ZipWriter(const QString& path, int level = kHighestLevel);
    ~ZipWriter();
    ZipWriter(const ZipWriter&) = delete;
    ZipWriter& operator=(const ZipWriter&) = delete;

    // A file's bytes under `member` (read when the archive is committed).
    // Throws Failure for a name that is not plain or a file that cannot be read.
    void addFile(const QString& member, const QString& sourcePath);
    void addBytes(const QString& member, const QByteArray& bytes);
    // Writes the archive and puts it in place. Throws Failure with the reason.
    void commit();

private:
    void add(const QString& member, void* source);
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace platform
