// Entities made or erased one after another in one undo step: held as a range
// of ids, undone and redone as the steps they stand for, and what a run of
// lines and texts costs at the memory's peak.
#include "platform/cad/document.h"
#include "platform/cad/undo_history.h"

#include "tests/support/counted_heap.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

using namespace platform::cad;

namespace {

using Seen = std::vector<std::pair<EntityId, bool>>;
using Step = UndoHistory::Step;

} // namespace

TEST(UndoRange, ARunOfIdsIsOneStepAndReplaysIdByIdInOrder)
{
    UndoHistory h;
    Seen seen;
    const auto apply = [&](Step& s, bool undoing) {
        seen.push_back({s.id, undoing});
        EXPECT_EQ(s.count, 1u);   // a range reaches `apply` as the steps it stands for
    };
    h.beginGroup();
    for (EntityId id = 1; id <= 4; ++id)
        h.record({Step::Created, id, nullptr});
    EXPECT_EQ(h.lastGroupSteps(), 1u);
    // a gap, another kind and a step between break the run
    h.record({Step::Created, 6, nullptr});
    h.record({Step::Erased, 7, nullptr});
    h.record({Step::Erased, 8, nullptr});
    h.record({Step::Modified, 8, std::make_unique<Entity>()});
    h.record({Step::Erased, 9, nullptr});
    EXPECT_EQ(h.lastGroupSteps(), 5u);
    h.endGroup();
    ASSERT_TRUE(h.undo(apply));
    EXPECT_EQ(seen, (Seen{{9, true}, {8, true}, {8, true}, {7, true}, {6, true}, {4, true}, {3, true}, {2, true}, {1, true}}));
    seen.clear();
    ASSERT_TRUE(h.redo(apply));
    EXPECT_EQ(seen, (Seen{{1, false}, {2, false}, {3, false}, {4, false}, {6, false}, {7, false}, {8, false}, {8, false}, {9, false}}));

    // outside a group each creation stays a step of its own
    h.clear();
    h.record({Step::Created, 1, nullptr});
    h.record({Step::Created, 2, nullptr});
    EXPECT_EQ(h.levels(), 2u);
    EXPECT_EQ(h.lastGroupSteps(), 1u);
}

TEST(UndoRange, ADrawingOfManyEntitiesUndoesAndRedoesWhole)
{
    CadDocument d;
    const EntityId before = d.AddLine(0, 0, 0, 1, 1, 0);
    d.beginUndoGroup();
    d.reserveEntities(20000);
    for (int i = 0; i < 10000; ++i) {
        d.AddLine(i, 0, 0, i, 5, 0);
        d.AddText(QString::number(i), i, 6, 0, 2.5);
    }
    d.EntityErase(before);
    for (EntityId id = 2; id <= 1001; ++id)   // erased in id order after it: the same range
        d.EntityErase(id);
    d.endUndoGroup();
    ASSERT_EQ(d.CountEntities(), 19000);
    ASSERT_TRUE(d.Undo());
    EXPECT_EQ(d.CountEntities(), 1);
    EXPECT_NE(d.entity(before), nullptr);
    EXPECT_EQ(d.entity(2), nullptr);
    ASSERT_TRUE(d.Redo());
    EXPECT_EQ(d.CountEntities(), 19000);
    EXPECT_EQ(d.entity(before), nullptr);
    EXPECT_EQ(d.entity(1001), nullptr);
    ASSERT_NE(d.entity(1003), nullptr);
    EXPECT_EQ(d.entity(1003)->shape().text, QStringLiteral("500"));
    ASSERT_NE(d.entity(20001), nullptr);
    EXPECT_EQ(d.entity(20001)->shape().text, QStringLiteral("9999"));
    const Box box = d.entityBox(1002);   // a line of the run, with its box
    EXPECT_EQ(box.minX, 500);
    EXPECT_EQ(box.maxY, 5);
    EXPECT_GE(d.GetExtentRect().maxX, 9999);
}

TEST(UndoRange, ARunOfLinesAndTextsHoldsLittleMoreThanTheirRecords)
{
    // 200,000 lines and texts of a chart in one undo step, the lists told
    // beforehand: at the peak each holds its record, its box and (a text)
    // its own fields and string, and no undo record of its own
    constexpr int n = 200000;
    CadDocument doc;
    doc.AddLayer(QStringLiteral("Bieudo"), 3);
    doc.SetCurLayerByName(QStringLiteral("Bieudo"));
    if (!test_support::restartHeapPeak())
        GTEST_SKIP() << "the heap is not counted here";
    const long before = test_support::heapKb(test_support::Heap::Held);
    doc.beginUndoGroup();
    doc.reserveEntities(n);
    for (int i = 0; i < n; i += 2) {
        const double x = i % 4000, y = i / 4000;
        doc.AddLine(x, y, 0, x + 0.5, y + 0.25, 0);
        doc.AddText2(QString::number(i * 0.001, 'f', 3), x, y + 0.5, 0, 0, 0.25, 1, 0, 0);
    }
    doc.endUndoGroup();
    const double bytesAnEntity = double(test_support::heapKb(test_support::Heap::Peak) - before) * 1024 / n;
    ASSERT_EQ(doc.CountEntities(), n);
    EXPECT_LT(bytesAnEntity, 265.0);
    ASSERT_TRUE(doc.Undo());
    EXPECT_EQ(doc.CountEntities(), 0);
    ASSERT_TRUE(doc.Redo());
    EXPECT_EQ(doc.CountEntities(), n);
}
