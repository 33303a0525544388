// The big tables' name cells are the escape (and the padding and cut) of the
// name, whatever letters it holds.

#include "network/plane_engine/reports/report_cells.h"

#include <gtest/gtest.h>

using namespace plane_engine;
using namespace plane_engine::reports;
using platform::report::padCut;
using platform::report::rtfEscape;

TEST(ReportCells, NameCellsEqualTheEscapeOfTheName)
{
    const QString names[] = {QString(), u"GPS-12"_qs, u"  DC 7 "_qs, u"A{1}"_qs, u"C:\\mốc"_qs, u"Mốc 15"_qs,
                             u"Mo\u0302\u0301c"_qs /* decomposed tone marks */, u"a\tb"_qs, u"x\ny"_qs,
                             u"DEL\u007F"_qs, u"\U0001F600"_qs, u"ABCDEFGHIJKLMNOPQRSTUVWXYZ"_qs};
    for (const QString& name : names) {
        AccuracyText t;
        addEscapedName(t, name);
        EXPECT_EQ(t.text(), rtfEscape(name)) << name.toStdString();
        for (auto [n, m] : {std::pair{11, 16}, std::pair{17, 16}, std::pair{5, 5}, std::pair{0, 3}, std::pair{3, 0}}) {
            t.clear();
            addEscapedPadCut(t, name, n, m);
            EXPECT_EQ(t.text(), rtfEscape(padCut(name, n, m))) << name.toStdString() << " " << n << " " << m;
        }
    }
}
