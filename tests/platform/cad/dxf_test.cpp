/*
 * Checks that drawings survive the trip through DXF, by writing a CadDocument and reading it back,
 * and by reading files and byte strings made elsewhere. Drawings come from buildSample, from ezdxf
 * scripts or from group lists typed into the tests, and go through writeDxf and readDxf in memory
 * or writeDxfFile and readDxfFile on disk. Results are judged against the first model with
 * expectSameModel, against what ezdxf or OGR report of the same file, or against exact bytes.
 * Entities are matched by their order in the drawing, so a writer or reader that reorders, drops
 * or splits one shows up as a mismatch further on. Files go into a temporary directory that is
 * removed with its test.
 */
#include "cad_test_util.h"

#include "platform/cad/block_walk.h"
#include "platform/cad/dxf.h"
#include "platform/cad/dxf_read_blocks.h"
#include "platform/cad/palette.h"
#include "platform/core/file_io.h"

#include <QDir>
#include <QJsonArray>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace platform::cad;
using namespace std::chrono_literals;

namespace {

// A drawing with every kind the tools make.
void buildSample(CadDocument& d)
{
    // The names with Vietnamese letters are there on purpose: layers are looked up by name after
    // the round trip, so a wrong encoding loses the layer. The colour 1 is checked in the audit
    // test.
    const int diem = d.AddLayer(QStringLiteral("Điểm đo"), 1);
    const int duong = d.AddLayer(QStringLiteral("DUONG"), 3, d.AddLinetype(QStringLiteral("HIDDEN2"), QStringLiteral("A, 2.0,-1.5")), 25);
    const int off = d.AddLayer(QStringLiteral("TAT"), 5);
    // The hidden layer must come back hidden, and ezdxf must report it as off.
    d.LayerPutVisible(off, false);
    d.AddTStyle(QStringLiteral("VnArial"), QStringLiteral("vnArial"));
    Block b;
    b.name = QStringLiteral("POINT");
    Entity circle;
    circle.type = EntityType::Arc;
    circle.v = {{0, 0, 0, 0, 0, 0}};
    circle.shape().radius = 0.5;
    b.entities.push_back(circle);
    int k = 0;
    for (const char* tag : {"POINT", "ELEV", "DESC"}) {
        AttribDef a;
        a.tag = QString::fromLatin1(tag);
        // k counts the tags, so the three definitions stand below one another at y = 1, 0 and -1.
        a.position = {1, 1.0 - k++, 0};
        a.height = 1;
        b.attribs.push_back(a);
    }
    // The block has to be in the document before its attributes can be reached through
    // BlockGetAttrib and before inserts can name it by index.
    const int bi = d.addBlock(b);
    d.SetCurLayer(diem);
    d.AddPoint(10, 20, 3.5);
    for (int i = 0; i < 3; ++i) {
        // The values are set as the definitions' defaults just before AddInsBlock, so that the
        // insert made next takes them. The three inserts get POINT "Mốc 1" to "Mốc 3" and ELEV
        // "12.50", "12.51" and "12.52". Setting them after the insert would shift the values by
        // one.
        CadDocument::AttPutDefValue(d.BlockGetAttrib(bi, QStringLiteral("POINT")), QStringLiteral("Mốc %1").arg(i + 1));
        CadDocument::AttPutDefValue(d.BlockGetAttrib(bi, QStringLiteral("ELEV")), QStringLiteral("12.5%1").arg(i));
        // Braces mean grouping in MTEXT but are plain characters in an attribute, so they must
        // come back untouched.
        CadDocument::AttPutDefValue(d.BlockGetAttrib(bi, QStringLiteral("DESC")), QStringLiteral("Cống {x}"));
        d.AddInsBlock(bi, 100 + i * 10, 200, 12.5 + i, 1, 0);
    }
    // From here to the next SetCurLayer the entities lie on DUONG, which the OGR test counts per
    // layer.
    d.SetCurLayer(duong);
    d.AddLine(0, 0, 1.25, 100, 50, 2.75);  // per-end heights
    // The vertex list belongs to the document and is filled before the call that uses it. It is
    // emptied first so that no earlier vertices join the new polyline.
    d.ClearVertices();
    d.AddVertex2(0, 0, 0, 0.5, 0.2, 0.2);
    d.AddVertex2(10, 0, 0, 0, 0.2, 0.2);
    d.AddVertex2(10, 10, 0, 0, 0.2, 0.2);
    d.AddPolylineW(0, true, 0.2);
    d.ClearVertices();
    d.AddVertex(0, 0, 1);
    d.AddVertex(5, 5, 2);
    d.AddVertex(9, 1, 3);
    d.AddPolyline(0, false);  // 3D
    d.AddCircle(50, 50, 0, 5);
    d.AddArc(60, 60, 0, 4, 30, 90);
    // The last number is the turn in degrees. The audit test looks for a rectangle that comes back
    // with a rotation of 30.
    d.AddRect(0, 0, 0, 20, 10, 30);
    d.SetCurTStyleByName(QStringLiteral("VnArial"));
    // A text in a legacy font encoding. The stored characters must return unchanged, while
    // displayText has to give the same result for both models.
    d.AddText2(QStringLiteral("B¶NG TäA §é"), 5, 5, 0, 4, 2.5, 1, 0, 0);
    d.SetCurTStyleByName(QStringLiteral("Standard"));
    d.AddText2(QStringLiteral("Tọa độ Đ1"), 5, 15, 0, 1, 2, 0.8, 45, 0);
    d.AddText2(QStringLiteral("top right"), 5, 25, 0, 8, 2, 1, 0, 0);
    // \P is the paragraph break of MTEXT. The text thus has two lines, which is what makes the R12
    // count differ from the model's.
    d.AddMText(QStringLiteral("Dòng 1\\PDòng 2"), 20, 20, 0, 2, 30);
    d.ClearVertices();
    d.AddVertex(0, 0); d.AddVertex(4, 0); d.AddVertex(4, 4); d.AddVertex(0, 4);
    // Takes the four vertices added above as a boundary path. It has to come before AddHatch,
    // which makes the hatch from the paths gathered so far.
    d.AddHatchPath();
    d.AddHatch(QStringLiteral("hatches.pat"), QStringLiteral("SOLID"), 1, 0);
    // The last entity lies on the hidden layer: being invisible must not keep it out of the file.
    // Standing last, it also shows whether the entities before it kept their places.
    d.SetCurLayer(off);
    d.AddText(QStringLiteral("ẩn"), 0, 0, 0, 1);
}

// Gives the DXF type name under which ezdxf reports an entity, for the versions after R12. One
// model type can have several names: a polyline is POLYLINE when 3D and LWPOLYLINE when flat, and
// a rectangle is written as a LWPOLYLINE too. The "?" for other types matches no DXF name, so such
// an entity fails the comparison.
QString typeName(const Entity& e)
{
    switch (e.type) {
    case EntityType::Point: return QStringLiteral("POINT");
    case EntityType::Line: return QStringLiteral("LINE");
    case EntityType::Polyline: return e.is3d ? QStringLiteral("POLYLINE") : QStringLiteral("LWPOLYLINE");
    case EntityType::Rectangle: return QStringLiteral("LWPOLYLINE");
    // Circles, arcs and ellipses share one model type and are told apart by arcKind alone.
    case EntityType::Arc: return e.shape().arcKind == ArcKind::Circle ? QStringLiteral("CIRCLE") : e.shape().arcKind == ArcKind::Arc ? QStringLiteral("ARC") : QStringLiteral("ELLIPSE");
    case EntityType::Text: return QStringLiteral("TEXT");
    case EntityType::MText: return QStringLiteral("MTEXT");
    case EntityType::Insert: return QStringLiteral("INSERT");
    case EntityType::Hatch: return QStringLiteral("HATCH");
    default: return QStringLiteral("?");
    }
}

// Compares two models layer by layer and entity by entity. An ASSERT here leaves just this
// function, not the test that called it, so the caller goes on after a fatal mismatch.
void expectSameModel(const CadDocument& a, const CadDocument& b)
{
    // The walk below steps through both drawings but tests only the first one's id for the end.
    // Equal counts are what keep the second from running out before it.
    ASSERT_EQ(a.CountEntities(), b.CountEntities());
    ASSERT_EQ(a.CountBlocks(), b.CountBlocks());
    for (const Layer& l : a.layers()) {
        // Layers are matched by name, as their indexes need not agree after reading.
        const int i = b.layerIndex(l.name);
        ASSERT_GE(i, 0) << l.name.toStdString();
        EXPECT_EQ(b.GetLayerByID(i)->color, l.color);
        EXPECT_EQ(b.GetLayerByID(i)->visible, l.visible);
    }
    // Entities are paired by position, not by id, so the order of the drawing is part of what is
    // checked.
    for (EntityId ia = a.GetFirstEntity(), ib = b.GetFirstEntity(); ia; ia = a.GetNextEntity(ia), ib = b.GetNextEntity(ib)) {
        const Entity& x = *a.entity(ia);
        const Entity& y = *b.entity(ib);
        EXPECT_EQ(x.type, y.type) << ia;
        // Names are compared instead of indexes, for the same reason as with the layers. Blocks
        // are compared by name below too.
        EXPECT_EQ(a.LayerGetName(x.layer), b.LayerGetName(y.layer));
        // Must be fatal, since the loop indexes y.v by the size of x.v.
        ASSERT_EQ(x.v.size(), y.v.size()) << ia;
        for (size_t k = 0; k < x.v.size(); ++k) {
            EXPECT_DOUBLE_EQ(x.v[k].x, y.v[k].x);
            EXPECT_DOUBLE_EQ(x.v[k].y, y.v[k].y);
            EXPECT_DOUBLE_EQ(x.v[k].z, y.v[k].z);
            EXPECT_DOUBLE_EQ(x.v.bulge(k), y.v.bulge(k));
        }
        EXPECT_EQ(x.shape().text, y.shape().text);
        EXPECT_EQ(x.shape().align, y.shape().align);
        EXPECT_EQ(x.closed, y.closed);
        EXPECT_DOUBLE_EQ(x.shape().width, y.shape().width);
        EXPECT_EQ(x.shape().arcKind, y.shape().arcKind);
        EXPECT_NEAR(x.shape().radius, y.shape().radius, 1e-12);
        // A DXF arc holds a start and an end angle, so its sweep is worked out again on reading.
        // It is therefore compared with a small tolerance and not for equality.
        EXPECT_NEAR(x.shape().sweep, y.shape().sweep, 1e-9);
        EXPECT_EQ(a.BlockGetName(x.shape().block), b.BlockGetName(y.shape().block));
        ASSERT_EQ(x.attribs().size(), y.attribs().size());
        for (size_t k = 0; k < x.attribs().size(); ++k) {
            EXPECT_EQ(x.attribs()[k].tag(), y.attribs()[k].tag());
            EXPECT_EQ(x.attribs()[k].value, y.attribs()[k].value);
        }
        EXPECT_EQ(a.displayText(x), b.displayText(y));
    }
}

} // namespace

