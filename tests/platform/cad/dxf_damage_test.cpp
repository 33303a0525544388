// Damaged and hostile drawings: each saved crash input reads or is refused
// with its reason, without a crash or a hang; what is read writes back as a
// DXF that ezdxf audits clean.

#include "tests/support/counted_heap.h"
#include "cad_test_util.h"

#include "platform/cad/dxf.h"
#include "platform/cad/geometry.h"
#include "platform/core/file_io.h"

#include <QJsonArray>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <malloc.h>

#include <functional>
#include <string>

using namespace platform::cad;

namespace {

QByteArray corpusFile(const char* name)
{
    QByteArray bytes;
    QString why;
    EXPECT_TRUE(platform::readFile(QString(BRELKO_SOURCE_DIR) + "/tests/fuzz/corpus/dxf/" + QLatin1String(name), &bytes, &why))
        << why.toStdString();
    return bytes;
}

const char* const kLine = "  0\nLINE\n  8\n0\n 10\n0\n 20\n0\n 11\n10\n 21\n5\n";

void appendInsert(std::string& s, int block)
{
    s += "  0\nINSERT\n  2\nB" + std::to_string(block) + "\n";
}

// Block B0 inserts B1, ..., B(depth-2) inserts B(depth-1), which holds a line;
// the model space inserts B0. Only the groups that matter, to keep it small.
// `interleaved` writes the odd blocks first, then the even ones.
QByteArray nestedDrawing(int depth, bool interleaved = false)
{
    std::string s = "  0\nSECTION\n  2\nBLOCKS\n";
    s.reserve(size_t(depth) * 64 + 256);
    for (int k = 0; k < depth; ++k) {
        const int half = depth / 2;
        const int i = !interleaved ? k : k < half ? 2 * k + 1 : 2 * (k - half);
        s += "  0\nBLOCK\n  2\nB" + std::to_string(i) + "\n";
        if (i + 1 < depth) appendInsert(s, i + 1);
        else s += kLine;
        s += "  0\nENDBLK\n";
    }
    s += "  0\nENDSEC\n  0\nSECTION\n  2\nENTITIES\n";
    appendInsert(s, 0);
    s += "  0\nENDSEC\n  0\nEOF\n";
    return QByteArray(s.data(), qsizetype(s.size()));
}

QString tooDeep(const char* block)
{
    return QStringLiteral("Tệp DXF hỏng: các khối lồng nhau quá 256 tầng (khối \"%1\").").arg(QLatin1String(block));
}

} // namespace

