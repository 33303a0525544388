// External references (a neighbour's plan attached as a block read from its
// file) and paper pages (layouts with viewports): what the drawing holds,
// what it writes, and that ezdxf reads it back the same.

#include "cad_test_util.h"

#include "platform/cad/controller.h"
#include "platform/cad/dxf.h"
#include "platform/cad/view3d.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>

using namespace platform::cad;

namespace {

// A plan of `lines` lines on layer "RANH" (colour 3), saved at `path`.
void writePlan(const QString& path, int lines, const QStringList& xrefs = {})
{
    CadDocument d;
    d.SetCurLayer(d.AddLayer(QStringLiteral("RANH"), 3));
    // The lines stand one unit apart from x = 1000, so a plan of n lines ends at x = 1000 + n - 1;
    // the extents checked later (1002 for three lines, 1029 for thirty) follow from this.
    for (int i = 0; i < lines; ++i) d.AddLine(1000 + i, 2000, 0, 1000 + i, 2010, 0);
    for (const QString& x : xrefs) {
        Block b;
        b.name = QFileInfo(x).completeBaseName();
        // 4 is the DXF block flag for an external reference. The path is stored as given and the
        // file need not exist yet, which lets two plans refer to each other whichever is written
        // first.
        b.flags = 4;
        b.xrefPath = x;
        d.AddInsBlock(d.addBlock(b), 0, 0, 0, 1, 0);
    }
    // gtest's ASSERT macros need a function that returns void, and they leave only this helper,
    // not the test that called it.
    ASSERT_TRUE(writeDxfFile(path, d));
}

// The drawing read by ezdxf and written again by it, as `to`.
void ezdxfResave(const QString& from, const QString& to)
{
    using namespace std::chrono_literals;
    // ezdxf's recover module is its tolerant reader, so the file is loaded and then written in
    // ezdxf's own way. With -c, Python puts the arguments after the script into sys.argv from
    // index 1: `from` is 1 and `to` is 2.
    const QString script = QStringLiteral(
        "import sys\n"
        "from ezdxf import recover\n"
        "doc, auditor = recover.readfile(sys.argv[1])\n"
        "doc.saveas(sys.argv[2])\n");
    const auto r = platform::runProgram(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), script, from, to}, {}, 60s);
    ASSERT_EQ(r.exitCode, 0) << r.standardError.toStdString();
}

// Counts the inserts of a block that stand directly in the drawing; those inside other blocks are
// not visited. Erased inserts are not counted either, which the detach test relies on when it
// expects 0 and, after an undo, 2.
int liveInserts(const CadDocument& d, int block)
{
    int n = 0;
    d.forEachEntity([&](const Entity& e) { n += e.type == EntityType::Insert && e.shape().block == block; });
    return n;
}

} // namespace

TEST(Xref, AttachedPlanIsDrawnWrittenAsReferenceAndReadBack)
{
    QTemporaryDir dir;
    writePlan(dir.filePath(QStringLiteral("lan_can.dxf")), 3);
    QDir(dir.path()).mkpath(QStringLiteral("ke"));
    writePlan(dir.filePath(QStringLiteral("ke/thua_ben.dxf")), 2);
    CadDocument d;
    d.AddLine(0, 0, 0, 10, 10, 0);
    const QString host = dir.filePath(QStringLiteral("ban_ve.dxf"));
    // The drawing is saved before anything is attached, so it has a folder of its own; the
    // references are expected in the file as paths relative to that folder.
    ASSERT_TRUE(d.FileSaveAs(host));
    QString error;
    const EntityId a = d.AttachXref(dir.filePath(QStringLiteral("lan_can.dxf")), &error);
    ASSERT_NE(a, 0u) << error.toStdString();
    ASSERT_NE(d.AttachXref(dir.filePath(QStringLiteral("ke/thua_ben.dxf")), &error), 0u) << error.toStdString();
    // AttachXref returns the id of the new insert, or 0 when it fails; the block holding the plan
    // is reached through that insert.
    const int b = d.entity(a)->shape().block;
    EXPECT_EQ(d.BlockGetName(b), QStringLiteral("lan_can"));
    EXPECT_EQ(d.GetBlockByID(b)->entities.size(), 3u);
    EXPECT_EQ(d.GetBlockByID(b)->xrefState, XrefState::Loaded);
    // the plan's layer comes along under the reference's name, with its colour
    const int layer = d.layerIndex(QStringLiteral("lan_can|RANH"));
    ASSERT_GE(layer, 0);
    EXPECT_EQ(d.GetLayerByID(layer)->color, 3);
    // The first plan has lines at x 1000, 1001 and 1002 and the second ends at 1001, so 1002 shows
    // that the extents take in what the inserts draw.
    EXPECT_DOUBLE_EQ(d.GetExtentRect().maxX, 1002);
    ASSERT_TRUE(d.FileSaveAs(host));

    // ezdxf: two xref blocks, relative paths, empty, audit clean; no "|" layer written
    const QJsonObject j = cadtest::ezdxfDump(host);
    EXPECT_EQ(j[QStringLiteral("errors")].toArray().size(), 0) << QJsonDocument(j).toJson().toStdString();
    const QJsonObject xr = j[QStringLiteral("xrefs")].toObject();
    EXPECT_EQ(xr[QStringLiteral("lan_can")].toObject()[QStringLiteral("path")].toString(), QStringLiteral("lan_can.dxf"));
    EXPECT_EQ(xr[QStringLiteral("thua_ben")].toObject()[QStringLiteral("path")].toString(), QStringLiteral("ke/thua_ben.dxf"));
    // The count is of entities inside the block as written: none, since the plan's lines stay in
    // the plan's own file.
    EXPECT_EQ(xr[QStringLiteral("lan_can")].toObject()[QStringLiteral("count")].toInt(), 0);
    EXPECT_FALSE(j[QStringLiteral("layers")].toObject().contains(QStringLiteral("lan_can|RANH")));

    // our reader: the references are loaded again from their files
    CadDocument back;
    ASSERT_TRUE(back.FileOpen(host, &error)) << error.toStdString();
    EXPECT_TRUE(back.readNote().isEmpty()) << back.readNote().toStdString();
    ASSERT_EQ(back.xrefs().size(), 2u);
    // An xref block is written empty, so a loaded state and the two lines of thua_ben can only
    // come from reading the plan files again.
    for (int x : back.xrefs()) EXPECT_EQ(back.GetBlockByID(x)->xrefState, XrefState::Loaded);
    EXPECT_EQ(back.GetBlockByID(back.GetBlockByName(QStringLiteral("thua_ben")))->entities.size(), 2u);
    EXPECT_DOUBLE_EQ(back.GetExtentRect().maxX, 1002);
}