// Writes the sample in each of the three versions, has ezdxf audit and dump the file, then reads
// it back with the reader under test. Two independent readings keep a matching mistake in writer
// and reader from going unnoticed.
TEST(Dxf, OurDrawingPassesEzdxfAuditAndReadsBackTheSame)
{
    QTemporaryDir dir;
    CadDocument d;
    buildSample(d);
    for (DxfVersion version : {DxfVersion::R2007, DxfVersion::R2000, DxfVersion::R12}) {
        const bool r12 = version == DxfVersion::R12;
        // Indexed by the value of DxfVersion, so the order must follow the enum: R12, R2000,
        // R2007. A version added to the enum needs its place here.
        const char* names[] = {"AC1009", "AC1015", "AC1021"};
        const QString tag = QString::fromLatin1(names[int(version)]);
        SCOPED_TRACE(tag.toStdString());
        const QString path = dir.filePath(tag + QStringLiteral(".dxf"));
        QString error;
        ASSERT_TRUE(writeDxfFile(path, d, {version}, &error)) << error.toStdString();
        const QJsonObject j = cadtest::ezdxfDump(path);
        ASSERT_FALSE(j.isEmpty());
        EXPECT_EQ(j[QStringLiteral("version")].toString(), tag);
        // On failure the list of audit errors is printed as JSON, which says more than its size.
        EXPECT_EQ(j[QStringLiteral("errors")].toArray().size(), 0) << QJsonDocument(j[QStringLiteral("errors")].toArray()).toJson().toStdString();
        const QJsonArray ents = j[QStringLiteral("entities")].toArray();
        // R12 writes no hatch and splits the mtext into its lines
        const int expected = d.CountEntities() + (r12 ? 1 : 0);
        // The sample has 16 entities, so an R12 file is expected to hold 17. The count is fatal
        // because the loop below indexes the dump by position.
        ASSERT_EQ(ents.size(), expected);
        int i = 0;
        for (EntityId id = d.GetFirstEntity(); id; id = d.GetNextEntity(id), ++i) {
            const Entity& e = *d.entity(id);
            const QJsonObject o = ents[i].toObject();
            // The two lines of the mtext take two places in the R12 dump. This ++i steps over one
            // and the loop's own ++i over the other, so the entities after it still line up.
            if (r12 && (e.type == EntityType::MText)) { ++i; continue; }
            // The hatch is not compared in R12. The loop still advances i by one, which keeps the
            // text that follows it at its own place.
            if (r12 && e.type == EntityType::Hatch) continue;
            // The type names hold for the later versions. In R12 the names can differ, flat
            // polylines for instance being POLYLINE there, so the layer and the fields below are
            // compared instead.
            if (!r12) { EXPECT_EQ(o[QStringLiteral("type")].toString(), typeName(e)) << i; }
            EXPECT_EQ(o[QStringLiteral("layer")].toString(), d.LayerGetName(e.layer)) << i;
            if (e.type == EntityType::Text) {
                EXPECT_EQ(o[QStringLiteral("text")].toString(), e.shape().text);
            }
            if (e.type == EntityType::Line) {
                const QJsonArray p = o[QStringLiteral("p")].toArray();
                // p holds the start point and then the end point as x, y, z. Indexes 2 and 5 are
                // thus the two heights, which differ so that one height used for both ends is
                // noticed.
                EXPECT_DOUBLE_EQ(p[2].toDouble(), 1.25);
                EXPECT_DOUBLE_EQ(p[5].toDouble(), 2.75);
            }
            if (e.type == EntityType::Insert) {
                EXPECT_EQ(o[QStringLiteral("block")].toString(), QStringLiteral("POINT"));
                const QJsonObject at = o[QStringLiteral("attribs")].toObject();
                // The expected value is asked from the model for this very insert, so values
                // swapped between the three inserts are caught.
                EXPECT_EQ(at[QStringLiteral("POINT")].toString(), d.insertAttribValue(id, QStringLiteral("POINT")));
                EXPECT_EQ(at[QStringLiteral("DESC")].toString(), QStringLiteral("Cống {x}"));
            }
        }
        const QJsonObject layers = j[QStringLiteral("layers")].toObject();
        EXPECT_TRUE(layers[QStringLiteral("TAT")].toObject()[QStringLiteral("off")].toBool());
        EXPECT_EQ(layers[QStringLiteral("Điểm đo")].toObject()[QStringLiteral("color")].toInt(), 1);
        const QJsonArray defs = j[QStringLiteral("blocks")].toObject()[QStringLiteral("POINT")].toObject()[QStringLiteral("attdefs")].toArray();
        EXPECT_EQ(defs.size(), 3);

        CadDocument back;
        ASSERT_TRUE(readDxfFile(path, back, &error)) << error.toStdString();
        // An R12 file cannot give the same model back, since the mtext returns as separate lines.
        // For that version only the number of entities is compared.
        if (!r12) {
            expectSameModel(d, back);
            // rectangles come back as rectangles, with their turn
            bool rect = false;
            back.forEachEntity([&](const Entity& e) { if (e.type == EntityType::Rectangle) { rect = true; EXPECT_DOUBLE_EQ(e.shape().rotation, 30); } });
            EXPECT_TRUE(rect);
        } else {
            EXPECT_EQ(back.CountEntities(), expected);
        }
    }
}

