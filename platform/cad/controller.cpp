#include "controller.h"

#include "platform/cad/geometry.h"
#include "platform/core/numtext.h"
#include "platform/core/progress.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace platform::cad {

// ---- viewport ----

Box CadViewport::visibleBox() const
{
    Box b;
    double x, y;
    toDrawing(0, 0, &x, &y);
    b.add(x, y);
    toDrawing(width, height, &x, &y);
    b.add(x, y);
    return b;
}

void CadViewport::zoomToBox(const Box& b, double margin)
{
    if (!b.valid())
        return;
    const double w = std::max(b.maxX - b.minX, 1e-9), h = std::max(b.maxY - b.minY, 1e-9);
    centerX = (b.minX + b.maxX) / 2;
    centerY = (b.minY + b.maxY) / 2;
    scale = std::min(width / (w * (1 + 2 * margin)), height / (h * (1 + 2 * margin)));
    if (!(scale > 0) || !std::isfinite(scale))
        scale = 1;
}

void CadViewport::zoomAbout(double factor, double x, double y)
{
    if (!(factor > 0))
        return;
    const double ns = std::clamp(scale * factor, 1e-12, 1e12);
    const double k = scale / ns;
    centerX = x + (centerX - x) * k;
    centerY = y + (centerY - y) * k;
    scale = ns;
}

// ---- controller ----

namespace {

constexpr double kPi = 3.14159265358979323846;

QString num3(double v) { return platform::formatFixed(v, 3); }

// Commands built here; every other number says so.
bool builtCommand(int c)
{
    static const int built[] = {102, 103, 104, 105, 106, 107, 108, 111, 112,
                                201, 205, 209, 212, 221, 222, 223, 224, 229, 230, 236, 245, 249,
                                301, 302, 306, 311, 312, 313, 314, 315, 316,
                                401, 402, 403, 404, 405, 406, 407, 408, 409, 410, 411,
                                501, 502, 508, 801, 901, 902, 952, 953, 955};
    return std::find(std::begin(built), std::end(built), c) != std::end(built);
}

int snapBitOf(int command)
{
    switch (command) {
    case 401: return SnapNode;
    case 402: return SnapEnd;
    case 403: return SnapMid;
    case 404: return SnapCenter;
    case 405: return SnapNearest;
    case 406: return SnapIntersection;
    case 407: return SnapPerpendicular;
    case 408: return SnapTangent;
    case 409: return SnapInsertion;
    default: return 0;
    }
}

bool isEditCommand(int c) { return c == 311 || (c >= 312 && c <= 316); }

} // namespace

CadController::CadController(CadDocument* doc, QObject* parent) : QObject(parent), doc_(doc)
{
    doc_->onChanged = [this] { Q_EMIT documentChanged(); };
}

bool CadController::isBuilt(int command) { return builtCommand(command); }

bool CadController::FileOpen(const QString& path, QString* error)
{
    finish();
    stopLoad_ = false;
    Q_EMIT OnLoadSave(0, 0, 0);
    const bool ok = doc_->FileOpen(path, error, [this](int percent) {
        Q_EMIT OnLoadSave(0, 1, percent);
        platform::pumpEvents();
        return !stopLoad_;
    });
    Q_EMIT OnLoadSave(0, 2, 100);
    if (ok) {
        viewStack_.clear();
        view_.zoomToBox(doc_->GetExtentRect());
        Q_EMIT viewChanged();
    }
    return ok;
}

bool CadController::FileSaveAs(const QString& path, QString* error, QString* writtenPath, QString* note)
{
    Q_EMIT OnLoadSave(1, 0, 0);
    const bool ok = doc_->FileSaveAs(path, error, writtenPath, note);
    Q_EMIT OnLoadSave(1, 2, 100);
    if (ok && note && !note->isEmpty())
        message(*note);
    return ok;
}

void CadController::FileNew()
{
    finish();
    doc_->FileNew();
    viewStack_.clear();
    view_ = CadViewport{view_.width, view_.height, 0, 0, 1};
    Q_EMIT viewChanged();
}

void CadController::message(const QString& text)
{
    history_.push_back(text);
    Q_EMIT commandMessage(text);
}

void CadController::setPrompt(const QString& text)
{
    prompt_ = text;
    Q_EMIT promptChanged(text);
}

