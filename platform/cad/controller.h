#pragma once
// The interactive side of the drawing engine: numbered commands, clicks,
// object snaps and the command events, with no widget involved. The view
// (platform/cad/ui) feeds it mouse and keyboard input; tests call the same
// entry points.
//
// Events, as the drawing tools expect them:
//   OnCmdStart(command, nSteps)         when a command starts (nSteps 0: open-ended)
//   OnCmdLBDown(command, step, x, y, z) at each left click, in drawing units
//                                       (x easting, y northing, z height); the
//                                       handler may change the values it is given
//   OnCmdFinish(command)                when it ends: right click, Esc, or done
//   OnMouseMove(button, flags, xwin, ywin, xdwg, ydwg, zdwg)
//
// The four tool primitives: CmdPointInput (201: leaves a point entity at each
// click, before OnCmdLBDown), CmdPick (501: the entity under the cursor becomes
// the selection; pickedEntity()), CmdWindowSelect (502: two corners per window:
// left to right selects what lies inside, right to left what it crosses) and
// CmdPolyline (209: one vertex per click; the polyline is made when it ends).
// Every command is a small object of its own (command.h), made by number from
// one table; the controller feeds it the input and raises the events.
//
// Snap mode bits (SnapPutMode): 1 insertion point of inserts and texts,
// 2 end point, 4 middle point, 8 centre, 16 node (point entities), 32 tangent,
// 64 intersection, 128 perpendicular, 256 nearest; 511 is all of them.

#include "platform/cad/commands.h"
#include "platform/cad/document.h"
#include "platform/cad/view3d.h"
#include "platform/cad/viewport.h"

#include <QObject>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

namespace platform::cad {

class CadCommand;

enum SnapBits : int {
    SnapInsertion = 1, SnapEnd = 2, SnapMid = 4, SnapCenter = 8, SnapNode = 16,
    SnapTangent = 32, SnapIntersection = 64, SnapPerpendicular = 128, SnapNearest = 256, SnapAll = 511,
};

class CadController : public QObject {
    Q_OBJECT
public:
    explicit CadController(CadDocument* doc, QObject* parent = nullptr);
    ~CadController() override;

    CadDocument* document() const { return doc_; }
    // Whether a command window takes this controller's typing (typedForCommandLine).
    void setHasCommandLine(bool on) { hasCommandLine_ = on; }
    bool hasCommandLine() const { return hasCommandLine_; }
    CadViewport& viewport() { return view_; }
    const CadViewport& viewport() const { return view_; }

    // Starts command `command`. Numbers not built here say so in the command
    // window and give false. A running command ends first (OnCmdFinish).
    bool Execute(int command);
    static bool isBuilt(int command);
    int currentCommand() const { return cmd_; }
    int currentStep() const { return step_; }
    QString prompt() const { return prompt_; }

    // ---- input (drawing units; snapping applies when it is on) ----
    void lbDown(double x, double y, double z = 0);
    void lbDownScreen(double px, double py);
    void rbDown();                       // ends the running command
    void escape();                       // cancels it (what was made stays)
    void mouseMoveDrawing(double x, double y, int button = 0, int flags = 0);
    void mouseMoveScreen(double px, double py, int button = 0, int flags = 0);
    // A line of the command window: a number while a command waits for one
    // (radius, angle, factor, height), "x,y" or "x,y,z" for a point, "C" to
    // close a polyline, the text of a text command, or a command's number or
    // name (commandByName). An empty line with no command running repeats the
    // last typed command.
    //
    // Typed points: "x,y[,z]" (x easting, y northing), "@dx,dy[,dz]" from the
    // last point entered, "@d<a" at distance d and angle a (decimal degrees,
    // counter-clockwise from the x axis) from the last point. With survey
    // input on, they read in survey order: "X,Y[,Z]" with X the northing and
    // Y the easting, "@dX,dY[,dZ]", and "@d<A" with A an azimuth from the
    // north towards the east, read into radians by the reader given.
    void enterText(const QString& line);
    using AngleReader = std::function<bool(const QString& text, double* radians)>;
    void setSurveyPointInput(AngleReader azimuthReader) { azimuthReader_ = std::move(azimuthReader); }
    bool surveyPointInput() const { return bool(azimuthReader_); }
    // The last point entered by a click or typed (drawing units); relative
    // input starts from it.
    bool hasLastPoint() const { return hasLast_; }
    Point3 lastPoint() const { return last_; }

    // ---- snapping ----
    void SnapPutMode(int mask) { snapMode_ = mask & SnapAll; }
    int snapMode() const { return snapMode_; }
    void SnapPutOn(bool on) { snapOn_ = on; }
    bool snapOn() const { return snapOn_; }
    // The snapped point near (x, y) within `tol` drawing units; false when none.
    bool snapPoint(double x, double y, double tol, Point3* out, int* kind = nullptr) const;
    double pickTolerance() const { return pickPixels_ * view_.pixelSize(); }
    void setPickPixels(double px) { pickPixels_ = px; }

