/*
 * Moves the stakes' heights by their shifts in either direction through one routine with a sign:
 * with a shift of 0.3 a height of 12.5 becomes 12.8, and the way back subtracts the same kept 0.3.
 * The two public calls test Icong before they enter it, which keeps a shift from being counted
 * twice. The grid is reloaded once, after all stakes are done.
 */
#include "profile/editor/height_shift.h"

#include "platform/core/numtext.h"

#include <algorithm>

namespace profile {

namespace {

void shiftRows(StoredRows& rows, double dh, int decimals)
{
    for (qsizetype r = 1; r < rows.size(); ++r) {
        if (rows.cellCount(r) <= 2)
            continue;
        bool ok = false;
        const double h = NumberOf(rows.cell(r, 2).trimmed(), &ok);
        if (!ok)
            continue;
        CellRow row = rows[r];
        row[2] = platform::formatFixed(h + dh, decimals);
        rows.set(r, row);
    }
}

// sign +1 puts the shifts in, -1 takes them out.
void shift(ProfileDocument& d, int sign, int decimals)
{
    platform::GridModel& g = d.GridTracdoc;
    const bool heights = d.settings.RadioGSLTN == 0;
    const int n = std::min(d.stakeCount(), g.rowCount());
    for (int i = 1; i < n; ++i) {
        TTDTN& s = d.ListTDTN[size_t(i)];
        if (s.Ten.isEmpty())
            continue;
        // On the way out the cell is already empty, so dHH must come from the record alone.
        if (sign > 0)
            GetValues(d, kColdH, i);
        const double dh = sign * s.dHH();
        bool ok = false;
        NumberOf(g.cell(kColH, i).trimmed(), &ok);
        // A stake without a height gets none made up from its shift.
        if (ok) {
            const QString text = platform::formatGeneral(s.Hi + dh);
            // The record holds what the cell shows, as a reread would.
            s.Hi = s.Hdt = NumberOf(text);
            g.setCell(kColH, i, text);
        }
        g.setCell(kColdH, i, sign > 0 ? QString() : platform::formatGeneral(s.dHH()));
        if (heights && s.CheckTN) {
            shiftRows(s.LIT, dh, decimals);
            shiftRows(s.LIP, dh, decimals);
        }
        // Taken last, so the mark is of the cells as just written.
        s.Line = RowMark::of(g, i);
    }
    d.Icong = sign > 0;
    d.Modified = true;
    LoadGrid(d);
}

} // namespace

void CTDocaoTDTN(ProfileDocument& d, int decimals)
{
    if (!d.Icong)
        shift(d, 1, decimals);
}

void PhDocaoTDTN(ProfileDocument& d, int decimals)
{
    if (d.Icong)
        shift(d, -1, decimals);
}

} // namespace profile