// The other direction: ezdxf makes the drawing, so the reader meets a file that our writer had no
// part in. Its own dump of the file then gives the number of entities to expect.
TEST(Dxf, EzdxfDrawingWithEveryKindReadsIntoTheModel)
{
    QTemporaryDir dir;
    for (const QString& version : {QStringLiteral("R2000"), QStringLiteral("R2018"), QStringLiteral("R12")}) {
        SCOPED_TRACE(version.toStdString());
        const QString path = dir.filePath(version + QStringLiteral(".dxf"));
        ASSERT_TRUE(cadtest::ezdxfMake(path, version));
        CadDocument d;
        QString error;
        ASSERT_TRUE(readDxfFile(path, d, &error)) << error.toStdString();
        const QJsonObject j = cadtest::ezdxfDump(path);
        const QJsonArray ents = j[QStringLiteral("entities")].toArray();
        // Nothing may be dropped or split, whatever the version holds.
        EXPECT_EQ(d.CountEntities(), ents.size());
        // A kind that does not occur is made by operator[] with a count of 0, so a missing kind
        // shows as a plain mismatch below.
        std::map<EntityType, int> kinds;
        d.forEachEntity([&](const Entity& e) { ++kinds[e.type]; });
        EXPECT_EQ(kinds[EntityType::Point], 1);
        EXPECT_EQ(kinds[EntityType::Line], 1);
        // One is closed with a bulge, the other is open and 3D. The visitor below tells them apart
        // by their closed flag.
        EXPECT_EQ(kinds[EntityType::Polyline], 2);
        EXPECT_EQ(kinds[EntityType::Arc], version == QStringLiteral("R12") ? 2 : 3);  // R12: ezdxf writes no ellipse
        EXPECT_EQ(kinds[EntityType::Insert], 1);
        EXPECT_EQ(kinds[EntityType::Text], 3);
        const int dl = d.layerIndex(QStringLiteral("TAT"));
        ASSERT_GE(dl, 0);
        EXPECT_FALSE(d.LayerGetVisible(dl));
        EXPECT_EQ(d.GetLayerByID(d.layerIndex(QStringLiteral("diem")))->color, 1);
        const int bi = d.GetBlockByName(QStringLiteral("POINT"));
        ASSERT_GE(bi, 0);
        EXPECT_EQ(d.GetBlockByID(bi)->attribs.size(), 3u);
        // what was read can be picked and window-selected at once
        const EntityId line = d.pick(50, 25, 0.1);
        // The id 0 means that nothing was hit. The point (50, 25) has to lie within 0.1 of the
        // line for this to pass, without any rebuilding step after the read.
        ASSERT_NE(line, 0u);
        EXPECT_EQ(d.entity(line)->type, EntityType::Line);
        EXPECT_FALSE(d.selectWindow(Box{29, 39, 31, 41}, true).empty());  // the insert at (30, 40)
        // The checks run for the kinds the file holds. Hatches and mtexts are not counted above,
        // so a version without them simply does not reach those cases. An ASSERT in the lambda
        // ends the visit of that one entity.
        d.forEachEntity([&](const Entity& e) {
            switch (e.type) {
            case EntityType::Insert:
                EXPECT_EQ(d.insertAttribValue(e.id, QStringLiteral("POINT")), QStringLiteral("GPS-01"));
                EXPECT_EQ(d.insertAttribValue(e.id, QStringLiteral("DESC")), QStringLiteral("Cống"));
                // The height of the insert is its elevation and has to stay with the insertion
                // point.
                EXPECT_DOUBLE_EQ(e.v[0].z, 12.5);
                break;
            case EntityType::Line:
                EXPECT_DOUBLE_EQ(e.v[1].x, 100);
                EXPECT_DOUBLE_EQ(e.v[1].z, 2);
                break;
            case EntityType::Polyline:
                if (e.closed) {
                    EXPECT_DOUBLE_EQ(e.v.bulge(0), 0.5);
                    EXPECT_EQ(e.v.size(), 3u);
                } else {
                    EXPECT_TRUE(e.is3d);
                    EXPECT_DOUBLE_EQ(e.v[2].z, 3);
                }
                break;
            case EntityType::Text:
                if (e.shape().text.startsWith(QStringLiteral("Mốc"))) {
                    EXPECT_EQ(e.shape().text, QStringLiteral("Mốc Đ1"));
                    EXPECT_EQ(e.shape().align, 10);  // middle centre
                    EXPECT_DOUBLE_EQ(e.v[1].x, 5);
                }
                // Compared through displayText and not through the stored text, because what
                // matters here is what the user sees.
                if (e.shape().text.startsWith(QStringLiteral("C"))) { EXPECT_EQ(d.displayText(e), QStringLiteral("Cống")); }
                break;
            case EntityType::Arc:
                if (e.shape().arcKind == ArcKind::Arc) {
                    EXPECT_DOUBLE_EQ(e.shape().startAngle, 30);
                    EXPECT_DOUBLE_EQ(e.shape().sweep, 90);
                }
                break;
            case EntityType::Hatch:
                ASSERT_TRUE(e.extra);
                EXPECT_EQ(e.extra->paths.size(), 1u);
                EXPECT_EQ(e.extra->paths[0].size(), 4u);
                break;
            case EntityType::MText:
                EXPECT_EQ(e.shape().text, QStringLiteral("Dòng 1\\PDòng 2"));
                break;
            default:
                break;
            }
        });
        // and our writing of it passes the audit again
        const QString again = dir.filePath(version + QStringLiteral("-again.dxf"));
        ASSERT_TRUE(writeDxfFile(again, d, {}, &error));
        const QJsonObject j2 = cadtest::ezdxfDump(again);
        EXPECT_EQ(j2[QStringLiteral("errors")].toArray().size(), 0);
        // The count is compared with the first dump, so an entity lost in reading or in writing
        // again is found even when the audit is content.
        EXPECT_EQ(j2[QStringLiteral("entities")].toArray().size(), ents.size());
    }
}

// A third reader, OGR, is asked for the number of features per layer. It sees the file differently
// from ezdxf, so the model's counts are first brought to its way of counting.
TEST(Dxf, OgrinfoReadsOurLayersAndEntityCounts)
{
    QTemporaryDir dir;
    CadDocument d;
    buildSample(d);
    const QString path = dir.filePath(QStringLiteral("ogr.dxf"));
    ASSERT_TRUE(writeDxfFile(path, d, {}));
    const std::map<QString, int> theirs = cadtest::ogrLayerCounts(path);
    ASSERT_FALSE(theirs.empty());
    // OGR explodes inserts into their block's parts and attributes
    std::map<QString, int> ours;
    d.forEachEntity([&](const Entity& e) {
        int n = 1;
        // An insert counts as the entities of its block plus its attributes. In the sample that is
        // 1 circle + 3 attributes = 4, so the three inserts and the point give 13 on their layer.
        if (e.type == EntityType::Insert) n = int(d.GetBlockByID(e.shape().block)->entities.size() + e.attribs().size());
        ours[d.LayerGetName(e.layer)] += n;
    });
    // Whole maps are compared, so a layer too many or too few fails as much as a wrong count.
    EXPECT_EQ(theirs, ours);
}

