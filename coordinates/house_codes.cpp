/*
 * Turns the codes of survey point blocks into house outlines and 3D edge lines. Both commands copy
 * the blocks into a CodedPoints list and walk it in order, so the order of the points decides what
 * is joined. For houses each point is tried as corner 2 against its neighbours, and the corners
 * reach the drawing functions through the shared drawing::houseState(), which must be filled
 * before they are called. Chains are followed by a small state machine over the last two
 * characters of each code.
 */
#include "coordinates/house_codes.h"

#include "drawing/plan_symbols.h"
#include "drawing/point_blocks.h"
#include "platform/core/numtext.h"

#include <cmath>
#include <numbers>

namespace coordinates {

namespace {

// The character at position p (from 1) of point k's code, ASCII letters in
// upper case; 0 beyond the code or the points.
char16_t at(const CodedPoints& pts, int k, int p)
{
    // The 0 equals no code character, so callers may ask about points i - 1 and i + 1 at either
    // end of the list.
    if (k < 1 || k > pts.count() || p < 1)
        return 0;
    const QString& c = pts.code[size_t(k)];
    if (p > c.size())
        return 0;
    const char16_t ch = c.at(p - 1).unicode();
    return ch >= u'a' && ch <= u'z' ? char16_t(ch - u'a' + u'A') : ch;
}

QString upperAscii(const QString& text)
{
    QString s = text;
    for (QChar& ch : s)
        if (ch.unicode() >= u'a' && ch.unicode() <= u'z')
            ch = QChar(char16_t(ch.unicode() - u'a' + u'A'));
    return s;
}

// What the house mark is told: the kind letter, or the label for other kinds.
QString houseKind(const QString& houseCode)
{
    // "b2p8" gives "B", while "k2p8" gives the label "K2".
    const QString upper = upperAscii(houseCode);
    const QChar first = upper.isEmpty() ? QChar() : upper.front();
    if (first == QLatin1Char('B') || first == QLatin1Char('N') || first == QLatin1Char('T'))
        return QString(first);
    return upper.left(2);
}

// Fills one corner of the shared house state; k is not checked here, so it must be a point of the
// list.
void setCorner(int slot, const CodedPoints& pts, int k)
{
    drawing::HouseState& h = drawing::houseState();
    h.X[slot] = pts.X[size_t(k)];
    h.Y[slot] = pts.Y[size_t(k)];
    h.H[slot] = pts.H[size_t(k)];
}

// The depth of a two-point house: the text as a number, else its first
// character ("5m" is 5).
double depthOf(const QString& text)
{
    bool ok = false;
    const double w = platform::parseDouble(text.trimmed(), &ok);
    if (ok && w != 0)
        return w;
    return text.isEmpty() ? 0.0 : platform::parseDoubleOr(text.left(1), 0.0);
}

bool drawTwoPointHouse(CadDocument& doc, const CodedPoints& pts, int i, int position)
{
    const QString& code = pts.code[size_t(i)];
    const char16_t side = at(pts, i, position + 1);
    // With position 2, "B2T12" has its side "T" as character 3 and its depth "12" from index 3, as
    // mid counts from 0.
    const double W = depthOf(code.mid(position + 1, 2));
    if (side != u'P' && side != u'T')
        return false;
    setCorner(1, pts, i - 1);
    setCorner(2, pts, i);
    drawing::HouseState& h = drawing::houseState();
    // A quarter turn from the direction 1 → 2 gives the right side, three quarters the left. For
    // corners (0, 0) and (10, 0) with "P8", theta is 90°, so corner 3 is (0, 8) and corner 4 is
    // (10, 8): 3 lies beside 1, and 4 beside 2.
    const double theta = drawing::DirectionAzimuth(h.X[1], h.Y[1], h.X[2], h.Y[2]) +
                         (side == u'P' ? std::numbers::pi / 2 : 3 * std::numbers::pi / 2);
    const double dX = W * std::cos(theta), dY = W * std::sin(theta);
    h.X[3] = h.X[1] + dX, h.Y[3] = h.Y[1] + dY, h.H[3] = h.H[1];
    h.X[4] = h.X[2] + dX, h.Y[4] = h.Y[2] + dY, h.H[4] = h.H[2];
    drawing::DrawHouseOutline(doc, houseKind(code.left(10)));
    return true;
}

} // namespace

CodedPoints CollectPointBlockCodes(const CadDocument& doc)
{
    drawing::SurveyPointArrays a;
    drawing::ReadSurveyPointBlocks(&doc, a);
    CodedPoints p;
    p.code = std::move(a.ToadoDesc);
    p.X = std::move(a.ToadoNorth);
    p.Y = std::move(a.ToadoEast);
    p.H = std::move(a.ToadoElev);
    return p;
}

bool DrawHouseFromCorners(CadDocument& doc, const CodedPoints& pts, int i)
{
    if (i < 1 || i > pts.count())
        return false;
    const auto corners = [&](int p, bool third) {
        const bool first2 = at(pts, i - 1, p) == u'1' && at(pts, i, p) == u'2';
        return third ? first2 && at(pts, i + 1, p) == u'3' : first2 && at(pts, i + 1, p) != u'3';
    };
    bool drawn = false;
    for (int p : {2, 3}) {
        // A match also proves that points i - 1 and i + 1 exist, as at() gives 0 outside the list,
        // so setCorner can index them.
        if (!corners(p, true))
            continue;
        // Corners 1, 2, 3 are the three points; the house is drawn from the
        // corner nearest a right angle, when one is strictly nearest.
        setCorner(1, pts, i - 1);
        setCorner(2, pts, i);
        setCorner(3, pts, i + 1);
        // The call stands left of the || so that it runs even when the other position has already
        // drawn a house.
        drawn = drawing::DispatchHouseDrawing(doc, 108, houseKind(pts.code[size_t(i)].left(10))) || drawn;
    }
    // Two corners: the test by position 3 decides when both hold.
    const int two = corners(3, false) ? 3 : corners(2, false) ? 2 : 0;
    if (two)
        drawn = drawTwoPointHouse(doc, pts, i, two) || drawn;
    return drawn;
}

int JoinPointsByDescCode(CadDocument& doc, const CodedPoints& pts, int n)
{
    doc.AddLayer(QStringLiteral("MD"), 6, 1, 1);
    doc.SetCurLayerByName(QStringLiteral("MD"));
    // An empty list has a count below 1, so the loop does not run.
    n = std::min(n, pts.count());
    enum class State { Idle, Joining, Closing } state = State::Idle;
    int start = 0, closing = 0, lines = 0;
    const auto line = [&](int a, int b) {
        doc.AddLine(pts.Y[size_t(a)], pts.X[size_t(a)], pts.H[size_t(a)], pts.Y[size_t(b)], pts.X[size_t(b)], pts.H[size_t(b)]);
        ++lines;
    };
    for (int i = 1; i <= n; ++i) {
        const int len = int(pts.code[size_t(i)].size());
        // A one-character code gives the same letter twice and an empty one gives 0, so neither
        // matches a mark.
        const char16_t L = at(pts, i, len), S = at(pts, i, len > 1 ? len - 1 : len);
        // Inside a running chain this only moves the start, since the point before has already
        // drawn its line to here.
        if (S == u'S' && L == u'B') {
            start = i;
            state = State::Joining;
        } else if (S == u'S' && L == u'W') {
            closing = i;
            state = State::Closing;
        } else if (S == u'S' && L == u'E') {
            state = State::Idle;
            start = 0;
        }
        // Each point draws the line to its successor, so an end mark adds none. Four points with
        // "SB" on the first and "SW" on the last give 1-2, 2-3, 3-4 and then 4-1.
        if (state == State::Joining && i < n)
            line(i, i + 1);
        if (state == State::Closing) {
            // A closing point without a chain start has nothing to close to.
            if (start > 0)
                line(closing, start);
            state = State::Idle;
            start = 0;
        }
    }
    return lines;
}

int NoiNha(CadDocument& doc)
{
    doc.AddLayer(QStringLiteral("Nha"), 7);
    doc.SetCurLayerByName(QStringLiteral("Nha"));
    doc.SetCurColor(256);
    const CodedPoints pts = CollectPointBlockCodes(doc);
    int houses = 0;
    // Counts the points that drew something, so a point that draws two houses counts once.
    for (int i = 1; i <= pts.count(); ++i)
        if (DrawHouseFromCorners(doc, pts, i))
            ++houses;
    return houses;
}

int NoiDuong(CadDocument& doc)
{
    const CodedPoints pts = CollectPointBlockCodes(doc);
    // Without points the layer "MD" is not even added.
    return pts.count() > 0 ? JoinPointsByDescCode(doc, pts, pts.count()) : 0;
}

} // namespace coordinates
