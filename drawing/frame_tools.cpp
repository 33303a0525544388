/*
 * Turns a constant table of modes into rows of the tool protocol, then replaces a few of them with
 * versions that have their own start, click or finish steps. A click step reads the entity under
 * the cursor or the picked point, writes the result into the tool state or one of three
 * program-wide records, and sets the prompt for the next click. The section pick-up runs over
 * several clicks: its start step must run first to reset the counter and the layer names, and its
 * last click calls a reader hook once the layers it needs are known. Dialogs and readers connect
 * through function hooks in the records, and an unset hook is skipped.
 */
#include "drawing/frame_tools.h"

#include "platform/cad/controller.h"
#include "platform/cad/document.h"
#include "platform/core/dialogs.h"

#include <cmath>

namespace drawing {

using platform::cad::CadController;
using platform::cad::CadDocument;
using platform::cad::Entity;
using platform::cad::EntityId;
using platform::cad::EntityType;

namespace {

const char* const kSelectPrompt =
    "Chọn vùng: chọn vùng từ góc dưới bên phải lên trên bên trái, để lấy các đối tượng...";
const char* const kLayerPrompt = "Kích chuột trái vào đối tượng để chọn lớp...";

// The prompt is UTF-8 text and becomes a QString at registration; a null one leaves the row's
// start prompt empty.
struct ModeRow {
    int mode;
    int command;
    const char* prompt;
};

// The modes, their commands and start prompts. A null prompt shows nothing.
const ModeRow kModeRows[] = {
    // terrain model editing
    {100, 201, nullptr}, {101, 201, "Thêm đường bề mặt..."}, {102, 201, "Sửa điểm bề mặt..."},
    {103, 201, "Xóa điểm bề mặt..."},
    {104, 502, "Chọn đối tượng xóa, chọn window từ góc dưới bên phải lên góc trên bên trái màn hình..."},
    {105, 209, "Tạo đường bao xây dựng bề mặt..."}, {106, 502, "Chọn đường bao tạo bề mặt..."},
    {1105, 209, "Tạo lỗ thủng trong đường bao, không xây dựng bề mặt..."},
    {1106, 502, "Chọn đường lỗ thủng phần trong không tạo bề mặt..."},
    {81, 501, kLayerPrompt}, {8000, 501, nullptr}, {5500, 501, "Chọn cạnh tam giác cần lật cạnh...h"},
    {2010, 201, "Chọn điểm đầu tiên của vùng chèn điểm..."}, {2020, 501, nullptr},
    // houses
    {107, 201, "Vẽ nhà qua hai điểm, chọn điểm...thứ 1"}, {108, 201, "Vẽ nhà qua ba điểm, chọn điểm...thứ 1"},
    {109, 201, "Vẽ nhà qua bốn điểm, chọn điểm...thứ 1"},
    // slopes
    {113, 501, "Chọn đường cần vẽ taluy..."}, {116, 201, "Chọn hướng vẽ taluy..."}, {114, 501, nullptr},
    // route set-up
    {200, 502, "Chọn tuyến, Chọn vùng bao các đối tượng..."}, {250, 501, nullptr},
    {201, 201, "Chọn điểm đầu tuyến..."}, {251, 501, nullptr},
    {202, 501, "Chọn đường thứ nhất đóng cong tròn..."}, {252, 501, "Chọn đường thứ nhất đóng cong tròn..."},
    {253, 501, "Chọn đường thứ nhất đóng cong tròn..."},
    {203, 501, "Chọn đường thứ nhất đóng cong chuyển tiếp..."}, {204, 201, "Thêm cọc trên tuyến..."},
    {2599, 201, "Chọn điểm đầu vẽ trắc ngang..."}, {8001, 501, nullptr},
    // profiles and sections
    {2013, 201, "Chọn điểm đầu vẽ trắc dọc, trắc ngang..."}, {2018, 201, "Chọn điểm đầu tuyến vẽ bình đồ..."},
    {550, 501, "Chọn một văn bản (text) tên cọc trắc ngang..."},
    {552, 501, "Chọn một văn bản (text) tên cọc trắc ngang..."},
    // point blocks and texts, by selection
    {20, 502, kSelectPrompt}, {21, 502, kSelectPrompt}, {22, 502, kSelectPrompt}, {23, 502, kSelectPrompt},
    {24, 502, kSelectPrompt}, {25, 502, kSelectPrompt}, {26, 502, kSelectPrompt}, {27, 502, kSelectPrompt},
    {50, 502, kSelectPrompt}, {52, 502, kSelectPrompt}, {54, 502, kSelectPrompt}, {56, 502, kSelectPrompt},
    {58, 502, kSelectPrompt}, {60, 502, kSelectPrompt}, {62, 502, kSelectPrompt}, {64, 502, kSelectPrompt},
    {66, 502, kSelectPrompt}, {68, 502, kSelectPrompt}, {70, 502, kSelectPrompt},
    {300, 502, "Chọn các đối tượng block điểm Softdesk, thay đổi chiều cao chữ..."},
    {301, 502, "Chọn các đối tượng block điểm Brelko, thay đổi chiều cao chữ..."},
    {302, 502, "Chọn các đối tượng block điểm tim tuyến, thay đổi chiều cao chữ..."},
    {303, 502, "Chọn các đối tượng block điểm khống chế, thay đổi chiều cao chữ..."},
    {304, 502, "Chọn các đối tượng block điểm đỉnh hoặc cọc GPMB -> xoay..."},
    {305, 502, "Chọn các đối tượng block điểm đỉnh hoặc cọc GPMB -> thay đổi tỷ lệ..."},
    {306, 501, "Chọn lớp từ các đối tượng -> thay đổi tỷ lệ..."},
    {307, 502, "Chọn các đối tượng Text, Mtext-> xoay..."},
    {308, 502, "Chọn các đối tượng Text, Mtext-> thay đổi chiều cao..."},
    // point blocks and texts, by clicked layer
    {51, 501, kLayerPrompt}, {53, 501, kLayerPrompt}, {55, 501, kLayerPrompt}, {57, 501, kLayerPrompt},
    {59, 501, kLayerPrompt}, {61, 501, kLayerPrompt}, {63, 501, kLayerPrompt}, {65, 501, kLayerPrompt},
    {67, 501, kLayerPrompt}, {69, 501, kLayerPrompt}, {71, 501, kLayerPrompt}, {73, 501, kLayerPrompt},
    {75, 501, kLayerPrompt}, {77, 501, kLayerPrompt}, {79, 501, kLayerPrompt}, {83, 501, kLayerPrompt},
    {85, 501, kLayerPrompt}, {87, 501, kLayerPrompt}, {89, 501, kLayerPrompt}, {90, 501, nullptr},
    {91, 501, nullptr},
    // selections handed to other modules
    {1054, 502, " Chọn các đổi tượng: Line, Pline (lấy cạnh); Text, Mtext, block (lấy tên điểm)"},
    {1055, 502, " Chọn các đổi tượng: Line, Pline (lấy cạnh); Text, Mtext, block (lấy tên điểm)"},
    {1056, 502, nullptr}, {1057, 502, nullptr}, {1058, 502, nullptr}, {1059, 502, nullptr}, {3057, 502, nullptr},
    {3500, 502,
     "Chọn đối tượng bản vẽ chuyển sang Google maps...[Chọn từ phía dưới bên phải lên phía trên bên trái]-> ấn "
     "chuột phải"},
    {3501, 502,
     "Chọn đối tượng bản vẽ chuyển sang tệp KML/KMZ...[Chọn từ phía dưới bên phải lên phía trên bên trái]-> ấn "
     "chuột phải"},
    // control-point cards and common points
    {5550, 501, "Chọn đối tượng block thuộc tính, điểm khống chế tọa độ..."},
    {5551, 201, "Kích chuột trái vào đối tượng để tạo vật chuẩn..."},
    {5552, 201, "Kích chuột trái chọn điểm đầu vẽ sơ họa mốc..."},
    {7000, 201, "Kích chuột trái lấy điểm song trùng thứ nhất, Hệ 1"}, {7001, 201, nullptr},
    // map sheets and tables
    // (the map sheet's picks tell the next pick in the prompt, where the cursor tip stood)
    {2109, 201, "Kích chuột trái, chọn điểm góc khung phía trên bên trái"},
    {2110, 201, "Kích chuột trái, chọn điểm tâm bản vẽ"}, {1001, 201, nullptr},
};

// The pick modes whose selection is cleared when they end.
bool clearsPick(int mode)
{
    // From 51 to 89 the table gives odd numbers to the clicked-layer modes and even ones to the
    // window selections, so the parity test takes 53 and leaves out 52. A new mode numbered in
    // this range has to keep to that split.
    return (mode >= 51 && mode <= 89 && mode % 2 == 1) || mode == 90 || mode == 91 || mode == 250 || mode == 8000
           || mode == 8001;
}

// Null when the cursor is over nothing or the document has no entity for the id, so callers test
// the result before using it.
const Entity* underCursor(const CadController& c)
{
    const EntityId id = c.GetEntityByCursor();
    return id ? c.document()->entity(id) : nullptr;
}

void notice(const QString& text)
{
    platform::Dialogs::current().ask(QStringLiteral("THÔNG BÁO"), text, platform::DialogButtons::Ok,
                                     platform::DialogIcon::Warning);
}

// Circles and open arcs share the type Arc and differ only in arcKind, so testing the type alone
// would mix them.
bool isFullCircle(const Entity& e) { return e.type == EntityType::Arc && e.shape().arcKind == platform::cad::ArcKind::Circle; }

// ---- map sheet corners ----

void sheetCorner(ToolContext& ctx)
{
    // X is north and Y east here, so X takes the drawing's y and Y its x. Click counts on from the
    // value it holds: 1 is the upper left corner, 2 the lower right. Later clicks change no
    // coordinate, but still show the closing prompt and call the hook.
    SheetPick& s = sheetPick();
    ++s.Click;
    if (s.Click == 1) {
        s.Xtop = ctx.p.y;
        s.Ytop = ctx.p.x;
        // The boxes show whole numbers, and rounding and truncation swap axes between the two
        // corners. A north of 1000.6 shows as 1001 for the top corner and as 1000 for the bottom
        // one, while the doubles keep the full value.
        s.EditXTL = std::llround(s.Xtop);
        s.EditYTL = (long long)std::trunc(s.Ytop);
    } else if (s.Click == 2) {
        s.Xbut = ctx.p.y;
        s.Ybut = ctx.p.x;
        s.EditXBR = (long long)std::trunc(s.Xbut);
        s.EditYBR = std::llround(s.Ybut);
    }
    ctx.prompt(s.Click == 1 ? QStringLiteral("Kích chuột trái, chọn điểm góc khung phía dưới bên phải")
                            : QStringLiteral("Kích chuột phải kết thúc lệnh"));
    if (s.changed)
        s.changed();
}

void sheetCentre(ToolContext& ctx)
{
    // Shares Click with the corner pick, but does not depend on its value: a further click simply
    // moves the centre.
    SheetPick& s = sheetPick();
    ++s.Click;
    s.Xc = ctx.p.y;
    s.Yc = ctx.p.x;
    ctx.prompt(QStringLiteral("Kích chuột phải kết thúc lệnh"));
    if (s.changed)
        s.changed();
}

// ---- reference letters ----

void referenceLetter(ToolContext& ctx)
{
    // The layer, text style and colour made current here stay current after the step. A blank
    // layer name leaves the current layer as it is.
    ReferenceLetters& r = referenceLetters();
    CadDocument& doc = ctx.doc;
    const QString layer = r.layer.trimmed();
    if (!layer.isEmpty()) {
        doc.AddLayer(layer);
        doc.SetCurLayerByName(layer);
    }
    if (doc.textStyleIndex(QStringLiteral("SVATCHUAN")) < 0)
        doc.AddTStyle(QStringLiteral("SVATCHUAN"), QStringLiteral("Arial"));
    doc.SetCurTStyleByName(QStringLiteral("SVATCHUAN"));
    doc.SetCurColor(256);
    // The test comes before drawing, so a count changed between two clicks takes effect at once.
    // With a count of 3 the codes run 65, 66, 67 (A, B, C); the next, 68, is above 64 + 3 and goes
    // back to 65.
    if (r.ReferenceLetterCode > 64 + r.ReferenceObjectCount)
        r.ReferenceLetterCode = 65;
    doc.AddText2(QString(QChar(r.ReferenceLetterCode)), ctx.p.x, ctx.p.y, ctx.p.z, 0, 2.5, 1, 0, 0);
    doc.AddCircle(ctx.p.x, ctx.p.y, ctx.p.z, 0.2);
    ++r.ReferenceLetterCode;
}

// ---- section pick-up ----

void pickFailed(const char* text, int step)
{
    const QString tail = step == 1 ? QStringLiteral(" Lỗi không bắt đúng đối tượng") : QStringLiteral(" Lỗi bắt đúng đối tượng");
    platform::Dialogs::current().ask(QStringLiteral("BRELKO2019"),
                                     QString::fromUtf8(text) + QLatin1Char(' ') + QLatin1Char('"') + tail + QLatin1Char('"'),
                                     platform::DialogButtons::Ok, platform::DialogIcon::Error);
}

void sectionStart(ToolContext& ctx, bool withProfile)
{
    // The step counter is raised before use, so 0 makes the next click step 1. Clearing the names
    // keeps layers of an earlier run out of one that is broken off midway. Without the profile,
    // the profile fields keep what they had.
    ctx.state.SectionPickStep = 0;
    SectionPick& s = sectionPick();
    for (QString* l : {&s.PickedStakeNameLayer, &s.PickedStationLayer, &s.PickedGroundLayer, &s.PickedCentreLineLayer,
                       &s.PickedSectionElevationLayer})
        l->clear();
    if (withProfile) {
        for (QString* l : {&s.PickedProfileNameLayer, &s.PickedProfileStationLayer, &s.PickedProfileElevationLayer,
                           &s.PickedCurveTextLayer})
            l->clear();
        // The starting value stays unless step 7 hits a text, so it marks a band top that was not
        // found.
        s.ProfileBandTop = -99999999999.0;
    }
}

void sectionStep(ToolContext& ctx, bool withProfile)
{
    SectionPick& s = sectionPick();
    // One click is one step, whether it caught something or not: a miss is reported and the
    // sequence still moves on. Only the check at the last step decides whether the reader runs.
    const int step = ++ctx.state.SectionPickStep;
    const QString layer = GetLayerUnderCursor(ctx.controller);
    // Stores the layer even when it is empty, which is how the final check learns of a miss. The
    // message comes before the prompt, so the next instruction is what stays on view.
    const auto take = [&](QString* into, const char* failText, const char* next) {
        *into = layer;
        if (layer.isEmpty())
            pickFailed(failText, step);
        ctx.prompt(QString::fromUtf8(next));
    };
    switch (step) {
    case 1:
        s.PickedStakeNameLetter = GetFirstLetterUnderCursor(ctx.controller);
        take(&s.PickedStakeNameLayer, "Không bắt đúng tên cọc trắc ngang",
             "Chọn một văn bản (text) lý trình cọc tim trắc ngang[Nếu không có, chọn lại tên cọc TN]...");
        return;
    case 2:
        // Drawings without a station text are allowed for: a miss falls back to the stake name's
        // layer without a message. The result is empty only when step 1 missed as well, and then
        // the final check fails.
        s.PickedStationLayer = layer.isEmpty() ? s.PickedStakeNameLayer : layer;
        s.PickedStationLetter = GetFirstLetterUnderCursor(ctx.controller);
        ctx.prompt(QStringLiteral("Chọn một đường thiên nhiên trắc ngang..."));
        return;
    case 3:
        take(&s.PickedGroundLayer, "Không bắt đúng đường độ cao thiên nhiên",
             "Chọn một đường thẳng đứng tại vị trí tim trắc ngang...");
        return;
    case 4:
        take(&s.PickedCentreLineLayer, "Không bắt đúng đường thẳng đứng tại tim",
             "Chọn một văn bản (text) độ cao trắc ngang...");
        return;
    case 5:
        if (!withProfile) {
            take(&s.PickedSectionElevationLayer, "Không bắt đúng text độ cao trắc ngang", "Kích chuột phải để kết thúc lệnh...");
            // The five layers must all be known, since the reader gets no arguments and would look
            // for its objects by these names. The two letters are not required.
            const bool all = !s.PickedStakeNameLayer.isEmpty() && !s.PickedStationLayer.isEmpty()
                             && !s.PickedGroundLayer.isEmpty() && !s.PickedCentreLineLayer.isEmpty()
                             && !s.PickedSectionElevationLayer.isEmpty();
            if (all && s.PickCrossSectionsFromDrawing)
                s.PickCrossSectionsFromDrawing();
            // Back to 0, so a further click begins again at step 1; the layer names stay for
            // whoever reads them.
            ctx.state.SectionPickStep = 0;
            return;
        }
        take(&s.PickedSectionElevationLayer, "Không bắt đúng text độ cao trắc ngang",
             "Chọn một văn bản (text) tên cọc trắc dọc...");
        return;
    case 6:
        take(&s.PickedProfileNameLayer, "Không bắt đúng text tên cọc trắc dọc",
             "Chọn một văn bản (text) lý trình/ cự ly dồn trắc dọc...");
        return;
    case 7: {
        // The band top lies 10 drawing units above the text's first point: a text at y = 250 gives
        // 260. Another kind of entity, or a text without points, leaves the value alone even
        // though its layer is still taken below.
        if (const Entity* e = underCursor(ctx.controller);
            e && (e->type == EntityType::Text || e->type == EntityType::MText) && !e->v.empty())
            s.ProfileBandTop = e->v.front().y + 10;
        take(&s.PickedProfileStationLayer, "Không bắt đúng text lý trình/ cự ly dồn trắc dọc",
             "Chọn một văn bản (text) độ cao điểm tim trắc dọc...");
        return;
    }
    case 8:
        take(&s.PickedProfileElevationLayer, "Không bắt đúng text độ cao điểm tim trắc dọc",
             "Chọn một văn bản (text) yếu tố đường cong trắc dọc...");
        return;
    default: {
        take(&s.PickedCurveTextLayer, "Không bắt đúng text yếu tố đường cong trắc dọc", "Kích chuột phải để kết thúc lệnh...");
        // The curve text layer is left out on purpose of the test: missing it brings a message,
        // but the reader still runs if the other eight layers were caught.
        const bool all = !s.PickedStakeNameLayer.isEmpty() && !s.PickedStationLayer.isEmpty()
                         && !s.PickedGroundLayer.isEmpty() && !s.PickedCentreLineLayer.isEmpty()
                         && !s.PickedSectionElevationLayer.isEmpty() && !s.PickedProfileNameLayer.isEmpty()
                         && !s.PickedProfileStationLayer.isEmpty() && !s.PickedProfileElevationLayer.isEmpty();
        if (all && s.PickProfileAndSectionsFromDrawing)
            s.PickProfileAndSectionsFromDrawing();
        ctx.state.SectionPickStep = 0;
        return;
    }
    }
}

} // namespace

// This record and the two below live from their first use to the end of the program, so picked
// values and hooks last from one tool run to the next.
SheetPick& sheetPick()
{
    static SheetPick s;
    return s;
}

ReferenceLetters& referenceLetters()
{
    static ReferenceLetters r;
    return r;
}

SectionPick& sectionPick()
{
    static SectionPick s;
    return s;
}

bool layerPick(ToolContext& ctx)
{
    // A miss overwrites the earlier name with an empty one, so an operation cannot run later on a
    // layer from a previous pick.
    ctx.state.PickedLayerName = GetLayerUnderCursor(ctx.controller);
    const bool caught = !ctx.state.PickedLayerName.isEmpty();
    ctx.prompt(caught ? QStringLiteral("Đã chọn Xong, kích chuột phải để thực hiện...")
                      : QStringLiteral("Chưa được đối tượng, kích chuột chọn lại..."));
    return caught;
}

ToolStep layerPickThen(ToolStep operation)
{
    // The operation is captured by value, because the returned step outlives this call. It runs
    // after PickedLayerName is set and can read the layer there; an empty operation gives a plain
    // pick.
    return [operation](ToolContext& ctx) {
        if (layerPick(ctx) && operation)
            operation(ctx);
    };
}

void registerFrameTools(ToolProtocol& protocol)
{
    // The table goes in first, as the code below fetches rows from the protocol and dereferences
    // them: a mode missing from the table would be a null access there.
    for (const ModeRow& r : kModeRows) {
        ToolMode m;
        m.mode = r.mode;
        m.command = r.command;
        if (r.prompt)
            m.startPrompt = QString::fromUtf8(r.prompt);
        m.keepsMarkers = r.mode == 2010;
        m.keepsSelection = r.mode == 3500;
        m.clearsPickSelection = clearsPick(r.mode);
        // The prompt is what marks a row as a layer pick, compared by text. Giving such a row
        // another prompt, as mode 306 has, also takes away this default click step.
        if (r.command == 501 && m.startPrompt == QString::fromUtf8(kLayerPrompt))
            m.click = layerPickThen({});
        protocol.registerMode(std::move(m));
    }
    // the chains: a pick, then the point input that follows on
    const auto chain = [&protocol](int mode, int next) {
        // Works on a copy of the registered row, so its command, prompt and flags survive the
        // second registration. The finish step only raises a flag; the mode to go on with is in
        // followOn.
        ToolMode m = *protocol.mode(mode);
        m.followOn = next;
        m.finish = [](ToolContext& ctx) { ctx.state.ToolChainPending = true; };
        protocol.registerMode(std::move(m));
    };
    // Slope drawing goes from its line (113) to the direction point (116); both ways of choosing a
    // route (200 and 250) go on to the route's first point (201).
    chain(113, 116);
    chain(200, 201);
    chain(250, 201);
    {
        // Snapping is set in the start step, so it is switched on when the mode begins, before its
        // first point is clicked.
        ToolMode m = *protocol.mode(201);
        m.start = [](ToolContext& ctx) {
            ctx.controller.SnapPutMode(2);
            ctx.controller.SnapPutOn(true);
        };
        protocol.registerMode(std::move(m));
    }
    protocol.setClick(2109, sheetCorner);
    protocol.setClick(2110, sheetCentre);
    protocol.setClick(5551, referenceLetter);
    {
        // Both modes share the same steps and differ only in the flag: false ends at the fifth
        // click, true goes on to the ninth. Start and click must get the same flag, or the fields
        // cleared would not match those filled.
        ToolMode m = *protocol.mode(550);
        m.start = [](ToolContext& ctx) { sectionStart(ctx, false); };
        m.click = [](ToolContext& ctx) { sectionStep(ctx, false); };
        protocol.registerMode(std::move(m));
        ToolMode p = *protocol.mode(552);
        p.start = [](ToolContext& ctx) { sectionStart(ctx, true); };
        p.click = [](ToolContext& ctx) { sectionStep(ctx, true); };
        protocol.registerMode(std::move(p));
    }
}

// ---- the entity under the cursor ----

QString GetLayerUnderCursor(const CadController& c)
{
    // An empty name means that nothing was hit, which the layer pick and the section steps treat
    // as a miss.
    const Entity* e = underCursor(c);
    return e ? c.document()->LayerGetName(e->layer) : QString();
}

QString GetTextUnderCursor(const CadController& c)
{
    const Entity* e = underCursor(c);
    if (!e || (e->type != EntityType::Text && e->type != EntityType::MText))
        return {};
    return c.document()->displayText(*e).trimmed();
}

QString GetFirstLetterUnderCursor(const CadController& c)
{
    // The text is trimmed before the cut, so " c12" gives "C" and not a blank. Anything but a text
    // gives an empty string.
    const QString t = GetTextUnderCursor(c).toUpper();
    return t.isEmpty() ? QString() : t.left(1);
}

QString GetBlockNameUnderCursor(const CadController& c)
{
    const Entity* e = underCursor(c);
    if (!e)
        return {};
    // Only a wrong kind of entity brings the message; a click on empty ground returns empty in
    // silence, as in the other checks below that show one.
    if (e->type != EntityType::Insert) {
        notice(QStringLiteral("Chọn đối tượng không phải là khối (Block)"));
        return {};
    }
    return c.document()->BlockGetName(e->shape().block);
}

QString GetAttribBlockNameUnderCursor(const CadController& c)
{
    const Entity* e = underCursor(c);
    // The block is looked up before it is named, so an insert whose definition is not in the
    // document also counts as no match.
    if (!e || e->type != EntityType::Insert || !c.document()->GetBlockByID(e->shape().block) || !e->hasAttribs())
        return {};
    return c.document()->BlockGetName(e->shape().block);
}

QString GetRouteEntityLayerUnderCursor(const CadController& c, EntityId* entity)
{
    const Entity* e = underCursor(c);
    if (!e)
        return {};
    // arcKind is read only after the type is known to be Arc. A full circle is refused because it
    // has no ends to join a route.
    const bool fits = e->type == EntityType::Line || e->type == EntityType::Polyline || e->type == EntityType::Insert
                      || (e->type == EntityType::Arc && e->shape().arcKind == platform::cad::ArcKind::Arc);
    if (!fits) {
        notice(QStringLiteral("Chọn đối tượng không phải các dạng đường(Line, Polyline), cung tròn và Insertblock"));
        return {};
    }
    // Written on success only and may be null, so a caller must set its variable beforehand or
    // test the returned name first.
    if (entity)
        *entity = e->id;
    return c.document()->LayerGetName(e->layer);
}

QString GetLineLayerUnderCursor(const CadController& c)
{
    const Entity* e = underCursor(c);
    if (!e)
        return {};
    // The reverse of the route check for round shapes: a full circle passes, an open arc does not,
    // and neither do inserts.
    if (e->type != EntityType::Line && e->type != EntityType::Polyline && !isFullCircle(*e)) {
        notice(QStringLiteral("Chọn đối tượng không phải các dạng đường(Line, Polyline), đường tròn"));
        return {};
    }
    return c.document()->LayerGetName(e->layer);
}

QString GetPolylineLayerUnderCursor(const CadController& c, EntityId* entity)
{
    const Entity* e = underCursor(c);
    if (!e)
        return {};
    if (e->type != EntityType::Polyline) {
        notice(QStringLiteral("Chọn đối tượng không phải các dạng đường(Polyline)"));
        return {};
    }
    // As in the route check, the id is left untouched on a refusal.
    if (entity)
        *entity = e->id;
    return c.document()->LayerGetName(e->layer);
}

} // namespace drawing