TEST(Xref, ReferenceBlocksOfEachVersionCarryTheirFlagsAndPathToEzdxfAndBack)
{
    // an attached and an overlaid plan, Vietnamese names in a folder below the drawing
    struct Case {
        DxfVersion version;
        const char* ext;
    };
    for (const Case& c : {Case{DxfVersion::R12, "R12"}, Case{DxfVersion::R2000, "2000"}, Case{DxfVersion::R2007, "2007"}}) {
        SCOPED_TRACE(c.ext);
        QTemporaryDir dir;
        QDir(dir.path()).mkpath(QStringLiteral("Lân cận"));
        writePlan(dir.filePath(QStringLiteral("Lân cận/Thửa bên.dxf")), 2);
        writePlan(dir.filePath(QStringLiteral("Lân cận/Quy hoạch.dxf")), 3);
        CadDocument d;
        d.AddCircle(0, 0, 0, 5);
        const QString host = dir.filePath(QStringLiteral("Bản vẽ.dxf"));
        // Saved once for the folder and again after attaching to write the references, both times
        // in the same DXF version.
        ASSERT_TRUE(d.FileSaveAs(host, nullptr, nullptr, nullptr, c.version));
        ASSERT_NE(d.AttachXref(dir.filePath(QStringLiteral("Lân cận/Thửa bên.dxf"))), 0u);
        // The third argument attaches the plan as an overlay, which sets DXF flag 8 beside 4, so
        // 12 is expected for this one.
        ASSERT_NE(d.AttachXref(dir.filePath(QStringLiteral("Lân cận/Quy hoạch.dxf")), nullptr, true), 0u);
        ASSERT_TRUE(d.FileSaveAs(host, nullptr, nullptr, nullptr, c.version));

        const QJsonObject j = cadtest::ezdxfDump(host);
        EXPECT_EQ(j[QStringLiteral("errors")].toArray().size(), 0) << QJsonDocument(j).toJson().toStdString();
        const QJsonObject xr = j[QStringLiteral("xrefs")].toObject();
        const struct { const char* name; const char* path; int flags; } want[] = {
            {"Thửa bên", "Lân cận/Thửa bên.dxf", 4}, {"Quy hoạch", "Lân cận/Quy hoạch.dxf", 4 | 8}};
        for (const auto& w : want) {
            const QJsonObject x = xr[QString::fromUtf8(w.name)].toObject();
            EXPECT_EQ(x[QStringLiteral("path")].toString(), QString::fromUtf8(w.path)) << w.name;
            // The mask keeps the two reference bits and lets a writer set others without failing
            // the check.
            EXPECT_EQ(x[QStringLiteral("flags")].toInt() & (4 | 8), w.flags) << w.name;
            EXPECT_EQ(x[QStringLiteral("count")].toInt(), 0) << w.name;
        }
        int inserts = 0;
        for (const auto& e : j[QStringLiteral("entities")].toArray())
            inserts += e.toObject()[QStringLiteral("type")].toString() == QLatin1String("INSERT");
        EXPECT_EQ(inserts, 2);

        CadDocument back;
        QString error;
        ASSERT_TRUE(back.FileOpen(host, &error)) << error.toStdString();
        EXPECT_TRUE(back.readNote().isEmpty()) << back.readNote().toStdString();
        for (const auto& w : want) {
            const Block* b = back.GetBlockByID(back.GetBlockByName(QString::fromUtf8(w.name)));
            ASSERT_TRUE(b) << w.name;
            EXPECT_EQ(b->flags & (4 | 8), w.flags) << w.name;
            EXPECT_EQ(b->xrefState, XrefState::Loaded) << w.name;
            // The file holds a relative path; xrefFile has to give it back as a full, cleaned path
            // below the drawing's folder, with the Vietnamese letters unharmed.
            EXPECT_EQ(back.xrefFile(back.GetBlockByName(QString::fromUtf8(w.name))),
                      QDir::cleanPath(dir.filePath(QString::fromUtf8(w.path))));
        }
        // One circle and two inserts: what the plans contain does not count as entities of the
        // drawing.
        EXPECT_EQ(back.CountEntities(), 3);

        // written again by ezdxf beside it: still two references, loaded from their files
        const QString again = dir.filePath(QStringLiteral("Bản vẽ ezdxf.dxf"));
        // Written into the same folder, because the relative reference paths have to lead to the
        // plans from there as well.
        ezdxfResave(host, again);
        CadDocument e;
        ASSERT_TRUE(e.FileOpen(again, &error)) << error.toStdString();
        for (const auto& w : want) {
            const Block* b = e.GetBlockByID(e.GetBlockByName(QString::fromUtf8(w.name)));
            ASSERT_TRUE(b) << w.name;
            EXPECT_EQ(b->flags & (4 | 8), w.flags) << w.name;
            EXPECT_EQ(b->xrefState, XrefState::Loaded) << w.name;
        }
        EXPECT_EQ(e.CountEntities(), 3);
    }
}