TEST(DxfDamage, SavedCrashInputsReadOrAreRefusedPlainly)
{
    struct Case {
        const char* file;
        QString error;                                  // empty: read
        std::function<void(const CadDocument&)> check;  // of what was read
    };
    const std::vector<Case> cases = {
        // 19 digits in a block's flags: saturated, and only the bits flags have
        {"crash-int-overflow-block-flags.dxf", {}, [](const CadDocument& d) {
             ASSERT_EQ(d.CountBlocks(), 1);
             EXPECT_EQ(d.GetBlockByID(0)->flags & ~127, 0);
         }},
        // an ellipse over 97 million turns is the whole ellipse
        {"crash-ellipse-segment-count.dxf", {}, [](const CadDocument& d) {
             const Box b = d.GetExtentRect();
             EXPECT_NEAR(b.minX, 2, 1e-3);
             EXPECT_NEAR(b.maxX, 8, 1e-3);
             EXPECT_NEAR(b.minY, 3.5, 1e-3);
             EXPECT_NEAR(b.maxY, 6.5, 1e-3);
         }},
        // angles far beyond one turn give a sweep within one
        {"crash-arc-angle-far-away.dxf", {}, [](const CadDocument& d) {
             const Entity* arc = d.entity(1);
             ASSERT_NE(arc, nullptr);
             EXPECT_GT(arc->shape().sweep, 0);
             EXPECT_LE(arc->shape().sweep, 360);
             EXPECT_EQ(d.CountEntities(), 2);
         }},
        {"crash-nested-blocks.dxf", tooDeep("B0"), {}},
        {"crash-block-cycle.dxf", QStringLiteral("Tệp DXF hỏng: khối \"B0\" chứa chính nó (qua các khối lồng nhau)."), {}},
        // the old Macintosh line ends
        {"crash-cr-only-line-ends.dxf", {}, [](const CadDocument& d) {
             ASSERT_EQ(d.CountEntities(), 2);
             EXPECT_EQ(d.entity(1)->v.vertex(1), (PolyVertex{10, 5, 0, 0, 0, 0}));
             EXPECT_EQ(d.entity(2)->shape().block, 0);
             EXPECT_EQ(d.CountBlocks(), 1);
         }},
    };
    QTemporaryDir dir;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.file);
        CadDocument d;
        QString error;
        const bool ok = readDxf(corpusFile(k.file), d, &error);
        if (!k.error.isEmpty()) {
            EXPECT_FALSE(ok);
            EXPECT_EQ(error, k.error);
            continue;
        }
        ASSERT_TRUE(ok) << error.toStdString();
        k.check(d);
        const QString path = dir.filePath(QString::fromLatin1(k.file));
        ASSERT_TRUE(writeDxfFile(path, d, {DxfVersion::R2000}, &error)) << error.toStdString();
        const QJsonObject j = cadtest::ezdxfDump(path);
        ASSERT_FALSE(j.isEmpty());
        EXPECT_EQ(j[QStringLiteral("errors")].toArray().size(), 0)
            << QJsonDocument(j[QStringLiteral("errors")].toArray()).toJson().toStdString();
        EXPECT_EQ(j[QStringLiteral("entities")].toArray().size(), d.CountEntities());
    }
}

TEST(DxfDamage, BlocksNestedBeyondTheLimitAreRefusedAndWalksOverDeepBlocksEnd)
{
    // as deep as allowed: read, and its extents come from the innermost line
    CadDocument ok;
    QString error;
    ASSERT_TRUE(readDxf(nestedDrawing(kMaxBlockNesting), ok, &error)) << error.toStdString();
    const Box b = ok.GetExtentRect();
    EXPECT_DOUBLE_EQ(b.maxX, 10);
    EXPECT_DOUBLE_EQ(b.maxY, 5);
    for (int depth : {kMaxBlockNesting + 1, 15001, 1000000}) {
        SCOPED_TRACE(depth);
        CadDocument d;
        EXPECT_FALSE(readDxf(nestedDrawing(depth), d, &error));
        EXPECT_EQ(error, tooDeep("B0"));
    }
    // blocks out of order are judged once all are read
    CadDocument mixed;
    ASSERT_TRUE(readDxf(nestedDrawing(kMaxBlockNesting, true), mixed, &error)) << error.toStdString();
    EXPECT_DOUBLE_EQ(mixed.GetExtentRect().maxX, 10);
    CadDocument mixedTooDeep;
    EXPECT_FALSE(readDxf(nestedDrawing(kMaxBlockNesting + 2, true), mixedTooDeep, &error));
    EXPECT_TRUE(error.startsWith(QStringLiteral("Tệp DXF hỏng: các khối lồng nhau quá 256 tầng (khối \"B"))) << error.toStdString();

    // Blocks made in code are not checked: the walks over them must end all
    // the same, and a block that holds itself adds nothing to its own box.
    CadDocument d;
    const int n = 15000;
    for (int i = 0; i < n; ++i) d.addBlock(Block{QStringLiteral("B%1").arg(i), {}, 0, {}, {}, {}});
    for (int i = 0; i < n; ++i) {
        Entity e;
        if (i + 1 < n) {
            e.type = EntityType::Insert;
            e.shape().block = i + 1;
            e.v = {{1, 0, 0, 0, 0, 0}};
        } else {
            e.type = EntityType::Line;
            e.v = {{0, 0, 0, 0, 0, 0}, {2, 3, 0, 0, 0, 0}};
        }
        d.blockAt(i)->entities.push_back(e);
    }
    Entity self;
    self.type = EntityType::Insert;
    self.shape().block = 7;
    self.v = {{-100, -100, 0, 0, 0, 0}};
    d.blockAt(7)->entities.push_back(self);
    d.blockChanged(7);
    const EntityId top = d.AddInsBlock(0, 0, 0, 0, 1, 0);
    const Box box = d.entityBox(top);
    EXPECT_DOUBLE_EQ(box.maxX, n - 1 + 2.0);
    EXPECT_DOUBLE_EQ(box.maxY, 3);
    EXPECT_DOUBLE_EQ(box.minX, -100 + 7);   // the self insert's own point, placed by the seven above it
    // drawing and picking go a few levels down only; writing lists the blocks
    std::vector<LineString> parts;
    flattenEntity(d, *d.entity(top), 0.01, parts);
    EXPECT_EQ(d.pick(0, 0, 0.1), top);
    EXPECT_TRUE(writeDxf(d).contains("B14999"));
}