void CadController::pushView()
{
    viewStack_.push_back(view_.state());
    if (viewStack_.size() > 50)
        viewStack_.erase(viewStack_.begin());
}

void CadController::zoomExtents()
{
    const Box b = doc_->GetExtentRect();
    if (!b.valid())
        return;
    pushView();
    view_.zoomToBox(b);
    Q_EMIT viewChanged();
}

void CadController::zoomBy(double factor)
{
    pushView();
    view_.zoomAbout(factor, view_.centerX, view_.centerY);
    Q_EMIT viewChanged();
}

void CadController::zoomPrevious()
{
    if (viewStack_.empty())
        return;
    view_.setState(viewStack_.back());
    viewStack_.pop_back();
    Q_EMIT viewChanged();
}

void CadController::zoomWindow(const Box& b)
{
    if (!b.valid() || b.maxX - b.minX <= 0 || b.maxY - b.minY <= 0)
        return;
    pushView();
    view_.zoomToBox(b, 0);
    Q_EMIT viewChanged();
}

void CadController::start(int command, int nSteps, const QString& firstPrompt)
{
    cmd_ = command;
    step_ = 0;
    pts_.clear();
    selecting_ = false;
    measureTotal_ = 0;
    Q_EMIT OnCmdStart(command, nSteps);
    if (!firstPrompt.isEmpty())
        setPrompt(firstPrompt);
}

void CadController::finish()
{
    if (cmd_ == 0)
        return;
    const int c = cmd_;
    cmd_ = 0;
    step_ = 0;
    pts_.clear();
    selecting_ = false;
    setPrompt(QString());
    Q_EMIT OnCmdFinish(c);
}

bool CadController::Execute(int command)
{
    if (!builtCommand(command)) {
        message(QStringLiteral("Lệnh %1 chưa có trong chương trình này.").arg(command));
        return false;
    }
    // commands that finish at once do not end the running one
    switch (command) {
    case 102: zoomExtents(); return true;
    case 103: zoomBy(2); return true;
    case 104: zoomBy(0.5); return true;
    case 105: zoomPrevious(); return true;
    case 108: {
        Box b;
        for (EntityId id : doc_->selection()) b.add(doc_->entityBox(id));
        if (b.valid()) { pushView(); view_.zoomToBox(b); Q_EMIT viewChanged(); }
        return true;
    }
    case 401: case 402: case 403: case 404: case 405: case 406: case 407: case 408: case 409:
        snapMode_ ^= snapBitOf(command);
        snapOn_ = snapMode_ != 0;
        message(QStringLiteral("Chế độ bắt điểm: %1").arg(snapMode_));
        return true;
    case 410:
        snapOn_ = false;
        message(QStringLiteral("Tắt bắt điểm."));
        return true;
    default:
        break;
    }
    finish();
    switch (command) {
    case 201: start(command, 0, QStringLiteral("Chọn điểm:")); break;
    case 501: start(command, 0, QStringLiteral("Chọn đối tượng:")); break;
    case 502: start(command, 0, QStringLiteral("Góc thứ nhất của cửa sổ chọn:")); break;
    case 209: start(command, 0, QStringLiteral("Điểm đầu của đường:")); break;
    case 205: start(command, 0, QStringLiteral("Điểm đầu:")); break;
    case 212: start(command, 2, QStringLiteral("Góc thứ nhất:")); break;
    case 221: case 222: start(command, 2, QStringLiteral("Tâm đường tròn:")); break;
    case 223: start(command, 2, QStringLiteral("Điểm đầu đường kính:")); break;
    case 224: case 229: start(command, 3, QStringLiteral("Điểm thứ nhất:")); break;
    case 230: start(command, 3, QStringLiteral("Điểm đầu cung:")); break;
    case 236: start(command, 3, QStringLiteral("Tâm cung:")); break;
    case 245: case 249: start(command, 1, QStringLiteral("Điểm chèn chữ:")); break;
    case 106: start(command, 2, QStringLiteral("Góc thứ nhất của cửa sổ phóng:")); break;
    case 107: start(command, 2, QStringLiteral("Điểm gốc (kéo lên phóng to, xuống thu nhỏ):")); break;
    case 111: start(command, 2, QStringLiteral("Điểm gốc dịch chuyển màn hình:")); break;
    case 112: start(command, 1, QStringLiteral("Điểm đặt giữa màn hình:")); break;
    case 952: start(command, 0, QStringLiteral("Điểm đầu đo khoảng cách:")); break;
    case 953: start(command, 0, QStringLiteral("Đỉnh thứ nhất của vùng đo diện tích:")); break;
    case 301:
        start(command, 0, {});
        if (!doc_->Undo()) message(QStringLiteral("Không còn gì để hoàn tác."));
        finish();
        break;
    case 302:
        start(command, 0, {});
        if (!doc_->Redo()) message(QStringLiteral("Không còn gì để làm lại."));
        finish();
        break;
    case 508: {
        start(command, 0, {});
        doc_->forEachEntity([&](const Entity& e) {
            if (e.layer == doc_->curLayer() && doc_->LayerGetVisible(e.layer)) doc_->SelectEntity(e.id);
        });
        message(QStringLiteral("Đã chọn %1 đối tượng.").arg(doc_->SelCount()));
        finish();
        break;
    }
    case 955: {
        start(command, 0, {});
        const Box b = doc_->GetExtentRect();
        message(QStringLiteral("Số đối tượng: %1; số lớp: %2; số khối: %3").arg(doc_->CountEntities())
                    .arg(doc_->layers().size()).arg(doc_->CountBlocks()));
        if (b.valid())
            message(QStringLiteral("Phạm vi: X %1 .. %2, Y %3 .. %4").arg(num3(b.minX), num3(b.maxX), num3(b.minY), num3(b.maxY)));
        finish();
        break;
    }
    case 306: case 411: case 801: case 901: case 902:
        start(command, 0, {});
        Q_EMIT dialogRequested(command);
        finish();
        break;
    default:
        if (isEditCommand(command)) {
            start(command, 0, {});
            if (doc_->SelCount() == 0) {
                selecting_ = true;
                setPrompt(QStringLiteral("Chọn đối tượng (chuột phải để kết thúc chọn):"));
            } else if (command == 311) {
                applyToSelection(command);
                finish();
            } else {
                setPrompt(command == 316 ? QStringLiteral("Điểm đầu của trục đối xứng:") : QStringLiteral("Điểm gốc:"));
            }
        }
        break;
    }
    return true;
}