// Opening a DWG must fail with a message that names both formats and must leave the drawing alone.
// Saving under a DWG name must succeed but write a DXF beside it, and say so.
TEST(Dxf, DwgIsRefusedPlainlyAndSavingToDwgWritesDxf)
{
    QTemporaryDir dir;
    const QString dwg = dir.filePath(QStringLiteral("ban ve.dwg"));
    // The length is given because the bytes contain zeros, at which a plain C string would end. It
    // is 6 + 3 + 6 characters and the literal's own closing zero, 16 in all.
    ASSERT_TRUE(platform::writeFileAtomically(dwg, QByteArray("AC1027\0\0\0binary", 16)));
    CadDocument d;
    d.AddPoint(1, 1, 0);
    QString error;
    EXPECT_FALSE(d.FileOpen(dwg, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("DWG")));
    EXPECT_TRUE(error.contains(QStringLiteral("DXF")));
    EXPECT_EQ(d.CountEntities(), 1);  // the drawing shown stays
    QString written, note;
    // The path really written comes back in written, and note tells of the changed ending. A
    // caller that kept using the name it asked for would look for a file that is not there.
    ASSERT_TRUE(d.FileSaveAs(dwg, &error, &written, &note));
    EXPECT_EQ(written, dir.filePath(QStringLiteral("ban ve.dxf")));
    EXPECT_FALSE(note.isEmpty());
    // A save under another ending is still a full save, so the drawing counts as unmodified.
    EXPECT_FALSE(d.modified());
    CadDocument back;
    ASSERT_TRUE(back.FileOpen(written, &error));
    EXPECT_EQ(back.CountEntities(), 1);
    // a DWG renamed to .dxf is recognised too
    const QString fake = dir.filePath(QStringLiteral("x.dxf"));
    // The ending says DXF, so the refusal must rest on the first bytes of the content. The length
    // is 6 + 2 + 6 = 14, here without the closing zero.
    ASSERT_TRUE(platform::writeFileAtomically(fake, QByteArray("AC1015\0\0binary", 14)));
    EXPECT_FALSE(back.FileOpen(fake, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("DWG")));
    // The failed open must leave the point that was read just before.
    EXPECT_EQ(back.CountEntities(), 1);
}