TEST(DxfDamage, UnclosedBlocksEndAtTheNextBlockOrTheSectionEnd)
{
    const QString many = QStringLiteral("5000 khối không có ENDBLK (khối đầu tiên: \"B0\"): mỗi khối được coi là kết "
                                        "thúc ở BLOCK kế tiếp hoặc cuối phần BLOCKS.");
    const QString one = QStringLiteral("Khối \"A\" không có ENDBLK: khối được coi là kết thúc ở BLOCK kế tiếp hoặc cuối "
                                       "phần BLOCKS.");
    const QByteArray lastOpen = QByteArray("  0\nSECTION\n  2\nBLOCKS\n  0\nBLOCK\n  2\nZ\n") + kLine +
                                "  0\nENDBLK\n  0\nBLOCK\n  2\nA\n" + kLine + "  0\nENDSEC\n  0\nEOF\n";
    // one name in other letters and blanks: the same block
    const QByteArray sameNameTwice = QByteArray("  0\nSECTION\n  2\nBLOCKS\n  0\nBLOCK\n  2\nTram\n") + kLine +
                                     "  0\nENDBLK\n  0\nBLOCK\n  2\n tRAM \n" + kLine + "  0\nENDBLK\n  0\nENDSEC\n  0\nEOF\n";
    struct Case {
        QByteArray bytes;
        QString note;
        int blocks;
    };
    const Case cases[] = {
        {corpusFile("crash-blocks-without-endblk.dxf"), many, 5000},  // one after another, never closed
        {lastOpen, one, 2},                                           // the last one open at ENDSEC
        {nestedDrawing(3), QString(), 3},                             // closed ones say nothing
        {sameNameTwice, QString(), 1},                                // the second one replaces the first
    };
    QTemporaryDir dir;
    for (const Case& k : cases) {
        CadDocument d;
        QString error, note;
        ASSERT_TRUE(readDxf(k.bytes, d, &error, {}, &note)) << error.toStdString();
        EXPECT_EQ(note, k.note);
        ASSERT_EQ(d.CountBlocks(), k.blocks);
        for (int b = 0; b < k.blocks; ++b)
            EXPECT_EQ(d.GetBlockByID(b)->entities.size(), 1u) << b;   // its line, no later block in it
    }
    CadDocument d;
    QString error;
    ASSERT_TRUE(readDxf(cases[0].bytes, d, &error));
    const QString path = dir.filePath(QStringLiteral("blocks.dxf"));
    ASSERT_TRUE(writeDxfFile(path, d, {DxfVersion::R2000}, &error)) << error.toStdString();
    const QJsonObject j = cadtest::ezdxfDump(path);
    EXPECT_EQ(j[QStringLiteral("errors")].toArray().size(), 0);
}