Point3 CadController::snapped(double x, double y, double z) const
{
    Point3 p{x, y, z};
    if (snapOn_) {
        Point3 s;
        if (snapPoint(x, y, pickTolerance() * 2, &s))
            return s;
    }
    return p;
}

void CadController::lbDown(double x, double y, double z)
{
    cursor_ = {x, y, z};
    click(snapped(x, y, z));
}

void CadController::lbDownScreen(double px, double py)
{
    double x, y;
    view_.toDrawing(px, py, &x, &y);
    lbDown(x, y, 0);
}

void CadController::click(Point3 p)
{
    if (cmd_ == 0)
        return;
    const int c = cmd_;
    if (c == 201) {
        const EntityId id = doc_->AddPoint(p.x, p.y, p.z);
        Q_EMIT OnEntCreate(id);
    }
    if (c == 501) {
        picked_ = doc_->pick(p.x, p.y, pickTolerance());
        if (!picked_)
            picked_ = doc_->pick(cursor_.x, cursor_.y, pickTolerance());
        doc_->SelClear();
        if (picked_) doc_->SelectEntity(picked_);
    }
    ++step_;
    double x = p.x, y = p.y, z = p.z;
    Q_EMIT OnCmdLBDown(c, step_, &x, &y, &z);
    if (cmd_ != c)
        return;  // the handler ended it
    clickForCommand({x, y, z});
}

bool CadController::selectingFirst() const { return isEditCommand(cmd_) && selecting_; }

std::vector<EntityId> CadController::targets() const { return doc_->selection(); }