TEST(Dxf, BrokenFileGivesAReasonAndUnknownThingsSurviveARoundTrip)
{
    CadDocument d;
    QString error;
    // "xx" stands where a group code is due, and a group code must be a number. The second input
    // has no DXF structure at all. Both must fail with a reason.
    EXPECT_FALSE(readDxf(QByteArray("  0\nSECTION\n  2\nENTITIES\nxx\nLINE\n"), d, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(readDxf(QByteArray("hello"), d, &error));
    EXPECT_FALSE(error.isEmpty());
    // an entity kind and a section the engine does not know
    const QByteArray src =
        "  0\nSECTION\n  2\nENTITIES\n  0\nSOLID\n  8\nA\n 10\n0\n 20\n0\n 11\n1\n 21\n0\n 12\n0\n 22\n1\n 13\n1\n 23\n1\n"
        "  0\nLINE\n  8\nA\n 10\n0\n 20\n0\n 11\n5\n 21\n5\n1001\nOTHERAPP\n1000\nkept\n  0\nENDSEC\n"
        "  0\nSECTION\n  2\nACDSDATA\n 70\n2\n  0\nENDSEC\n  0\nEOF\n";
    ASSERT_TRUE(readDxf(src, d, &error)) << error.toStdString();
    // The document has been through two failed reads, and these must leave no entities behind to
    // spoil the count.
    ASSERT_EQ(d.CountEntities(), 2);
    // Ids start at 1 in file order, so this is the SOLID. An unmodelled kind takes its place in
    // the drawing as Unknown and is not skipped.
    EXPECT_EQ(d.entity(1)->type, EntityType::Unknown);
    const QByteArray out = writeDxf(d);
    EXPECT_TRUE(out.contains("SOLID"));
    EXPECT_TRUE(out.contains("ACDSDATA"));
    // Extended data must be written as one run, the application name directly followed by its
    // values. A value that drifts away from its name would belong to another application.
    EXPECT_TRUE(out.contains("OTHERAPP\n1000\nkept"));
    CadDocument back;
    ASSERT_TRUE(readDxf(out, back, &error));
    EXPECT_EQ(back.CountEntities(), 2);
    EXPECT_EQ(back.entity(1)->type, EntityType::Unknown);
    // The type and layer alone would be too little: the corner points of the SOLID have to be
    // among the kept groups as well.
    EXPECT_TRUE(back.entity(1)->extra->raw.size() > 4);
}

// Reads a layer with another application's data and a hatch whose boundary is given as edges, then
// checks the model before and after writing it. The same check for both shows whether a fault lies
// in the first read or in the round trip.
TEST(Dxf, LayerDataAndEdgeHatchesSurviveARoundTrip)
{
    // a layer with extended data; a hatch bounded by a line and a half circle
    const QByteArray src =
        "  0\nSECTION\n  2\nTABLES\n  0\nTABLE\n  2\nLAYER\n"
        "  0\nLAYER\n  2\nRANH\n 70\n0\n 62\n4\n  6\nContinuous\n1001\nOTHERAPP\n1000\nlayer data\n1040\n2.5\n"
        "  0\nENDTAB\n  0\nENDSEC\n"
        "  0\nSECTION\n  2\nENTITIES\n  0\nHATCH\n  8\nRANH\n  2\nSOLID\n 70\n1\n 71\n0\n 91\n1\n"
        " 92\n0\n 93\n2\n 72\n1\n 10\n0\n 20\n0\n 11\n10\n 21\n0\n"
        " 72\n2\n 10\n5\n 20\n0\n 40\n5\n 50\n0\n 51\n180\n 73\n1\n 97\n0\n 75\n0\n 76\n1\n 98\n0\n"
        "  0\nENDSEC\n  0\nEOF\n";
    auto check = [](const CadDocument& d) {
        const Layer* l = d.GetLayerByID(d.layerIndex(QStringLiteral("RANH")));
        ASSERT_NE(l, nullptr);
        EXPECT_EQ(l->color, 4);
        // The three are the application name, the string and the number 2.5, in file order, so
        // index 1 is the string.
        ASSERT_EQ(l->xdata.size(), 3u);
        EXPECT_EQ(l->xdata[1].second, QByteArray("layer data"));
        ASSERT_EQ(d.CountEntities(), 1);
        const Entity& h = *d.entity(1);
        ASSERT_EQ(h.type, EntityType::Hatch);
        ASSERT_EQ(h.extra->paths.size(), 1u);
        const std::vector<PolyVertex>& loop = h.extra->paths[0];
        // The two edges close on each other, and the shared end points are held once. Two edges
        // thus give two vertices, not four.
        ASSERT_EQ(loop.size(), 2u);   // (0,0) to (10,0), then the half circle back
        EXPECT_DOUBLE_EQ(loop[1].x, 10);
        // A bulge is the tangent of a quarter of the arc's angle. The half circle spans 180
        // degrees, so it is tan(45°) = 1, positive because the edge runs counter-clockwise.
        EXPECT_NEAR(loop[1].bulge, 1, 1e-12);
    };
    CadDocument first, back;
    QString error;
    ASSERT_TRUE(readDxf(src, first, &error)) << error.toStdString();
    check(first);
    ASSERT_TRUE(readDxf(writeDxf(first, {DxfVersion::R2000}), back, &error)) << error.toStdString();
    check(back);
}

// Pattern lines that were read are written back as they stood while the hatch keeps its pattern
// angle. Once they no longer fit, or were inconsistent from the start, the file must hold a line
// count of zero instead of wrong lines.
TEST(Dxf, HatchPatternLinesAreWrittenAsReadWhileThePatternLiesAsItDid)
{
    // a pattern of two lines, the second dashed; then the same hatch with a
    // count of lines its lines do not match
    const auto hatch = [](const QByteArray& lines) {
        // Builds a whole file around the given pattern lines. They stand after the pattern's angle
        // of 30 and scale of 0.5 and before the seed point count, where the format expects them.
        return QByteArray("  0\nSECTION\n  2\nENTITIES\n  0\nHATCH\n  8\n0\n  2\nNET\n 70\n0\n 71\n0\n 91\n1\n"
                          " 92\n3\n 72\n0\n 73\n1\n 93\n3\n 10\n684296.614\n 20\n2287467.628\n 10\n684306.614\n 20\n"
                          "2287467.628\n 10\n684301.614\n 20\n2287475\n 97\n0\n 75\n1\n 76\n1\n 52\n30\n 41\n0.5\n 77\n0\n") +
               lines + " 98\n0\n  0\nENDSEC\n  0\nEOF\n";
    };
    // Group 78 counts the lines, and 79 counts the dashes of each. The first line at 30 degrees
    // has none, the second at 120 degrees has two: 0.5 drawn and 0.25 left open.
    const QByteArray lines = " 78\n2\n 53\n30\n 43\n0\n 44\n0\n 45\n-0.5\n 46\n0.866\n 79\n0\n"
                             " 53\n120\n 43\n0.25\n 44\n0\n 45\n-0.866\n 46\n-0.5\n 79\n2\n 49\n0.5\n 49\n-0.25\n";
    CadDocument d;
    ASSERT_TRUE(readDxf(hatch(lines), d));
    // The search is for the same bytes, so even another spelling of a number, such as 0.50 for
    // 0.5, would fail.
    EXPECT_TRUE(writeDxf(d, {DxfVersion::R2000}).contains(lines));
    // turned, the lines no longer stand for it: a pattern of none, as a reader takes it
    ASSERT_TRUE(d.modifyEntity(1, [](Entity& e) { e.shape().rotation = 120; }));
    const QByteArray turned = writeDxf(d, {DxfVersion::R2000});
    // Group 53 is the angle of a pattern line. The padding and line break around it make the
    // search hit a code line and not digits inside some value.
    EXPECT_FALSE(turned.contains(" 53\n"));
    EXPECT_TRUE(turned.contains(" 78\n0\n"));
    // Both break their own counts: the first announces three lines and gives one, the second
    // announces three dashes and gives one. The file must still be read, with the hatch's pattern
    // lines given up.
    for (const QByteArray& bad : {QByteArray(" 78\n3\n 53\n30\n 43\n0\n 44\n0\n 45\n1\n 46\n1\n 79\n0\n"),
                                  QByteArray(" 78\n1\n 53\n30\n 43\n0\n 44\n0\n 45\n1\n 46\n1\n 79\n3\n 49\n1\n")}) {
        CadDocument b;
        ASSERT_TRUE(readDxf(hatch(bad), b));
        const QByteArray out = writeDxf(b, {DxfVersion::R2000});
        EXPECT_FALSE(out.contains(" 53\n")) << bad.constData();
        EXPECT_TRUE(out.contains(" 78\n0\n")) << bad.constData();
    }
}

TEST(Dxf, LegacyCodePageTextsAreDecoded)
{
    // an R2000 file in windows-1258 with a TCVN3 byte string in a .Vn style
    QByteArray src =
        "  0\nSECTION\n  2\nHEADER\n  9\n$ACADVER\n  1\nAC1015\n  9\n$DWGCODEPAGE\n  3\nANSI_1258\n  0\nENDSEC\n"
        "  0\nSECTION\n  2\nENTITIES\n  0\nTEXT\n  8\n0\n 10\n0\n 20\n0\n 40\n1\n  1\n\xd0i\xea\xd2m \\U+0041\n  0\nENDSEC\n  0\nEOF\n";
    CadDocument d;
    QString error;
    ASSERT_TRUE(readDxf(src, d, &error)) << error.toStdString();
    // Windows-1258 writes some Vietnamese tones as a mark of their own after the vowel. Both forms
    // look alike but differ as strings, so the text is composed before it is compared. The \U+0041
    // at the end must have become an A.
    EXPECT_EQ(d.entity(1)->shape().text.normalized(QString::NormalizationForm_C), QStringLiteral("Điểm A"));
}

// Checks two things kept for writing back: the raw groups of an unmodelled entity, with their
// texts decoded, and the header variables the model does not hold.
TEST(Dxf, KeptGroupsHoldTheirTextsDecodedAndHeaderVariablesAreFoundByTheirWholeName)
{
    // the text groups of a kind the engine does not model, each with what it holds
    const struct {
        // What stands in the file. Where a hex escape is followed by a letter that could be a hex
        // digit, the literal is split in two so that the compiler does not take the letter into
        // the escape.
        const char* value;
        // What the entity must hold after reading. It differs from the value just for a complete
        // escape: \U+00zz has no four hex digits, so it stays as text, as does \P.
        const char* held;
    } texts[] = {
        {"plain words", "plain words"},
        {"a\\U+0041b", "aAb"},                      // the escape of the older versions, decoded
        {"\\P two \\U+00zz lines", "\\P two \\U+00zz lines"},   // backslashes that are no escape
        {"M\xe1\xbb\x91" "c", "M\xe1\xbb\x91" "c"},    // UTF-8
        {"", ""},
    };
    // $EXTMIN is padded with blanks and must still be recognised as the model's own. $EXTMINX and
    // $ACADVE are one letter longer or shorter than known names, so matching by prefix would take
    // them wrongly.
    QByteArray src = "  0\nSECTION\n  2\nHEADER\n  9\n$ACADVER\n  1\nAC1015\n  9\n $EXTMIN \n 10\n1\n"
                     "  9\n$EXTMINX\n 10\n2\n  9\n$ACADVE\n  1\nAC1009\n  0\nENDSEC\n"
                     "  0\nSECTION\n  2\nENTITIES\n  0\nWIPEOUT\n  8\n0\n";
    for (const auto& t : texts)
        src += QByteArray("  1\n") + t.value + "\n";
    src += " 10\n1.5\n  0\nENDSEC\n  0\nEOF\n";
    CadDocument d;
    QString error;
    ASSERT_TRUE(readDxf(src, d, &error)) << error.toStdString();
    // Were $ACADVE taken for $ACADVER, its AC1009 would turn the drawing into R12.
    EXPECT_EQ(d.fileVersion(), DxfVersion::R2000);
    // the model's own variables are not kept, names that only begin like them are
    const RawTags expectedHeader = {{9, "$EXTMINX"}, {10, "2"}, {9, "$ACADVE"}, {1, "AC1009"}};
    // Name and value groups are kept together and in file order. $EXTMIN and $ACADVER are missing
    // because the model answers for them.
    EXPECT_EQ(d.keptHeader(), expectedHeader);
    ASSERT_EQ(d.CountEntities(), 1);
    const RawTags& raw = d.entity(1)->extra->raw;
    // The layer group is not expected here although the entity has one, since the layer is held by
    // the model. The remaining groups must follow in file order, the empty text included.
    RawTags expected = {{0, "WIPEOUT"}};
    for (const auto& t : texts)
        expected.push_back({1, t.held});
    expected.push_back({10, "1.5"});
    EXPECT_EQ(raw, expected);
}

TEST(Dxf, OneByteThatIsNoUtf8AnywhereMakesTheWholeFileLegacy)
{
    // An R2000 file without a code page: UTF-8 when every byte of it is, else
    // the legacy decoding. The bytes are checked in runs of lines; the byte
    // that breaks UTF-8 stands early, past the first runs, or on the last
    // line with no line break after it.
    const QByteArray utf8Text = "\xc4\x90i\xe1\xbb\x83m";   // "Điểm"
    QByteArray points;
    // 20000 points of about 31 bytes make some 630 KB, enough to push what follows them far from
    // the start.
    for (int i = 0; i < 20000; ++i)
        points += "  0\nPOINT\n  8\n0\n 10\n" + QByteArray::number(i) + "\n 20\n0\n";
    // before, after and tail are the three places for a bad byte: ahead of the points, behind
    // them, and after the end of the file's structure.
    const auto file = [&](const QByteArray& before, const QByteArray& after, const QByteArray& tail) {
        return "  0\nSECTION\n  2\nHEADER\n  9\n$ACADVER\n  1\nAC1015\n  0\nENDSEC\n"
               "  0\nSECTION\n  2\nENTITIES\n  0\nTEXT\n  8\n0\n 10\n0\n 20\n0\n 40\n1\n  1\n" + utf8Text +
               "\n" + before + points + after + "  0\nENDSEC\n  0\nEOF\n" + tail;
    };
    // 0xD0 opens a two-byte character in UTF-8 but a line break follows it, so the sequence is
    // broken. At the very end of the file it is broken because nothing follows.
    const QByteArray bad = "  0\nTEXT\n  8\n0\n 10\n0\n 20\n0\n 40\n1\n  1\nA\xd0\n";
    const struct { const char* name; QByteArray bytes; bool utf8; } cases[] = {
        {"all UTF-8", file({}, {}, {}), true},
        {"early", file(bad, {}, {}), false},
        {"past the first runs", file({}, bad, {}), false},
        {"last line, no break", file({}, {}, "999\n\xd0"), false},
    };
    // Guards the test itself: with fewer than 262144 bytes of points, the "past the first runs"
    // case might no longer reach past them.
    ASSERT_GT(points.size(), 4 << 16);
    for (const auto& c : cases) {
        CadDocument d;
        QString error;
        ASSERT_TRUE(readDxf(c.bytes, d, &error)) << c.name << ": " << error.toStdString();
        // The first text is good UTF-8 in every case and reads as "Điểm" just when the whole file
        // is taken as UTF-8. In the last three cases a byte far behind it must change how it is
        // decoded.
        EXPECT_EQ(d.entity(1)->shape().text == QStringLiteral("Điểm"), c.utf8) << c.name;
    }
}

// Cuts a good file at nineteen places and opens each piece over a drawing that is already shown. A
// partial read must not pass as a smaller drawing, nor replace the one on screen.
TEST(Dxf, ACutShortFileIsRefusedAndTheDrawingShownStays)
{
    CadDocument src;
    buildSample(src);
    const QByteArray whole = writeDxf(src);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("cut.dxf"));
    CadDocument shown;
    shown.AddPoint(1, 2, 3);
    for (int k = 1; k < 20; ++k) {
        // The multiplication comes before the division, so the cuts spread evenly over the file
        // and fall wherever they may, inside a line or between groups.
        const QByteArray part = whole.left(whole.size() * k / 20);
        ASSERT_TRUE(platform::writeFileAtomically(path, part));
        QString error;
        EXPECT_FALSE(shown.FileOpen(path, &error)) << k;
        EXPECT_FALSE(error.isEmpty());
        // The one point added above must still be there after each refusal.
        EXPECT_EQ(shown.CountEntities(), 1);
    }
    // the whole file reads, with or without its last line
    CadDocument d;
    EXPECT_TRUE(readDxf(whole, d));
    CadDocument e;
    // Cuts just before the last end marker. The sections are closed by then, so nothing of the
    // drawing is lost and the read is accepted.
    EXPECT_TRUE(readDxf(whole.left(whole.lastIndexOf("  0\nEOF")), e));
    EXPECT_EQ(e.CountEntities(), src.CountEntities());
}

// The version read becomes the drawing's own and is used for later saves that name none.
TEST(Dxf, ADrawingIsSavedBackInTheVersionItWasReadIn)
{
    QTemporaryDir dir;
    const struct { const char* made; const char* written; } cases[] = {
        {"R12", "AC1009"}, {"R2000", "AC1015"}, {"R2004", "AC1015"}, {"R2018", "AC1021"}};
    // Three versions can be written, so the others fall back to an older one: a drawing read from
    // R2004 is saved as AC1015 and one from R2018 as AC1021.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.made);
        const QString path = dir.filePath(QLatin1String(c.made) + QStringLiteral(".dxf"));
        ASSERT_TRUE(cadtest::ezdxfMake(path, QLatin1String(c.made)));
        CadDocument d;
        QString error;
        ASSERT_TRUE(d.FileOpen(path, &error)) << error.toStdString();
        d.AddLine(0, 0, 0, 5, 5, 0);
        // Saves over the file it was read from, with a line added so that the drawing has really
        // changed.
        ASSERT_TRUE(d.FileSaveAs(path, &error)) << error.toStdString();
        const QJsonObject j = cadtest::ezdxfDump(path);
        EXPECT_EQ(j[QStringLiteral("version")].toString(), QLatin1String(c.written));
        EXPECT_TRUE(j[QStringLiteral("errors")].toArray().isEmpty());
    }
    // a version picked for one save is the drawing's own from then on; a new drawing is R2007
    CadDocument d;
    const QString path = dir.filePath(QStringLiteral("picked.dxf"));
    ASSERT_TRUE(d.FileSaveAs(path));
    EXPECT_EQ(cadtest::ezdxfDump(path)[QStringLiteral("version")].toString(), QStringLiteral("AC1021"));
    // The null pointers leave out the error, the written path and the note, as the version comes
    // last in the list.
    ASSERT_TRUE(d.FileSaveAs(path, nullptr, nullptr, nullptr, DxfVersion::R2000));
    d.AddLine(0, 0, 0, 1, 1, 0);
    ASSERT_TRUE(d.FileSaveAs(path));
    EXPECT_EQ(cadtest::ezdxfDump(path)[QStringLiteral("version")].toString(), QStringLiteral("AC1015"));
    // A new drawing must drop the R2000 picked for the one before it, so the next save is R2007
    // again.
    d.FileNew();
    ASSERT_TRUE(d.FileSaveAs(path));
    EXPECT_EQ(cadtest::ezdxfDump(path)[QStringLiteral("version")].toString(), QStringLiteral("AC1021"));
}