TEST(DxfDamage, AHatchOfManyTinyCurvesHoldsNoMoreThanTheFileAndWritesItsEdgesBack)
{
    // 30,000 ellipse edges of ten bytes each: flattened in full they would be
    // two million points; past what the file's size allows, each is its ends
    const QByteArray bytes = corpusFile("crash-hatch-many-ellipse-edges.dxf");
    CadDocument d;
    QString error, note;
    ASSERT_TRUE(readDxf(bytes, d, &error, {}, &note)) << error.toStdString();
    EXPECT_EQ(note, QStringLiteral("Mẫu tô (HATCH) có quá nhiều cạnh cong so với cỡ tệp: từ chỗ đó các cạnh cong chỉ "
                                   "được vẽ bằng hai đầu mút; khi ghi, các cạnh vẫn được ghi lại như đã đọc."));
    ASSERT_EQ(d.CountEntities(), 1);
    const Entity& h = *d.entity(1);
    ASSERT_EQ(h.extra->paths.size(), 1u);
    EXPECT_LT(qsizetype(h.extra->paths[0].size()), bytes.size());   // fewer points than bytes
    qsizetype kept = 0;
    for (const RawTag& g : h.extra->raw) kept += g.second.size();
    EXPECT_LT(kept, 2 * bytes.size());

    // written back edge for edge, and read again the same
    const QByteArray written = writeDxf(d, {DxfVersion::R2000}, &error);
    ASSERT_FALSE(written.isEmpty()) << error.toStdString();
    EXPECT_EQ(written.count("\n 72\n3\n") + written.count("\n 72\n     3\n") + written.count("\n72\n3\n"), 30000);
    CadDocument back;
    ASSERT_TRUE(readDxf(written, back, &error)) << error.toStdString();
    ASSERT_EQ(back.CountEntities(), 1);
    EXPECT_EQ(back.entity(1)->extra->paths[0].front(), h.extra->paths[0].front());

    // a hatch of a few ellipses is flattened in full, without a note
    const QByteArray few = QByteArray("  0\nSECTION\n  2\nENTITIES\n  0\nHATCH\n  8\n0\n  2\nSOLID\n 70\n1\n 91\n1\n"
                                      " 92\n0\n 93\n1\n 72\n3\n 10\n0\n 20\n0\n 11\n4\n 21\n0\n 40\n0.5\n 50\n0\n"
                                      " 51\n360\n 73\n1\n 97\n0\n  0\nENDSEC\n  0\nEOF\n");
    CadDocument small;
    ASSERT_TRUE(readDxf(few, small, &error, {}, &note)) << error.toStdString();
    EXPECT_EQ(note, QString());
    EXPECT_GT(small.entity(1)->extra->paths[0].size(), 60u);
    EXPECT_NEAR(small.GetExtentRect().maxY, 2, 1e-3);
}

