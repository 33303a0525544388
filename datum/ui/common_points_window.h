#pragma once
// The common-point window as both programs show it: a tool window over the
// main window with its title bar (new, open, save, save as, the swaps, the
// run), the pick buttons and the province, the fit models, the angle format
// and the grid of the points in two systems. It keeps the table's file, saves
// it as ".sl", takes picked points into the next row and fits the table. What
// a program picks in, opens and runs is its own window's, derived from this.

#include "datum/common_points.h"

#include <QWidget>

#include <array>
#include <functional>

class QAction;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QMenu;
class QPushButton;
class QRadioButton;
class QToolBar;
class QToolButton;

namespace platform {
class GridView;
class GridModel;
class StopFlag;
namespace report {
class ReportDocument;
}
}

namespace datum_ui {

extern const QString kCommonPointEntryCaption;    // the grid's entry messages
extern const QString kCommonPointReportCaption;   // the report's question
extern const QString kCommonPointOpenTitle;       // the open dialog's title
extern const QString kNoCommonPointsInFile;       // "Mở" of a file of no common point (%1 the file)

// A filter "caption|pattern|caption|pattern" as Qt's file dialogs take it.
QString qtFileFilter(const QString& filter);

class TCommonPointWindow : public QWidget {
    Q_OBJECT
public:
    // The file dialogs: title, filter "caption|pattern|...", name; empty: cancelled.
    using FileDialogFn = std::function<QString(const QString& title, const QString& filter, const QString& name, bool save)>;

    ~TCommonPointWindow() override;

    platform::GridModel& grid() const;
    platform::GridView* gridView() const { return grid_; }
    datum::FitModel model() const;
    void setModel(datum::FitModel model);
    bool keepScale() const;          // "Giữ nguyên tỷ lệ chiều dài", Helmert only
    int angleFormat() const;
    bool runEnabled() const;
    const datum::TPlaneFit& fit() const { return fit_; }
    // The report the last fit wrote; empty when none.
    QString lastReport() const { return lastReport_; }

    // Writes the table as ".sl"; throws Failure when it cannot.
    void SaveGridToSl(const QString& path);
    // A point picked in the drawing (X north, Y east) into the next row of its system.
    void GetHe1(double X, double Y);
    void GetHe2(double X, double Y);

    QString FileNameTrf;
    int PickCountHe1 = 0, PickCountHe2 = 0;

protected:
    // `app` captions the messages; the grid has `rows` rows and the column
    // widths given; with `headerPanel` the controls above the grid stand on
    // a panel of their own ("PanelHeader").
    TCommonPointWindow(const QString& app, int rows, const std::array<int, 7>& widths, bool headerPanel, QWidget* parent);

    // The title bar's items.
    virtual void titleNew() = 0;
    virtual void titleOpen() = 0;
    virtual void titleSave() = 0;
    virtual void titleSaveAs() = 0;
    virtual void titleSwapXY() = 0;
    virtual void titleSwapSystems() = 0;
    virtual void titleRun() = 0;
    // Enter in the grid when no editor is open.
    virtual void enterPressed() = 0;
    virtual const FileDialogFn& dialogFn() const = 0;
    // The run button's state after a change of the table.
    virtual void updateRun();

    // The grid's two caption rows for the systems of `mode`.
    void setGridTitles(const QString& caption1, const QString& caption2, datum::CommonPointMode mode);
    // A point file (".sl", ".rpt", ".tpt" or a list) that holds no common
    // point, or does not read, is refused with its message (under `caption`)
    // before the table is left: opening it would empty the table. False then.
    bool holdsCommonPoints(const QString& path, const QString& caption);
    // The question before the table is left; Yes saves it. False: cancelled.
    bool askSaveChanges();
    // An empty table named "Transfer.sl".
    void clearTable();
    // Save: a table named as no ".sl" of its own (a point list, a new one) goes through Save As.
    void saveTable();
    // The save dialog, the question before a file is written over, the table saved.
    void saveTableAs();
    QString chooseFile(const QString& title, const QString& filter, const QString& name, bool save);
    // The fit of the table into fit_ with the chosen model; the marks of bad
    // cells shown (with `moveToMark` the current cell goes to them). Throws as
    // FitCommonPoints does, the model switched first on a fall-back. False
    // when stopped.
    bool fitTable(datum::CommonPointMode mode, const platform::StopFlag* stop, bool moveToMark);
    // Saves the report as `name`; when it cannot, offers the name + "1.rtf"
    // ("..." + `gap` + "\"Ghi sang tên khác: [...]\"?"). lastReport_ is what was written.
    void saveReport(const platform::report::ReportDocument& doc, const QString& name, const QString& gap);

    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

    const QString app_;
    datum::TPlaneFit fit_;
    QString lastReport_;
    platform::GridView* grid_ = nullptr;
    QToolBar* titleBar_ = nullptr;
    QToolButton* swapButton_ = nullptr;
    QMenu* swapMenu_ = nullptr;
    QAction* swapAction_ = nullptr;
    QLabel* caption_ = nullptr;
    QAction* items_[5] = {};          // new, open, save, save as, run
    QPushButton* btnHe1_ = nullptr;
    QPushButton* btnHe2_ = nullptr;
    QPushButton* buttonRun_ = nullptr;
    QRadioButton* radios_[6] = {};
    QCheckBox* keepScale_ = nullptr;
    QGroupBox* angleBox_ = nullptr;
    QComboBox* angleFormat_ = nullptr;
    QComboBox* province_ = nullptr;

private:
    void build(int rows, const std::array<int, 7>& widths, bool headerPanel);
    void pick(int system, double X, double Y);
};

} // namespace datum_ui