TEST(Xref, RenamedFileLeavesTheReferenceMissingAndEverythingElseIntact)
{
    QTemporaryDir dir;
    writePlan(dir.filePath(QStringLiteral("ben.dxf")), 4);
    CadDocument d;
    for (int i = 0; i < 5; ++i) d.AddCircle(i, i, 0, 1);
    ASSERT_TRUE(d.FileSaveAs(dir.filePath(QStringLiteral("chinh.dxf"))));
    ASSERT_NE(d.AttachXref(dir.filePath(QStringLiteral("ben.dxf"))), 0u);
    ASSERT_TRUE(d.FileSaveAs(dir.filePath(QStringLiteral("chinh.dxf"))));
    // The plan disappears under its old name after the host was saved, so the host still refers to
    // ben.dxf.
    ASSERT_TRUE(QFile::rename(dir.filePath(QStringLiteral("ben.dxf")), dir.filePath(QStringLiteral("ben_cu.dxf"))));

    CadDocument back;
    QString error;
    // A missing plan does not make opening fail: the reference is marked Missing, the note says
    // so, and the insert stays in the drawing.
    ASSERT_TRUE(back.FileOpen(dir.filePath(QStringLiteral("chinh.dxf")), &error)) << error.toStdString();
    ASSERT_EQ(back.xrefs().size(), 1u);
    const int x = back.xrefs()[0];
    EXPECT_EQ(back.GetBlockByID(x)->xrefState, XrefState::Missing);
    EXPECT_TRUE(back.readNote().contains(QStringLiteral("Không tìm thấy tệp"))) << back.readNote().toStdString();
    EXPECT_EQ(back.CountEntities(), 6);   // five circles and the insert
    // With no file to read, neither reloading nor binding can succeed, and both must leave the
    // reference in place, as the path written below shows.
    EXPECT_FALSE(back.ReloadXref(x, &error));
    EXPECT_FALSE(back.BindXref(x, &error));
    // written again, the reference stays as it was
    ASSERT_TRUE(back.FileSaveAs(dir.filePath(QStringLiteral("chinh2.dxf"))));
    const QJsonObject j = cadtest::ezdxfDump(dir.filePath(QStringLiteral("chinh2.dxf")));
    EXPECT_EQ(j[QStringLiteral("errors")].toArray().size(), 0);
    EXPECT_EQ(j[QStringLiteral("xrefs")].toObject()[QStringLiteral("ben")].toObject()[QStringLiteral("path")].toString(),
              QStringLiteral("ben.dxf"));
    // the file back under its name: reloading finds it
    ASSERT_TRUE(QFile::rename(dir.filePath(QStringLiteral("ben_cu.dxf")), dir.filePath(QStringLiteral("ben.dxf"))));
    // The same block index still works: the reload fills the block that stood empty with the
    // plan's four lines.
    EXPECT_TRUE(back.ReloadXref(x, &error)) << error.toStdString();
    EXPECT_EQ(back.GetBlockByID(x)->entities.size(), 4u);
}