void CadController::applyToSelection(int c)
{
    const std::vector<EntityId> ids = targets();
    if (ids.empty())
        return;
    doc_->beginUndoGroup();
    const Point3 a = pts_.size() > 0 ? pts_[0] : Point3{};
    const Point3 b = pts_.size() > 1 ? pts_[1] : a;
    switch (c) {
    case 311:
        for (EntityId id : ids) doc_->EntityErase(id);
        message(QStringLiteral("Đã xóa %1 đối tượng.").arg(ids.size()));
        break;
    case 312:
        for (EntityId id : ids) Q_EMIT OnEntCreate(doc_->EntityCopy(id, b.x - a.x, b.y - a.y, 0));
        break;
    case 313:
        for (EntityId id : ids) doc_->EntityMove(id, b.x - a.x, b.y - a.y, 0);
        break;
    case 316:
        for (EntityId id : ids) {
            const EntityId copy = doc_->EntityCopy(id);
            doc_->EntityMirror(copy, a.x, a.y, b.x, b.y);
            Q_EMIT OnEntCreate(copy);
        }
        break;
    default:
        break;
    }
    doc_->endUndoGroup();
}

void CadController::clickForCommand(const Point3& p)
{
    const int c = cmd_;
    if (selectingFirst()) {
        const EntityId id = doc_->pick(p.x, p.y, pickTolerance());
        if (id) doc_->SelectEntity(id, true);
        setPrompt(QStringLiteral("Đã chọn %1 đối tượng; chọn tiếp hoặc chuột phải để tiếp tục:").arg(doc_->SelCount()));
        return;
    }
    pts_.push_back(p);
    const size_t n = pts_.size();
    switch (c) {
    case 201:
    case 501:
        break;
    case 502:
        if (n == 1) {
            setPrompt(QStringLiteral("Góc đối diện:"));
        } else {
            Box w;
            w.add(pts_[0].x, pts_[0].y);
            w.add(pts_[1].x, pts_[1].y);
            // right to left: whatever the window crosses
            const bool crossing = pts_[1].x < pts_[0].x;
            for (EntityId id : doc_->selectWindow(w, crossing)) doc_->SelectEntity(id, true);
            message(QStringLiteral("Đã chọn %1 đối tượng.").arg(doc_->SelCount()));
            pts_.clear();
            setPrompt(QStringLiteral("Góc thứ nhất của cửa sổ chọn (chuột phải để kết thúc):"));
        }
        break;
    case 209:
        setPrompt(QStringLiteral("Điểm tiếp theo (C: khép kín, chuột phải: kết thúc):"));
        break;
    case 205:
        if (n >= 2) {
            Q_EMIT OnEntCreate(doc_->AddLine(pts_[n - 2].x, pts_[n - 2].y, pts_[n - 2].z, p.x, p.y, p.z));
        }
        setPrompt(QStringLiteral("Điểm tiếp theo (chuột phải để kết thúc):"));
        break;
    case 212:
        if (n == 2) {
            const double w = std::fabs(pts_[1].x - pts_[0].x), h = std::fabs(pts_[1].y - pts_[0].y);
            if (w > 0 && h > 0)
                Q_EMIT OnEntCreate(doc_->AddRect((pts_[0].x + pts_[1].x) / 2, (pts_[0].y + pts_[1].y) / 2, pts_[0].z, w, h, 0));
            finish();
        } else {
            setPrompt(QStringLiteral("Góc đối diện:"));
        }
        break;
    case 221:
    case 222:
    case 223:
        if (n == 2) {
            double cx = pts_[0].x, cy = pts_[0].y;
            double r = std::hypot(pts_[1].x - cx, pts_[1].y - cy);
            if (c == 222) r /= 2;
            if (c == 223) { cx = (pts_[0].x + pts_[1].x) / 2; cy = (pts_[0].y + pts_[1].y) / 2; r /= 2; }
            if (r > 0) Q_EMIT OnEntCreate(doc_->AddCircle(cx, cy, pts_[0].z, r));
            finish();
        } else {
            setPrompt(c == 221 ? QStringLiteral("Bán kính (điểm hoặc số):")
                      : c == 222 ? QStringLiteral("Đường kính (điểm hoặc số):") : QStringLiteral("Điểm cuối đường kính:"));
        }
        break;
    case 224:
    case 229:
        if (n == 3) {
            double cx, cy, r;
            if (c == 224 && circleThrough(pts_[0].x, pts_[0].y, pts_[1].x, pts_[1].y, pts_[2].x, pts_[2].y, &cx, &cy, &r))
                Q_EMIT OnEntCreate(doc_->AddCircle(cx, cy, pts_[0].z, r));
            else if (c == 229) {
                const EntityId id = doc_->AddArc3P(pts_[0].x, pts_[0].y, pts_[1].x, pts_[1].y, pts_[2].x, pts_[2].y, pts_[0].z);
                if (id) Q_EMIT OnEntCreate(id);
                else message(QStringLiteral("Ba điểm thẳng hàng: không có cung tròn."));
            } else {
                message(QStringLiteral("Ba điểm thẳng hàng: không có đường tròn."));
            }
            finish();
        } else {
            setPrompt(n == 1 ? QStringLiteral("Điểm thứ hai:") : QStringLiteral("Điểm thứ ba:"));
        }
        break;
    case 230:
    case 236:
        if (n == 3) {
            const Point3 s = c == 230 ? pts_[0] : pts_[1];
            const Point3 ctr = c == 230 ? pts_[1] : pts_[0];
            const Point3 e = pts_[2];
            const double r = std::hypot(s.x - ctr.x, s.y - ctr.y);
            const double a0 = std::atan2(s.y - ctr.y, s.x - ctr.x) * 180 / kPi;
            double a1 = std::atan2(e.y - ctr.y, e.x - ctr.x) * 180 / kPi;
            double sweep = a1 - a0;
            while (sweep <= 0) sweep += 360;
            if (r > 0) Q_EMIT OnEntCreate(doc_->AddArc(ctr.x, ctr.y, ctr.z, r, a0, sweep));
            finish();
        } else {
            setPrompt(n == 1 ? (c == 230 ? QStringLiteral("Tâm cung:") : QStringLiteral("Điểm đầu cung:"))
                             : QStringLiteral("Điểm cuối cung:"));
        }
        break;
    case 245:
    case 249:
        setPrompt(QStringLiteral("Nội dung chữ (Enter để ghi):"));
        break;
    case 106:
        if (n == 2) {
            Box b;
            b.add(pts_[0].x, pts_[0].y);
            b.add(pts_[1].x, pts_[1].y);
            zoomWindow(b);
            finish();
        } else {
            setPrompt(QStringLiteral("Góc đối diện:"));
        }
        break;
    case 107:
        if (n == 2) {
            // upwards zooms in: one view height doubles the scale
            const double dy = (pts_[1].y - pts_[0].y) * view_.scale / std::max(1, view_.height);
            pushView();
            view_.zoomAbout(std::pow(2.0, dy * 2), pts_[0].x, pts_[0].y);
            Q_EMIT viewChanged();
            finish();
        } else {
            setPrompt(QStringLiteral("Điểm thứ hai:"));
        }
        break;
    case 111:
        if (n == 2) {
            pushView();
            view_.panBy(pts_[1].x - pts_[0].x, pts_[1].y - pts_[0].y);
            Q_EMIT viewChanged();
            finish();
        } else {
            setPrompt(QStringLiteral("Điểm đến:"));
        }
        break;
    case 112:
        pushView();
        view_.centerX = p.x;
        view_.centerY = p.y;
        Q_EMIT viewChanged();
        finish();
        break;
    case 952:
        if (n >= 2) {
            const double d = std::hypot(p.x - pts_[n - 2].x, p.y - pts_[n - 2].y);
            measureTotal_ += d;
            const double dz = p.z - pts_[n - 2].z;
            message(QStringLiteral("Khoảng cách = %1; chênh cao = %2; cộng dồn = %3").arg(num3(d), num3(dz), num3(measureTotal_)));
        }
        setPrompt(QStringLiteral("Điểm tiếp theo (chuột phải để kết thúc):"));
        break;
    case 953:
        setPrompt(QStringLiteral("Đỉnh tiếp theo (chuột phải để tính):"));
        break;
    case 312:
    case 313:
        if (n == 1) {
            setPrompt(QStringLiteral("Điểm đến:"));
        } else {
            applyToSelection(c);
            if (c == 313) {
                finish();
            } else {
                pts_.erase(pts_.begin() + 1);  // more copies from the same base
                setPrompt(QStringLiteral("Điểm đến tiếp theo (chuột phải để kết thúc):"));
            }
        }
        break;
    case 314:
    case 315:
        if (n == 1) {
            setPrompt(c == 314 ? QStringLiteral("Góc quay (điểm hoặc số độ):") : QStringLiteral("Hệ số tỷ lệ (điểm hoặc số):"));
        } else {
            const std::vector<EntityId> ids = targets();
            doc_->beginUndoGroup();
            if (c == 314) {
                const double a = std::atan2(pts_[1].y - pts_[0].y, pts_[1].x - pts_[0].x) * 180 / kPi;
                for (EntityId id : ids) doc_->EntityRotate(id, pts_[0].x, pts_[0].y, a);
            } else {
                const double k = std::hypot(pts_[1].x - pts_[0].x, pts_[1].y - pts_[0].y);
                if (k > 0) for (EntityId id : ids) doc_->EntityScale(id, pts_[0].x, pts_[0].y, k);
            }
            doc_->endUndoGroup();
            finish();
        }
        break;
    case 316:
        if (n == 1) {
            setPrompt(QStringLiteral("Điểm thứ hai của trục đối xứng:"));
        } else {
            applyToSelection(c);
            finish();
        }
        break;
    default:
        break;
    }
}

