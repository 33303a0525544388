#pragma once
// The compound document (OLE2 structured storage) an Excel 97-2003 workbook
// lives in, read only as far as taking one stream of the root storage out.
//
// Every sector number is checked against the file before it is used, every
// chain is followed with a record of the sectors it has passed (a loop is
// damage, not a hang), and no stream is taken larger than the file that
// holds it. The directory tree is walked without recursion.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <cstdint>
#include <vector>

namespace platform::xls {

class CompoundFile {
public:
    enum class Status {
        Ok,
        NotCompound, // no compound-document signature: some other kind of file
        Damaged,     // a compound document whose tables or chains do not hold together
    };

    // Reads the header, the allocation tables and the directory. `bytes`
    // is not copied: it must outlive the reader.
    Status open(QByteArrayView bytes);

    // The stream named `name` (letter case aside) directly under the root
    // storage. Ok with the stream's bytes; NotCompound when there is no such
    // stream; Damaged when its sectors cannot be followed.
    Status stream(QStringView name, QByteArray* out) const;

private:
    struct Entry {
        QString name;
        uint8_t type = 0; // 1 storage, 2 stream, 5 root
        uint32_t left = 0, right = 0, child = 0;
        uint32_t start = 0;
        uint64_t size = 0;
    };

    // The word at `index` of sector `sector`, free when the file ends first.
    uint32_t word(uint32_t sector, uint32_t index) const;
    // Follows a chain of `table` from `start`; `wanted` sectors (0: to its end).
    bool chain(const std::vector<uint32_t>& table, uint32_t count, uint32_t start, uint64_t wanted,
               std::vector<uint32_t>* out) const;
    bool readRegular(uint32_t start, uint64_t size, QByteArray* out) const;

    QByteArrayView bytes_;
    int shift_ = 9;
    uint32_t sectorSize_ = 512;
    uint32_t sectorCount_ = 0;
    uint32_t miniCutoff_ = 4096;
    std::vector<uint32_t> fat_;
    std::vector<uint32_t> miniFat_;
    std::vector<Entry> entries_;
    QByteArray miniStream_;
};

// A compound document (version 3, 512-byte sectors) holding one stream,
// `streamName`, under its root. A stream under 4096 bytes would belong in the
// mini stream, which this writer does not make: pad such a stream first.
QByteArray writeCompoundFile(const QString& streamName, QByteArray stream);

} // namespace platform::xls