TEST(Xref, SelfCircleAndOutsideReferencesAreRefusedWithoutEndlessReading)
{
    QTemporaryDir dir;
    QDir(dir.path()).mkpath(QStringLiteral("a"));
    QDir(dir.path()).mkpath(QStringLiteral("ngoai"));
    // a.dxf refers to b.dxf, b.dxf back to a.dxf; self.dxf to itself
    writePlan(dir.filePath(QStringLiteral("a/a.dxf")), 1, {QStringLiteral("b.dxf")});
    // a.dxf was written before this file existed. That works because writing stores only the path
    // and does not open the plan it names.
    writePlan(dir.filePath(QStringLiteral("a/b.dxf")), 2, {QStringLiteral("a.dxf")});
    writePlan(dir.filePath(QStringLiteral("a/self.dxf")), 1, {QStringLiteral("self.dxf")});
    writePlan(dir.filePath(QStringLiteral("ngoai/x.dxf")), 7);
    writePlan(dir.filePath(QStringLiteral("a/out.dxf")), 1, {QStringLiteral("../ngoai/x.dxf")});
    struct Case {
        const char* file;
        const char* xref;
        XrefState state;
    };
    const Case cases[] = {
        {"a/self.dxf", "self", XrefState::Circular},
        {"a/out.dxf", "x", XrefState::NotLoaded},   // outside the folder: not followed by itself
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        CadDocument d;
        QString error;
        ASSERT_TRUE(d.FileOpen(dir.filePath(QString::fromLatin1(c.file)), &error)) << error.toStdString();
        // The block is named after the file without its extension, so self.dxf gives "self" and
        // ../ngoai/x.dxf gives "x".
        const int x = d.GetBlockByName(QString::fromLatin1(c.xref));
        ASSERT_GE(x, 0);
        EXPECT_EQ(d.GetBlockByID(x)->xrefState, c.state);
        EXPECT_FALSE(d.readNote().isEmpty());
    }
    // a circle: a.dxf shows b, whose own reference back to a is not followed
    CadDocument d;
    ASSERT_TRUE(d.FileOpen(dir.filePath(QStringLiteral("a/a.dxf"))));
    const Block* b = d.GetBlockByID(d.GetBlockByName(QStringLiteral("b")));
    ASSERT_TRUE(b);
    EXPECT_EQ(b->xrefState, XrefState::Loaded);
    // One level of the circle is followed: b is loaded, and its reference back to a becomes the
    // nested block "b|a", which stays empty and so ends the reading.
    EXPECT_EQ(b->entities.size(), 3u);   // two lines and its insert of a, drawn empty
    const Block* inner = d.GetBlockByID(d.GetBlockByName(QStringLiteral("b|a")));
    ASSERT_TRUE(inner);
    EXPECT_TRUE(inner->entities.empty());
    // attaching a drawing to itself is refused
    QString error;
    // `d` was opened from a.dxf, so this would make the drawing refer to itself.
    EXPECT_EQ(d.AttachXref(dir.filePath(QStringLiteral("a/a.dxf")), &error), 0u);
    EXPECT_FALSE(error.isEmpty());
    // the outside file, once the user reloads it, is read
    CadDocument o;
    ASSERT_TRUE(o.FileOpen(dir.filePath(QStringLiteral("a/out.dxf"))));
    // Opening does not follow a path that leads out of the drawing's folder by itself, but an
    // explicit ReloadXref does, and brings the seven lines.
    EXPECT_TRUE(o.ReloadXref(o.GetBlockByName(QStringLiteral("x")), &error)) << error.toStdString();
    EXPECT_EQ(o.GetBlockByID(o.GetBlockByName(QStringLiteral("x")))->entities.size(), 7u);
}

TEST(Xref, PlansReferringToEachOtherManyTimesOverAreReadAFewHundredTimesAtMost)
{
    // each plan of a level refers to both plans of the next: 2^13 readings if all were followed
    QTemporaryDir dir;
    // Only 24 plans and the top drawing lie on disk, but following every reference would read 2 +
    // 4 + ... + 4096 = 8190 files, since each level doubles the paths that lead to it.
    constexpr int kLevels = 12;
    for (int k = 0; k < kLevels; ++k)
        for (const char* side : {"a", "b"}) {
            QStringList next;
            // The last level gets an empty list, so the chain ends in plans without references.
            if (k + 1 < kLevels) next = {QStringLiteral("l%1a.dxf").arg(k + 1), QStringLiteral("l%1b.dxf").arg(k + 1)};
            writePlan(dir.filePath(QStringLiteral("l%1%2.dxf").arg(k).arg(QLatin1String(side))), 1, next);
        }
    writePlan(dir.filePath(QStringLiteral("dau.dxf")), 1, {QStringLiteral("l0a.dxf"), QStringLiteral("l0b.dxf")});
    CadDocument d;
    QString error;
    ASSERT_TRUE(d.FileOpen(dir.filePath(QStringLiteral("dau.dxf")), &error)) << error.toStdString();
    EXPECT_EQ(d.GetBlockByID(d.GetBlockByName(QStringLiteral("l0a")))->xrefState, XrefState::Loaded);
    // The bound is 2048 blocks, well below the thousands that full following would make. Opening
    // must still succeed and load the first level, so cutting the reading short is not an error.
    EXPECT_LT(d.CountBlocks(), 2 * 4 * 256);   // every file read brings its two references and what came with them
    // The line of dau.dxf and its two inserts.
    EXPECT_EQ(d.CountEntities(), 3);
}

