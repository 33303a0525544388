// One grid row of n, 2n, 4n and 8n cells written from left to right and read
// back cell by cell, as the readers of wide files do: the time per cell stays
// flat.
#include "platform/grid/grid_model.h"

#include "bench/support/scaling_table.h"

#include <cstdlib>

namespace {

struct Cells {
    long long n = 0;
    size_t size() const { return size_t(n) * 8; }
};

} // namespace

int main()
{
    bench_scaling::table("Grid row written and read cell by cell (input MB: 8 bytes a cell)", "cells", 50000,
                         [](long long n) { return Cells{n}; }, [](const Cells& c) {
                             platform::GridModel g(int(c.n) + 1, 2);
                             const QString v = QStringLiteral("12.3456");
                             for (int k = 1; k <= int(c.n); ++k)
                                 g.setCell(k, 1, v);
                             qsizetype total = 0;
                             for (int k = 1; k <= int(c.n); ++k)
                                 total += g.cellView(k, 1).size();
                             if (total != qsizetype(c.n) * v.size())
                                 std::abort();
                         });
    return 0;
}