namespace {

// An ezdxf drawing with true colours on a layer, a line, a polyline with an
// index beside its true colour, a spline (kept as read) and a true-coloured
// insert of a block whose circle is by block; a by-layer circle on the layer.
const char* const kMakeTrueColours = R"(
import sys, ezdxf
doc = ezdxf.new(sys.argv[2])
lay = doc.layers.add("TC", color=5)
lay.dxf.true_color = 0x123456
msp = doc.modelspace()
msp.add_line((0, 0), (10, 0), dxfattribs={"layer": "TC", "true_color": 0xA1B2C3})
msp.add_lwpolyline([(0, 0), (5, 5), (9, 1)], dxfattribs={"color": 3, "true_color": 0x00FF7F})
msp.add_spline([(0, 0), (3, 4), (6, 1), (9, 3)], dxfattribs={"true_color": 0x010203})
msp.add_circle((20, 20), 2, dxfattribs={"layer": "TC"})
b = doc.blocks.new("B")
b.add_circle((0, 0), 1, dxfattribs={"color": 0})
msp.add_blockref("B", (30, 30), dxfattribs={"true_color": 0x336699})
doc.saveas(sys.argv[1])
)";

// ezdxf's reading of the true colours: the layer's, then each model entity's (-1 none).
const char* const kReadTrueColours = R"(
import sys, json, ezdxf
doc = ezdxf.readfile(sys.argv[1])
tc = lambda e: e.dxf.true_color if e.dxf.hasattr("true_color") else -1
out = {"errors": len(doc.audit().errors), "layer": tc(doc.layers.get("TC")),
       "entities": [[e.dxftype(), tc(e), e.dxf.color] for e in doc.modelspace()]}
print(json.dumps(out))
)";

// Runs a script with the given arguments and returns the JSON object it prints. An empty object
// means failure, so callers need to test just isEmpty. A script that succeeds without printing,
// like the one that makes the drawing, therefore returns a filled object with "ok" in it.
QJsonObject runPython(const char* script, const QStringList& args)
{
    // With -c the script text is argument 0, so the first of args arrives as sys.argv[1]. The run
    // is limited to 60 seconds.
    const auto r = platform::runProgram(QStringLiteral("/usr/bin/python3"),
                                        QStringList{QStringLiteral("-c"), QString::fromUtf8(script)} + args, {}, 60s);
    if (!r.finished || r.exitCode != 0) {
        qWarning("ezdxf: %s", r.standardError.constData());
        return {};
    }
    // Output that is not JSON also ends as an empty object and so counts as a failure.
    return r.standardOutput.isEmpty() ? QJsonObject{{"ok", true}} : QJsonDocument::fromJson(r.standardOutput).object();
}

} // namespace