TEST(Xref, DetachErasesInsertsInOneStepAndBindMakesAnOrdinaryBlock)
{
    QTemporaryDir dir;
    writePlan(dir.filePath(QStringLiteral("ben.dxf")), 2);
    CadDocument d;
    ASSERT_TRUE(d.FileSaveAs(dir.filePath(QStringLiteral("chinh.dxf"))));
    ASSERT_NE(d.AttachXref(dir.filePath(QStringLiteral("ben.dxf"))), 0u);
    const int x = d.GetBlockByName(QStringLiteral("ben"));
    // A second insert of the same block, so the detach has more than one to erase and a single
    // undo has to bring both back.
    d.AddInsBlock(x, 50, 50, 0, 1, 0);
    ASSERT_TRUE(d.DetachXref(x));
    EXPECT_EQ(liveInserts(d, x), 0);
    EXPECT_TRUE(d.xrefs().empty());
    ASSERT_TRUE(d.FileSaveAs(dir.filePath(QStringLiteral("go.dxf"))));
    EXPECT_TRUE(cadtest::ezdxfDump(dir.filePath(QStringLiteral("go.dxf")))[QStringLiteral("xrefs")].toObject().isEmpty());
    // undone: both inserts are back, and so is the reference in the file
    ASSERT_TRUE(d.Undo());
    EXPECT_EQ(liveInserts(d, x), 2);
    ASSERT_TRUE(d.FileSaveAs(dir.filePath(QStringLiteral("lai.dxf"))));
    // The detach also drops the reference from the written file; after the undo it has to be
    // written again, not just shown on the screen.
    EXPECT_TRUE(cadtest::ezdxfDump(dir.filePath(QStringLiteral("lai.dxf")))[QStringLiteral("xrefs")].toObject().contains(
        QStringLiteral("ben")));
    // and the manager lists it again, to reload, detach or bind
    ASSERT_EQ(d.xrefs(), std::vector<int>{x});
    EXPECT_TRUE(d.ReloadXref(x));
    EXPECT_EQ(d.GetBlockByID(x)->xrefState, XrefState::Loaded);
    // Detached a second time after an undo and a reload, to show that the restored reference is a
    // full one.
    ASSERT_TRUE(d.DetachXref(x));
    EXPECT_TRUE(d.xrefs().empty());

    // bind: an ordinary block with the plan's lines, on layers of its own
    CadDocument e;
    ASSERT_TRUE(e.FileSaveAs(dir.filePath(QStringLiteral("gan.dxf"))));
    ASSERT_NE(e.AttachXref(dir.filePath(QStringLiteral("ben.dxf"))), 0u);
    const int y = e.GetBlockByName(QStringLiteral("ben"));
    ASSERT_TRUE(e.BindXref(y));
    EXPECT_FALSE(e.GetBlockByID(y)->isXref());
    // While attached, the plan's layer is ben|RANH; binding turns it into ben$0$RANH, so it cannot
    // mix with a layer RANH the drawing may have.
    EXPECT_GE(e.layerIndex(QStringLiteral("ben$0$RANH")), 0);
    // the bind is one undo step, and comes back with a redo
    ASSERT_TRUE(e.Undo());
    EXPECT_TRUE(e.GetBlockByID(y)->isXref());
    EXPECT_EQ(e.GetBlockByID(y)->xrefState, XrefState::Loaded);
    // The undo has to swap the layer names back together with the block; a bound layer left behind
    // would show up here.
    EXPECT_LT(e.layerIndex(QStringLiteral("ben$0$RANH")), 0);
    EXPECT_GE(e.layerIndex(QStringLiteral("ben|RANH")), 0);
    EXPECT_EQ(e.xrefs(), std::vector<int>{y});
    ASSERT_TRUE(e.Redo());
    EXPECT_FALSE(e.GetBlockByID(y)->isXref());
    EXPECT_GE(e.layerIndex(QStringLiteral("ben$0$RANH")), 0);
    EXPECT_TRUE(e.xrefs().empty());
    ASSERT_TRUE(e.FileSaveAs(dir.filePath(QStringLiteral("gan.dxf"))));
    // Removed after saving and before ezdxf reads the file, so the two lines counted in the block
    // can only come from the drawing itself.
    QFile::remove(dir.filePath(QStringLiteral("ben.dxf")));   // the plan is in the drawing now
    const QJsonObject j = cadtest::ezdxfDump(dir.filePath(QStringLiteral("gan.dxf")));
    EXPECT_EQ(j[QStringLiteral("errors")].toArray().size(), 0);
    EXPECT_TRUE(j[QStringLiteral("xrefs")].toObject().isEmpty());
    EXPECT_EQ(j[QStringLiteral("blocks")].toObject()[QStringLiteral("ben")].toObject()[QStringLiteral("count")].toInt(), 2);
    EXPECT_TRUE(j[QStringLiteral("layers")].toObject().contains(QStringLiteral("ben$0$RANH")));
}

