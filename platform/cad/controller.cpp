/*
 * Runs the drawing window's commands and keeps its view. Execute() makes a command from the table
 * and either runs it at once or makes it the active one, which clicks, typed lines, right clicks
 * and Escape then reach until finish(). Mouse clicks are snapped first, while typed coordinates go
 * in as they are. Signals are sent in the middle of these steps and their handlers may end or
 * replace the command, so callers hold their own shared pointer and compare it with the active
 * one. Projections and paper pages are shown through a second document, and changing to one clears
 * the view history.
 */
#include "controller.h"

#include "platform/cad/command.h"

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
    // Two opposite window corners are enough, since the box sorts its limits whichever way y runs
    // on the screen.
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
    // The floor keeps a single point or a level line from dividing by zero.
    const double w = std::max(b.maxX - b.minX, 1e-9), h = std::max(b.maxY - b.minY, 1e-9);
    centerX = (b.minX + b.maxX) / 2;
    centerY = (b.minY + b.maxY) / 2;
    // The smaller ratio lets the whole box fit. The margin is added on both sides: a 100 by 50 box
    // with margin 0.05 in a 1100 by 660 window gives min(1100/110, 660/55) = min(10, 12) = 10.
    scale = std::min(width / (w * (1 + 2 * margin)), height / (h * (1 + 2 * margin)));
    // A window without size gives scale 0, which would break later divisions. The negated test
    // catches NaN as well.
    if (!(scale > 0) || !std::isfinite(scale))
        scale = 1;
}

void CadViewport::zoomAbout(double factor, double x, double y)
{
    if (!(factor > 0))
        return;
    const double ns = std::clamp(scale * factor, 1e-12, 1e12);
    // Taken from the clamped scale, so at a limit k is 1 and the centre stays put. Otherwise (x,
    // y) keeps its place on the screen: with the centre at 0, x = 10, scale 1 and factor 2, the
    // centre moves to 10 - 10*0.5 = 5, and x is still 10 pixels from it.
    const double k = scale / ns;
    centerX = x + (centerX - x) * k;
    centerY = y + (centerY - y) * k;
    scale = ns;
}

// ---- controller ----

namespace {
constexpr double kPi = 3.14159265358979323846;
} // namespace

CadController::CadController(CadDocument* doc, QObject* parent) : QObject(parent), doc_(doc)
{
    doc_->onChanged = [this] { Q_EMIT documentChanged(); };
}

CadController::~CadController() = default;

bool CadController::isBuilt(int command) { return commandTable().contains(command); }

bool CadController::FileOpen(const QString& path, QString* error)
{
    // The active command may hold points and ids of the old drawing, so it ends before loading
    // starts.
    finish();
    stopLoad_ = false;
    Q_EMIT OnLoadSave(0, 0, 0);
    // The second argument of OnLoadSave is 0 at the start, 1 during progress and 2 at the end; the
    // first is 0 for opening and 1 for saving. Pumping events here lets a stop request arrive
    // while loading, and the return value passes it to the loader.
    const bool ok = doc_->FileOpen(path, error, [this](int percent) {
        Q_EMIT OnLoadSave(0, 1, percent);
        platform::pumpEvents();
        return !stopLoad_;
    });
    // Sent after a failure too, so a progress display can close.
    Q_EMIT OnLoadSave(0, 2, 100);
    if (ok) {
        // The projection, page and stored views belong to the previous drawing. When opening fails
        // they are left as they were.
        projected_.reset();
        projection_ = {};
        shownPage_ = -1;
        viewStack_.clear();
        view_.zoomToBox(doc_->GetExtentRect());
        Q_EMIT viewChanged();
    }
    return ok;
}

bool CadController::FileSaveAs(const QString& path, QString* error, QString* writtenPath, QString* note,
                               std::optional<DxfVersion> version)
{
    Q_EMIT OnLoadSave(1, 0, 0);
    const bool ok = doc_->FileSaveAs(path, error, writtenPath, note, version);
    Q_EMIT OnLoadSave(1, 2, 100);
    // The caller may pass no note; a note is shown only when saving worked.
    if (ok && note && !note->isEmpty())
        message(*note);
    return ok;
}

