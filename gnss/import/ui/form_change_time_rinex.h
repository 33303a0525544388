#pragma once
// The RINEX time-shift and header tool: lists the RINEX files of a folder,
// shows the observation headers in a grid where the station name and the
// antenna height can be corrected, and rewrites the files into "CHTIME".

#include "gnss/import/rinex/rinex_shift.h"
#include "platform/grid/grid_model.h"

#include <QDialog>

#include <functional>
#include <memory>

namespace platform {
class GridView;
}
class QLabel;

namespace Ui {
class TFormChangeTimeRinex;
}

class TFormChangeTimeRinex : public QDialog {
public:
    explicit TFormChangeTimeRinex(QWidget* parent = nullptr);
    ~TFormChangeTimeRinex() override;

    Ui::TFormChangeTimeRinex& form() { return *ui_; }
    platform::GridModel AdvStringGrid1;

    // Where "Mở thư mục" asks for the folder (tests set it); empty: cancelled.
    std::function<QString()> PickFolder;

    void OpenFolder(const QString& folder); // the list, the grid, the read-only columns
    void Addlist();
    void AddGrid();
    void GetReadOnly();
    void Prosess();

    QString folder() const { return folder_; }
    QString statusText(int bar, int panel) const;

    // The grid as wide as all its columns, the antenna height's included.
    void showEveryColumn();

protected:
    void showEvent(QShowEvent* e) override;

private:
    void ReadAngten(const QString& file);
    std::unique_ptr<Ui::TFormChangeTimeRinex> ui_;
    platform::GridView* view_ = nullptr;
    QLabel* panels_[2][2] = {};
    QString folder_;
    std::vector<gnss_rinex::TRinexHeader> headers_; // per grid row
    int firstYear_ = 0, firstMonth_ = 1, firstDay_ = 1;
};

extern TFormChangeTimeRinex* FormChangeTimeRinex;
