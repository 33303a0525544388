/*
 * Feeds a profile run and its stake-out from plain data. Panel texts and drawing settings become
 * numbers in the shared drawing parameters, and a few scans over the profile grid and the stake
 * records decide whether there is something to draw. For the stake-out, grid rows and stake
 * records are joined into one list, and the two start points go to and from a small text file. The
 * one piece of state held here is the installed route pointer, null until a caller sets it.
 */
#include "profile/editor/profile_run.h"

#include "profile/drawing/profile_drawing.h"
#include "profile/editor/profile_documents.h"

#include "common/a_string_list.h"
#include "common/list_text.h"
#include "platform/core/errors.h"
#include "platform/core/file_io.h"
#include "platform/core/text_lines.h"

#include <QFileInfo>

#include <cmath>

namespace profile {

namespace {

double num(const QString& t)
{
    return NumberOf(t.trimmed());
}

// A whole number from a box, held to a range an int can take.
int whole(const QString& t)
{
    // Truncates before it clamps, so "3.9" gives 3. The clamp comes before the cast because
    // converting a double outside int's range is undefined.
    return int(std::clamp(std::trunc(num(t)), -1e9, 1e9));
}

// Borrowed, not owned: nothing here deletes it, so whoever installs an object must keep it alive
// until another pointer replaces it.
RouteStakeOut* route_ = nullptr;

} // namespace

void Taothongso(const OptionPanel& o)
{
    auto& p = profile_drawing::DrawingParameters();
    const auto& s = profile_drawing::TSTDTN();
    p.scaleProfileH = num(o.ComboBox1);
    p.scaleProfileV = num(o.ComboBox2);
    p.scaleSectionH = num(o.ComboBox3);
    p.scaleSectionV = num(o.ComboBox4);
    p.sectionRows = whole(o.ComboBox5);
    p.rowSpacing = num(o.Edit5);
    p.columnSpacing = num(o.Edit6);
    p.sectionWidth = num(o.ComboBox7);
    p.frameHeight = num(o.ComboBox6);
    p.profileHeight = num(o.EditCaoTD);
    p.extrapolationRange = num(o.Edit1);
    p.extrapolationDistance = num(o.Edit3);
    p.interpolationLimit = num(o.Edit4);
    p.paperLength = num(o.ComboBox8);
    p.realLength = num(o.Edit2);
    p.decimals = whole(s.Edit5);
    p.secondReal = s.Edit6;
    p.hydrology = s.CheckBox2;
    p.saveShifted = s.CheckBox1;
    p.oldLine = s.CheckBox3;
    p.curveFile = s.CheckBox10;
    // Items: "Tiếng Anh và tiếng Việt", "Tiếng Anh", "Tiếng Việt".
    p.languageCode = s.RadioGroup1 == 0 ? 2 : s.RadioGroup1 == 1 ? 1 : 0;
    // Needs paperLength from above. A paper length of 390 gives 310 with both languages and 334
    // with one.
    p.languageLength = p.paperLength - (s.RadioGroup1 == 0 ? 80 : 56);
    p.fixed16 = 78;
    p.profileKind = o.RadioGroup2;
    p.frames = o.CheckBox1;
    p.interpolate = o.CheckBox11;
}

bool CheckGridEmpty(const ProfileDocument& d)
{
    const auto& g = d.GridTracdoc;
    if (g.columnCount() < 5 || g.rowCount() < 5)
        return true;
    // Any named stake counts, wherever it stands.
    for (int r = 1; r < g.rowCount(); ++r)
        if (!g.cell(kColTen, r).trimmed().isEmpty())
            return false;
    return true;
}

bool HasTwoNamedStakes(const ProfileDocument& d)
{
    int n = 0;
    for (int k = 1; k < d.stakeCount(); ++k)
        if (!d.ListTDTN[size_t(k)].Ten.isEmpty() && ++n >= 2)
            return true;
    return false;
}

bool HasShiftedSectionCentre(const ProfileDocument& d)
{
    for (int k = 1; k < d.stakeCount(); ++k)
        if (d.ListTDTN[size_t(k)].CheckTN && d.ListTDTN[size_t(k)].Off() != 0)
            return true;
    return false;
}

bool HasCrossSections(const ProfileDocument& d)
{
    for (int k = 1; k < d.stakeCount(); ++k)
        if (d.ListTDTN[size_t(k)].CheckTN && !d.ListTDTN[size_t(k)].Ten.isEmpty())
            return true;
    return false;
}

QString NothingToDrawText(const ProfileDocument& d)
{
    // The first test reads names from the grid, the second from the stake records; a run needs
    // both to pass.
    if (CheckGridEmpty(d) || !HasTwoNamedStakes(d))
        return QStringLiteral("Chưa vẽ trắc dọc, trắc ngang: bảng trắc dọc cần ít nhất hai cọc có tên.");
    return QString();
}

int CutLength(double paperLength, double scale)
{
    // Truncation is toward zero: 390 at 1:500 gives 167, and paper shorter than 56 can give a
    // negative length.
    return int(std::clamp(std::trunc((paperLength - 56) * scale / 1000), -1e9, 1e9));
}

std::vector<TTDOTN> OffsetStakeList(const ProfileDocument& d)
{
    std::vector<TTDOTN> list;
    const auto& g = d.GridTracdoc;
    for (int k = 0; k < g.rowCount(); ++k) {
        TTDOTN t;
        t.LT = NumberOf(g.cell(kColLt, k).trimmed());
        t.Ten = g.cell(kColTen, k);
        t.Line = RowText(g, k);
        // The grid may have more rows than there are stake records; such rows keep empty LIT and
        // LIP.
        if (k < d.stakeCount()) {
            t.LIT = d.ListTDTN[size_t(k)].LIT;
            t.LIP = d.ListTDTN[size_t(k)].LIP;
        }
        list.push_back(std::move(t));
    }
    return list;
}

QString StartPointFile(const ProfileDocument& d)
{
    return BaseOf(d.FileNameDCF) + QStringLiteral(".dau");
}

bool ReadStartPoints(const QString& path, StartPoints* points)
{
    if (!QFileInfo(path).isFile())
        return false;
    // Only the first two lines are read: the text is walked to them.
    QString text;
    LoadListText(path, &text);
    QStringView first, second;
    int lines = 0;
    platform::forEachLine(text, [&](int i, QStringView line) {
        (i == 0 ? first : second) = line;
        // False ends the walk: the first line makes the count 1 and goes on, the second makes it 2
        // and stops.
        return ++lines < 2;
    });
    if (lines < 2)
        return false;
    const QStringList a = OwnFields(first), b = OwnFields(second);
    if (a.size() < 2 || b.size() < 2)
        return false;
    // Written only once both lines have two fields, so a false return leaves the caller's points
    // as they were.
    points->X1 = a[0].trimmed();
    points->Y1 = a[1].trimmed();
    points->X2 = b[0].trimmed();
    points->Y2 = b[1].trimmed();
    return true;
}

void WriteStartPoints(const QString& path, const StartPoints& p)
{
    const QString text = p.X1.trimmed() + QLatin1Char('\t') + p.Y1.trimmed() + QStringLiteral("\r\n") + p.X2.trimmed() +
                         QLatin1Char('\t') + p.Y2.trimmed() + QStringLiteral("\r\n");
    if (!platform::writeFileAtomically(path, text.toUtf8()))
        throw platform::Failure(QStringLiteral("Không ghi được tọa độ hai điểm đầu vào tệp tin: \"%1\"").arg(path));
}

RouteStakeOut* installedRouteStakeOut()
{
    return route_;
}

RouteStakeOut* installRouteStakeOut(RouteStakeOut* route)
{
    // The former pointer goes back to the caller, who can install it again later; passing null
    // leaves no route installed.
    RouteStakeOut* old = route_;
    route_ = route;
    return old;
}

} // namespace profile