TEST(DxfDamage, AnEllipticalEdgeReadsTheSameAfterOneLikeIt)
{
    // the points of an edge follow from its own groups only: after an edge
    // of the same groups, or of groups that differ in one value, a hatch's
    // loop is the two edges' loops one after the other
    auto hatch = [](const std::vector<std::string>& edges) {
        std::string s = "  0\nSECTION\n  2\nENTITIES\n  0\nHATCH\n  8\n0\n  2\nSOLID\n 70\n1\n 91\n1\n 92\n0\n 93\n" +
                        std::to_string(edges.size()) + "\n";
        for (const std::string& e : edges) s += " 72\n3\n" + e;
        s += " 97\n0\n  0\nENDSEC\n  0\nEOF\n";
        return QByteArray::fromStdString(s);
    };
    auto loop = [](const QByteArray& bytes) {
        CadDocument d;
        QString error;
        EXPECT_TRUE(readDxf(bytes, d, &error)) << error.toStdString();
        return d.CountEntities() == 1 && d.entity(1)->extra ? std::vector<PolyVertex>(d.entity(1)->extra->paths.at(0)) : std::vector<PolyVertex>();
    };
    const std::string quarter = " 10\n1\n 20\n2\n 11\n4\n 21\n0\n 40\n0.5\n 50\n0\n 51\n90\n 73\n1\n";
    const std::vector<std::string> seconds = {
        quarter,
        " 10\n1\n 20\n2\n 11\n4\n 21\n0\n 40\n0.5\n 50\n0\n 51\n90\n 73\n0\n",    // clockwise
        " 10\n1\n 20\n3\n 11\n4\n 21\n0\n 40\n0.5\n 50\n0\n 51\n90\n 73\n1\n",    // another centre
        " 10\n1\n 20\n2\n 11\n4\n 21\n0\n 40\n0.25\n 50\n0\n 51\n90\n 73\n1\n",   // another ratio
        " 10\n1\n 20\n2\n 11\n4\n 21\n0\n 40\n0.5\n 50\n0\n 51\n80\n 73\n1\n",    // another end
    };
    const std::vector<PolyVertex> first = loop(hatch({quarter}));
    ASSERT_GT(first.size(), 10u);
    for (const std::string& second : seconds) {
        std::vector<PolyVertex> both = first;
        const std::vector<PolyVertex> alone = loop(hatch({second}));
        both.insert(both.end(), alone.begin(), alone.end());
        EXPECT_EQ(loop(hatch({quarter, second})), both) << second;
    }
}

