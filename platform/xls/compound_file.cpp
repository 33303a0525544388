/*
 * Takes a single named stream out of a compound document held in memory, and builds such a
 * document around one stream. Reading goes in two steps: open() checks the header and gathers the
 * allocation table, the directory and the mini stream, and stream() then searches the directory
 * and collects the sectors found. Both rely on chain(), which turns a start sector into a list of
 * sectors and refuses loops and numbers out of range. The writer shares no state with the reader:
 * it works out the sector layout first and then appends the parts in that order.
 */
#include "compound_file.h"

#include <QtEndian>
#include <cstring>

namespace platform::xls {

namespace {

// Numbers above this are markers, not sectors, so open() refuses a file with so many sectors that
// a real number could be mistaken for one.
constexpr uint32_t kMaxRegularSector = 0xFFFFFFFA;
constexpr uint32_t kDifatSector = 0xFFFFFFFC;
constexpr uint32_t kEndOfChain = 0xFFFFFFFE;
constexpr uint32_t kFreeSector = 0xFFFFFFFF;
constexpr int kHeaderDifatEntries = 109;
constexpr int kEntrySize = 128;
constexpr int kMiniSectorSize = 64;

// Neither helper checks the range; the caller must. Header reads follow the 512-byte check in
// open(), word() tests its own offset, and directory fields come from a full 128-byte buffer.
uint16_t u16(QByteArrayView b, qsizetype at) { return qFromLittleEndian<uint16_t>(b.data() + at); }
uint32_t u32(QByteArrayView b, qsizetype at) { return qFromLittleEndian<uint32_t>(b.data() + at); }

} // namespace

uint32_t CompoundFile::word(uint32_t sector, uint32_t index) const
{
    // The sum is done in 64 bits because a bad sector number could wrap it in 32. The added one
    // skips the header: sector 2, index 3 with 512-byte sectors is at 3 * 512 + 12 = 1548.
    const uint64_t at = (uint64_t(sector) + 1) * sectorSize_ + uint64_t(index) * 4;
    if (at + 4 > uint64_t(bytes_.size()))
        return kFreeSector;
    return u32(bytes_, qsizetype(at));
}

// `out` must come in empty, since its size is compared with `wanted`. `count` is the number of
// sectors that exist, while `table` may be shorter or longer. With `wanted` given, a chain that
// ends early fails and anything after the last wanted sector is not looked at.
bool CompoundFile::chain(const std::vector<uint32_t>& table, uint32_t count, uint32_t start, uint64_t wanted,
                         std::vector<uint32_t>* out) const
{
    // A chain visits each sector once at most, so it ends within `count`
    // steps or is damaged.
    std::vector<bool> passed(count, false);
    uint32_t s = start;
    for (;;) {
        if (wanted != 0 && out->size() == wanted)
            return true;
        // An end marker is a success only when the whole chain was asked for. A start that is
        // itself the marker then gives an empty list, which the caller has to judge.
        if (s == kEndOfChain)
            return wanted == 0;
        if (s >= count || passed[s])
            return false;
        passed[s] = true;
        out->push_back(s);
        // Tested before the table lookup, so the link of the last wanted sector may be missing or
        // wrong without failing the read.
        if (wanted != 0 && out->size() == wanted)
            return true;
        if (s >= table.size())
            return false;
        s = table[s];
    }
}

// The number of sectors is the size rounded up: 1000 bytes in 512-byte sectors need two, giving
// 512 and then 488 bytes. On failure `out` may already hold the first sectors, so callers must go
// by the result.
bool CompoundFile::readRegular(uint32_t start, uint64_t size, QByteArray* out) const
{
    out->clear();
    if (size == 0)
        return true;
    // The size comes from the directory and may be nonsense; this test keeps it from driving the
    // reserve() below.
    if (size > uint64_t(bytes_.size()))
        return false;
    std::vector<uint32_t> sectors;
    if (!chain(fat_, sectorCount_, start, (size + sectorSize_ - 1) / sectorSize_, &sectors))
        return false;
    out->reserve(qsizetype(size));
    uint64_t left = size;
    for (uint32_t s : sectors) {
        const uint64_t at = (uint64_t(s) + 1) * sectorSize_;
        const uint64_t n = std::min<uint64_t>(sectorSize_, left);
        // Only the bytes still needed must be present, so a file cut inside the padding of the
        // last sector can still be read.
        if (at + n > uint64_t(bytes_.size()))
            return false; // the file ends inside the stream
        out->append(bytes_.data() + at, qsizetype(n));
        left -= n;
    }
    return true;
}

// Call stream() only after this returns Ok, because a late failure leaves some tables already
// filled. NotCompound means a short file or another signature; whatever fails after that is
// Damaged.
CompoundFile::Status CompoundFile::open(QByteArrayView bytes)
{
    static const unsigned char signature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
    bytes_ = bytes;
    fat_.clear();
    miniFat_.clear();
    entries_.clear();
    miniStream_.clear();
    if (bytes.size() < 512 || std::memcmp(bytes.data(), signature, 8) != 0)
        return Status::NotCompound;
    if (u16(bytes, 28) != 0xFFFE)
        return Status::Damaged;
    shift_ = u16(bytes, 30);
    // Sectors are 512 or 4096 bytes. The mini sector shift below must be 6, as the rest of the
    // code uses the fixed 64 bytes of kMiniSectorSize.
    if (shift_ != 9 && shift_ != 12)
        return Status::Damaged;
    if (u16(bytes, 32) != 6)
        return Status::Damaged;
    sectorSize_ = 1u << shift_;
    // The header fills sector -1; sector n starts at (n + 1) sectors. A last
    // sector the file cuts short still counts: what it lacks is checked where
    // it is read.
    const uint64_t data = bytes.size() > qsizetype(sectorSize_) ? uint64_t(bytes.size()) - sectorSize_ : 0;
    // Rounded up: a 2000-byte file with 512-byte sectors has 1488 bytes after the header, which
    // count as three sectors.
    const uint64_t count = (data + sectorSize_ - 1) / sectorSize_;
    if (count >= kMaxRegularSector)
        return Status::Damaged;
    sectorCount_ = uint32_t(count);
    const uint32_t perSector = sectorSize_ / 4;
    const uint32_t dirStart = u32(bytes, 48);
    miniCutoff_ = u32(bytes, 56);
    const uint32_t miniFatStart = u32(bytes, 60);
    const uint32_t difatStart = u32(bytes, 68);
    const uint32_t difatCount = u32(bytes, 72);

    // The sectors of the allocation table: 109 in the header, the rest in a
    // chain of extension sectors, each ending with the next one's number.
    std::vector<uint8_t> used(sectorCount_, 0);
    std::vector<uint32_t> difat;
    for (int i = 0; i < kHeaderDifatEntries; ++i)
        difat.push_back(u32(bytes, 76 + 4 * i));
    // With a count of zero, a start of 0 is also taken as "none"; otherwise sector 0 would be read
    // as an extension. The count is not used to limit the walk, which runs until a marker.
    const bool noExtension = difatCount == 0 && (difatStart == kEndOfChain || difatStart == kFreeSector || difatStart == 0);
    if (!noExtension) {
        uint32_t s = difatStart;
        while (s != kEndOfChain && s != kFreeSector && s != kDifatSector) {
            if (s >= sectorCount_ || used[s])
                return Status::Damaged;
            // Extension sectors are marked 1 and table sectors 2, but only nonzero is tested. A
            // sector claimed twice, by a looping chain or by two list entries, is therefore
            // damage.
            used[s] = 1;
            for (uint32_t k = 0; k + 1 < perSector; ++k)
                difat.push_back(word(s, k));
            // A link beyond the end of the file reads as free, which ends the loop.
            s = word(s, perSector - 1);
        }
    }
    for (uint32_t f : difat) {
        if (f == kFreeSector || f == kEndOfChain)
            continue;
        if (f > kMaxRegularSector)
            return Status::Damaged;
        if (f >= sectorCount_)
            continue; // beyond a cut file: chains through it fail where they are followed
        if (used[f])
            return Status::Damaged;
        used[f] = 2;
        // The order of the list matters, since a sector's number is the index of its link: with
        // 512-byte sectors the first table sector holds the links of sectors 0 to 127, the second
        // those of 128 to 255.
        for (uint32_t k = 0; k < perSector; ++k)
            fat_.push_back(word(f, k));
    }
    if (fat_.empty())
        return Status::Damaged;

    std::vector<uint32_t> dirSectors;
    // No directory length is taken from the header, so the chain is followed to its end marker.
    if (!chain(fat_, sectorCount_, dirStart, 0, &dirSectors) || dirSectors.empty())
        return Status::Damaged;
    for (uint32_t s : dirSectors) {
        for (uint32_t e = 0; e < sectorSize_ / kEntrySize; ++e) {
            const uint64_t at = (uint64_t(s) + 1) * sectorSize_ + uint64_t(e) * kEntrySize;
            // Bytes the file lacks stay zero, so an entry wholly past the end gets type 0, which
            // stream() does not match.
            QByteArray raw(kEntrySize, '\0');
            if (at < uint64_t(bytes.size()))
                std::memcpy(raw.data(), bytes.data() + at, size_t(std::min<uint64_t>(kEntrySize, bytes.size() - at)));
            Entry entry;
            const uint16_t nameBytes = u16(raw, 64);
            // The length is in bytes and includes the closing zero: "Workbook" is stored as 18,
            // and the loop takes 8 characters. A length that cannot be right leaves the name
            // empty.
            if (nameBytes >= 2 && nameBytes <= 64 && nameBytes % 2 == 0) {
                for (int c = 0; c + 1 < nameBytes / 2; ++c)
                    entry.name += QChar(u16(raw, 2 * c));
            }
            entry.type = uint8_t(raw[66]);
            entry.left = u32(raw, 68);
            entry.right = u32(raw, 72);
            entry.child = u32(raw, 76);
            entry.start = u32(raw, 116);
            // Version 3 documents keep only the low word of a size; writers
            // leave the high word as they please.
            entry.size = shift_ == 12 ? qFromLittleEndian<uint64_t>(raw.constData() + 120) : u32(raw, 120);
            // Unused entries are kept too, because left, right and child are indexes into this
            // list.
            entries_.push_back(entry);
        }
    }
    if (entries_[0].type != 5)
        return Status::Damaged;

    // The mini stream (the root's own stream) holds the streams smaller than
    // the cutoff, in 64-byte sectors with their own allocation table.
    const Entry& root = entries_[0];
    // Without a root stream the mini stream stays empty, and stream() then reports any nonempty
    // stream below the cutoff as Damaged.
    if (root.start <= kMaxRegularSector && root.size > 0) {
        if (!readRegular(root.start, root.size, &miniStream_))
            return Status::Damaged;
        std::vector<uint32_t> miniFatSectors;
        if (miniFatStart != kEndOfChain && miniFatStart != kFreeSector
            && !chain(fat_, sectorCount_, miniFatStart, 0, &miniFatSectors))
            return Status::Damaged;
        for (uint32_t s : miniFatSectors)
            for (uint32_t k = 0; k < perSector; ++k)
                miniFat_.push_back(word(s, k));
    }
    return Status::Ok;
}

// The walk does not rely on the sorting of the tree, so entries in an odd order are still found.
// Children of other entries are not followed, which keeps the search to the root's own streams.
CompoundFile::Status CompoundFile::stream(QStringView name, QByteArray* out) const
{
    out->clear();
    if (entries_.empty())
        return Status::Damaged;
    // The root's children form a tree of siblings (left and right); walked
    // with a stack, each entry once.
    std::vector<bool> seen(entries_.size(), false);
    std::vector<uint32_t> todo{entries_[0].child};
    const Entry* found = nullptr;
    while (!todo.empty() && !found) {
        const uint32_t id = todo.back();
        todo.pop_back();
        if (id >= entries_.size())
            continue; // no entry (free) or a number beyond the directory
        // Reaching an entry a second time means the links loop or share a branch.
        if (seen[id])
            return Status::Damaged;
        seen[id] = true;
        const Entry& e = entries_[id];
        if (e.type == 2 && QStringView(e.name).compare(name, Qt::CaseInsensitive) == 0)
            found = &e;
        todo.push_back(e.left);
        todo.push_back(e.right);
    }
    if (!found)
        return Status::NotCompound;
    // Answered before the start sector is used, as an empty stream needs no valid one.
    if (found->size == 0)
        return Status::Ok;
    // The cutoff decides which table the start number belongs to. With a cutoff of 4096, a stream
    // of 4096 bytes is followed through fat_ and one of 4095 through miniFat_.
    if (found->size >= miniCutoff_)
        return readRegular(found->start, found->size, out) ? Status::Ok : Status::Damaged;

    if (found->size > uint64_t(miniStream_.size()))
        return Status::Damaged;
    // A partial last mini sector counts: 200 bytes make four, the last holding 8 bytes.
    const uint32_t miniCount = uint32_t((miniStream_.size() + kMiniSectorSize - 1) / kMiniSectorSize);
    std::vector<uint32_t> sectors;
    if (!chain(miniFat_, miniCount, found->start, (found->size + kMiniSectorSize - 1) / kMiniSectorSize, &sectors))
        return Status::Damaged;
    uint64_t left = found->size;
    for (uint32_t s : sectors) {
        // No sector is added here, unlike in readRegular(), because the mini stream has no header
        // in front.
        const uint64_t at = uint64_t(s) * kMiniSectorSize;
        const uint64_t n = std::min<uint64_t>(kMiniSectorSize, left);
        if (at + n > uint64_t(miniStream_.size()))
            return Status::Damaged;
        out->append(miniStream_.constData() + at, qsizetype(n));
        left -= n;
    }
    return Status::Ok;
}

// ---- Writing.

namespace {

// Marks the sectors that hold the allocation table itself, so they are not taken as free.
constexpr uint32_t kFatSector = 0xFFFFFFFD;

// Collects output in little-endian order whatever the host; the size of `data` doubles as the
// current offset.
struct Out {
    QByteArray data;
    void u8(uint8_t v) { data.append(char(v)); }
    void u16(uint16_t v)
    {
        char b[2];
        qToLittleEndian(v, b);
        data.append(b, 2);
    }
    void u32(uint32_t v)
    {
        char b[4];
        qToLittleEndian(v, b);
        data.append(b, 4);
    }
    void utf16(const QString& s)
    {
        for (QChar c : s)
            u16(c.unicode());
    }
    void raw(const char* p, int n) { data.append(p, n); }
};

// Gives exactly 128 bytes, so four entries fill a 512-byte sector. An empty name makes an unused
// entry with a name length of 0.
QByteArray dirEntry(const QString& name, uint8_t type, uint32_t child, uint32_t start, uint32_t size)
{
    Out b;
    // 31 characters and the closing zero fill the 64-byte name field.
    QString n = name.left(31);
    b.utf16(n);
    b.u16(0);
    while (b.data.size() < 64)
        b.u8(0);
    b.u16(uint16_t(name.isEmpty() ? 0 : (n.size() + 1) * 2));
    b.u8(type);
    b.u8(1); // black
    b.u32(kFreeSector);
    b.u32(kFreeSector);
    b.u32(child);
    while (b.data.size() < 116) // class id, state bits, times
        b.u8(0);
    b.u32(start);
    b.u32(size);
    b.u32(0);
    return b.data;
}

} // namespace

QByteArray writeCompoundFile(const QString& streamName, QByteArray stream)
{
    const uint32_t streamSize = uint32_t(stream.size());
    // The outer remainder leaves a whole number of sectors alone; 5000 bytes get 120 more and
    // become ten sectors.
    stream.append(QByteArray((512 - stream.size() % 512) % 512, '\0'));
    const uint32_t streamSectors = uint32_t(stream.size() / 512);
    const uint32_t dirSectors = 1;
    uint32_t fatSectors = 1, difSectors = 0;
    // The table must also cover its own sectors, so the counts are repeated until they settle.
    // With 127 stream sectors the first total is 129, which needs two table sectors; the next
    // total, 130, still needs two.
    for (;;) {
        const uint32_t total = streamSectors + dirSectors + fatSectors + difSectors;
        const uint32_t needFat = (total + 127) / 128;
        // The header lists 109 table sectors and each extension sector 127 more, so the 110th
        // brings in the first extension.
        const uint32_t needDif = needFat > 109 ? (needFat - 109 + 126) / 127 : 0;
        if (needFat == fatSectors && needDif == difSectors)
            break;
        fatSectors = std::max(fatSectors, needFat);
        difSectors = needDif;
    }
    const uint32_t dirStart = streamSectors;
    const uint32_t fatStart = dirStart + dirSectors;
    const uint32_t difStart = fatStart + fatSectors;
    const uint32_t total = difStart + difSectors;

    // Entries past the last real sector keep the free marker.
    std::vector<uint32_t> fat(size_t(fatSectors) * 128, kFreeSector);
    for (uint32_t i = 0; i < streamSectors; ++i)
        fat[i] = i + 1 < streamSectors ? i + 1 : kEndOfChain;
    fat[dirStart] = kEndOfChain;
    for (uint32_t i = 0; i < fatSectors; ++i)
        fat[fatStart + i] = kFatSector;
    for (uint32_t i = 0; i < difSectors; ++i)
        fat[difStart + i] = kDifatSector;
    (void)total;

    Out out;
    static const unsigned char sig[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
    out.raw(reinterpret_cast<const char*>(sig), 8);
    out.raw(QByteArray(16, '\0').constData(), 16);
    // Two version words come first, then the byte order mark and the two sector shifts, which land
    // at offsets 28, 30 and 32, where open() checks them.
    out.u16(0x003E);
    out.u16(0x0003);
    out.u16(0xFFFE);
    out.u16(9);
    out.u16(6);
    out.raw(QByteArray(6, '\0').constData(), 6);
    out.u32(0); // directory sectors (version 3)
    out.u32(fatSectors);
    out.u32(dirStart);
    out.u32(0);
    out.u32(4096);
    out.u32(kEndOfChain); // no mini FAT
    out.u32(0);
    out.u32(difSectors ? difStart : kEndOfChain);
    out.u32(difSectors);
    // These 109 words end the header at byte 512 exactly, so sector 0 begins right after it.
    for (uint32_t i = 0; i < 109; ++i)
        out.u32(i < fatSectors ? fatStart + i : kFreeSector);

    // The parts must be appended in the order used for dirStart, fatStart and difStart: stream,
    // directory, table, extensions.
    out.data.append(stream);

    QByteArray dir;
    // Child 1 is the entry added next. The end marker and size 0 say that the root has no mini
    // stream.
    dir.append(dirEntry(QStringLiteral("Root Entry"), 5, 1, kEndOfChain, 0));
    dir.append(dirEntry(streamName, 2, kFreeSector, 0, streamSize));
    dir.append(dirEntry(QString(), 0, kFreeSector, 0, 0));
    dir.append(dirEntry(QString(), 0, kFreeSector, 0, 0));
    out.data.append(dir);

    for (uint32_t v : fat)
        out.u32(v);
    for (uint32_t d = 0; d < difSectors; ++d) {
        for (uint32_t k = 0; k < 127; ++k) {
            // The first extension starts at table sector 109, the second at 236; unused places are
            // filled with the free marker.
            const uint32_t idx = 109 + d * 127 + k;
            out.u32(idx < fatSectors ? fatStart + idx : kFreeSector);
        }
        out.u32(d + 1 < difSectors ? difStart + d + 1 : kEndOfChain);
    }
    return out.data;
}


} // namespace platform::xls