// A bind undone or redone gives the blocks back as they were; the inserts of
// them, straight or through another block, are picked, window-selected and
// counted in the extents as the block now stands, not as it stood before.
TEST(Xref, UndoneOrRedoneBindPicksSelectsAndZoomsToTheBlockAsItStandsThen)
{
    QTemporaryDir dir;
    const QString plan = dir.filePath(QStringLiteral("ben.dxf"));
    writePlan(plan, 2);   // lines at x 1000 and 1001, y 2000 to 2010

    struct Drawing {
        CadDocument d;
        int block = -1;
        EntityId direct = 0, nested = 0;   // the nested one stands 5000 higher
    };
    // Attaches the plan and gives it two inserts: one straight in the drawing and one through the
    // block KHUNG, whose inner insert lies 5000 up. The plan's lines thus appear at y 2000 to 2010
    // and again at y 7000 to 7010, far enough apart to pick and window each alone.
    auto attach = [&](Drawing& w, const QString& name) {
        ASSERT_TRUE(w.d.FileSaveAs(dir.filePath(name)));
        w.direct = w.d.AttachXref(plan);
        ASSERT_NE(w.direct, 0u);
        w.block = w.d.GetBlockByName(QStringLiteral("ben"));
        Entity in;
        in.type = EntityType::Insert;
        in.shape().block = w.block;
        in.v = {{0, 5000, 0, 0, 0, 0}};
        w.d.addBlock(Block{QStringLiteral("KHUNG"), {}, 0, {in}, {}, {}});
        w.nested = w.d.AddInsBlock(w.d.GetBlockByName(QStringLiteral("KHUNG")), 0, 0, 0, 1, 0);
        ASSERT_NE(w.nested, 0u);
    };
    // the block's lines end at x = maxX: both inserts are found there and fit a window to it
    auto standsTo = [](const CadDocument& d, EntityId direct, EntityId nested, double maxX) {
        SCOPED_TRACE(maxX);
        EXPECT_DOUBLE_EQ(d.GetExtentRect().maxX, maxX);
        for (auto [id, dy] : {std::pair{direct, 0.0}, std::pair{nested, 5000.0}}) {
            EXPECT_EQ(d.pick(maxX, 2005 + dy, 0.5), id);
            Box w;
            w.add(990, 1990 + dy);
            w.add(maxX + 1, 2020 + dy);
            EXPECT_EQ(d.selectWindow(w, false), std::vector<EntityId>{id});
        }
    };

    // bound, then the bound block drawn on: the undo gives the reference as it was
    Drawing a;
    attach(a, QStringLiteral("a.dxf"));
    ASSERT_TRUE(a.d.BindXref(a.block));
    standsTo(a.d, a.direct, a.nested, 1001);
    Block* b = a.d.blockAt(a.block);
    Entity far = b->entities.front();
    far.v = {{1500, 2000, 0, 0, 0, 0}, {1500, 2010, 0, 0, 0, 0}};
    b->entities.push_back(far);
    // The line was pushed straight into the block's own list, so the document is told of it here
    // before the inserts are picked and measured again.
    a.d.blockChanged(a.block);
    standsTo(a.d, a.direct, a.nested, 1500);
    // Drawing on the block made no undo step of its own, so one undo goes back over the bind and
    // the line at 1500 goes with it. The redo brings the bound block back with that line.
    ASSERT_TRUE(a.d.Undo());
    standsTo(a.d, a.direct, a.nested, 1001);
    ASSERT_TRUE(a.d.Redo());
    standsTo(a.d, a.direct, a.nested, 1500);

    // unbound, the plan reloaded longer: the redo binds the plan as it was bound
    Drawing c;
    attach(c, QStringLiteral("c.dxf"));
    ASSERT_TRUE(c.d.BindXref(c.block));
    standsTo(c.d, c.direct, c.nested, 1001);
    ASSERT_TRUE(c.d.Undo());
    // The plan on disk now ends at x = 1000 + 29 = 1029. It is overwritten only after the first
    // drawing is done with it, because both attach the same file.
    writePlan(plan, 30);
    ASSERT_TRUE(c.d.ReloadXref(c.block));
    standsTo(c.d, c.direct, c.nested, 1029);
    // The reload has not emptied the redo list. The redo restores the block as it was bound, with
    // two lines ending at 1001, rather than binding the thirty now loaded; the undo after it
    // returns to the reloaded reference.
    ASSERT_TRUE(c.d.Redo());
    standsTo(c.d, c.direct, c.nested, 1001);
    ASSERT_TRUE(c.d.Undo());
    standsTo(c.d, c.direct, c.nested, 1029);
}