TEST(DxfDamage, PastTheHatchBudgetEachEllipticalEdgeGivesItsOwnEnds)
{
    // two thousand whole ellipses take the points the file allows; the edges
    // after them are their two ends each, worked out of their own groups
    // whatever edge came before
    auto loop = [](const std::string& last2) {
        std::string s = "  0\nSECTION\n  2\nENTITIES\n  0\nHATCH\n  8\n0\n  2\nSOLID\n 70\n1\n 91\n1\n 92\n0\n 93\n2002\n";
        for (int k = 0; k < 2000; ++k) s += " 72\n3\n 10\n100\n 11\n1\n";   // (the loop starts at 101, 0)
        s += last2 + " 97\n0\n  0\nENDSEC\n  0\nEOF\n";
        CadDocument d;
        QString error, note;
        EXPECT_TRUE(readDxf(QByteArray::fromStdString(s), d, &error, {}, &note)) << error.toStdString();
        EXPECT_TRUE(note.startsWith(QStringLiteral("Mẫu tô (HATCH) có quá nhiều cạnh cong"))) << note.toStdString();
        return d.CountEntities() == 1 ? std::vector<PolyVertex>(d.entity(1)->extra->paths.at(0)) : std::vector<PolyVertex>();
    };
    // a quarter from (5, 2) to (1, 4): centre (1, 2), major axis 4 east, minor 2
    const std::string quarter = " 72\n3\n 10\n1\n 20\n2\n 11\n4\n 21\n0\n 40\n0.5\n 50\n0\n 51\n90\n 73\n1\n";
    struct Case {
        const char* what;
        std::string edge;
        double startX, startY;
        double endAngle;      // of the end seen from the centre, degrees
        double cx, cy, a, b;  // the ellipse the end lies on
    };
    const Case cases[] = {
        {"the same", quarter, 5, 2, 90, 1, 2, 4, 2},
        {"clockwise", " 72\n3\n 10\n1\n 20\n2\n 11\n4\n 21\n0\n 40\n0.5\n 50\n0\n 51\n90\n 73\n0\n", 5, 2, -90, 1, 2, 4, 2},
        {"another centre", " 72\n3\n 10\n1\n 20\n3\n 11\n4\n 21\n0\n 40\n0.5\n 50\n0\n 51\n90\n 73\n1\n", 5, 3, 90, 1, 3, 4, 2},
        {"another ratio", " 72\n3\n 10\n1\n 20\n2\n 11\n4\n 21\n0\n 40\n0.25\n 50\n0\n 51\n90\n 73\n1\n", 5, 2, 90, 1, 2, 4, 1},
        {"another end", " 72\n3\n 10\n1\n 20\n2\n 11\n4\n 21\n0\n 40\n0.5\n 50\n0\n 51\n80\n 73\n1\n", 5, 2, 80, 1, 2, 4, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<PolyVertex> got = loop(quarter + c.edge);
        ASSERT_GE(got.size(), 4u);
        const PolyVertex* end = got.data() + got.size() - 4;
        EXPECT_NEAR(end[0].x, 5, 1e-12);
        EXPECT_NEAR(end[0].y, 2, 1e-12);
        EXPECT_NEAR(end[1].x, 1, 1e-12);
        EXPECT_NEAR(end[1].y, 4, 1e-12);
        EXPECT_NEAR(end[2].x, c.startX, 1e-12);
        EXPECT_NEAR(end[2].y, c.startY, 1e-12);
        const double dx = end[3].x - c.cx, dy = end[3].y - c.cy;
        EXPECT_NEAR(std::atan2(dy, dx) * 180 / M_PI, c.endAngle, 1e-9);
        EXPECT_NEAR((dx / c.a) * (dx / c.a) + (dy / c.b) * (dy / c.b), 1, 1e-12);
    }
}

// A hatch boundary's vertex is its position, 24 bytes, when no vertex of it
// has an arc or a width: read from a file or made by the drawing tools.
TEST(DxfDamage, AHatchBoundaryHoldsItsPositionsAlone)
{
    constexpr int kVertices = 200000;
    auto heapInUse = [] { return test_support::heapHeld(); };
    std::string s = "  0\nSECTION\n  2\nENTITIES\n  0\nHATCH\n  8\n0\n  2\nSOLID\n 70\n1\n 91\n1\n 92\n3\n 72\n0\n 73\n1\n 93\n" +
                    std::to_string(kVertices) + "\n";
    for (int i = 0; i < kVertices; ++i)
        s += " 10\n" + std::to_string(i % 1000) + "\n 20\n" + std::to_string(i / 1000) + "\n";
    s += " 97\n0\n  0\nENDSEC\n  0\nEOF\n";
    const QByteArray bytes = QByteArray::fromStdString(s);
    s.clear();
    s.shrink_to_fit();
    CadDocument read;
    QString error;
    double before = heapInUse();
    ASSERT_TRUE(readDxf(bytes, read, &error)) << error.toStdString();
    const double readBytes = (heapInUse() - before) / kVertices;
    ASSERT_EQ(read.CountEntities(), 1);
    ASSERT_EQ(read.entity(1)->extra->paths.size(), 1u);
    EXPECT_EQ(read.entity(1)->extra->paths[0].size(), size_t(kVertices));
    EXPECT_EQ(read.entity(1)->extra->paths[0][kVertices - 1].y, 199.0);

    CadDocument made;
    made.ReserveVertices(kVertices);
    for (int i = 0; i < kVertices; ++i)
        made.AddVertex(i % 1000, i / 1000);
    before = heapInUse();
    made.TakeHatchPath();
    made.AddHatch({}, {}, 1, 0);
    const double madeBytes = (heapInUse() - before) / kVertices + double(sizeof(PolyVertex));  // the buffer let go
    EXPECT_LT(readBytes, sizeof(Vertex) + 4.0) << readBytes << " B a vertex read";
    EXPECT_LT(madeBytes, sizeof(Vertex) + 4.0) << madeBytes << " B a vertex made";

    // written back as read
    const QByteArray written = writeDxf(read, {DxfVersion::R2000}, &error);
    CadDocument back;
    ASSERT_TRUE(readDxf(written, back, &error)) << error.toStdString();
    EXPECT_TRUE(back.entity(1)->extra->paths == read.entity(1)->extra->paths);
}