void CadController::FileNew()
{
    finish();
    projected_.reset();
    projection_ = {};
    shownPage_ = -1;
    doc_->FileNew();
    viewStack_.clear();
    // Keeps the window's pixel size and sets the centre to the origin at scale 1, since an empty
    // drawing has nothing to fit.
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

// Must be called before the view changes. The history holds 50 views; one more drops the oldest.
void CadController::pushView()
{
    viewStack_.push_back(view_.state());
    if (viewStack_.size() > 50)
        viewStack_.erase(viewStack_.begin());
}

void CadController::zoomExtents()
{
    // Uses the document on show, so in a projection or on a page the fit is to that picture and
    // not to the model.
    const Box b = shownDocument().GetExtentRect();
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
    // The view being left is not stored, so repeated calls walk further back and there is no way
    // forward again.
    view_.setState(viewStack_.back());
    viewStack_.pop_back();
    Q_EMIT viewChanged();
}

void CadController::zoomWindow(const Box& b)
{
    // Two clicks on the same spot or along one level line give no area; the view and its history
    // then stay unchanged.
    if (!b.valid() || b.maxX - b.minX <= 0 || b.maxY - b.minY <= 0)
        return;
    pushView();
    view_.zoomToBox(b, 0);
    Q_EMIT viewChanged();
}

void CadController::begin(std::shared_ptr<CadCommand> command)
{
    // Set before the signals go out, so their handlers already see the new command. started()
    // comes after the first prompt and may therefore replace it.
    active_ = command;
    cmd_ = command->number();
    step_ = 0;
    pts_.clear();
    Q_EMIT OnCmdStart(cmd_, command->steps());
    const QString first = command->firstPrompt();
    if (!first.isEmpty())
        setPrompt(first);
    // A handler of the signals above may have ended or replaced this command; then it must not
    // start.
    if (active_ == command)
        command->started();
}

void CadController::finish()
{
    if (!active_)
        return;
    // The number is kept for OnCmdFinish, as the state is cleared before the signals. A handler
    // that starts another command there does not have it wiped afterwards. Without an active
    // command this method does nothing, so it can be called freely.
    const int c = cmd_;
    active_.reset();  // whoever is feeding the command holds a copy until it returns
    cmd_ = 0;
    step_ = 0;
    pts_.clear();
    setPrompt(QString());
    Q_EMIT OnCmdFinish(c);
}

// Returns true when the command was started, not when it has done its work. Refusals come before
// finish(), so an unknown or refused number leaves the running command alone.
bool CadController::Execute(int command)
{
    std::unique_ptr<CadCommand> made = commandTable().make(command);
    if (!made) {
        message(QStringLiteral("Lệnh %1 chưa có trong chương trình này.").arg(command));
        return false;
    }
    // in a 3D view only the view commands and what only reads the drawing run
    const bool readsOnly = (command >= 100 && command < 200) || command == CmdLayers || command == CmdPrint ||
                           command == CmdPrintPreview || command == CmdMakeRasterize || command == CmdDrawingFacts;
    // The projection commands 130 to 139 fall in the permitted range 100 to 199, which is how the
    // user gets back from a 3D view.
    if (in3d() && !readsOnly) {
        message(shownPage_ >= 0
                    ? QStringLiteral("Lệnh %1 chỉ dùng trong không gian mô hình: chọn \"Mô hình\" trong \"Chọn trang in\" "
                                     "(hoặc bấm \"Xem từ đỉnh\") để về bản vẽ rồi vẽ, sửa.").arg(command)
                    : QStringLiteral("Lệnh %1 chỉ dùng trong mặt bằng: bấm \"Xem từ đỉnh\" để về mặt bằng rồi vẽ, sửa.").arg(command));
        return false;
    }
    made->attach(this);
    // commands that finish at once do not end the running one
    if (made->instant()) {
        made->started();
        return true;
    }
    finish();
    begin(std::move(made));
    return true;
}

Point3 CadController::snapped(double x, double y, double z) const
{
    Point3 p{x, y, z};
    if (snapOn_) {
        Point3 s;
        // The snapped point brings its own z, which replaces the one passed in.
        if (snapPoint(x, y, pickTolerance() * 2, &s))
            return s;
    }
    return p;
}

void CadController::lbDown(double x, double y, double z)
{
    // The cursor keeps the unsnapped position; the snapped one goes to the command.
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
    // This copy keeps the command alive if it calls finish() while handling the click.
    const std::shared_ptr<CadCommand> command = active_;
    if (!command)
        return;
    command->pressed(p);
    feed(command, p);
}

void CadController::feed(const std::shared_ptr<CadCommand>& command, const Point3& p)
{
    // Steps count from 1. Handlers get pointers to the coordinates and may change them; the
    // changed point is what the command receives and what later @ input is measured from.
    ++step_;
    double x = p.x, y = p.y, z = p.z;
    Q_EMIT OnCmdLBDown(command->number(), step_, &x, &y, &z);
    last_ = {x, y, z};
    hasLast_ = true;
    if (active_ != command)
        return;  // the handler ended it
    command->clicked({x, y, z});
}

void CadController::rbDown()
{
    if (const std::shared_ptr<CadCommand> command = active_)
        command->rightClicked();
}

void CadController::escape()
{
    const std::shared_ptr<CadCommand> command = active_;
    if (!command) {
        doc_->SelClear();
        return;
    }
    command->escaped();
}

void CadController::mouseMoveDrawing(double x, double y, int button, int flags)
{
    cursor_ = {x, y, 0};
    Point3 s;
    int kind = 0;
    // Uses the same doubled tolerance as snapped(), so the marker shows where a click at this
    // position would land. snapAt_ and snapKind_ are current only while snapMarker_ is true.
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

// With no active command the line is a command number or name. Otherwise the command sees it
// first, and what it declines is tried as an empty line, a point, a number or command name, in
// that order.
void CadController::enterText(const QString& rawLine)
{
    const QString line = rawLine.trimmed();
    const std::shared_ptr<CadCommand> command = active_;
    if (!command) {
        if (line.isEmpty()) {
            // Enter on an empty line runs the last typed command again
            if (lastTyped_ != 0)
                Execute(lastTyped_);
            return;
        }
        bool ok = false;
        int n = line.toInt(&ok);
        if (!ok)
            n = commandByName(line);
        if (n == kCommandNotBuilt)
            message(QStringLiteral("Lệnh %1 chưa có trong chương trình này.").arg(line.toUpper()));
        else if (n == CmdNone)
            message(QStringLiteral("Không hiểu lệnh \"%1\".").arg(line));
        else if (Execute(n))
            lastTyped_ = n;
        return;
    }
    if (command->typed(rawLine, line))
        return;
    // Enter on an empty line counts as a right click.
    if (line.isEmpty()) {
        rbDown();
        return;
    }
    Point3 typed;
    // 1 is a point, -1 a point already refused with a message, and 0 something else, which is
    // tried further below.
    if (const int kind = typedPoint(line, &typed)) {
        if (kind > 0) {
            cursor_ = typed;
            click(typed);
        }
        return;
    }
    bool ok = false;
    const double v = platform::parseDouble(line, &ok);
    // Numbers win over names: while a command runs, "10" is a value and not command 10.
    if (!ok && commandByName(line) > 0) {
        // another command's name ends this one and starts that
        const int n = commandByName(line);
        if (Execute(n))
            lastTyped_ = n;
        return;
    }
    if (!ok) {
        message(QStringLiteral("Giá trị không hợp lệ: \"%1\".").arg(line));
        return;
    }
    // a number for the step that waits for one: it stands for a second point
    Point3 second;
    // Works when exactly one point has been given, from which the command measures the value. The
    // sign is checked afterwards, so a step that takes no number says that it waits for a point.
    if (pts_.size() != 1 || !command->pointFromNumber(v, pts_[0], &second)) {
        message(QStringLiteral("Bước này chờ một điểm."));
        return;
    }
    if (!(v > 0) && !command->takesNonPositiveNumbers()) {
        message(QStringLiteral("Giá trị phải lớn hơn 0."));
        return;
    }
    // Goes straight to feed(), so pressed() is not called as it is for a clicked or typed point.
    feed(command, second);
}

// Reads "x,y", "x,y,z", the same after @ relative to the last point, @ alone for that point
// itself, and "@distance<angle". The last point survives finish(), so a new command can start
// relative to the one before.
int CadController::typedPoint(const QString& line, Point3* out)
{
    const bool relative = line.startsWith(QLatin1Char('@'));
    const QString body = relative ? line.mid(1).trimmed() : line;
    const bool survey = surveyPointInput();
    auto refuse = [&](const QString& why) {
        message(why);
        return -1;
    };
    auto from = [&](double dx, double dy, double dz) {
        if (relative && !hasLast_)
            return refuse(QStringLiteral("Chưa có điểm trước để nhập tương đối \"%1\".").arg(line));
        const Point3 base = relative ? last_ : Point3{};
        *out = {base.x + dx, base.y + dy, base.z + dz};
        return 1;
    };
    if (relative && body.isEmpty())
        return from(0, 0, 0);
    if (relative && body.contains(QLatin1Char('<'))) {
        const QStringList parts = body.split(QLatin1Char('<'));
        bool okd = false, oka = false;
        // Anything but two parts leaves both flags false, so "@5<3<2" is refused.
        const double d = parts.size() == 2 ? platform::parseDouble(parts[0].trimmed(), &okd) : 0;
        double a = 0;
        if (parts.size() == 2) {
            // Both readings must end in radians. A quarter turn with distance 10 moves (0, 10) as
            // a plain angle but (10, 0) as an azimuth.
            if (survey)
                oka = azimuthReader_(parts[1].trimmed(), &a);
            else
                a = platform::parseDouble(parts[1].trimmed(), &oka) * M_PI / 180.0;
        }
        if (!okd || !oka || !std::isfinite(d) || !std::isfinite(a))
            return refuse(QStringLiteral("Điểm không hợp lệ: \"%1\".").arg(line));
        // an azimuth turns from the north (drawing y) towards the east (drawing x)
        return survey ? from(d * std::sin(a), d * std::cos(a), 0) : from(d * std::cos(a), d * std::sin(a), 0);
    }
    const QStringList parts = body.split(QLatin1Char(','));
    // Without a comma the line may still be a number or a name, so 0 hands it back; after @ it can
    // only be a bad point. A comma separates coordinates: "1,5" is the point (1, 5), not one and a
    // half.
    if (parts.size() < 2 || parts.size() > 3)
        return relative ? refuse(QStringLiteral("Điểm không hợp lệ: \"%1\".").arg(line)) : 0;
    // The third flag starts true because z may be left out; it then counts as 0, which for
    // relative input keeps the last height.
    bool ok1 = false, ok2 = false, ok3 = true;
    const double a = platform::parseDouble(parts[0].trimmed(), &ok1);
    const double b = platform::parseDouble(parts[1].trimmed(), &ok2);
    const double c = parts.size() == 3 ? platform::parseDouble(parts[2].trimmed(), &ok3) : 0;
    if (!ok1 || !ok2 || !ok3 || !std::isfinite(a) || !std::isfinite(b) || !std::isfinite(c))
        return refuse(QStringLiteral("Điểm không hợp lệ: \"%1\".").arg(line));
    // survey order names the northing first: the drawing's y
    return survey ? from(b, a, c) : from(a, b, c);
}

// ---- object snaps ----

bool CadController::snapPoint(double x, double y, double tol, Point3* out, int* kindOut) const
{
    // When no snap is found the result is false and *out is left untouched.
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
        // The limit shrinks to the best distance so far, so the closest candidate wins, and on a
        // tie the later one.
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
        // At most 200 entities are examined, which bounds the work done on each mouse move.
        if (near.size() < 200) near.push_back(id);
    });
    // Perpendicular and tangent snaps start from the last point of the running command and are
    // left out without one.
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
            // An open line of n vertices has n - 1 segments, a closed one n. The test for 0 keeps
            // the unsigned subtraction from wrapping.
            const size_t segsN = e.closed ? n : (n ? n - 1 : 0);
            for (size_t i = 0; i < segsN; ++i) {
                const Vertex& a = e.v[i];
                const Vertex& b = e.v[(i + 1) % n];
                if (e.v.bulge(i) == 0) {
                    consider((a.x + b.x) / 2, (a.y + b.y) / 2, (a.z + b.z) / 2, SnapMid);
                    segs.push_back({a.x, a.y, b.x, b.y});
                    if (haveLast) {
                        const double dx = b.x - a.x, dy = b.y - a.y, L = dx * dx + dy * dy;
                        if (L > 0) {
                            // Foot of the perpendicular from the last point: from (4, 5) onto (0,
                            // 0)-(10, 0), t = 40/100 = 0.4, giving (4, 0). A foot beyond the
                            // segment is dropped, unlike the nearest point below, which is clamped
                            // to an end.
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
            // Full circles and ellipses get no end or middle snaps. Stored angles are in degrees:
            // start 0 and sweep 90 put the middle at 45.
            if (e.shape().arcKind == ArcKind::Arc) {
                const double a0 = e.shape().startAngle * kPi / 180, a1 = (e.shape().startAngle + e.shape().sweep) * kPi / 180, am = (a0 + a1) / 2;
                consider(c.x + e.shape().radius * std::cos(a0), c.y + e.shape().radius * std::sin(a0), c.z, SnapEnd);
                consider(c.x + e.shape().radius * std::cos(a1), c.y + e.shape().radius * std::sin(a1), c.z, SnapEnd);
                consider(c.x + e.shape().radius * std::cos(am), c.y + e.shape().radius * std::sin(am), c.z, SnapMid);
            }
            if (haveLast && e.shape().arcKind != ArcKind::Ellipse) {
                const double dx = last.x - c.x, dy = last.y - c.y, d = std::hypot(dx, dy);
                // Tangents exist only from outside the circle, and the test also keeps acos()
                // within range. With radius 5 and distance 10, the touching points lie acos(0.5) =
                // 60 degrees to either side of the direction to the last point.
                if (d > e.shape().radius) {
                    const double base = std::atan2(dy, dx), off = std::acos(e.shape().radius / d);
                    for (double s : {-1.0, 1.0})
                        consider(c.x + e.shape().radius * std::cos(base + s * off), c.y + e.shape().radius * std::sin(base + s * off), c.z, SnapTangent);
                }
            }
            if (e.shape().arcKind != ArcKind::Ellipse) {
                const double d = std::hypot(x - c.x, y - c.y);
                // A cursor exactly on the centre gives no direction to project along.
                if (d > 0)
                    nearestAt(c.x + (x - c.x) * e.shape().radius / d, c.y + (y - c.y) * e.shape().radius / d, c.z);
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
        // The first 100 straight segments are paired, at most 4950 pairs.
        for (size_t i = 0; i < segs.size() && i < 100; ++i)
            for (size_t j = i + 1; j < segs.size() && j < 100; ++j) {
                const auto& s = segs[i];
                const auto& t = segs[j];
                const double d1x = s[2] - s[0], d1y = s[3] - s[1], d2x = t[2] - t[0], d2y = t[3] - t[1];
                const double den = d1x * d2y - d1y * d2x;
                if (std::fabs(den) < 1e-15)
                    continue;
                // Positions along both segments. (0, 0)-(10, 0) and (4, -2)-(4, 2) give den = 40,
                // u = 16/40 = 0.4 and v = 20/40 = 0.5, so they meet at (4, 0). Outside 0 to 1 only
                // the extended lines meet.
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

namespace platform::cad {

void CadController::setProjection(const ViewProjection& p)
{
    finish();
    if (shownPage_ >= 0) {
        // leaving the page: the model is shown and printed again
        shownPage_ = -1;
        projected_.reset();
        doc_->setCurrentPage(-1);
    }
    projection_ = p;
    if (p.isPlan()) {
        projected_.reset();
    } else {
        if (!projected_) projected_ = std::make_unique<CadDocument>();
        projectDrawing(*doc_, p, *projected_);
    }
    // Stored views hold coordinates of the previous picture and would mean nothing in this one.
    viewStack_.clear();
    const Box b = shownDocument().GetExtentRect();
    if (b.valid()) view_.zoomToBox(b);
    Q_EMIT viewChanged();
}

} // namespace platform::cad

namespace platform::cad {

void CadController::showPage(int page)
{
    const PaperLayout* shown = doc_->page(page);
    if (!shown) {
        // Asking for the model while it is already shown skips the reset, so a 3D view in use
        // stays.
        if (shownPage_ >= 0 || page >= 0) {
            shownPage_ = -1;
            setProjection({});   // also makes the model the current page
        }
        // Needed on both paths: with shownPage_ already -1, setProjection() passes over its own
        // call to this.
        doc_->setCurrentPage(-1);
        return;
    }
    finish();
    projection_ = {};
    doc_->setCurrentPage(page);
    shownPage_ = page;
    // what the view fits and zooms over: the sheet (the view draws the page itself)
    if (!projected_) projected_ = std::make_unique<CadDocument>();
    projected_->FileNew();
    // Half the paper size as the centre puts one corner of the sheet at the origin: 420 by 297 is
    // centred on (210, 148.5).
    projected_->AddRect(shown->paperWidth / 2, shown->paperHeight / 2, 0, shown->paperWidth, shown->paperHeight, 0);
    viewStack_.clear();
    view_.zoomToBox(projected_->GetExtentRect());
    Q_EMIT viewChanged();
}

} // namespace platform::cad
