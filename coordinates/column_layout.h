#pragma once
// Which measured quantity stands in each of the first six data columns of the
// staff-point observation grid: the model of the column layout form. Six
// selectors each hold one role's item text (or nothing), and the mode tells
// whether heights are computed (1: columns 1-6 used) or not (0: columns 1-4).
// Readers, writers and the detail-point computation ask it any time.

#include <QString>
#include <QStringList>

#include <array>
#include <functional>

namespace coordinates {

// Role positions; -1 when the layout has no such column.
struct ColumnRoles {
    int pt = -1; // point name
    int ht = -1; // target height
    int sd = -1; // slope distance
    int hd = -1; // horizontal distance
    int ha = -1; // horizontal angle reading
    int va = -1; // vertical circle reading
    int vd = -1; // height difference
    int de = -1; // description (point code)
};

// The eight roles in selector order: item text and code.
enum Role { RolePt = 0, RoleHt, RoleHd, RoleSd, RoleHa, RoleVa, RoleVd, RoleDesc, RoleCount };
QString roleItemText(int role); // "Tên điểm đo", "Cao gương", ...
QString roleCode(int role);     // "Pt", "Ht", "Hd", "Sd", "Ha", "Va", "Vd", "Desc"

class ObservationColumns {
public:
    ObservationColumns(); // mode 1; Pt, Ha, Sd, Va, Ht, Desc

    int mode() const { return mode_; }
    void setMode(int mode) { mode_ = mode; }
    // Selector texts of columns 1..6 (index 0..5).
    QString text(int column) const { return texts_[column]; }
    void setText(int column, const QString& text) { texts_[column] = text; }
    // The item list of a selector: the eight roles, and an empty ninth item
    // for columns 3 and 5.
    static QStringList items(int column);

    // 1-based columns of each role in the used columns; `header` the role
    // codes joined by single blanks. Returns "Định dạng (" codes ", "-joined ")".
    QString GetnameItem(ColumnRoles& roles, QString* header = nullptr) const;
    // Arguments: 0-based field positions (0..5) or -1. Sets the selectors of
    // the columns named; returns the description. The mode is not changed.
    QString SetnameItem(int pt, int ht, int sd, int hd, int ha, int va, int vd, int de);
    // Records the selection a rejected choice returns to (the form's showing).
    void recordSaved();
    // Checks the selection; every fault goes to `message` at once (and the
    // selectors are corrected where the rule says). True when nothing was found.
    bool CheckColumnLayout(const std::function<void(const QString&)>& message);

private:
    void restore(int column);
    std::array<QString, 6> texts_;
    std::array<int, 6> savedIndex_{};
    std::array<QString, 6> savedText_;
    int mode_ = 1;
};

// The caption of the layout form's fault boxes.
QString columnLayoutCaption();

} // namespace coordinates