    // ---- state read by tools and the view ----
    EntityId pickedEntity() const { return picked_; }
    EntityId GetEntityByCursor() const;        // under the last cursor position
    Point3 cursor() const { return cursor_; }
    const std::vector<Point3>& points() const { return pts_; }   // clicks of the running command
    bool hasSnapMarker() const { return snapMarker_; }
    Point3 snapMarkerPoint() const { return snapAt_; }
    int snapMarkerKind() const { return snapKind_; }
    const QStringList& commandHistory() const { return history_; }
    double textHeight() const { return textHeight_; }
    // Point input (201) leaves a point entity at each click unless this is off
    // (the drawing tools that only want the clicked place).
    void setPointMarkers(bool on) { pointMarkers_ = on; }
    bool pointMarkers() const { return pointMarkers_; }
    void setTextHeight(double h) { if (h > 0) textHeight_ = h; }

    // ---- files, with OnLoadSave(mode 0 open / 1 save, step 0 begin / 1 going / 2 end, percent) ----
    bool FileOpen(const QString& path, QString* error = nullptr);
    bool FileSaveAs(const QString& path, QString* error = nullptr, QString* writtenPath = nullptr, QString* note = nullptr,
                    std::optional<DxfVersion> version = std::nullopt);
    void FileNew();
    // Asks a running read to stop (the stop button).
    void stopLoading() { stopLoad_ = true; }

    // ---- view commands (also run by the numbers CmdZoomExtents..CmdCentre) ----
    void zoomExtents();
    void zoomBy(double factor);
    void zoomPrevious();
    void zoomWindow(const Box& b);
    void pushView();

    // What the calibration command (CmdCalibrate) picked: the image and the
    // points on it, for the host's dialog of true coordinates.
    struct CalibrationPicks { EntityId image = 0; std::vector<Point3> points; };
    CalibrationPicks& calibrationPicks() { return calibration_; }

    // ---- 3D views (view3d.h) ----
    // The drawing seen along `p` (the plan view when it is the plan); the view
    // shows the projected wireframe, zoomed to its extents. Only the view
    // commands run while it is on: the others say so and do nothing.
    void setProjection(const ViewProjection& p);
    bool in3d() const { return projected_ != nullptr; }
    // ---- paper pages ----
    // Shows page `page` of the drawing (and makes it the current page, the one
    // printed): the sheet with its windows onto the model, zoomed to the sheet,
    // in the sheet's millimetres; like a 3D view it is only looked at. -1 (or
    // a page the drawing does not have) goes back to the model in plan view.
    void showPage(int page);
    // The page shown, -1 for the model.
    int shownPage() const { return shownPage_; }
    const ViewProjection& projection() const { return projection_; }
    const CadDocument& shownDocument() const { return projected_ ? *projected_ : *doc_; }

Q_SIGNALS:
    void OnCmdStart(int command, int nSteps);
    void OnCmdLBDown(int command, int step, double* x, double* y, double* z);
    void OnCmdFinish(int command);
    void OnMouseMove(int button, int flags, int xwin, int ywin, double xdwg, double ydwg, double zdwg);
    void OnEntCreate(platform::cad::EntityId id);
    void OnLoadSave(int mode, int step, int percent);
    // a line for the command window, and the prompt of the running step
    void commandMessage(const QString& text);
    void promptChanged(const QString& text);
    // text typed where the command line was not in focus (the drawing view):
    // it goes on in the command line, as the prompts ask for it there
    void typedForCommandLine(const QString& text);
    void viewChanged();
    // commands that need a window of their own: CmdProperties, CmdLayers, CmdPrint...
    void dialogRequested(int command);
    // the drawing changed (entities, tables, selection)
    void documentChanged();

private:
    friend class CadCommand;
    void message(const QString& text);
    void setPrompt(const QString& text);
    void begin(std::shared_ptr<CadCommand> command);
    void finish();
    void click(Point3 p);
    void feed(const std::shared_ptr<CadCommand>& command, const Point3& p);
    Point3 snapped(double x, double y, double z) const;
    // 0: not a point, 1: a point in *out, -1: a point that cannot be taken (said)
    int typedPoint(const QString& line, Point3* out);

    CadDocument* doc_;
    bool hasCommandLine_ = false;
    CadViewport view_;
    std::vector<CadViewport::State> viewStack_;
    std::shared_ptr<CadCommand> active_;   // the running command; held by a copy while it works
    int cmd_ = 0;
    int step_ = 0;
    std::vector<Point3> pts_;
    QString prompt_;
    QStringList history_;
    int snapMode_ = SnapEnd | SnapNode | SnapInsertion;
    bool snapOn_ = false;
    double pickPixels_ = 5;
    EntityId picked_ = 0;
    Point3 cursor_;
    bool snapMarker_ = false;
    Point3 snapAt_;
    int snapKind_ = 0;
    double textHeight_ = 2.5;
    bool pointMarkers_ = true;
    bool stopLoad_ = false;
    int lastTyped_ = 0;
    AngleReader azimuthReader_;
    bool hasLast_ = false;
    Point3 last_;
    CalibrationPicks calibration_;
    ViewProjection projection_;
    std::unique_ptr<CadDocument> projected_;
    int shownPage_ = -1;
};

} // namespace platform::cad