// Follows true colours from an ezdxf file into the model, through the walk over block contents,
// and out again in versions with and without support for them.
TEST(Dxf, TrueColoursAreReadKeptThroughBlocksAndWrittenWhereTheVersionHasThem)
{
    QTemporaryDir dir;
    const QString src = dir.filePath(QStringLiteral("tc.dxf"));
    ASSERT_FALSE(runPython(kMakeTrueColours, {src, QStringLiteral("R2018")}).isEmpty());
    CadDocument d;
    QString error;
    ASSERT_TRUE(readDxfFile(src, d, &error)) << error.toStdString();
    const Layer* tcLayer = d.GetLayerByID(d.layerIndex(QStringLiteral("TC")));
    ASSERT_NE(tcLayer, nullptr);
    EXPECT_EQ(tcLayer->trueColor, 0x123456u);
    // The index stays beside the true colour, as it is needed for versions that know indexes
    // alone.
    EXPECT_EQ(tcLayer->color, 5);
    std::vector<std::uint32_t> own;
    d.forEachEntity([&](const Entity& e) { own.push_back(e.trueColor()); });
    // Line, polyline, spline, circle and insert, in the order the script added them. The circle
    // inside the block is not visited here.
    ASSERT_EQ(own.size(), 5u);
    EXPECT_EQ(own[0], 0xA1B2C3u);
    EXPECT_EQ(own[1], 0x00FF7Fu);
    EXPECT_EQ(own[2], 0x010203u);   // the spline, kept as read
    // The circle has no colour of its own. Taking over the layer's while reading would make it
    // stop following the layer.
    EXPECT_FALSE(hasTrueColor(own[3]));
    EXPECT_EQ(own[4], 0x336699u);

    // the walk: by layer takes the layer's, by block the reference's true colour
    std::vector<std::pair<std::uint32_t, int>> walked;
    // The walk also enters the blocks, so it meets two circles: the one on the layer and the one
    // inside the insert. At a depth above 0 the entity handed over must already carry its resolved
    // colour.
    forEachWorldEntity(d, [&](const Entity& e, int, int color, const WalkPlace& place) {
        if (e.type == EntityType::Arc) walked.push_back({place.trueColor, color});
        if (place.depth > 0) {
            EXPECT_EQ(e.trueColor(), place.trueColor);
        }
    });
    ASSERT_EQ(walked.size(), 2u);
    EXPECT_EQ(walked[0], std::make_pair(0x123456u, 5));
    // The insert was given a true colour and no index, so the index passed on to the block's
    // circle is the nearest one.
    EXPECT_EQ(walked[1], std::make_pair(0x336699u, nearestAci(0x336699)));

    // a copy keeps it
    const Entity copy = *d.entity(1);
    EXPECT_EQ(copy.trueColor(), 0xA1B2C3u);

    // R2007 carries them (once each); ezdxf reads the same back
    const QString ours = dir.filePath(QStringLiteral("ours.dxf"));
    ASSERT_TRUE(writeDxfFile(ours, d, {DxfVersion::R2007}, &error)) << error.toStdString();
    QByteArray written;
    ASSERT_TRUE(platform::readFile(ours, &written));
    // One for the layer and one each for the line, polyline, spline and insert. The spline's
    // colour is also part of its kept groups, so a sixth would mean it was written twice.
    EXPECT_EQ(written.count("\n420\n"), 5);
    const QJsonObject j = runPython(kReadTrueColours, {ours});
    ASSERT_FALSE(j.isEmpty());
    EXPECT_EQ(j["errors"].toInt(), 0);
    EXPECT_EQ(j["layer"].toInt(), 0x123456);
    const QJsonArray es = j["entities"].toArray();
    ASSERT_EQ(es.size(), 5);
    const int expected[] = {0xA1B2C3, 0x00FF7F, 0x010203, -1, 0x336699};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(es[i].toArray()[1].toInt(), expected[i]) << i;
    // The index of the polyline was set to 3 by the script and must not be replaced by the one
    // nearest to its true colour.
    EXPECT_EQ(es[1].toArray()[2].toInt(), 3);   // the index stays beside it

    // R2000 and R12 have no true colours: the nearest index stands for them
    for (DxfVersion v : {DxfVersion::R2000, DxfVersion::R12}) {
        const QByteArray bytes = writeDxf(d, {v}, &error);
        ASSERT_FALSE(bytes.isEmpty()) << error.toStdString();
        EXPECT_FALSE(bytes.contains("\n420\n"));
        CadDocument back;
        ASSERT_TRUE(readDxf(bytes, back, &error)) << error.toStdString();
        const Entity& line = *back.entity(1);
        EXPECT_FALSE(hasTrueColor(line.trueColor()));
        // The line had no index of its own, so the nearest one is written for it. The polyline has
        // one, and its 3 is kept as it is.
        EXPECT_EQ(line.color, nearestAci(0xA1B2C3));
        EXPECT_EQ(back.entity(2)->color, 3);
    }
}

TEST(Dxf, AFileReadInBlocksReadsAsItsBytesDoWhole)
{
    // A file is read a block at a time: lines across the blocks' seams, a
    // value longer than a block, each kind of line end, and the byte that
    // decides the decoding standing past the first blocks all read as the
    // same bytes read at once.
    QByteArray points;
    // The factor and the 17 digits give numbers of changing length, so the ends of lines do not
    // fall into a regular step with the blocks.
    for (int i = 0; i < 60000; ++i)
        points += "  0\nPOINT\n  8\nMOC\n 10\n" + QByteArray::number(i * 1.0000000000000002, 'g', 17) + "\n 20\n0\n";
    // A single value of 3 MiB, to be put together from several blocks.
    const QByteArray longText(3 << 20, 'x');
    // late is placed behind both runs of points, so a byte that changes the decoding turns up long
    // after the first text has been met.
    const auto file = [&](const QByteArray& late) {
        return "  0\nSECTION\n  2\nHEADER\n  9\n$ACADVER\n  1\nAC1015\n  0\nENDSEC\n"
               "  0\nSECTION\n  2\nENTITIES\n  0\nTEXT\n  8\n0\n 10\n0\n 20\n0\n 40\n1\n  1\n\xc4\x90i\xe1\xbb\x83m\n" +
               points + "  0\nTEXT\n  8\n0\n 10\n1\n 20\n1\n 40\n1\n  1\n" + longText + "\n" + points + late +
               "  0\nLINE\n  8\nMOC\n 10\n1\n 20\n2\n 11\n3\n 21\n4\n  0\nENDSEC\n  0\nEOF\n";
    };
    const QByteArray legacy = "  0\nTEXT\n  8\n0\n 10\n0\n 20\n0\n 40\n1\n  1\nA\xd0\n";
    // Takes the bytes by value, as replace works in place.
    const auto ends = [](QByteArray b, const char* end) { return b.replace("\n", end); };
    const struct { const char* name; QByteArray bytes; } cases[] = {
        {"UTF-8, LF", file({})},
        {"legacy byte late, LF", file(legacy)},
        {"CR LF", ends(file({}), "\r\n")},
        {"lone CR", ends(file(legacy), "\r")},
        {"doubled CR", ends(file({}), "\r\r\n")},
    };
    QTemporaryDir dir;
    for (const auto& c : cases) {
        ASSERT_GT(c.bytes.size(), 3 * (1 << 20)) << c.name;
        const QString path = dir.filePath(QStringLiteral("blocks.dxf"));
        QString error;
        ASSERT_TRUE(platform::writeFileAtomically(path, c.bytes, &error));
        CadDocument whole, blocks;
        ASSERT_TRUE(readDxf(c.bytes, whole, &error)) << c.name << ": " << error.toStdString();
        std::vector<int> percents;
        // Returning true lets the reading go on. The percentages are collected to check the
        // progress as well.
        ASSERT_TRUE(readDxfFile(path, blocks, &error, [&](int pc) { percents.push_back(pc); return true; }))
            << c.name << ": " << error.toStdString();
        EXPECT_EQ(blocks.CountEntities(), whole.CountEntities()) << c.name;
        // Two runs of 60000 points, two texts and the line make 120003. The cases with the late
        // legacy text have one more.
        EXPECT_GE(blocks.CountEntities(), 120003) << c.name;
        EXPECT_EQ(blocks.entity(1)->shape().text == QStringLiteral("Điểm"), whole.entity(1)->shape().text == QStringLiteral("Điểm")) << c.name;
        // The first text and 60000 points come before it, which gives the long text the id 60002.
        EXPECT_EQ(blocks.entity(60002)->shape().text.size(), longText.size()) << c.name;
        DxfWriteOptions o;
        o.version = DxfVersion::R2007;
        // The models are compared through their written bytes, which covers more than single
        // fields could. Both are written in the same version, so a difference can come only from
        // the reading.
        EXPECT_TRUE(writeDxf(blocks, o) == writeDxf(whole, o)) << c.name;
        ASSERT_FALSE(percents.empty());
        // Progress must not run backwards, and below it has to end at 99 or 100.
        EXPECT_TRUE(std::is_sorted(percents.begin(), percents.end())) << c.name;
        EXPECT_LE(percents.back(), 100);
        EXPECT_GE(percents.back(), 99) << c.name;
    }
}