void CadController::finishCommandWork()
{
    const size_t n = pts_.size();
    switch (cmd_) {
    case 209:
        if (n >= 2) {
            doc_->ClearVertices();
            for (const Point3& p : pts_) doc_->AddVertex(p.x, p.y, p.z);
            Q_EMIT OnEntCreate(doc_->AddPolyline(0, false));
        }
        break;
    case 953:
        if (n >= 3) {
            Entity e;
            e.type = EntityType::Polyline;
            e.closed = true;
            for (const Point3& p : pts_) e.v.push_back({p.x, p.y, p.z, 0, 0, 0});
            e.closed = true;
            message(QStringLiteral("Diện tích = %1; chu vi = %2").arg(num3(polylineArea(e)), num3(polylineLength(e))));
        } else if (n == 0 && doc_->SelCount() == 1) {
            const Entity* e = doc_->entity(doc_->selection().front());
            if (e && (e->type == EntityType::Polyline || e->type == EntityType::Rectangle))
                message(QStringLiteral("Diện tích = %1; chu vi = %2").arg(num3(polylineArea(*e)), num3(polylineLength(*e))));
        }
        break;
    default:
        break;
    }
}

void CadController::rbDown()
{
    if (cmd_ == 0)
        return;
    if (selectingFirst()) {
        selecting_ = false;
        if (doc_->SelCount() == 0) {
            message(QStringLiteral("Chưa chọn đối tượng nào."));
            finish();
            return;
        }
        if (cmd_ == 311) {
            applyToSelection(311);
            finish();
            return;
        }
        setPrompt(cmd_ == 316 ? QStringLiteral("Điểm đầu của trục đối xứng:") : QStringLiteral("Điểm gốc:"));
        return;
    }
    finishCommandWork();
    finish();
}

