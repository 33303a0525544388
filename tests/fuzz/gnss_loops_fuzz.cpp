// The loop search and the closure checks over any baseline list: one
// baseline a line, "from to dx dy dz dh" (columns split on blanks; a column
// that is no number counts 0, a missing height difference none).
#include "gnss/report/doubtful_baselines.h"
#include "gnss/report/loops.h"

#include <QByteArrayView>

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <unordered_map>
#include <utility>

namespace {

// Calls f(line) for each line of the input, each a view of it.
template <typename F>
void forEachInputLine(QByteArrayView text, F&& f)
{
    for (qsizetype at = 0; at < text.size();) {
        qsizetype end = text.indexOf('\n', at);
        if (end < 0)
            end = text.size();
        f(text.sliced(at, end - at));
        at = end + 1;
    }
}

// The blanks QByteArray::simplified() joins.
bool blank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// Whether a line holds two columns at least, without making them.
bool twoColumns(QByteArrayView line)
{
    int columns = 0;
    for (qsizetype k = 0; k < line.size() && columns < 2; ++k)
        if (!blank(line[k]) && (k == 0 || blank(line[k - 1])))
            ++columns;
    return columns >= 2;
}

// The first columns of a line (at most six), as QByteArray::simplified().split(' ')
// gives them, each a view of the line: a baseline reads six, whatever the
// line holds past them. How many there are.
int firstColumns(QByteArrayView line, std::array<QByteArrayView, 6>& c)
{
    int n = 0;
    for (qsizetype k = 0; k < line.size() && n < int(c.size());) {
        if (blank(line[k])) {
            ++k;
            continue;
        }
        qsizetype end = k;
        while (end < line.size() && !blank(line[end]))
            ++end;
        c[size_t(n++)] = line.sliced(k, end - k);
        k = end;
    }
    return n;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    gnss_report::TGnssResults r;
    const QByteArrayView text(reinterpret_cast<const char*>(data), qsizetype(size));
    // The search reads the baselines as the loop search holds them: the end
    // points as places in one table of names, the components, and a symbol
    // made when a kept variant takes the baseline ("B1", "B2" ... in line
    // order). The list takes room for exactly the lines that make one.
    gnss_report::LoopBaselines b;
    size_t baselines = 0;
    forEachInputLine(text, [&](QByteArrayView line) { baselines += twoColumns(line); });
    b.list.reserve(baselines);
    b.symbol = [](size_t i) { return QLatin1Char('B') + QString::number(qulonglong(i) + 1); };
    // A point met again takes the place of its name met before (a network
    // names each point on many lines); the lookup goes before the search.
    std::unordered_map<std::string_view, uint32_t> names;
    const auto name = [&](QByteArrayView column) {
        auto [it, added] = names.try_emplace(std::string_view(column.data(), size_t(column.size())), uint32_t(b.names.size()));
        if (added)
            b.names.push_back(QString::fromLatin1(column));
        return it->second;
    };
    forEachInputLine(text, [&](QByteArrayView line) {
        if (!twoColumns(line))
            return;
        std::array<QByteArrayView, 6> c;
        const int n = firstColumns(line, c);
        gnss_report::LoopBaselines::Baseline& l = b.list.emplace_back();
        l.T1 = name(c[0]);
        l.T2 = name(c[1]);
        // A column that is not there reads as an empty one: 0.
        l.DX = c[2].toDouble();
        l.DY = c[3].toDouble();
        l.DZ = c[4].toDouble();
        l.DH = n > 5 ? c[5].toDouble() : gnss_report::MissingValue;
    });
    names = {};
    // The search does not depend on the standard: it runs once, and the
    // checks of each standard over what it found (SSKhep is the search and
    // SSKhepTGKT). Each check sets its limits and its lists afresh, so the
    // two standards run one after the other on the one set of loops.
    gnss_report::SSKhepKBTG(r, b);
    for (int standard : {0, 2}) {
        gnss_report::SSKhepTGKT(r, standard, b);
        gnss_report::SSKhepTKDLon(r, standard, b);
        gnss_report::SSKhepTGKDLon(r, standard, b);
        gnss_report::Danhgiacanh(r, b);
    }
    return 0;
}
