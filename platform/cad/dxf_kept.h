#pragma once
// What the DXF reader keeps beside the model for the writer, in the raw
// groups of an entity (EntityExtra::raw):
// - a hatch's edge paths as read (lines, arcs, ellipses, splines): the
//   path's index as group -1, the fingerprint of the points the model holds
//   for it as group -2, then its groups from 92 (the path's flags) through
//   its last edge, packed in one group -3 (keepHatchEdges). The writer
//   writes them back as they were while the points are unchanged; a moved
//   or edited path is written as its points.
// - a hatch's pattern definition lines as read: the fingerprint of the
//   angle and scale they were drawn at as group -4, then the groups from 78
//   (the count of lines) through the last dash, packed in one group -3,
//   ahead of the paths (keepHatchPattern). The writer writes them back while
//   the angle and scale are unchanged, else a pattern of no lines.
// - the values of text groups (isTextCode) in UTF-8, whatever the file's
//   encoding; the writer encodes them as the version written has it.
// - an image's definition (the IMAGEDEF object it refers to), after its own
//   groups: {0, "IMAGEDEF"}, then the definition's groups.

#include "platform/cad/entity.h"

#include <QHash>

#include <array>
#include <charconv>
#include <cstring>

namespace platform::cad::dxf_detail {

// Group codes whose values are text (names, strings, extended-data strings):
// looked up in a table of the codes DXF has, every group of a kept entity
// asks.
inline bool isTextCode(int code)
{
    static constexpr auto texts = [] {
        std::array<bool, 1072> t{};
        for (int c = 0; c < 1072; ++c)
            t[size_t(c)] = (c >= 1 && c <= 9 && c != 5) || c == 100 || c == 102 || (c >= 300 && c <= 309) ||
                           (c >= 410 && c <= 419) || (c >= 430 && c <= 439) || (c >= 470 && c <= 479) || c == 999 ||
                           c == 1000 || c == 1001 || c == 1003;
        return t;
    }();
    return unsigned(code) < texts.size() && texts[size_t(code)];
}

inline QByteArray hatchPathFingerprint(const std::vector<PolyVertex>& path)
{
    return QByteArray::number(qulonglong(qHashBits(path.data(), path.size() * sizeof(PolyVertex), 17)));
}
// The same of a path held as a vertex list: its whole vertices, one after another.
inline QByteArray hatchPathFingerprint(const VertexList& path)
{
    return hatchPathFingerprint(std::vector<PolyVertex>(path));
}

// Keeps the edge groups of hatch path `path` (already in x.paths): `edges`
// holds them packed, each group as its code and its value on a line of their
// own, so a path of many short edges is held in about the bytes it took in
// the file (group -3).
inline void keepHatchEdges(EntityExtra& x, size_t path, QByteArray&& edges)
{
    x.raw.push_back({-1, QByteArray::number(qulonglong(path))});
    x.raw.push_back({-2, hatchPathFingerprint(x.paths[path])});
    x.raw.push_back({-3, std::move(edges)});
}

inline QByteArray hatchPatternFingerprint(double angle, double scale)
{
    return QByteArray::number(angle, 'g', 17) + ' ' + QByteArray::number(scale, 'g', 17);
}

inline void keepHatchPattern(EntityExtra& x, double angle, double scale, QByteArray&& lines)
{
    x.raw.insert(x.raw.begin(), {{-4, hatchPatternFingerprint(angle, scale)}, {-3, std::move(lines)}});
}

// The decimal text of the group codes DXF has (0 to 1071): at most four
// digits, padded, and how many they are.
struct CodeText {
    char digits[4];
    int count;
};
inline constexpr int kCodeTexts = 1072;
inline const CodeText* codeTexts()
{
    static const auto table = [] {
        std::array<CodeText, kCodeTexts> t{};
        for (int c = 0; c < kCodeTexts; ++c) {
            char* at = t[size_t(c)].digits;
            t[size_t(c)].count = int(std::to_chars(at, at + 4, c).ptr - at);
        }
        return t;
    }();
    return table.data();
}

// Groups `first` to `last` (each with `code` and `v`, a view of its value)
// packed as keepHatchEdges holds them, in one allocation of their size: a
// path of many edges has a group for each of its values.
template <class It>
QByteArray packGroups(It first, It last)
{
    const CodeText* texts = codeTexts();
    qsizetype size = 0;
    char digits[12];
    for (It g = first; g != last; ++g) {
        const int code = g->code;
        size += qsizetype(g->v.size()) + 2 +
                (unsigned(code) < unsigned(kCodeTexts) ? texts[code].count
                                                       : std::to_chars(digits, digits + sizeof digits, code).ptr - digits);
    }
    // four bytes of room past the end: a code's digits are written four at a time
    QByteArray packed(size + 4, Qt::Uninitialized);
    char* at = packed.data();
    for (It g = first; g != last; ++g) {
        const int code = g->code;
        if (unsigned(code) < unsigned(kCodeTexts)) {
            std::memcpy(at, texts[code].digits, 4);
            at += texts[code].count;
        } else {
            at = std::to_chars(at, at + 12, code).ptr;
        }
        *at++ = '\n';
        const size_t n = g->v.size();
        const char* v = g->v.data();
        if (n > 16) {
            std::memcpy(at, v, n);
            at += n;
        } else {
            // most values are a few digits: no call for them
            for (size_t k = 0; k < n; ++k) *at++ = v[k];
        }
        *at++ = '\n';
    }
    packed.truncate(size);
    return packed;
}

// Calls f(RawTag) for each group of kept hatch group `g`: the groups packed in
// a group -3, or `g` itself.
template <class F>
void forEachKeptEdgeGroup(const RawTag& g, F&& f)
{
    if (g.first != -3) {
        f(g);
        return;
    }
    const QByteArray& packed = g.second;
    qsizetype at = 0;
    while (at < packed.size()) {
        const qsizetype codeEnd = packed.indexOf('\n', at);
        if (codeEnd < 0) break;
        qsizetype valueEnd = packed.indexOf('\n', codeEnd + 1);
        if (valueEnd < 0) valueEnd = packed.size();
        f(RawTag{QByteArrayView(packed).sliced(at, codeEnd - at).toInt(),
                 packed.sliced(codeEnd + 1, valueEnd - codeEnd - 1)});
        at = valueEnd + 1;
    }
}

} // namespace platform::cad::dxf_detail