void CadController::escape()
{
    if (cmd_ == 0) {
        doc_->SelClear();
        return;
    }
    if (cmd_ == 209) {
        finishCommandWork();  // the vertices clicked are kept as a polyline
    }
    finish();
}

void CadController::mouseMoveDrawing(double x, double y, int button, int flags)
{
    cursor_ = {x, y, 0};
    Point3 s;
    int kind = 0;
    snapMarker_ = snapOn_ && cmd_ != 0 && snapPoint(x, y, pickTolerance() * 2, &s, &kind);
    if (snapMarker_) { snapAt_ = s; snapKind_ = kind; }
    double px, py;
    view_.toScreen(x, y, &px, &py);
    Q_EMIT OnMouseMove(button, flags, int(std::lround(px)), int(std::lround(py)), x, y, 0);
}

void CadController::mouseMoveScreen(double px, double py, int button, int flags)
{
    double x, y;
    view_.toDrawing(px, py, &x, &y);
    mouseMoveDrawing(x, y, button, flags);
}

EntityId CadController::GetEntityByCursor() const { return doc_->pick(cursor_.x, cursor_.y, pickTolerance()); }

void CadController::enterText(const QString& rawLine)
{
    const QString line = rawLine.trimmed();
    if (cmd_ == 0) {
        bool ok = false;
        const int n = line.toInt(&ok);
        if (ok) Execute(n);
        else if (!line.isEmpty()) message(QStringLiteral("Không hiểu lệnh \"%1\".").arg(line));
        return;
    }
    if ((cmd_ == 245 || cmd_ == 249) && pts_.size() == 1) {
        if (!rawLine.isEmpty()) {
            const Point3 p = pts_[0];
            const EntityId id = cmd_ == 245 ? doc_->AddText2(rawLine, p.x, p.y, p.z, 0, textHeight_, 1, 0, 0)
                                            : doc_->AddMText(rawLine, p.x, p.y, p.z, textHeight_);
            Q_EMIT OnEntCreate(id);
        }
        finish();
        return;
    }
    if (line.isEmpty()) {
        rbDown();
        return;
    }
    if (cmd_ == 209 && line.compare(QLatin1String("C"), Qt::CaseInsensitive) == 0) {
        if (pts_.size() >= 3) {
            doc_->ClearVertices();
            for (const Point3& p : pts_) doc_->AddVertex(p.x, p.y, p.z);
            Q_EMIT OnEntCreate(doc_->AddPolyline(0, true));
        }
        pts_.clear();
        finish();
        return;
    }
    // a point "x,y[,z]"
    const QStringList parts = line.split(QLatin1Char(','));
    if (parts.size() >= 2 && parts.size() <= 3) {
        bool okx = false, oky = false, okz = true;
        const double x = platform::parseDouble(parts[0].trimmed(), &okx);
        const double y = platform::parseDouble(parts[1].trimmed(), &oky);
        const double z = parts.size() == 3 ? platform::parseDouble(parts[2].trimmed(), &okz) : 0;
        if (okx && oky && okz) {
            cursor_ = {x, y, z};
            click({x, y, z});
            return;
        }
    }
    bool ok = false;
    const double v = platform::parseDouble(line, &ok);
    if (!ok) {
        message(QStringLiteral("Giá trị không hợp lệ: \"%1\".").arg(line));
        return;
    }
    // a number for the step that waits for one: it stands for a second point
    if (pts_.size() == 1) {
        const Point3 a = pts_[0];
        Point3 b = a;
        switch (cmd_) {
        case 221: b.x += v; break;
        case 222: b.x += v; break;
        case 314: b.x += std::cos(v * kPi / 180); b.y += std::sin(v * kPi / 180); break;
        case 315: b.x += v; break;
        default:
            message(QStringLiteral("Bước này chờ một điểm."));
            return;
        }
        if (!(v > 0) && cmd_ != 314) {
            message(QStringLiteral("Giá trị phải lớn hơn 0."));
            return;
        }
        ++step_;
        double x = b.x, y = b.y, z = b.z;
        Q_EMIT OnCmdLBDown(cmd_, step_, &x, &y, &z);
        clickForCommand({x, y, z});
        return;
    }
    message(QStringLiteral("Bước này chờ một điểm."));
}

