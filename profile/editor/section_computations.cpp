/*
 * Computes cross-section heights and prepares the sections for use. Tinhdocaotracngang parses each
 * stake's measured rows by column heading, walks them outwards from the centre height with
 * StepMeasuredRow and stores the resulting distances and heights in LIT and LIP. GetValueAllTN
 * turns those stored rows into the numeric lists of each side, adds the divergent centre when
 * asked, and then lets GetAddC pick the curves outside the chainage range it has just found. Both
 * passes use the side grids as scratch space, refilled for each stake. A cell that cannot be used
 * is marked and ends the pass with platform::Failure, while doubtful distances are coloured, noted
 * and passed over.
 */
#include "profile/editor/section_computations.h"

#include "profile/drawing/section_files.h"

#include "profile/drawing/profile_drawing.h"
#include "profile/editor/profile_files.h"

#include "common/angles.h"
#include "common/grid_cells.h"
#include "platform/core/errors.h"
#include "platform/core/numtext.h"

#include <QFileInfo>

#include <cmath>
#include <utility>

namespace profile {

using platform::GridModel;

namespace {

// A side's faults by row, kept in the stake's section state, which is made
// when a fault is first written; the list grows to a row only when it has one.
class SideFaults {
public:
    SideFaults(TTDTN& s, bool left) : s_(s), left_(left) {}
    void clear()
    {
        // The guard keeps a clear from creating a section state for a stake that has none.
        if (s_.hasSection())
            list().clear();
    }
    QString value(int r) const
    {
        // The const overload is chosen on purpose: reading a fault must not create the section
        // state. A row past the end of the list reads as an empty string.
        const SectionState& st = std::as_const(s_).section();
        return (left_ ? st.LoiT : st.LoiP).value(r);
    }
    void set(int r, const QString& text)
    {
        QStringList& faults = list();
        // Pads with empty strings so that the index equals the row: setting row 3 in an empty list
        // appends entries 0 to 3 and then fills the last.
        while (faults.size() <= r)
            faults.append(QString());
        faults[r] = text;
    }

private:
    QStringList& list() { return left_ ? s_.section().LoiT : s_.section().LoiP; }
    TTDTN& s_;
    bool left_;
};

void clearData(GridModel& g)
{
    // A row at a time: cell by cell costs more than the section's reading.
    const QStringList empty(g.columnCount());
    // Starts at 1 because row 0 holds the headings, by which the measured columns are recognised
    // later.
    for (int r = 1; r < g.rowCount(); ++r)
        g.setRowCells(r, empty);
}

// Puts the cursor of both grids on the fault, marks the cell and throws, so no caller goes on
// after it. The side grid must already hold the rows of the failing stake, or the mark would land
// on another stake's data.
[[noreturn]] void failAt(ProfileDocument& d, int stake, GridModel& g, int col, int row, const QString& comment,
                         const QString& message)
{
    d.GridTracdoc.setCurrentCell(kColTen, stake);
    g.setCurrentCell(col, row);
    g.setCellColor(col, row, platform::kGridRed);
    g.setComment(col, row, comment);
    throw platform::Failure(message);
}

QString baseOf(const QString& path)
{
    const QFileInfo fi(path);
    const QString name = fi.fileName();
    const int dot = int(name.lastIndexOf(QLatin1Char('.')));
    // The dot is looked for in the file name alone, so a dot in a folder name cuts nothing:
    // "run/a.b.dcf" gives "run/a.b". A name whose only dot comes first keeps its whole path.
    return dot <= 0 ? path : path.left(path.size() - (name.size() - dot));
}

} // namespace

// Rebuilds the distance, height and name lists of each named stake from LIT and LIP. The work is
// done in place, stake by stake, so a failure at one stake leaves the earlier ones already
// rebuilt.
void GetValueAllTN(ProfileDocument& d, QStringList* warnings)
{
    const bool cumulative = d.settings.sComboBox2 == 1;
    const bool timPk = profile_drawing::TSTDTN().CBoxTimPC;
    bool first = true;
    for (int i = 1; i < d.stakeCount(); ++i) {
        TTDTN& s = d.ListTDTN[size_t(i)];
        if (s.Ten.isEmpty())
            continue;
        if (first) {
            d.LTmin = d.LTmax = s.lt;
            first = false;
        } else {
            d.LTmin = std::min(d.LTmin, s.lt);
            d.LTmax = std::max(d.LTmax, s.lt);
        }
        // A shift already in the heights (d.Icong) is not added a second time.
        const double pending = d.Icong ? 0 : s.dHH();
        if (pending != 0) {
            s.Hi += pending;
            s.Hdt = s.Hi;
            d.GridTracdoc.setCell(kColH, i, platform::formatShortest(s.Hi));
        }
        for (bool left : {true, false}) {
            GridModel& g = left ? d.TNTGrid : d.TNPGrid;
            StoredRows& rows = left ? s.LIT : s.LIP;
            clearData(g);
            if (g.rowCount() < int(rows.size()))
                g.setRowCount(int(rows.size()));
            GroundList& ds = left ? s.dst : s.dsp;
            GroundList& dh = left ? s.dht : s.dhp;
            NameList& cd = left ? s.Cdt : s.Cdp;
            SideFaults faults(s, left);
            // Entry 0 of the three lists is a placeholder and the points start at 1. The lists
            // must stay equally long, since AddTimPk uses one index for all of them.
            ds.assign(1, 0.0);
            dh.assign(1, 0.0);
            cd = PlaceholderNames();
            faults.clear();
            const QString sideLine = left ? QStringLiteral(" bên trái dòng ") : QStringLiteral(" bên phải dòng ");
            const QString sideWarn = left ? QStringLiteral(", trắc ngang bên trái, điểm đo thứ: ")
                                          : QStringLiteral(", trắc ngang bên phải, điểm đo thứ: ");
            double previous = 0;
            for (int j = 1; j < int(rows.size()); ++j) {
                PutRow(g, j, rows[size_t(j)]);
                const QString dt = g.cell(1, j).trimmed(), ht = g.cell(2, j).trimmed();
                // A skipped row adds nothing to the lists, so list positions can fall behind row
                // numbers: with row 2 blank, row 3 becomes point 2. Faults are still kept by row.
                if (dt.isEmpty() || ht.isEmpty())
                    continue;
                bool ok = false;
                const double dist = NumberOf(dt, &ok);
                if (!ok)
                    failAt(d, i, g, 1, j, QStringLiteral("Khoảng cách không đúng số thực"),
                           QStringLiteral("Trắc ngang cọc ") + s.Ten + sideLine + QString::number(j) +
                               QStringLiteral(", khoảng cách nhập không đúng số thực"));
                QString warn, comment;
                if (cumulative) {
                    // The lists hold single distances whichever way the rows were entered:
                    // cumulative 2, 5, 9 become 2, 3, 4. A falling distance is still added, as a
                    // negative step, and only warned about.
                    ds.push_back(dist - previous);
                    if (dist < previous) {
                        warn = QStringLiteral(" khoảng cách dồn nhỏ hơn điểm đo trước");
                        comment = QStringLiteral("Khoảng cách dồn nhỏ hơn điểm đo trước");
                    }
                    previous = dist;
                } else {
                    ds.push_back(dist);
                    // The small tolerance lets a value such as -0.00003 pass without a warning,
                    // while -0.001 is marked.
                    if (dist < -0.00005) {
                        warn = QStringLiteral(" khoảng cách lẻ < 0");
                        comment = QStringLiteral("Khoảng cách lẻ < 0");
                    }
                }
                if (!warn.isEmpty()) {
                    if (warnings)
                        warnings->append(QStringLiteral("Cọc :") + s.Ten + QStringLiteral(", dòng thứ: ") + QString::number(i) +
                                         sideWarn + QString::number(j) + warn);
                    d.GridTracdoc.setCellColor(kColTen, i, platform::kGridRed);
                    g.setCellColor(1, j, platform::kGridRed);
                    g.setComment(1, j, comment);
                    // The side grid is refilled for the next stake, so the fault text is also kept
                    // with the stake itself.
                    faults.set(j, comment);
                }
                const double h = NumberOf(ht, &ok);
                if (!ok)
                    failAt(d, i, g, 2, j, QStringLiteral("Độ cao không đúng số thực"),
                           QStringLiteral("Trắc ngang cọc ") + s.Ten + sideLine + QString::number(j) +
                               QStringLiteral(", độ cao nhập không đúng số thực"));
                dh.push_back(pending != 0 ? h + pending : h);
                cd.append(g.cell(3, j).trimmed());
            }
        }
        // Must follow both sides, because the centre point is inserted into the finished lists and
        // its height may be interpolated from the already shifted Hi.
        if (timPk)
            AddTimPk(d, i);
        if (pending != 0) {
            s.setdHH(0);
            d.GridTracdoc.setCell(kColdH, i, QStringLiteral("0.000"));
        }
    }
    // Has to wait for the loop above: it compares each curve with LTmin and LTmax, which are
    // complete only after the last stake.
    GetAddC(d);
    const int n = d.settings.layoutNumber();
    const QString ext = QFileInfo(d.FileName).suffix().toUpper();
    // The height document follows a measured document the page has open;
    // a height document open in its own entry keeps its name, and the
    // measured default name never makes one in the working folder.
    const bool follows = d.settings.RadioGSLTN == 1 && !d.unnamedMeasured();
    // The extension must carry the current layout number. With layout 3, "a.dc3" leads to "a.dcf"
    // and "a.dcx3" to "a.dcfx", while "a.dcx4" leaves the height document's name as it was.
    if (follows && ext == QStringLiteral("DC%1").arg(n))
        d.FileNameDCF = baseOf(d.FileName) + QStringLiteral(".dcf");
    else if (follows && ext == QStringLiteral("DCX%1").arg(n))
        d.FileNameDCF = baseOf(d.FileName) + QStringLiteral(".dcfx");
    if (timPk) {
        // The sections with the divergent centre beside the document, of its kind.
        const QString e = QFileInfo(d.FileNameDCF).suffix().toUpper();
        const QString base = baseOf(d.FileNameDCF) + QStringLiteral("_TimPK");
        if (e == QLatin1String("DCF") || e == QLatin1String("DPF")) {
            SaveFileDPF(d, base + QStringLiteral(".dpf"));
            profile_drawing::WriteSectionListDcf(d, base + QStringLiteral(".dcf"), 4);
        } else if (e == QLatin1String("DCFX")) {
            profile_drawing::WriteSectionFileDcfx(d, base + QStringLiteral(".dcfx"), 4, false);
        } else if (e == QLatin1String("NTD")) {
            profile_drawing::WriteSectionFileNtd(d, base + QStringLiteral(".ntd"), 4);
        }
    }
    // Reached only when nothing above has thrown; otherwise the flag keeps its former value.
    d.TNDCF = true;
}

// Places a point named "Tim PK" at the distance |TimPKOffset| from the centre, on the left for a
// negative offset and on the right for a positive one. Nothing is added when the offset is 0, when
// that side has no points, or when it ends before the offset.
void AddTimPk(ProfileDocument& d, int i)
{
    if (i <= 0 || i >= d.stakeCount())
        return;
    const double c = profile_drawing::TimPKOffset;
    if (c == 0)
        return;
    TTDTN& s = d.ListTDTN[size_t(i)];
    const bool left = c < 0;
    const double dd = std::fabs(c);
    GroundList& ds = left ? s.dst : s.dsp;
    GroundList& dh = left ? s.dht : s.dhp;
    NameList& cd = left ? s.Cdt : s.Cdp;
    if (ds.size() <= 1)
        return;
    // The walk starts at the centre, at distance 0 and height Hi, so an offset before the first
    // point is interpolated between the centre and that point.
    double a = 0, ap = 0, hp = s.Hi;
    for (size_t k = 1; k < ds.size(); ++k) {
        a += ds[k];
        // Tests whether the offset lies after the previous point and up to this one; the upper end
        // belongs to the interval, so an exact hit is found here and not in the next step.
        if (ap < dd && dd <= a) {
            if (dd == a) {
                // An exact hit adds no point: the existing one takes the new name, and its former
                // description in the list is replaced.
                cd[int(k)] = QStringLiteral("Tim PK");
                s.divergent().HPk = dh[k];
            } else {
                const double e = dd - ap;
                // Linear between the two neighbours. With steps 3 and 4, heights 10 and 12 and an
                // offset of 5, e is 2 and h is 10 + 2 * 2 / 4 = 11. It must be computed before
                // ds[k] is shortened below.
                const double h = ds[k] != 0 ? hp + (dh[k] - hp) * e / ds[k] : hp;
                ds[k] -= e;
                // The new point takes index k and the old one moves to k + 1 with the rest of its
                // step: steps 3, 4 become 3, 2, 2, so the total length is unchanged.
                ds.insert(ds.begin() + long(k), e);
                dh.insert(dh.begin() + long(k), h);
                cd.insert(int(k), QStringLiteral("Tim PK"));
                s.divergent().HPk = h;
            }
            return;
        }
        ap = a;
        hp = dh[k];
    }
}

// Collects the curves of GridBYTC that lie outside the stakes' chainage range. Rows without a turn
// in column 1 are passed over before their numbers are read.
void GetAddC(ProfileDocument& d)
{
    GridModel& g = d.GridBYTC;
    std::vector<TAddC> list;
    for (int r = 1; r < g.rowCount(); ++r) {
        const QString kind = g.cell(1, r).trimmed();
        if (kind.isEmpty())
            continue;
        const double lt = GridCellToFloat(g, 2, r, QStringLiteral(" Lý trình"));
        const int D = GridCellToInt(g, 3, r, QStringLiteral(" Phần độ góc A"));
        const int M = GridCellToInt(g, 4, r, QStringLiteral(" Phần phút góc A"));
        const double S = GridCellToFloat(g, 5, r, QStringLiteral(" Phần giây góc A"));
        const double BK = GridCellToFloat(g, 6, r, QStringLiteral(" Bán kính cong"));
        const double LN = GridCellToFloat(g, 7, r, QStringLiteral(" Chiều dài đoạn nối"));
        // Both ends count as inside: with a range of 0 to 500, a curve at 500 is left out and one
        // at 500.5 is kept.
        if (!(lt < d.LTmin || lt > d.LTmax))
            continue;
        // The first row of a chainage wins; later rows with exactly the same value are dropped.
        if (std::any_of(list.begin(), list.end(), [lt](const TAddC& c) { return c.lt == lt; }))
            continue;
        TAddC c;
        c.lt = lt;
        c.Di = g.cell(8, r).trimmed();
        c.BK = BK;
        c.LN = LN;
        const double a = DmsToRad(D, M, S);
        // The turn is stored in the angle itself: 30 degrees stays 30 for other turns and becomes
        // 330 for "P".
        c.Gocc = kind.toUpper() == QLatin1String("P") ? 2 * M_PI - a : a;
        list.push_back(c);
    }
    // Replaced only after every row has been read, so a failure in the table leaves the former
    // list. With no curve outside the range the list is present but empty.
    d.ListAddC = std::move(list);
}

// ---- Heights from measured data

namespace {

// A vertical angle's parts as typed: DDDMMSS.s above 18000, DDDMM above 180,
// else D.MM, cut by its digits.
struct PackedAngle {
    qint64 D = 0, M = 0;
    double S = 0;
    // Kept apart from D because zero degrees cannot carry a sign: "-0.30" is minus 30 minutes.
    bool negative = false;
};

PackedAngle packedVerticalAngle(QStringView text)
{
    QString t = text.trimmed().toString();
    PackedAngle a;
    a.negative = t.startsWith(QLatin1Char('-'));
    // With the sign gone, the size tests below see the magnitude, so "-8930" is cut in the same
    // way as "8930".
    if (a.negative || t.startsWith(QLatin1Char('+')))
        t.remove(0, 1);
    bool ok = false;
    const double value = NumberOf(t, &ok);
    // The digits are read where they stand: a number typed in another form
    // ("9e5") is read from its plain text.
    if (ok && !platform::isPlainDecimal(t))
        t = platform::formatPlain(value, 15);
    const int dot = int(t.indexOf(QLatin1Char('.')));
    const QString intText = dot < 0 ? t : t.left(dot);
    const QString fraction = dot < 0 ? QString() : t.mid(dot + 1);
    const qint64 I = intText.isEmpty() ? 0 : intText.toLongLong();
    // The size of the number picks the form: 893015.5 is 89° 30' 15.5", 8930 is 89° 30'. Because
    // the second form starts above 180, 130 means 130 degrees while 230 means 2° 30'.
    if (value > 18000) {
        a.D = I / 10000;
        a.M = (I / 100) % 100;
        a.S = double(I % 100) + (fraction.isEmpty() ? 0.0 : NumberOf(QStringLiteral("0.") + fraction));
    } else if (value > 180) {
        a.D = I / 100;
        a.M = I % 100;
    } else {
        a.D = I;
        // The added zero makes one digit count as tens: "89.3" is 30 minutes and "89.05" is 5.
        // Digits after the second are dropped.
        a.M = fraction.isEmpty() ? 0 : (fraction + QStringLiteral("0")).left(2).toInt();
    }
    return a;
}

double radiansOf(const PackedAngle& a)
{
    const double r = (double(a.D) + double(a.M) / 60.0 + a.S / 3600.0) * M_PI / 180.0;
    return a.negative ? -r : r;
}

} // namespace

// Parses the angle and refuses parts out of range, testing seconds, then minutes, then degrees,
// and naming only the first that fails. Thus "181" is refused for its minutes, being cut into 1
// degree and 81 minutes.
double GetGocDung(QStringView text, const QString& name, const QString& side, int row, QString* comment)
{
    const PackedAngle a = packedVerticalAngle(text);
    const QString head = QStringLiteral("Trắc ngang cọc ") + name + QLatin1Char(' ') + side + QStringLiteral(" dòng ") +
                         QString::number(row) + QStringLiteral(", ");
    QString c;
    if (a.S > 59.9999)
        c = QStringLiteral("Góc đứng phần giây là: ") + platform::formatShortest(a.S) + QStringLiteral(" ≥ 60\"");
    else if (a.M >= 60)
        c = QStringLiteral("Góc đứng phần phut là: ") + QString::number(a.M) + QStringLiteral(" ≥ 60'");
    else if (a.D >= 180)
        c = QStringLiteral("Góc đứng nhập vào phần độ: ") + QString::number(a.D) + QStringLiteral(" ≥ 180º");
    if (!c.isEmpty()) {
        // Filled before the throw, so the caller can put the short text on the cell while the
        // exception carries the stake, side and row as well.
        if (comment)
            *comment = c;
        throw platform::Failure(head + c);
    }
    return radiansOf(a);
}

// Uses the same cutting without the range checks: "8975" gives 89° 75', that is 90.25 degrees, and
// a text that is no number gives 0.
double GocDungValue(QStringView text)
{
    return IsNumber(text.trimmed()) ? radiansOf(packedVerticalAngle(text)) : 0.0;
}

// Ik runs from 0 to 5 here, not from 1 to 6 as in the workbook readers. These two tests must agree
// with the terms used in StepMeasuredRow, since they decide which missing values stop the run.
bool UsesInstrumentHeight(int Ik, int code) { return Ik == 3 || ((Ik == 2 || Ik == 5) && code != 1); }
bool UsesTargetHeight(int Ik, int code) { return Ik == 5 && code != 1; }

// Takes one measured row to the next point and returns its step distance x and height y. In the
// walk, W is the height of the last point, S the height that readings refer to, and P the distance
// covered since S was set.
SectionStep StepMeasuredRow(int Ik, const MeasuredRow& m, int previousCode, SectionWalk& w)
{
    // After a row of code 2, the point it reached becomes the new reference and distances count
    // from it. Ik 4 is left out: its heights build on W, and its P runs on along the whole side.
    if (Ik != 4 && previousCode == 2) {
        w.S = w.W;
        w.P = 0;
    }
    const double P = w.P, S = w.S, W = w.W;
    const bool one = m.code == 1;
    SectionStep r;
    switch (Ik) {
    case 0:
        // Code 1 measures from the reference: from S = 10, rows (3, 1) and (5, 2) give steps 3 and
        // 2 and heights 11 and 12. Otherwise distance and height difference are added to the last
        // point. Case 1 has the two codes the other way round.
        if (one) { r.x = m.d - P; r.y = S + m.h; } else { r.x = m.d; r.y = W + m.h; }
        break;
    case 1:
        if (one) { r.x = m.d; r.y = W + m.h; } else { r.x = m.d - P; r.y = S + m.h; }
        break;
    case 2:
        if (one) { r.x = m.d; r.y = W + m.h; }
        else {
            // The angle counts from the vertical, so at 90 degrees the cosine term is 0 and the
            // whole length is horizontal. With S = 10, an instrument at 1500 mm and a reading of
            // 1200 mm, that gives 10.3.
            r.y = S + MillimetresOf(m.i) / 1000 - m.h / 1000 + m.d * std::cos(m.v);
            r.x = m.d * std::sin(m.v) - P;
        }
        break;
    case 3:
        // The instrument height is millimetres here, whatever its size.
        r.x = one ? m.d - P : m.d;
        // The code changes only how the distance is taken. From S = 10, an instrument at 1500 and
        // a reading of 1700 give 9.8.
        r.y = S + m.i / 1000 - m.h / 1000;
        break;
    case 4:
        if (one) { r.x = m.d; r.y = W + m.h; } else { r.x = m.d - P; r.y = W + m.h; }
        break;
    default:
        if (one) { r.x = m.d; r.y = W + m.h; }
        else {
            r.x = m.d - P;
            // Instrument height less target height, in metres, is added to the height difference:
            // 10 + 1.5 - 2.0 + 0.3 gives 9.8.
            r.y = S + MillimetresOf(m.i) / 1000 - MillimetresOf(m.t) / 1000 + m.h;
        }
    }
    // Updated last, because the formulas above need the state before this row. Adding the step
    // keeps P equal to the distance from the reference, so the next cumulative value can be
    // reduced to a step.
    w.W = r.y;
    w.P += r.x;
    return r;
}

namespace {

// Columns are recognised by these headings and not by position, so layouts may order them
// differently. A column with another heading is ignored, apart from the description, which is read
// separately.
const QStringList& numericMeasuredHeaders()
{
    static const QStringList h{QStringLiteral("K/Cách lẻ"), QStringLiteral("K/Cách dồn"), QStringLiteral("C/Cao lẻ"),
                               QStringLiteral("C/Cao dồn"), QStringLiteral("Số đọc mia"), QStringLiteral("Góc đứng"),
                               QStringLiteral("Cao máy"),   QStringLiteral("Cao gương"), QStringLiteral("Mã tính")};
    return h;
}

} // namespace

bool HasMeasuredRows(const ProfileDocument& d)
{
    for (int k = 1; k < d.stakeCount(); ++k) {
        const TTDTN& s = d.ListTDTN[size_t(k)];
        if (s.Ten.isEmpty())
            continue;
        for (const StoredRows* rows : {&s.LITC, &s.LIPC})
            for (qsizetype r = 1; r < rows->size(); ++r)
                if (!rows->cell(r, 1).trimmed().isEmpty())
                    return true;
    }
    return false;
}

// Works on each side in two passes: all rows are parsed and checked first, then walked to heights
// that go into LIT or LIP under the same row number. A failure leaves the stakes before it already
// computed.
void Tinhdocaotracngang(ProfileDocument& d, int Ik, QStringList* warnings)
{
    Ik = std::clamp(Ik, 0, 5);
    const int decimals = profile_drawing::SoThapPhanTDTN;
    for (int k = 1; k < d.stakeCount(); ++k) {
        TTDTN& s = d.ListTDTN[size_t(k)];
        if (s.Ten.isEmpty())
            continue;
        if (d.GridTracdoc.cellColor(kColTen, k) == platform::kGridRed)
            d.GridTracdoc.setCellColor(kColTen, k, platform::kGridWindow);
        // Declared outside the side loop, so heights given on the left also serve the right side
        // until a new value appears; each stake starts without any.
        double carriedI = kNotGiven, carriedT = kNotGiven;
        for (bool left : {true, false}) {
            GridModel& mg = left ? d.TNTCGrid : d.TNPCGrid;
            GridModel& hg = left ? d.TNTGrid : d.TNPGrid;
            StoredRows& measured = left ? s.LITC : s.LIPC;
            StoredRows& heights = left ? s.LIT : s.LIP;
            SideFaults faults(s, left);
            const QString side = left ? QStringLiteral("bên trái") : QStringLiteral("bên phải");
            const QString sideLine = left ? QStringLiteral(" bên trái dòng ") : QStringLiteral(" bên phải dòng ");
            const QString sideWarn = left ? QStringLiteral(", trắc ngang bên trái, điểm đo thứ: ")
                                          : QStringLiteral(", trắc ngang bên phải, điểm đo thứ: ");
            clearData(mg);
            if (mg.rowCount() < int(measured.size()))
                mg.setRowCount(int(measured.size()));
            faults.clear();
            std::vector<MeasuredRow> rows(std::max<size_t>(1, measured.size()));
            for (int r = 1; r < int(measured.size()); ++r) {
                PutRow(mg, r, measured[size_t(r)]);
                MeasuredRow& m = rows[size_t(r)];
                // A row starts with the last instrument and target heights given: with 1500 in row
                // 1 and 1620 in row 4, rows 2 and 3 use 1500.
                m.i = carriedI;
                m.t = carriedT;
                for (int c = 1; c < mg.columnCount(); ++c) {
                    const QString header = mg.cell(c, 0).trimmed();
                    const QString cell = mg.cell(c, r).trimmed();
                    if (header == QStringLiteral("Mô tả")) {
                        m.desc = cell;
                        continue;
                    }
                    // An empty cell leaves its field as it was, so a missing value is still
                    // recognisable when the second pass asks for it.
                    if (!numericMeasuredHeaders().contains(header) || cell.isEmpty())
                        continue;
                    bool ok = false;
                    const double v = NumberOf(cell, &ok);
                    if (header == QStringLiteral("Mã tính")) {
                        if (!ok || v < 1 || v > 2)
                            failAt(d, k, mg, c, r, QStringLiteral("Mã tính nhập không đúng giá trị 1 hoặc 2"),
                                   QStringLiteral("Trắc ngang cọc ") + s.Ten + sideLine + QString::number(r) +
                                       QStringLiteral(", Mã tính nhập không đúng giá trị 1 hoặc 2"));
                        // The range test lets fractions through, so 1.5 counts as code 1.
                        m.code = int(std::trunc(v));
                        continue;
                    }
                    if (!ok)
                        failAt(d, k, mg, c, r, header + QStringLiteral(" không đúng số thực"),
                               QStringLiteral("Trắc ngang cọc ") + s.Ten + sideLine + QString::number(r) + QStringLiteral(", ") +
                                   header + QStringLiteral(" không đúng số thực"));
                    QString warn, comment;
                    if (header == QStringLiteral("K/Cách dồn")) {
                        m.d = v;
                        // Compares with the row directly above only; when that row has no
                        // distance, no comparison is made.
                        if (r >= 2 && rows[size_t(r - 1)].d != kNotGiven && rows[size_t(r - 1)].d > v) {
                            warn = QStringLiteral(" khoảng cách dồn nhỏ hơn điểm đo trước");
                            comment = QStringLiteral("Khoảng cách dồn nhỏ hơn điểm đo trước");
                        }
                    } else if (header == QStringLiteral("K/Cách lẻ")) {
                        m.d = v;
                        if (v < 0) {
                            warn = QStringLiteral(" khoảng cách lẻ < 0");
                            comment = QStringLiteral("Khoảng cách lẻ < 0");
                        }
                    } else if (header == QStringLiteral("Góc đứng")) {
                        QString cm;
                        try {
                            m.v = GetGocDung(cell, s.Ten, side, r, &cm);
                        } catch (const platform::Failure& f) {
                            // The failure is caught just to mark the cell; failAt throws again
                            // with the same message.
                            failAt(d, k, mg, c, r, cm, f.message());
                        }
                    } else if (header == QStringLiteral("Cao máy")) {
                        m.i = carriedI = v;
                        // A height typed in metres, such as 1.5, would add only 0.0015 m in this
                        // layout. The row is still computed, with a warning.
                        if (Ik == 3 && v < 10 && warnings)
                            warnings->append(QStringLiteral("Trắc ngang cọc ") + s.Ten + sideLine + QString::number(r) +
                                             QStringLiteral(", Cao máy ") + cell +
                                             QStringLiteral(" được tính theo mm; định dạng này nhập cao máy theo mm"));
                    } else if (header == QStringLiteral("Cao gương")) {
                        m.t = carriedT = v;
                    } else {
                        // Takes the remaining numeric headings, single or cumulative height
                        // difference and staff reading alike; StepMeasuredRow gives the value its
                        // meaning by layout.
                        m.h = v;
                    }
                    if (!warn.isEmpty()) {
                        if (warnings)
                            warnings->append(QStringLiteral("Cọc :") + s.Ten + QStringLiteral(", dòng thứ: ") + QString::number(k) +
                                             sideWarn + QString::number(r) + warn);
                        d.GridTracdoc.setCellColor(kColTen, k, platform::kGridRed);
                        mg.setCellColor(1, r, platform::kGridRed);
                        mg.setComment(1, r, comment);
                        faults.set(r, comment);
                    }
                }
                // Code 1 takes the reading as a height difference in metres;
                // a value no height difference reaches is a staff reading in
                // millimetres, and the row would be hundreds of metres off.
                if (Ik == 2 && m.code == 1 && m.h != kNotGiven && std::fabs(m.h) >= kMostHeightDifference) {
                    const int c = FindGridColumn(mg, u"Số đọc mia");
                    const QString comment = QStringLiteral("Mã tính 1 lấy số đọc là chênh cao (m), số này là số đọc mia (mm)");
                    if (warnings)
                        warnings->append(QStringLiteral("Trắc ngang cọc ") + s.Ten + sideLine + QString::number(r) +
                                         QStringLiteral(", mã tính 1 lấy ") + platform::formatShortest(m.h) +
                                         QStringLiteral(" là chênh cao (m), nhưng số này là số đọc mia (mm): kiểm tra lại mã tính"));
                    d.GridTracdoc.setCellColor(kColTen, k, platform::kGridRed);
                    if (c > 0) {
                        mg.setCellColor(c, r, platform::kGridRed);
                        mg.setComment(c, r, comment);
                    }
                    // A fault already noted for the row, such as a falling distance, is not
                    // overwritten.
                    if (faults.value(r).isEmpty())
                        faults.set(r, comment);
                }
            }
            if (hg.rowCount() < int(measured.size()))
                hg.setRowCount(int(measured.size()));
            clearData(hg);
            // Each side starts again at the centre, with distance 0 and height Hi, so the right
            // side does not depend on where the left one ended.
            SectionWalk walk{0, s.Hi, s.Hi};
            for (int r = 1; r < int(measured.size()); ++r) {
                hg.setCell(0, r, QString::number(r));
                const MeasuredRow& m = rows[size_t(r)];
                if (m.d == kNotGiven)
                    continue;
                auto need = [&](double value, const char* what) {
                    // A value the row needs and nobody gave would enter the
                    // formula as -9999: an input error, not a height.
                    if (value == kNotGiven)
                        failAt(d, k, mg, 1, r, QStringLiteral("Chưa nhập %1").arg(QString::fromUtf8(what)),
                               QStringLiteral("Trắc ngang cọc ") + s.Ten + sideLine + QString::number(r) +
                                   QStringLiteral(", chưa nhập %1").arg(QString::fromUtf8(what)));
                };
                need(m.h, Ik == 2 || Ik == 3 ? "số đọc mia" : "chênh cao");
                if (UsesInstrumentHeight(Ik, m.code))
                    need(m.i, "cao máy");
                if (UsesTargetHeight(Ik, m.code))
                    need(m.t, "cao gương");
                const MeasuredRow& before = rows[size_t(r - 1)];
                // Behind a row without a distance the previous code counts as 0, so a code 2
                // before the gap does not move the reference.
                const int previousCode = r >= 2 && before.d != kNotGiven ? before.code : 0;
                const auto [x, y] = StepMeasuredRow(Ik, m, previousCode, walk);
                // Catches steps that turn out negative only after the calculation, unless the
                // first pass has already noted a fault for the row.
                if (x < -0.00005 && faults.value(r).isEmpty())
                    faults.set(r, QStringLiteral("Khoảng cách lẻ < 0"));
                // Rounding touches only the stored text; the walk goes on with full values, so
                // rounding errors do not add up along the side.
                hg.setCell(1, r, platform::formatFixed(x, decimals));
                hg.setCell(2, r, platform::formatFixed(y, decimals));
                hg.setCell(3, r, m.desc);
                StoreRow(heights, r, RowOf(hg, r));
            }
        }
    }
    // The rows just stored hold single distances, so the setting must say so. Left at cumulative,
    // GetValueAllTN would subtract again and turn steps 3 and 2 into 3 and -1.
    if (d.settings.sComboBox2 == 1) {
        d.settings.sComboBox2 = 0;
        ShowTNDC(d, d.TNTGrid);
        ShowTNDC(d, d.TNPGrid);
    }
    // Comes last because the loop leaves the side grids filled with the last named stake's rows.
    LoadGrid(d);
}

} // namespace profile
