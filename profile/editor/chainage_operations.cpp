/*
 * Edits the stake list as a whole, either filling long intervals with new stakes or reversing the
 * direction of the profile. AddTracdoc looks for intervals longer than the spacing, gets the new
 * chainages from Addlytrinh, which uses ChangeLytrinh to move stakes lying too near an end, and
 * inserts list entry and grid row together. DaoLytrinhTDTN builds a second document, passes it
 * through a temporary file and only then moves it into the given one. In both, stake i of the list
 * belongs to row i of the grid, and that match must be kept.
 */
#include "profile/editor/chainage_operations.h"

#include "profile/editor/foreign_files.h"
#include "profile/editor/profile_files.h"

#include "common/angles.h"

#include "platform/core/errors.h"
#include "platform/core/numtext.h"

#include <QTemporaryDir>

#include <algorithm>
#include <cmath>

namespace profile {

namespace {

// An exact test without tolerance; infinities and NaN are not whole.
bool whole(double v) { return std::isfinite(v) && v == std::trunc(v); }
// In the default rounding mode halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
double roundEven(double v) { return std::nearbyint(v); }

} // namespace

// Treats a stake too near the far end Lc first, then one too near Ld by the mirrored rule. A stake
// at least half a spacing from both ends is returned unchanged.
double ChangeLytrinh(double Ld, double Li, double Lc, double Kc)
{
    if (Lc - Li < Kc / 2) {
        // With Kc = 20, Ld = 80, Li = 100, Lc = 105 the ratio is 20 / 5 = 4, so the stake moves
        // back by 10 to 90. The test for a positive gap comes first to keep the division from a
        // zero divisor.
        if (Lc - Li > 0 && (Li - Ld) / (Lc - Li) >= 4)
            return std::trunc(Li) - std::trunc(Kc / 2);
        // A multiple of the spacing is kept even near the end: with Lc = 108 the ratio is only
        // 2.5, and 100 stays. Other values go to about the middle of Ld and Lc.
        if (whole(Li / Kc))
            return Li;
        return std::trunc(Lc) - std::trunc((Lc - Ld) / 2);
    }
    if (Li - Ld < Kc / 2) {
        if (Li - Ld > 0 && (Lc - Li) / (Li - Ld) >= 4)
            return std::trunc(Li) + std::trunc(Kc / 2);
        if (whole(Li / Kc))
            return Li;
        return std::trunc(Ld) + std::trunc((Lc - Ld) / 2);
    }
    return Li;
}

// Appends to LtT without clearing it, and adds nothing for a spacing or interval it cannot use.
// The raw positions are found first, then trimmed in number, spread again if a gap is too wide,
// and finally moved off the ends.
void Addlytrinh(double Ld, double Lc, double Kc, std::vector<double>* LtT)
{
    // Written as negated comparisons so that a NaN is turned away too.
    if (!(Kc > 0) || !(Lc > Ld) || !std::isfinite(Ld) || !std::isfinite(Lc))
        return;
    const double f = (Lc - Ld) / Kc;
    // A spacing that would give more stakes than a road can hold is no spacing.
    if (f > 1e6)
        return;
    const double n = std::trunc(f);
    const double dD = Ld / Kc - std::trunc(Ld / Kc), dC = Lc / Kc - std::trunc(Lc / Kc);
    std::vector<double> v;
    // The interval is a whole number of spacings, so steps from Ld fit exactly and need no later
    // correction: 5 to 65 at 20 gives 25 and 45.
    if (f == n) {
        double q = Ld;
        for (int k = 1; k < int(n); ++k) {
            q += Kc;
            v.push_back(q);
        }
        LtT->insert(LtT->end(), v.begin(), v.end());
        return;
    }
    // The end that lies on a multiple of Kc is the one to step from, so the new stakes fall on
    // multiples as well: 40 to 95 at 20 gives 60 and 80.
    if (std::fabs(dD) < 1e-5) {
        for (double q = Ld; q + Kc <= Lc;) {
            q += Kc;
            v.push_back(q);
        }
    } else if (std::fabs(dC) < 1e-5) {
        for (double q = Lc; q - Kc >= Ld;) {
            q -= Kc;
            v.push_back(q);
        }
        std::reverse(v.begin(), v.end());
    } else if (dC > dD) {
        // Neither end is on a multiple, so start from one near Lc and walk back. For 45 to 95 at
        // 20, 95 / 20 rounds to 5, which gives 80, then 60.
        double q = Kc * roundEven(Lc / Kc) - Kc;
        if (q < Lc)
            v.push_back(q);
        while (q - Kc >= Ld) {
            q -= Kc;
            v.push_back(q);
        }
        std::reverse(v.begin(), v.end());
    } else {
        double q = Kc * roundEven(Ld / Kc);
        if (q > Ld)
            v.push_back(q);
        while (q + Kc <= Lc) {
            q += Kc;
            v.push_back(q);
        }
    }
    // Values on an end stake are no new stakes.
    std::erase_if(v, [&](double x) { return !(x > Ld && x < Lc); });
    // More stakes than whole spacings fit: the one nearer its end goes, and on a tie the last. For
    // 55 to 105 at 20 the multiples 60, 80, 100 lose 100.
    if (double(v.size()) > n && !v.empty()) {
        if (Lc - v.back() > v.front() - Ld)
            v.erase(v.begin());
        else
            v.pop_back();
    }
    // A single stake leaving more than one spacing on a side is placed anew. For 50 to 89 at 20
    // the stake 60 leaves 29, which is under 1.5 spacings, so it moves to 50 + 20 = 70.
    if (v.size() == 1 && (Lc - v[0] > Kc || v[0] - Ld > Kc)) {
        if ((Lc - v[0]) / Kc > 1.5) {
            if (whole(2 * Ld / Kc))
                v[0] = Ld + Kc;
            else if (whole(2 * Lc / Kc))
                v[0] = Lc - Kc;
        } else {
            v[0] = std::trunc(Ld) + roundEven((Lc - Ld) / 2);
        }
    } else if (v.size() > 1 && (Lc - v.back() > Kc || v.front() - Ld > Kc)) {
        const size_t m = v.size();
        for (size_t k = 0; k < m; ++k) {
            // Steps of Kc are laid from the end that is a multiple of half a spacing, Ld before
            // Lc, or else from the whole metres of Ld. In the 55 to 105 example 80 leaves 25 to
            // the end, so 60 and 80 become 75 and 95.
            if (whole(2 * Ld / Kc))
                v[k] = Ld + Kc * double(k + 1);
            else if (whole(2 * Lc / Kc))
                v[k] = Lc - Kc * double(m - k);
            else
                v[k] = std::trunc(Ld) + Kc * double(k + 1);
        }
    }
    if (v.size() == 1) {
        v[0] = ChangeLytrinh(Ld, v[0], Lc, Kc);
    } else if (v.size() > 1) {
        // The neighbouring new stake stands in for the far end, so only the gap beside the outer
        // stake is evened out.
        if (Lc - v.back() < Kc / 2)
            v.back() = ChangeLytrinh(v[v.size() - 2], v.back(), Lc, Kc);
        if (v.front() - Ld < Kc / 2)
            v.front() = ChangeLytrinh(Ld, v.front(), v[1], Kc);
    }
    LtT->insert(LtT->end(), v.begin(), v.end());
}

StakeSpacings& FOptionAdTDocValues()
{
    static StakeSpacings v;
    return v;
}

// A typed 0 is returned as 0, not as the fallback; AddTracdoc then refuses it.
double SpacingOf(const QString& text, double fallback)
{
    QString kept;
    for (QChar c : text.trimmed()) {
        if (c == u',')
            c = u'.';
        if ((c >= u'0' && c <= u'9') || c == u'.')
            kept += c;
    }
    bool ok = false;
    const double v = platform::parseDouble(kept, &ok);
    return ok && std::isfinite(v) ? v : fallback;
}

QString StakeLetters(int c)
{
    QString s;
    while (c > 0) {
        // Counting down first makes the letters run from 1 to 26 without a zero digit: 26 gives Z,
        // 27 gives AA, 28 gives AB. A count of 0 gives an empty text.
        --c;
        s.prepend(QChar(u'A' + c % 26));
        c /= 26;
    }
    return s;
}

// Works on one interval per pass, because an insertion shifts the indices of the stakes behind it.
void AddTracdoc(ProfileDocument& d, double KcThang, double KcCong)
{
    if (d.stakeCount() <= 1)
        return;
    if (!(KcThang > 0) || !(KcCong > 0))
        throw platform::Failure(QStringLiteral("Khoảng cách giữa các cọc phải lớn hơn 0."));
    ShowTD(d);
    platform::GridModel& g = d.GridTracdoc;
    int N = 0, a = 1;
    for (;;) {
        bool inserted = false;
        for (int i = a; i <= d.stakeCount() - 2; ++i) {
            const TTDTN& s = d.ListTDTN[size_t(i)];
            if (s.Ten.isEmpty())
                continue;
            // A radius of 0 counts as straight and gets KcThang.
            const double Kc = (s.BK() > 0 && s.BK() <= 500) ? KcCong : KcThang;
            const double L0 = s.lt, L1 = d.ListTDTN[size_t(i + 1)].lt;
            if (!(L1 - L0 > 0) || (L1 - L0) / Kc <= 1)
                continue;
            std::vector<double> v;
            Addlytrinh(L0, L1, Kc, &v);
            ++N;
            int c = 0;
            // The values of both stakes are copied before InsertTN changes the list that `s`
            // refers into.
            const double H0 = s.Hi, H1 = d.ListTDTN[size_t(i + 1)].Hi, BK = s.BK(), LN = s.LN(), Gocc = s.Gocc();
            for (size_t k = 0; k < v.size(); ++k) {
                const int j = i + 1 + int(k);
                InsertTN(d, j);
                g.insertRows(std::min(j, g.rowCount()), 1);
                TTDTN& t = d.ListTDTN[size_t(j)];
                t.lt = v[k];
                t.setBK(BK);
                t.setLN(LN);
                t.setGocc(Gocc);
                // Linear between the two old stakes: heights 10 and 12 at 0 and 40 give 11 at 20.
                t.Hi = H0 + (v[k] - L0) * (H1 - H0) / (L1 - L0);
                t.Hdt = t.Hi;
                // Hundreds use up no letter: new stakes at 180, 200 and 220 in the third interval
                // handled are 3A, the name for 200, and 3B.
                if (whole(v[k] / 100))
                    t.Ten = GetTenCoc(v[k]);
                else
                    t.Ten = QString::number(N) + StakeLetters(++c);
                g.setCell(0, j, QString::number(j));
                g.setCell(kColTen, j, t.Ten);
                g.setCell(kColLt, j, platform::formatFixed(t.lt, 3));
                g.setCell(kColH, j, platform::formatFixed(t.Hi, 3));
                g.setCell(kColOff, j, QStringLiteral("0.000"));
                for (int col : {int(kColTen), int(kColLt), int(kColH), int(kColOff)})
                    g.setFontColor(col, j, platform::kGridRed);
                AddCheck(g, kColCong, j, false);
                AddCheck(g, kColVeTN, j, false);
                t.Line = RowMark::of(g, j);
            }
            // Goes on at the old stake i + 1, now behind the inserted ones, so new intervals are
            // not divided again and the search always moves forward.
            a = i + 1 + int(v.size());
            inserted = true;
            break;
        }
        if (!inserted)
            break;
    }
    // Rows behind an insertion still show their old numbers in column 0.
    for (int r = 1; r < g.rowCount(); ++r)
        g.setCell(0, r, QString::number(r));
    d.Modified = true;
}

void DaoLytrinhTDTN(ProfileDocument& d, double start)
{
    const platform::GridModel& g = d.GridTracdoc;
    double last = -999999;
    // The last named stake sets the origin of the reversal; unnamed stakes after it have no
    // effect. Without a named stake the document stays unchanged.
    for (int k = 1; k < d.stakeCount() && k < g.rowCount(); ++k)
        if (!d.ListTDTN[size_t(k)].Ten.isEmpty())
            last = d.ListTDTN[size_t(k)].lt;
    if (last == -999999)
        return;
    auto r = NewDocumentLike(d);
    platform::GridModel& rg = r->GridTracdoc;
    int q = 0;
    // `q` skips unnamed stakes, so this list is needed to find the old stake again when the height
    // shifts are copied.
    std::vector<int> from{0}; // the stake of d that reversed stake q was
    for (int k = std::min(d.stakeCount(), g.rowCount()) - 1; k >= 1; --k) {
        const TTDTN& s = d.ListTDTN[size_t(k)];
        if (s.Ten.isEmpty())
            continue;
        ++q;
        from.push_back(k);
        if (q >= rg.rowCount())
            rg.setRowCount(q + 1);
        while (r->stakeCount() <= q)
            AddNew(*r);
        for (int c = 1; c < std::min(g.columnCount(), rg.columnCount()); ++c)
            rg.setCell(c, q, g.cell(c, k));
        // With the last stake at 500 and start at 1000, chainage 120 becomes 1380. A blank cell
        // stays blank.
        if (!g.cell(kColLt, k).trimmed().isEmpty())
            rg.setCell(kColLt, q, platform::formatFixed((last - NumberOf(g.cell(kColLt, k).trimmed())) + start, 3));
        if (!g.cell(kColGoc, k).trimmed().isEmpty())
            rg.setCell(kColGoc, q, RadToPackedDmsText(2 * M_PI - s.Gocc()));
        TTDTN& t = r->ListTDTN[size_t(q)];
        // Left and right change places because the profile is now looked at from its other end.
        t.LIT = s.LIP;
        t.LIP = s.LIT;
        t.LITC = s.LIPC;
        t.LIPC = s.LITC;
        // Must follow the cell changes above, since it takes the stake's values from the row.
        GetRowValues(*r, q);
        if (s.CheckTN)
            MarkCrossSection(*r, q);
    }
    // Keeps the header row and at least one stake row.
    rg.setRowCount(std::max(2, q + 1));
    r->ListTDTN.resize(size_t(std::max(2, q + 1)));
    // Written and read again as the page's own file, so the reversed document
    // is what a reopened file would give.
    QTemporaryDir dir;
    auto back = NewDocumentLike(d);
    ReadFaults faults;
    // Measured sections are stored in another file format, so writing and reading must use the
    // same branch.
    const bool measured = d.settings.RadioGSLTN == 1;
    const int n = d.settings.layoutNumber();
    if (measured) {
        SaveFileDCXX(*r, dir.filePath(QStringLiteral("reversed.dcx%1").arg(n)), n);
        LoadFileDCXX(*back, dir.filePath(QStringLiteral("reversed.dcx%1").arg(n)), n, &faults);
    } else {
        SaveFileTDTN(*r, dir.filePath(QStringLiteral("reversed.dcfx")));
        LoadFileTDTN(*back, dir.filePath(QStringLiteral("reversed.dcfx")), &faults);
    }
    // What belongs to the document and not to its stakes is carried over by hand, so that the
    // result keeps its file names, encoding and settings.
    back->settings = d.settings;
    back->FileName = d.FileName;
    back->FileNameDCF = d.FileNameDCF;
    back->FileNameDC = d.FileNameDC;
    back->encoding = d.encoding;
    back->IdSave = d.IdSave;
    back->OwnFiles = d.OwnFiles;
    // The files keep no height shifts: each stake takes its own along, and a
    // shift in the heights stays one that can be taken off again.
    back->Icong = d.Icong;
    for (int q2 = 1; q2 < int(from.size()) && q2 < back->stakeCount() && q2 < back->GridTracdoc.rowCount(); ++q2) {
        back->ListTDTN[size_t(q2)].setdHH(d.ListTDTN[size_t(from[size_t(q2)])].dHH());
        back->GridTracdoc.setCell(kColdH, q2, g.cell(kColdH, from[size_t(q2)]));
        back->ListTDTN[size_t(q2)].Line = RowMark::of(back->GridTracdoc, q2);
    }
    // Up to this point `d` has only been read, so an exception earlier on leaves it as it was.
    MoveDocument(d, *back);
    ShowTN(d);
    LoadGrid(d);
    d.Modified = true;
}

} // namespace profile
