/*
 * Exercises the record tables of a drawing and its undo history without a document around them.
 * The tables find records by a key that ignores case and outer blanks, and that lookup must follow
 * every put and rename. The history collects steps into groups, which are undone and redone as
 * units through a callback.
 */
#include "platform/cad/tables.h"
#include "platform/cad/undo_history.h"

#include <gtest/gtest.h>

using namespace platform::cad;

namespace {
Layer layer(const QString& name, int color)
{
    Layer l;
    l.name = name;
    l.color = color;
    return l;
}
} // namespace

TEST(CadTables, RecordsAreFoundByNameAfterPutsAndRenames)
{
    LayerTable t;
    t.reset();
    // A reset table already holds layer 0 at index 0, so the first append makes the size 2.
    EXPECT_EQ(t.indexOf(QStringLiteral(" 0 ")), 0);
    const int a = t.append(layer(QStringLiteral("Điểm đo"), 1));
    EXPECT_EQ(t.indexOf(QStringLiteral("ĐIỂM ĐO")), a);
    // a put of the same name replaces in place
    EXPECT_EQ(t.put(layer(QStringLiteral("điểm đo"), 3)), a);
    EXPECT_EQ(t.at(a)->color, 3);
    EXPECT_EQ(t.size(), 2);
    // a rename follows: the old name is gone
    t.replace(a, layer(QStringLiteral("Mốc"), 3));
    EXPECT_EQ(t.indexOf(QStringLiteral("điểm đo")), -1);
    EXPECT_EQ(t.indexOf(QStringLiteral("MỐC")), a);
    t.at(a)->frozen = true;
    EXPECT_FALSE(t.visible(a));
    // An index with no record counts as not visible, and at() gives null for it.
    EXPECT_FALSE(t.visible(7));
    EXPECT_EQ(t.at(-1), nullptr);

    // The alignment letter and the bracketed text are skipped, including the comma inside the
    // brackets; only the dash lengths remain.
    const Linetype lt = LinetypeTable::fromDefinition(QStringLiteral(" DASH "), QStringLiteral("A, 2.0,-1.5,[\"X\",STANDARD],0"), {});
    EXPECT_EQ(lt.name, QStringLiteral("DASH"));
    EXPECT_EQ(lt.dashes, (std::vector<double>{2.0, -1.5, 0}));

    BlockTable b;
    const int i = b.put(Block{QStringLiteral("B"), {}, 0, {}, {}, {}});
    b.setBox(i, Box{0, 0, 1, 1});
    EXPECT_TRUE(b.hasBox(i));
    b.put(Block{QStringLiteral("b"), {}, 0, {}, {}, {}});   // a new definition: its box is gone
    EXPECT_FALSE(b.hasBox(i));
    // as a reader puts them, with the key made: the same key replaces in place, a new one appends
    b.setBox(i, Box{0, 0, 1, 1});
    // The key is blank-trimmed and case-folded, so this definition meets the one now named b.
    EXPECT_EQ(b.put(Block{QStringLiteral(" B "), {}, 4, {}, {}, {}}, tableKey(QStringLiteral(" B "))), i);
    EXPECT_FALSE(b.hasBox(i));
    EXPECT_EQ(b.at(i)->flags, 4);
    const int c = b.put(Block{QStringLiteral("Cọc"), {}, 0, {}, {}, {}}, tableKey(QStringLiteral("Cọc")));
    EXPECT_EQ(c, i + 1);
    EXPECT_EQ(b.size(), 2);
    EXPECT_EQ(b.indexOf(QStringLiteral("CỌC")), c);
    EXPECT_EQ(b.indexOf(QStringLiteral("b")), i);
}

TEST(CadTables, UndoGroupsNestAndANewStepDropsTheRedoSide)
{
    UndoHistory h;
    std::vector<std::pair<EntityId, bool>> seen;
    auto apply = [&](UndoHistory::Step& s, bool undoing) { seen.push_back({s.id, undoing}); };
    h.beginGroup();
    h.record({UndoHistory::Step::Created, 1, nullptr});
    // An inner group joins the outer one, so steps 1 and 2 are undone by a single call.
    h.beginGroup();
    h.record({UndoHistory::Step::Created, 2, nullptr});
    h.endGroup();
    h.endGroup();
    h.beginGroup();   // an empty group leaves nothing behind
    h.endGroup();
    h.record({UndoHistory::Step::Erased, 3, nullptr});
    ASSERT_TRUE(h.undo(apply));
    ASSERT_TRUE(h.undo(apply));
    EXPECT_FALSE(h.undo(apply));
    // Step 3, recorded outside any group, is a unit of its own. Within a group undo runs
    // backwards, redo forwards.
    EXPECT_EQ(seen, (std::vector<std::pair<EntityId, bool>>{{3, true}, {2, true}, {1, true}}));
    seen.clear();
    ASSERT_TRUE(h.redo(apply));
    EXPECT_EQ(seen, (std::vector<std::pair<EntityId, bool>>{{1, false}, {2, false}}));
    // Step 3 was still waiting to be redone; the new step discards it.
    h.record({UndoHistory::Step::Created, 4, nullptr});
    EXPECT_FALSE(h.canRedo());
    // reading a drawing records nothing
    h.clear();
    h.setRecording(false);
    h.record({UndoHistory::Step::Created, 5, nullptr});
    EXPECT_FALSE(h.canUndo());
    h.setRecording(true);
    // Each step forms its own group, and the oldest five fall out at the limit of 1000.
    for (EntityId id = 1; id <= 1005; ++id) h.record({UndoHistory::Step::Created, id, nullptr});
    int groups = 0;
    while (h.undo([](UndoHistory::Step&, bool) {})) ++groups;
    EXPECT_EQ(groups, 1000);
}