TEST(Dxf, EachLineEndReadsAtEveryPlaceOfAWordAndOfABlock)
{
    // Texts of 0 to 17 bytes put the end of their line at every place of the
    // eight-byte words the lines' ends are looked for in, and blocks of 16
    // and 61 bytes put seams at every place of a line: each way of ending
    // lines gives the texts as they stand, read whole or in blocks.
    QByteArray src = "0\nSECTION\n2\nENTITIES\n";
    // The length shows in three ways: the text is len long, is made of the letter 'a' + len, and
    // stands at x = len. A text mixed up with its neighbour is thus recognised.
    for (int len = 0; len <= 17; ++len)
        src += "0\nTEXT\n8\n0\n10\n" + QByteArray::number(len) + "\n20\n0\n40\n1\n1\n" + QByteArray(len, char('a' + len)) + "\n";
    src += "0\nENDSEC\n0\nEOF\n";
    // The block size is shared by the whole program, so the usual value is remembered here.
    const size_t blockSize = dxf_detail::readBlockSize();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("ends.dxf"));
    for (const char* end : {"\n", "\r\n", "\r", "\r\r\n"}) {
        // Works on a copy, so that src keeps its plain line feeds for the next way of ending
        // lines.
        const QByteArray bytes = QByteArray(src).replace("\n", end);
        QString error;
        ASSERT_TRUE(platform::writeFileAtomically(path, bytes, &error));
        // 0 stands for reading the bytes from memory. The other two are sizes for reading the file
        // in blocks, smaller than many a run of lines in it.
        for (size_t block : {size_t(0), size_t(16), size_t(61)}) {
            CadDocument d;
            bool read = false;
            if (block == 0) {
                read = readDxf(bytes, d, &error);
            } else {
                dxf_detail::setReadBlockSize(block);
                read = readDxfFile(path, d, &error);
                // Put back before the ASSERT below, which would leave the test on failure and let
                // later tests read in tiny blocks.
                dxf_detail::setReadBlockSize(blockSize);
            }
            ASSERT_TRUE(read) << error.toStdString();
            // Lengths 0 to 17 make 18 texts. The empty one counts too: an empty line must not be
            // swallowed with the line end beside it.
            ASSERT_EQ(d.CountEntities(), 18) << block;
            for (int len = 0; len <= 17; ++len) {
                const Entity& t = *d.entity(EntityId(len + 1));
                EXPECT_EQ(t.shape().text, QString(len, QChar('a' + len))) << len << " in blocks of " << block;
                EXPECT_EQ(t.v[0].x, len);
            }
        }
    }
}

// Vertices and attributes arrive one at a time in R12, so lists that grow as they are read would
// end with spare room. The capacities are checked to see that this is given back.
TEST(Dxf, PolylinesAndInsertsReadHoldTheRoomTheyNeedAndNoMore)
{
    // R12 polylines, with and without a width, and two inserts of one block
    // with three attribute values each
    QByteArray src = "  0\nSECTION\n  2\nBLOCKS\n  0\nBLOCK\n  8\n0\n  2\nP\n 70\n2\n 10\n0\n 20\n0\n"
                     "  0\nENDBLK\n  8\n0\n  0\nENDSEC\n  0\nSECTION\n  2\nENTITIES\n";
    for (const char* width : {"", " 40\n0.5\n 41\n0.5\n"}) {
        // Group 66 announces that vertices follow and 70 with 1 closes the polyline. The width
        // applies to the polyline as a whole.
        src += QByteArray("  0\nPOLYLINE\n  8\n0\n 66\n1\n 70\n1\n") + width;
        for (int v = 0; v < 5; ++v)
            src += QByteArray("  0\nVERTEX\n  8\n0\n 10\n") + QByteArray::number(v) + "\n 20\n" + QByteArray::number(v % 2) + "\n";
        src += "  0\nSEQEND\n  8\n0\n";
    }
    for (int i = 0; i < 2; ++i) {
        src += "  0\nINSERT\n  8\n0\n 66\n1\n  2\nP\n 10\n5\n 20\n6\n";
        // The values are "0" for the first insert and "1" for the second, so attributes that end
        // up at the wrong insert are noticed.
        for (const char* tag : {"POINT", "ELEV", "DESC"})
            src += QByteArray("  0\nATTRIB\n  8\n0\n 10\n5\n 20\n6\n 40\n1\n  1\n") + QByteArray::number(i) + "\n  2\n" + tag + "\n";
        src += "  0\nSEQEND\n  8\n0\n";
    }
    src += "  0\nENDSEC\n  0\nEOF\n";
    CadDocument d;
    QString error;
    ASSERT_TRUE(readDxf(src, d, &error)) << error.toStdString();
    ASSERT_EQ(d.CountEntities(), 4);
    const Entity& thin = *d.entity(1);
    // Without a width the polyline needs none of the extra fields, so the separate shape must not
    // have been made.
    EXPECT_FALSE(thin.hasShape());
    EXPECT_EQ(thin.v.size(), 5u);
    EXPECT_EQ(thin.v.capacity(), 5u);
    const Entity& wide = *d.entity(2);
    EXPECT_EQ(wide.shape().width, 0.5);
    EXPECT_EQ(wide.v.capacity(), 5u);
    // The one width is held for the whole polyline, and the vertices carry no widths of their own.
    EXPECT_EQ(wide.v.startWidth(3), 0);
    EXPECT_TRUE(wide.closed);
    const Entity& a = *d.entity(3);
    const Entity& b = *d.entity(4);
    ASSERT_EQ(a.attribs().size(), 3u);
    ASSERT_EQ(b.attribs().size(), 3u);
    EXPECT_EQ(b.attribs().capacity(), 3u);
    EXPECT_EQ(b.attribs()[1].tag(), QStringLiteral("ELEV"));
    EXPECT_EQ(b.attribs()[1].value, QStringLiteral("1"));
    // Equal tags would not be enough. Both inserts must point at the same string data, so that
    // many inserts of a block do not hold a copy of each tag.
    for (size_t k = 0; k < 3; ++k)
        EXPECT_TRUE(b.attribs()[k].tag().isSharedWith(a.attribs()[k].tag())) << k;
    EXPECT_EQ(b.shape().block, d.GetBlockByName(QStringLiteral("P")));
}

// Checks what the reader leaves unallocated: a line and a point fit into the entity record itself,
// while a circle needs a shape for its radius.
TEST(Dxf, LinesAndPointsReadHoldNothingBeyondTheirRecord)
{
    // the common entities of a big drawing: no vertex list of their own on
    // the heap, no fields of the kinds that have more
    const QByteArray src =
        "  0\nSECTION\n  2\nENTITIES\n  0\nLINE\n  8\n0\n 10\n1\n 20\n2\n 30\n3\n 11\n4\n 21\n5\n 31\n6\n"
        "  0\nPOINT\n  8\n0\n 10\n7\n 20\n8\n  0\nCIRCLE\n  8\n0\n 10\n0\n 20\n0\n 40\n2.5\n  0\nENDSEC\n  0\nEOF\n";
    CadDocument d;
    QString error;
    ASSERT_TRUE(readDxf(src, d, &error)) << error.toStdString();
    ASSERT_EQ(d.CountEntities(), 3);
    for (EntityId id : {1u, 2u}) {
        EXPECT_FALSE(d.entity(id)->hasShape()) << id;
        // A capacity equal to kInline means that the vertices stay in the room built into the list
        // and have not moved to the heap.
        EXPECT_EQ(d.entity(id)->v.capacity(), VertexList::kInline) << id;
        EXPECT_FALSE(d.entity(id)->extra) << id;
    }
    EXPECT_EQ(d.entity(1)->v[1], (Vertex{4, 5, 6}));
    EXPECT_EQ(d.entity(2)->shape().height, 2.5);   // the defaults, read through a const entity
    ASSERT_TRUE(d.entity(3)->hasShape());
    EXPECT_EQ(d.entity(3)->shape().radius, 2.5);
    // a copy has a shape of its own
    Entity copy = *d.entity(3);
    // Changing the copy must not reach the circle in the document, which a shape held in common by
    // both would do.
    copy.shape().radius = 4;
    EXPECT_EQ(d.entity(3)->shape().radius, 2.5);
}