TEST(Pages, PagesWithViewportsGoThroughOurWriterAndEzdxf)
{
    struct Case {
        DxfVersion version;
        const char* ext;
    };
    for (const Case& c : {Case{DxfVersion::R2000, "2000"}, Case{DxfVersion::R2007, "2007"}}) {
        SCOPED_TRACE(c.ext);
        CadDocument d;
        d.AddLine(500000, 1200000, 0, 500100, 1200050, 0);
        PaperLayout p = makePaperLayout(QStringLiteral("Trang A3"), QStringLiteral("A3"), true, 500, 500050, 1200025);
        ASSERT_EQ(p.viewports.size(), 1u);
        EXPECT_DOUBLE_EQ(p.paperWidth, 420);
        // An A3 sheet on its side is 297 mm high and the window 277 mm, which leaves 20 mm in all;
        // one millimetre at 1:500 is 0.5 m of the drawing.
        EXPECT_DOUBLE_EQ(p.viewports[0].viewHeight, 277 * 0.5);   // 277 mm at 1:500 shows 138.5 m
        EXPECT_DOUBLE_EQ(p.viewports[0].scaleDenominator(), 500);
        // a second window, at 1:200, and a frame on the sheet
        PaperViewport detail = p.viewports[0];
        detail.centerX = 330; detail.centerY = 80; detail.width = 150; detail.height = 100;
        // 100 mm of paper at 0.2 m each show 20 m, which makes this window 1:200. It was copied
        // before the first one is narrowed, so it keeps looking at the same point.
        detail.viewHeight = 100 * 0.2; detail.id = 3;
        p.viewports[0].width = 250;
        // 250 mm wide about x = 135, the first window runs from 10 to 260 on the sheet.
        p.viewports[0].centerX = 135;
        p.viewports.push_back(detail);
        Entity frame;
        frame.type = EntityType::Line;
        frame.v = {{10, 10, 0, 0, 0, 0}, {410, 10, 0, 0, 0, 0}};
        p.entities.push_back(frame);
        d.addPage(p);
        d.addPage(makePaperLayout(QStringLiteral("Trang A4"), QStringLiteral("A4"), false, 1000, 500000, 1200000));
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("trang.dxf"));
        ASSERT_TRUE(d.FileSaveAs(path, nullptr, nullptr, nullptr, c.version));

        const QJsonObject j = cadtest::ezdxfDump(path);
        EXPECT_EQ(j[QStringLiteral("errors")].toArray().size(), 0) << QJsonDocument(j).toJson().toStdString();
        // The model holds only the line at the large coordinates; the frame was put into the page
        // and must be written to paper space.
        EXPECT_EQ(j[QStringLiteral("entities")].toArray().size(), 1);   // the frame is not in the model
        const QJsonArray pages = j[QStringLiteral("layouts")].toArray();
        ASSERT_EQ(pages.size(), 2);
        for (int i = 0; i < 2; ++i) {
            const QJsonObject pj = pages[i].toObject();
            const PaperLayout& ours = *d.page(i);
            EXPECT_EQ(pj[QStringLiteral("name")].toString(), ours.name);
            EXPECT_DOUBLE_EQ(pj[QStringLiteral("size")].toArray()[0].toDouble(), ours.paperWidth);
            EXPECT_DOUBLE_EQ(pj[QStringLiteral("size")].toArray()[1].toDouble(), ours.paperHeight);
            EXPECT_EQ(pj[QStringLiteral("entities")].toArray().size(), qsizetype(ours.entities.size()));
            const QJsonArray vps = pj[QStringLiteral("viewports")].toArray();
            ASSERT_EQ(vps.size(), qsizetype(ours.viewports.size()));
            for (int k = 0; k < vps.size(); ++k) {
                const QJsonObject v = vps[k].toObject();
                // Windows are compared by position, so the writer has to keep their order; two of
                // them swapped would fail on centre and scale.
                const PaperViewport& o = ours.viewports[size_t(k)];
                EXPECT_DOUBLE_EQ(v[QStringLiteral("center")].toArray()[0].toDouble(), o.centerX);
                EXPECT_DOUBLE_EQ(v[QStringLiteral("center")].toArray()[1].toDouble(), o.centerY);
                EXPECT_DOUBLE_EQ(v[QStringLiteral("size")].toArray()[1].toDouble(), o.height);
                EXPECT_DOUBLE_EQ(v[QStringLiteral("view_center")].toArray()[0].toDouble(), o.viewX);
                EXPECT_DOUBLE_EQ(v[QStringLiteral("view_height")].toDouble(), o.viewHeight);
                EXPECT_NEAR(v[QStringLiteral("scale")].toDouble(), o.scale(), 1e-12);
            }
        }

        // and our reader gets the same pages back, the model without the frame, also once ezdxf wrote them again
        const QString again = dir.filePath(QStringLiteral("trang_ezdxf.dxf"));
        ezdxfResave(path, again);
        // The same checks run on our file and on ezdxf's rewriting of it, so the reader may not
        // depend on details that only our writer produces.
        for (const QString& file : {path, again}) {
            SCOPED_TRACE(file.toStdString());
            CadDocument back;
            QString error;
            ASSERT_TRUE(back.FileOpen(file, &error)) << error.toStdString();
            EXPECT_EQ(back.CountEntities(), 1);
            ASSERT_EQ(back.CountPages(), 2);
            for (int i = 0; i < 2; ++i) {
                const PaperLayout& a = *d.page(i);
                const PaperLayout& b = *back.page(i);
                EXPECT_EQ(b.name, a.name);
                EXPECT_DOUBLE_EQ(b.paperWidth, a.paperWidth);
                EXPECT_DOUBLE_EQ(b.paperHeight, a.paperHeight);
                ASSERT_EQ(b.entities.size(), a.entities.size());
                ASSERT_EQ(b.viewports.size(), a.viewports.size());
                for (size_t k = 0; k < a.viewports.size(); ++k) {
                    EXPECT_DOUBLE_EQ(b.viewports[k].viewX, a.viewports[k].viewX);
                    EXPECT_DOUBLE_EQ(b.viewports[k].viewY, a.viewports[k].viewY);
                    EXPECT_DOUBLE_EQ(b.viewports[k].viewHeight, a.viewports[k].viewHeight);
                    EXPECT_DOUBLE_EQ(b.viewports[k].width, a.viewports[k].width);
                }
            }
        }
    }
}

TEST(Pages, R12KeepsTheFirstPagesEntitiesAndSaysWhatItLeavesOut)
{
    CadDocument d;
    d.AddLine(0, 0, 0, 10, 10, 0);
    PaperLayout p = makePaperLayout(QStringLiteral("Trang 1"), QStringLiteral("A4"), false, 200, 5, 5);
    Entity t;
    t.type = EntityType::Line;
    t.v = {{10, 10, 0, 0, 0, 0}, {200, 10, 0, 0, 0, 0}};
    p.entities.push_back(t);
    d.addPage(p);
    d.addPage(makePaperLayout(QStringLiteral("Trang 2"), QStringLiteral("A4"), false, 200, 5, 5));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("r12.dxf"));
    QString note;
    ASSERT_TRUE(d.FileSaveAs(path, nullptr, nullptr, &note, DxfVersion::R12));
    // R12 has one paper space and no named layouts, so only the first page can go along. The note
    // tells the user what was left out, with counts: here one viewport and one layout.
    EXPECT_TRUE(note.contains(QStringLiteral("VIEWPORT (1)"))) << note.toStdString();
    EXPECT_TRUE(note.contains(QStringLiteral("LAYOUT (1)"))) << note.toStdString();
    const QJsonObject j = cadtest::ezdxfDump(path);
    EXPECT_EQ(j[QStringLiteral("errors")].toArray().size(), 0);
    EXPECT_EQ(j[QStringLiteral("entities")].toArray().size(), 1);
    CadDocument back;
    ASSERT_TRUE(back.FileOpen(path));
    EXPECT_EQ(back.CountEntities(), 1);
    // Two pages went in and one comes back, with the line drawn on it; the model still has just
    // its own line.
    ASSERT_EQ(back.CountPages(), 1);
    EXPECT_EQ(back.page(0)->entities.size(), 1u);
}

