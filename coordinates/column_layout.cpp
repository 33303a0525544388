/*
 * Keeps the choice of measured quantity for up to six grid columns, turns it into role positions
 * and a readable description, and checks it for contradictions. Selections are held as item texts,
 * so lookups go from text to role position through a pair of parallel tables. The mode decides how
 * many columns count, so it has to be set before positions are read or a check is made. The check
 * puts duplicate columns back to the selection last recorded, which is the default one until
 * recordSaved runs again.
 */
#include "coordinates/column_layout.h"

#include <algorithm>
#include <vector>

namespace coordinates {
namespace {

// Indexed by Role, as is kCodes: both tables must keep the order of the enum, or a text would
// resolve to another role's code.
const char* const kItems[RoleCount] = {"Tên điểm đo", "Cao gương", "Cạnh ngang", "Cạnh nghiêng",
                                       "Góc bằng",    "Góc đứng",  "Chênh cao",  "Mã điểm"};
const char* const kCodes[RoleCount] = {"Pt", "Ht", "Hd", "Sd", "Ha", "Va", "Vd", "Desc"};

QString item(int role) { return QString::fromUtf8(kItems[role]); }
QString quoted(const QString& text) { return QLatin1Char('"') + text + QLatin1Char('"'); }

// Matches the trimmed text exactly, case included. Empty or unknown text gives -1, which callers
// take as a column without a role.
int roleOfText(const QString& text)
{
    const QString t = text.trimmed();
    for (int r = 0; r < RoleCount; ++r)
        if (t == item(r))
            return r;
    return -1;
}

} // namespace

QString roleItemText(int role) { return role >= 0 && role < RoleCount ? item(role) : QString(); }
QString roleCode(int role) { return role >= 0 && role < RoleCount ? QString::fromLatin1(kCodes[role]) : QString(); }
QString columnLayoutCaption() { return QStringLiteral("CHỌN ĐỊNH DẠNG SỐ LIỆU TÍNH TỌA ĐỘ ĐIỂM CHI TIẾT"); }

ObservationColumns::ObservationColumns()
{
    const int defaults[6] = {RolePt, RoleHa, RoleSd, RoleVa, RoleHt, RoleDesc};
    for (int k = 0; k < 6; ++k)
        texts_[k] = item(defaults[k]);
    recordSaved();
}

QStringList ObservationColumns::items(int column)
{
    QStringList list;
    for (int r = 0; r < RoleCount; ++r)
        list << item(r);
    if (column == 2 || column == 4)
        list << QString();
    return list;
}

// Scans the used columns left to right, so a role chosen twice keeps its rightmost column. With
// the default selection it sets pt=1, ha=2, sd=3, va=4, ht=5, de=6. A column without a role leaves
// an empty entry in the list, which keeps the later codes in their places.
QString ObservationColumns::GetnameItem(ColumnRoles& roles, QString* header) const
{
    roles = ColumnRoles{};
    QString codes[6];
    const int used = mode_ == 1 ? 6 : 4;
    for (int k = 0; k < used; ++k) {
        const int r = roleOfText(texts_[k]);
        if (r < 0)
            continue;
        codes[k] = roleCode(r);
        // Follows the Role order, where hd stands before sd; ColumnRoles declares those two the
        // other way round.
        int* slot[RoleCount] = {&roles.pt, &roles.ht, &roles.hd, &roles.sd, &roles.ha, &roles.va, &roles.vd, &roles.de};
        *slot[r] = k + 1;
    }
    if (mode_ != 0 && mode_ != 1) {
        if (header)
            header->clear();
        return {};
    }
    QStringList list;
    for (int k = 0; k < used; ++k)
        list << codes[k];
    if (header)
        *header = list.join(QLatin1Char(' '));
    return QStringLiteral("Định dạng (") + list.join(QStringLiteral(", ")) + QLatin1Char(')');
}

// Example: pt=0, ha=1, hd=2, de=3 and the rest -1 give "Định dạng (Pt, Ha, Hd, Desc)". A position
// outside 0..5 is skipped, and a column that no argument names keeps its old selector text but
// shows an empty code in the description.
QString ObservationColumns::SetnameItem(int pt, int ht, int sd, int hd, int ha, int va, int vd, int de)
{
    QString codes[6];
    const std::pair<int, int> order[] = {{pt, RolePt}, {ht, RoleHt}, {hd, RoleHd}, {sd, RoleSd},
                                         {ha, RoleHa}, {va, RoleVa}, {vd, RoleVd}, {de, RoleDesc}};
    for (const auto& [v, role] : order)
        if (v >= 0 && v <= 5) {
            texts_[v] = item(role);
            codes[v] = roleCode(role);
        }
    QString d = QStringLiteral("Định dạng (") + codes[0] + QStringLiteral(", ") + codes[1] + QStringLiteral(", ")
              + codes[2] + QStringLiteral(", ") + codes[3];
    if (!codes[4].isEmpty())
        d += QStringLiteral(", ") + codes[4] + QStringLiteral(", ") + codes[5] + QLatin1Char(')');
    else
        d += QLatin1Char(')');
    return d;
}

void ObservationColumns::recordSaved()
{
    for (int k = 0; k < 6; ++k) {
        const bool used = k < 4 || mode_ == 1;
        savedIndex_[k] = used ? items(k).indexOf(texts_[k]) : -1;
        savedText_[k] = used ? texts_[k] : QString();
    }
}

// An index that was found leads back to the item list; -1 leads to the text as recorded, which
// covers selector texts that are not in the list.
void ObservationColumns::restore(int column)
{
    texts_[column] = savedIndex_[column] >= 0 ? items(column).value(savedIndex_[column]) : savedText_[column];
}

// Runs in stages: duplicates first, then the roles a mode forbids or needs. Faults pass through
// say, which clears ok, so a selection that was corrected on the way still returns false and has
// to be checked again.
bool ObservationColumns::CheckColumnLayout(const std::function<void(const QString&)>& message)
{
    bool ok = true;
    const auto say = [&](const QString& text) {
        ok = false;
        if (message)
            message(text);
    };
    // 1. Duplicates, each pair's first column put back before the next test.
    std::vector<std::pair<int, int>> pairs = {{1, 2}, {1, 3}, {1, 4}, {2, 1}, {2, 3}, {2, 4},
                                              {3, 2}, {3, 1}, {3, 4}, {4, 2}, {4, 3}, {4, 1}};
    if (mode_ == 1)
        pairs.insert(pairs.end(), {{5, 2}, {5, 3}, {5, 4}, {6, 2}, {6, 3}, {6, 4}, {1, 5}, {1, 6}, {2, 5},
                                   {2, 6}, {3, 5}, {3, 6}, {4, 5}, {4, 6}, {5, 1}, {5, 6}, {6, 5}, {6, 1}});
    const std::vector<std::pair<int, int>> oneBlank = {{2, 1}, {2, 3}, {3, 2}, {6, 2}, {6, 3}, {6, 4}};
    bool duplicate = false;
    // Pairs are tested in list order against the texts as they stand after earlier restores. If
    // columns 1 and 2 match, {1, 2} puts column 1 back; {2, 1} then acts only if they are still
    // equal. Two blank selectors count as equal too.
    for (const auto& [i, j] : pairs) {
        const QString a = texts_[i - 1].trimmed();
        if (a != texts_[j - 1].trimmed())
            continue;
        duplicate = true;
        const bool one = std::find(oneBlank.begin(), oneBlank.end(), std::make_pair(i, j)) != oneBlank.end();
        say(QStringLiteral("Cột %1 và cột %2, trùng trị đo:").arg(i).arg(j) + (one ? QStringLiteral(" ") : QStringLiteral("  "))
            + quoted(a));
        restore(i - 1);
    }
    if (duplicate)
        return false;
    // 2. Record the used texts and the columns of each role.
    QString recorded[6];
    for (int k = 0; k < 4; ++k) {
        recorded[k] = texts_[k].trimmed();
        savedText_[k] = recorded[k];
    }
    // Holds 1-based columns per role, taken from recorded. Corrections to texts_ further down do
    // not update it, so the later tests judge the selection as it was before them.
    std::vector<int> cols[RoleCount];
    for (int k = 0; k < 4; ++k)
        if (int r = roleOfText(recorded[k]); r >= 0)
            cols[r].push_back(k + 1);
    const QString defaults0[4] = {item(RolePt), item(RoleHd), item(RoleHa), item(RoleDesc)};
    // 3. Coordinates only: no height roles in columns 1-4.
    if (mode_ == 0) {
        for (int k = 0; k < 4; ++k)
            if (recorded[k] == item(RoleSd)) {
                say(QStringLiteral("Không tính độ cao, thì cột %1 phải nhập cạnh:  ").arg(k + 1) + quoted(QStringLiteral("Chạnh ngang")));
                texts_[k] = defaults0[k];
            }
        for (int role : {RoleVa, RoleVd, RoleHt})
            for (int k = 0; k < 4; ++k)
                if (recorded[k] == item(role)) {
                    say(QStringLiteral("Không tính độ cao, thì cột %1 không nhập:  ").arg(k + 1) + quoted(item(role)));
                    texts_[k] = defaults0[k];
                }
    }
    // 4. Heights: columns 5 and 6 too; the height-difference list runs 5, 6, 1..4.
    if (mode_ == 1) {
        for (int k = 4; k < 6; ++k) {
            recorded[k] = texts_[k].trimmed();
            savedText_[k] = recorded[k];
        }
        // Starts again for six columns: the first four were already entered above and would be
        // counted twice.
        for (int r = 0; r < RoleCount; ++r)
            cols[r].clear();
        for (int k : {4, 5, 0, 1, 2, 3})
            if (roleOfText(recorded[k]) == RoleVd)
                cols[RoleVd].push_back(k + 1);
        for (int k = 0; k < 6; ++k)
            if (int r = roleOfText(recorded[k]); r >= 0 && r != RoleVd)
                cols[r].push_back(k + 1);
    }
    const auto missing = [&](int role) { say(QStringLiteral("Bảng trị đo thiếu:  ") + quoted(item(role))); };
    const auto repeated = [&](int role) {
        if (cols[role].size() < 2)
            return;
        QStringList list;
        for (int c : cols[role])
            list << QString::number(c);
        say(QStringLiteral("Bảng trị đo [") + item(role) + QStringLiteral("] số cột lớn hơn 1, tại các cột: ")
            + quoted(list.join(QStringLiteral(", "))));
    };
    const auto has = [&](int role) { return !cols[role].empty(); };
    // Rewrites a selector but leaves cols alone, so when several calls hit the same column the
    // last one stands.
    const auto setFirst = [&](int listRole, int role) {
        if (has(listRole))
            texts_[cols[listRole].front() - 1] = item(role);
    };
    // 5. Role tests.
    if (!has(RoleHa))
        missing(RoleHa);
    repeated(RoleHa);
    if (mode_ == 0) {
        if (!has(RoleHd))
            missing(RoleHd);
    } else if (!has(RoleHd) && !has(RoleSd)) {
        say(QStringLiteral("Bảng trị đo thiếu:  ") + quoted(QStringLiteral("Cạnh ngang hoặc cạnh nghiêng")));
    }
    repeated(RoleHd);
    if (!has(RolePt))
        missing(RolePt);
    repeated(RolePt);
    if (!has(RoleDesc))
        missing(RoleDesc);
    repeated(RoleDesc);
    if (mode_ == 1) {
        if (!has(RoleVa) && has(RoleSd)) {
            if (!has(RoleVd))
                missing(RoleVa);
            else {
                say(QStringLiteral("Trị đo cạnh là cạnh nghiêng thì phải đo:  ") + quoted(item(RoleVa)));
                setFirst(RoleVd, RoleVa);
            }
        }
        if (!has(RoleVd) && has(RoleHd))
            missing(RoleVd);
        if (has(RoleSd) && has(RoleHd))
            say(QStringLiteral("Bảng trị đo vừa đo [Cạnh nghiêng] vừa đo   ") + quoted(item(RoleHd)));
        if (has(RoleVd) && has(RoleVa)) {
            say(QStringLiteral("Bảng trị đo vừa đo [Góc đứng] vừa đo   ") + quoted(item(RoleVd)));
            // With both height quantities chosen, one column is spare and goes to a missing role:
            // Vd's when a slope distance is present, Va's when a horizontal one is. Pt, Ha, Sd,
            // Va, Vd, Desc thus gets Ht in column 5.
            for (int role : {RoleHa, RolePt, RoleHt, RoleDesc})
                if (!has(role)) {
                    if (has(RoleSd))
                        setFirst(RoleVd, role);
                    if (has(RoleHd))
                        setFirst(RoleVa, role);
                }
            if (!has(RoleSd) && !has(RoleHd))
                setFirst(RoleVd, RoleSd);
        }
        repeated(RoleVd);
        repeated(RoleVa);
        if (!has(RoleHt))
            missing(RoleHt);
        repeated(RoleHt);
        if (!has(RoleSd) && has(RoleVa))
            missing(RoleSd);
        repeated(RoleSd);
    }
    return ok;
}

} // namespace coordinates