// ---- object snaps ----

bool CadController::snapPoint(double x, double y, double tol, Point3* out, int* kindOut) const
{
    if (snapMode_ == 0)
        return false;
    Box w;
    w.add(x - tol, y - tol);
    w.add(x + tol, y + tol);
    double best = tol;
    bool found = false;
    auto consider = [&](double px, double py, double pz, int kind) {
        if (!(snapMode_ & kind))
            return;
        const double d = std::hypot(px - x, py - y);
        if (d <= best) {
            best = d;
            *out = {px, py, pz};
            if (kindOut) *kindOut = kind;
            found = true;
        }
    };
    // nearest only stands when no exact snap is near
    double nearestD = tol;
    bool nearestFound = false;
    Point3 nearest;
    auto nearestAt = [&](double px, double py, double pz) {
        if (!(snapMode_ & SnapNearest))
            return;
        const double d = std::hypot(px - x, py - y);
        if (d <= nearestD) {
            nearestD = d;
            nearest = {px, py, pz};
            nearestFound = true;
        }
    };
    std::vector<EntityId> near;
    doc_->queryBox(w, [&](EntityId id) {
        if (near.size() < 200) near.push_back(id);
    });
    const bool haveLast = !pts_.empty();
    const Point3 last = haveLast ? pts_.back() : Point3{};
    std::vector<std::array<double, 4>> segs;  // for intersections
    for (EntityId id : near) {
        const Entity& e = *doc_->entity(id);
        if (!doc_->LayerGetVisible(e.layer))
            continue;
        switch (e.type) {
        case EntityType::Point:
            consider(e.v[0].x, e.v[0].y, e.v[0].z, SnapNode);
            break;
        case EntityType::Line:
        case EntityType::Polyline:
        case EntityType::Rectangle: {
            const size_t n = e.v.size();
            for (size_t i = 0; i < n; ++i)
                consider(e.v[i].x, e.v[i].y, e.v[i].z, SnapEnd);
            const size_t segsN = e.closed ? n : (n ? n - 1 : 0);
            for (size_t i = 0; i < segsN; ++i) {
                const Vertex& a = e.v[i];
                const Vertex& b = e.v[(i + 1) % n];
                if (a.bulge == 0) {
                    consider((a.x + b.x) / 2, (a.y + b.y) / 2, (a.z + b.z) / 2, SnapMid);
                    segs.push_back({a.x, a.y, b.x, b.y});
                    if (haveLast) {
                        const double dx = b.x - a.x, dy = b.y - a.y, L = dx * dx + dy * dy;
                        if (L > 0) {
                            const double t = ((last.x - a.x) * dx + (last.y - a.y) * dy) / L;
                            if (t >= 0 && t <= 1)
                                consider(a.x + t * dx, a.y + t * dy, a.z + t * (b.z - a.z), SnapPerpendicular);
                        }
                    }
                    // nearest: foot of the cursor on the segment, height along it
                    const double dx = b.x - a.x, dy = b.y - a.y, L = dx * dx + dy * dy;
                    double t = L > 0 ? ((x - a.x) * dx + (y - a.y) * dy) / L : 0;
                    t = std::clamp(t, 0.0, 1.0);
                    nearestAt(a.x + t * dx, a.y + t * dy, a.z + t * (b.z - a.z));
                }
            }
            break;
        }
        case EntityType::Arc: {
            const Vertex& c = e.v[0];
            consider(c.x, c.y, c.z, SnapCenter);
            if (e.arcKind == ArcKind::Arc) {
                const double a0 = e.startAngle * kPi / 180, a1 = (e.startAngle + e.sweep) * kPi / 180, am = (a0 + a1) / 2;
                consider(c.x + e.radius * std::cos(a0), c.y + e.radius * std::sin(a0), c.z, SnapEnd);
                consider(c.x + e.radius * std::cos(a1), c.y + e.radius * std::sin(a1), c.z, SnapEnd);
                consider(c.x + e.radius * std::cos(am), c.y + e.radius * std::sin(am), c.z, SnapMid);
            }
            if (haveLast && e.arcKind != ArcKind::Ellipse) {
                const double dx = last.x - c.x, dy = last.y - c.y, d = std::hypot(dx, dy);
                if (d > e.radius) {
                    const double base = std::atan2(dy, dx), off = std::acos(e.radius / d);
                    for (double s : {-1.0, 1.0})
                        consider(c.x + e.radius * std::cos(base + s * off), c.y + e.radius * std::sin(base + s * off), c.z, SnapTangent);
                }
            }
            if (e.arcKind != ArcKind::Ellipse) {
                const double d = std::hypot(x - c.x, y - c.y);
                if (d > 0)
                    nearestAt(c.x + (x - c.x) * e.radius / d, c.y + (y - c.y) * e.radius / d, c.z);
            }
            break;
        }
        case EntityType::Insert:
        case EntityType::Text:
        case EntityType::MText:
            if (!e.v.empty())
                consider(e.v[0].x, e.v[0].y, e.v[0].z, SnapInsertion);
            break;
        default:
            break;
        }
    }
    if (snapMode_ & SnapIntersection) {
        for (size_t i = 0; i < segs.size() && i < 100; ++i)
            for (size_t j = i + 1; j < segs.size() && j < 100; ++j) {
                const auto& s = segs[i];
                const auto& t = segs[j];
                const double d1x = s[2] - s[0], d1y = s[3] - s[1], d2x = t[2] - t[0], d2y = t[3] - t[1];
                const double den = d1x * d2y - d1y * d2x;
                if (std::fabs(den) < 1e-15)
                    continue;
                const double u = ((t[0] - s[0]) * d2y - (t[1] - s[1]) * d2x) / den;
                const double v = ((t[0] - s[0]) * d1y - (t[1] - s[1]) * d1x) / den;
                if (u >= 0 && u <= 1 && v >= 0 && v <= 1)
                    consider(s[0] + u * d1x, s[1] + u * d1y, 0, SnapIntersection);
            }
    }
    if (!found && nearestFound) {
        *out = nearest;
        if (kindOut) *kindOut = SnapNearest;
        return true;
    }
    return found;
}

} // namespace platform::cad