TEST(Pages, EzdxfPaperSpaceStaysOffTheModel)
{
    // a page made by ezdxf: its entities were read into the model before
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("ez.dxf"));
    const QString script = QStringLiteral(
        "import ezdxf,sys\n"
        "d=ezdxf.new('R2010')\n"
        "d.modelspace().add_line((0,0),(100,50))\n"
        "l=d.layouts.new('Ban in')\n"
        "l.page_setup(size=(594,420),margins=(0,0,0,0),units='mm')\n"
        "l.add_line((10,10),(584,10))\n"
        "l.add_circle((297,210),5)\n"
        "l.add_viewport(center=(297,210),size=(500,300),view_center_point=(50,25),view_height=60)\n"
        "d.saveas(sys.argv[1])\n");
    using namespace std::chrono_literals;
    const auto r = platform::runProgram(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), script, path}, {}, 60s);
    ASSERT_EQ(r.exitCode, 0) << r.standardError.toStdString();
    CadDocument d;
    QString error;
    ASSERT_TRUE(d.FileOpen(path, &error)) << error.toStdString();
    EXPECT_EQ(d.CountEntities(), 1);
    // The page is looked up by name because a new ezdxf drawing also has a default layout, so its
    // index is not given.
    const int i = d.pageIndex(QStringLiteral("Ban in"));
    ASSERT_GE(i, 0);
    const PaperLayout& p = *d.page(i);
    EXPECT_DOUBLE_EQ(p.paperWidth, 594);
    // The line and the circle; the viewport is kept in a list of its own and not among the
    // entities.
    EXPECT_EQ(p.entities.size(), 2u);
    const PaperViewport* vp = nullptr;
    // In DXF the viewport with id 1 stands for the sheet itself, so it is passed over and the one
    // the script added is checked.
    for (const PaperViewport& v : p.viewports)
        if (v.id != 1) vp = &v;
    ASSERT_TRUE(vp);
    EXPECT_DOUBLE_EQ(vp->viewX, 50);
    EXPECT_DOUBLE_EQ(vp->viewHeight, 60);
    EXPECT_DOUBLE_EQ(vp->width, 500);
}

TEST(Pages, AShownPageIsOnlyLookedAtAndPrintedUntilTheModelIsBack)
{
    CadDocument d;
    d.AddLine(500000, 1200000, 0, 500100, 1200050, 0);
    d.addPage(makePaperLayout(QStringLiteral("Trang A3"), QStringLiteral("A3"), true, 500, 500050, 1200025));
    CadController c(&d);
    c.viewport().width = 800;
    c.viewport().height = 600;
    c.zoomExtents();
    QStringList messages;
    QObject::connect(&c, &CadController::commandMessage, [&](const QString& m) { messages << m; });

    // Showing a page makes the controller show a document of the sheet and sets the page as
    // current in the drawing; the drawing's own entities stay untouched.
    c.showPage(0);
    EXPECT_EQ(c.shownPage(), 0);
    EXPECT_EQ(d.currentPage(), 0);   // what is shown is what prints
    // the view fits the sheet, in its millimetres
    const Box sheet = c.shownDocument().GetExtentRect();
    EXPECT_DOUBLE_EQ(sheet.minX, 0);
    EXPECT_DOUBLE_EQ(sheet.maxX, 420);
    EXPECT_DOUBLE_EQ(sheet.maxY, 297);
    // The middle of the 420 by 297 mm sheet is (210, 148.5), though the model lies around (500050,
    // 1200025): the view has moved into the sheet's coordinates.
    EXPECT_NEAR(c.viewport().centerX, 210, 1e-9);
    // Commands that would change the drawing are refused while a page is shown, with a message
    // that sends the user back to the model; zooming still works.
    for (int cmd : {int(CmdLine), int(CmdErase), int(CmdMove), int(CmdCreatePage), int(CmdInsertXref)}) {
        EXPECT_FALSE(c.Execute(cmd)) << cmd;
        EXPECT_TRUE(messages.last().contains(QStringLiteral("không gian mô hình"))) << messages.last().toStdString();
    }
    EXPECT_EQ(d.CountEntities(), 1);
    EXPECT_TRUE(c.Execute(CmdZoomIn));
    EXPECT_TRUE(c.Execute(CmdZoomExtents));
    EXPECT_NEAR(c.viewport().centerY, 148.5, 1e-9);

    // back to the model, by the page list or by the plan view
    struct Back {
        const char* how;
        std::function<void()> go;
    };
    // An index beyond the last page counts as the model, so showPage(7) in a drawing of one page
    // has the same effect as showPage(-1).
    const Back backs[] = {
        {"model", [&] { c.showPage(-1); }},
        {"no such page", [&] { c.showPage(7); }},
        {"plan view", [&] { ASSERT_TRUE(c.Execute(CmdViewTop)); }},
        {"3D view", [&] { ASSERT_TRUE(c.Execute(CmdViewSEIsometric)); }},
    };
    for (const Back& b : backs) {
        SCOPED_TRACE(b.how);
        // Each way back starts from the page again, so one that did nothing would leave page 0
        // shown and fail. Both the controller and the drawing must then report -1.
        c.showPage(0);
        ASSERT_EQ(c.shownPage(), 0);
        b.go();
        EXPECT_EQ(c.shownPage(), -1);
        EXPECT_EQ(d.currentPage(), -1);
        // After the 3D view the page is gone too, but a 3D picture is shown instead of the
        // drawing, so drawing a line is tried only when in plan.
        if (!c.in3d()) {
            EXPECT_EQ(&c.shownDocument(), &d);
            EXPECT_TRUE(c.Execute(CmdLine));
            // Ends the line command again, so the next way back starts with no command running.
            c.escape();
        }
    }
    c.FileNew();
    EXPECT_EQ(c.shownPage(), -1);
}
