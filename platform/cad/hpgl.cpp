/*
 * Converts between HPGL plot data and a CAD document. Reading goes in two steps: a Parser walks
 * the bytes with a single cursor and collects strokes, circles and labels into a Plot, and
 * readHpgl then replays those into a fresh document. The parser is a state machine: pen position,
 * pen up or down, pen number, relative mode, text size and direction carry over from one
 * instruction to the next, so instructions must be handled strictly in byte order. Writing does
 * not use the parser; it walks the entities and emits native circles, arcs and labels where it
 * can, and flattened line strings otherwise.
 */
#include "hpgl.h"

#include "platform/cad/geometry.h"

#include "platform/core/file_io.h"

#include <QFileInfo>
#include <QStringDecoder>

#include <cmath>
#include <cstdlib>
#include <vector>

namespace platform::cad {

namespace {

// Coordinates beyond this (plotter units) are no plot's; such numbers are dropped.
constexpr double kLimit = 1e13;
// Bytes kept of one label. The rest is still read past up to the terminator, so a label that is
// never closed cannot grow the text without end.
constexpr int kMaxLabel = 4096;

struct PlotPoint {
    double x = 0, y = 0;
};
// The pen is stored with the stroke because the current pen may have changed by the time the
// document is filled.
struct Stroke {
    int pen = 7;
    VertexList line;   // in drawing units, held at its size
};
// Unlike a stroke, this stays in plotter units until readHpgl scales it. Angles are in degrees and
// sweep is never negative; a clockwise arc is stored from its other end.
struct Circle {
    int pen = 7;
    double x = 0, y = 0, r = 0, start = 0, sweep = 360;
    bool full = true;
};
// Position and height are in plotter units, rotation in degrees; readHpgl scales the first two.
struct Label {
    int pen = 7;
    double x = 0, y = 0, height = 3.75, rotation = 0;
    QString text;
};

// What the parser found, grouped by kind. Order is kept within each list but not between them, so
// strokes enter the document before circles and circles before labels. A count of zero
// instructions is what makes readHpgl refuse the data.
struct Plot {
    std::vector<Stroke> strokes;
    std::vector<Circle> circles;
    std::vector<Label> labels;
    int instructions = 0;   // drawing instructions understood
};

// Single-use: construct, call run() once, then take `plot`. The bytes are held by reference and
// must outlive the parser.
class Parser {
public:
    explicit Parser(const QByteArray& b) : b_(b) {}

    void run()
    {
        while (p_ < b_.size()) {
            const char c = b_.at(p_);
            if (c == 0x1b) {
                skipEscape();
                continue;
            }
            // A mnemonic is two adjacent letters in either case. Any other byte, such as a stray
            // separator or the ';' left after a label's terminator, is stepped over one at a time.
            if (isLetter(c) && p_ + 1 < b_.size() && isLetter(b_.at(p_ + 1))) {
                const char m0 = char(std::toupper(static_cast<unsigned char>(c)));
                const char m1 = char(std::toupper(static_cast<unsigned char>(b_.at(p_ + 1))));
                p_ += 2;
                instruction(m0, m1);
                continue;
            }
            ++p_;
        }
        // Data may end with the pen still down, and the stroke in progress would otherwise be
        // lost.
        flush();
    }

    Plot plot;

private:
    static bool isLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

    // Skips a printer escape sequence so its letters are not taken for mnemonics. ESC E is two
    // bytes; ESC %-12345X is passed over up to and including the X.
    void skipEscape()
    {
        ++p_;
        if (p_ >= b_.size())
            return;
        const char c = b_.at(p_++);
        if (c == '%' || c == '&' || c == '*' || c == '(' || c == ')') {
            // parameterised: runs to its upper-case terminator
            while (p_ < b_.size() && !(b_.at(p_) >= '@' && b_.at(p_) <= 'Z'))
                ++p_;
            if (p_ < b_.size())
                ++p_;
        }
    }

    // Numbers up to the end of the instruction (";" or the next mnemonic).
    std::vector<double> numbers()
    {
        std::vector<double> out;
        eachNumber([&](double v) { out.push_back(v); });
        return out;
    }

    // The same, each number told as it is read: a stroke of a million points
    // in one instruction goes to its points without a list of its numbers.
    template <typename Fn>
    void eachNumber(Fn&& fn)
    {
        while (p_ < b_.size()) {
            const char c = b_.at(p_);
            if (c == ';') {
                ++p_;
                break;
            }
            // The letter or escape is left unread for run(), so "PD10,20PU" works without a
            // semicolon. It also means exponents are not read: in "1e5" the number ends at 1.
            if (isLetter(c) || c == 0x1b)
                break;
            if (c == '+' || c == '-' || c == '.' || (c >= '0' && c <= '9')) {
                int e = p_;
                int n = 0;
                if (b_.at(e) == '+' || b_.at(e) == '-')
                    ++e;
                // A sign is accepted only at the front, so "10-20" gives 10 and then -20 without a
                // separator. The count of 64 bounds the length of a single number; text such as
                // "1.2.3" is taken whole, fails to convert and is dropped.
                while (e < b_.size() && n < 64 && ((b_.at(e) >= '0' && b_.at(e) <= '9') || b_.at(e) == '.')) {
                    ++e;
                    ++n;
                }
                const QByteArray text = b_.mid(p_, e - p_);
                p_ = e > p_ ? e : p_ + 1;
                bool ok = false;
                const double v = text.toDouble(&ok);
                if (ok && std::isfinite(v) && std::fabs(v) < kLimit)
                    fn(v);
                continue;
            }
            ++p_;
        }
    }

    void skipTo(char end)
    {
        while (p_ < b_.size() && b_.at(p_) != end)
            ++p_;
        if (p_ < b_.size())
            ++p_;
    }

    // The stroke drawn so far becomes a line of the plot.
    void flush()
    {
        // moveTo adds a start point and a target together, so a stroke is either empty or has at
        // least two points. Calling this with nothing collected is harmless, which lets the other
        // methods flush freely.
        if (points_.size() >= 2)
            plot.strokes.push_back({strokePen_, drawn(points_)});
        if (points_.capacity() > 4096)
            std::vector<PlotPoint>().swap(points_);   // a long stroke's room is let go with it
        points_.clear();
    }

    // Scales to drawing units here, which is why readHpgl passes strokes on without multiplying
    // them again.
    static VertexList drawn(const std::vector<PlotPoint>& points)
    {
        const double k = 1.0 / kHpglXScale;
        VertexList line;
        line.reserve(points.size());
        for (const PlotPoint& p : points)
            line.push_back({p.x * k, p.y * k, 0, 0, 0, 0});
        return line;
    }

    // With the pen down, the first move also records where the pen stood: from 0,0 the instruction
    // PD10,0,10,10 gives the three points 0,0, 10,0 and 10,10. With the pen up, only the position
    // changes. The position must be updated last, since the start point is taken from the old one.
    void moveTo(double x, double y)
    {
        if (down_) {
            if (points_.empty()) {
                strokePen_ = pen_;
                points_.push_back({x_, y_});
            }
            points_.push_back({x, y});
        } else {
            flush();
        }
        x_ = x;
        y_ = y;
    }

    // The instruction's numbers taken two by two as points (an odd last one is left).
    void coordinates()
    {
        // The half-read pair lives in these two variables rather than in a list. In relative mode
        // each pair counts from the point before it, because moveTo updates the position:
        // PR10,0,0,10 from 0,0 ends at 10,10.
        bool half = false;
        double first = 0;
        eachNumber([&](double v) {
            if (!half) {
                first = v;
                half = true;
                return;
            }
            half = false;
            if (relative_)
                moveTo(x_ + first, y_ + v);
            else
                moveTo(first, v);
        });
    }

    // A change of pen state ends the stroke, while a repeated PD continues it, so a long polyline
    // may be split over several PD instructions.
    void setPen(bool down)
    {
        if (down != down_)
            flush();
        down_ = down;
        if (down && points_.empty()) {
            strokePen_ = pen_;
        }
    }

    // The radius is the distance from the pen to the centre, so a pen standing on the centre draws
    // nothing. The pen moves to the arc's end even when it is up, since later moves may be
    // relative to it.
    void arc(double cx, double cy, double sweep)
    {
        const double r = std::hypot(x_ - cx, y_ - cy);
        if (!(r > 0) || !std::isfinite(sweep) || sweep == 0) 
            return;
        const double start = std::atan2(y_ - cy, x_ - cx) * 180 / M_PI;
        sweep = std::fmod(sweep, 720.0);
        const double end = (start + sweep) * M_PI / 180;
        if (down_) {
            // Ends the line before the arc. The next pen-down move then starts a new stroke from
            // the arc's end.
            flush();
            // A negative sweep is turned round: start 90 with sweep -90 is stored as start 0,
            // sweep 90. The end position is still worked out from the sweep as given.
            Circle c{pen_, cx, cy, r, sweep >= 0 ? start : start + sweep, std::fabs(sweep), std::fabs(sweep) >= 360};
            plot.circles.push_back(c);
        }
        x_ = cx + r * std::cos(end);
        y_ = cy + r * std::sin(end);
    }

    // Draws the outline from the pen's position to the opposite corner, whether the pen is up or
    // down, and leaves the position where it was. The first corner is repeated to close the
    // outline.
    void rectangle(double x, double y)
    {
        flush();
        Stroke s;
        s.pen = pen_;
        s.line = drawn({{x_, y_}, {x, y_}, {x, y}, {x_, y}, {x_, y_}});
        plot.strokes.push_back(std::move(s));
    }

    void label()
    {
        QByteArray text;
        // Label text is raw: semicolons and letters belong to it, and only the terminator ends it.
        while (p_ < b_.size() && b_.at(p_) != terminator_) {
            if (text.size() < kMaxLabel)
                text.append(b_.at(p_));
            ++p_;
        }
        if (p_ < b_.size())
            ++p_;
        auto decoder = QStringDecoder(QStringDecoder::Utf8);
        QString s = decoder.decode(text);
        // Bytes that are not valid UTF-8 are read as Latin-1 instead, one character per byte.
        if (decoder.hasError())
            s = QString::fromLatin1(text);
        s.remove(QChar(u'\r'));
        s.replace(QChar(u'\n'), QChar(u' '));
        if (s.trimmed().isEmpty())
            return;
        plot.labels.push_back({pen_, x_, y_, height_, rotation_, s});
    }

    // Carries out one instruction, with the cursor just past its mnemonic. Those whose parameters
    // are not plain numbers (LB, DT, PE, CO), and those that take points one by one, must return
    // before the general numbers() call. An unknown mnemonic falls through it, so its parameters
    // are consumed and ignored.
    void instruction(char a, char b)
    {
        const auto is = [&](const char* m) { return a == m[0] && b == m[1]; };
        if (is("LB")) {
            ++plot.instructions;
            label();
            return;
        }
        if (is("DT")) {
            // The character right after DT becomes the label terminator; a bare "DT;" leaves the
            // current one in place.
            if (p_ < b_.size() && b_.at(p_) != ';')
                terminator_ = b_.at(p_++);
            skipTo(';');
            return;
        }
        if (is("PE") || is("CO")) {
            // encoded polylines and comments are not drawn
            if (is("CO"))
                skipTo('"'), skipTo('"');
            // Encoded data can contain letter pairs that would otherwise be run as instructions.
            // For comments, the quoted part is passed first because it may hold a semicolon.
            skipTo(';');
            return;
        }
        if (is("PU") || is("PD")) {
            ++plot.instructions;
            setPen(is("PD"));
            coordinates();
            return;
        }
        if (is("PA") || is("PR")) {
            ++plot.instructions;
            // The mode persists and also governs the coordinates of later PU and PD instructions.
            relative_ = is("PR");
            coordinates();
            return;
        }
        const std::vector<double> v = numbers();
        if (is("IN") || is("DF")) {
            ++plot.instructions;
            flush();
            if (is("IN")) {
                x_ = y_ = 0;
                down_ = false;
            }
            relative_ = false;
            height_ = 3.75;
            rotation_ = 0;
            terminator_ = 0x03;
        } else if (is("SP")) {
            ++plot.instructions;
            // The stroke must be closed before the pen changes, so that what follows gets the new
            // pen. Numbers outside 1 to 255, or none at all, select pen 7; fractions are cut off.
            flush();
            const double n = v.empty() ? 0 : v[0];
            pen_ = n >= 1 && n < 256 ? int(n) : 7;
        } else if (is("CI")) {
            ++plot.instructions;
            if (!v.empty() && v[0] != 0) {
                flush();
                plot.circles.push_back({pen_, x_, y_, std::fabs(v[0]), 0, 360, true});
            }
        } else if (is("AA") || is("AR")) {
            ++plot.instructions;
            // AR gives the centre relative to the pen, AA in absolute coordinates; the sweep is in
            // degrees for both.
            if (v.size() >= 3)
                arc(is("AR") ? x_ + v[0] : v[0], is("AR") ? y_ + v[1] : v[1], v[2]);
        } else if (is("EA") || is("RA") || is("ER") || is("RR")) {
            // The filled forms RA and RR are kept as outlines, just like EA and ER.
            ++plot.instructions;
            if (v.size() >= 2) {
                const bool rel = is("ER") || is("RR");
                rectangle(rel ? x_ + v[0] : v[0], rel ? y_ + v[1] : v[1]);
            }
        } else if (is("SI")) {
            // SI gives centimetres, at 400 plotter units each: SI0.2,0.3 sets a height of 120. The
            // width is not used.
            height_ = v.size() >= 2 && v[1] != 0 ? std::fabs(v[1]) * 400 : 0.375 * 400;
        } else if (is("DI")) {
            // The direction is a vector whose length does not matter: DI0,1 and DI0,5 both give 90
            // degrees.
            rotation_ = v.size() >= 2 && (v[0] != 0 || v[1] != 0) ? std::atan2(v[1], v[0]) * 180 / M_PI : 0;
        }
    }

    const QByteArray& b_;
    int p_ = 0;
    double x_ = 0, y_ = 0;
    bool down_ = false, relative_ = false;
    int pen_ = 7;
    double height_ = 0.375 * 400;   // plotter units
    double rotation_ = 0;
    char terminator_ = 0x03;
    std::vector<PlotPoint> points_;   // of the stroke being drawn, plotter units
    int strokePen_ = 7;
};

// Fixed notation with at most three decimals and no trailing zeros: 12.500 becomes "12.5" and
// 100.000 becomes "100". There is no exponent, whose letter would end the number for a reader.
// Tiny negatives that round to "-0" become "0".
QString formatUnits(double v)
{
    QString s = QString::number(v, 'f', 3);
    if (s.contains(QLatin1Char('.'))) {
        while (s.endsWith(QLatin1Char('0')))
            s.chop(1);
        if (s.endsWith(QLatin1Char('.')))
            s.chop(1);
    }
    if (s == QLatin1String("-0"))
        s = QStringLiteral("0");
    return s;
}

} // namespace

bool readHpgl(const QByteArray& bytes, CadDocument& doc, QString* error, const QString& name)
{
    Parser parser(bytes);
    parser.run();
    Plot& plot = parser.plot;
    // Checked before FileNew, so data with no known instruction leaves the document as it was.
    if (plot.instructions == 0) {
        if (error)
            *error = QStringLiteral("Tệp %1 không phải là bản vẽ HPGL.").arg(name.isEmpty() ? QStringLiteral("này") : name);
        return false;
    }
    const double k = 1.0 / kHpglXScale;
    doc.FileNew();
    doc.beginBulkLoad();
    doc.reserveEntities(plot.strokes.size() + plot.circles.size() + plot.labels.size());
    // Pen numbers become colour numbers. Each stroke's vertices are moved into the document, so
    // the plot's strokes must not be used after this loop.
    for (Stroke& s : plot.strokes) {
        doc.SetCurColor(s.pen);
        doc.AddPolylineOf(std::move(s.line), false);
    }
    for (const Circle& c : plot.circles) {
        doc.SetCurColor(c.pen);
        if (c.full)
            doc.AddCircle(c.x * k, c.y * k, 0, c.r * k);
        else
            doc.AddArc(c.x * k, c.y * k, 0, c.r * k, c.start, c.sweep);
    }
    for (const Label& l : plot.labels) {
        doc.SetCurColor(l.pen);
        doc.AddText2(l.text, l.x * k, l.y * k, 0, 0, l.height * k, 1, l.rotation, 0);
    }
    doc.ClearVertices();
    doc.SetCurColor(256);
    doc.endBulkLoad();
    // Undo and the modified flag are reset after everything is added, so the loaded plot counts as
    // the starting state.
    doc.clearUndo();
    doc.setModified(false);
    return true;
}

bool readHpglFile(const QString& path, CadDocument& doc, QString* error)
{
    QByteArray bytes;
    if (!platform::readFile(path, &bytes, error))
        return false;
    if (!readHpgl(bytes, doc, error, QFileInfo(path).fileName()))
        return false;
    doc.setFileName(path);
    return true;
}

// xScale is plotter units per drawing unit. readHpgl divides by kHpglXScale, so sizes survive a
// round trip when the same scale is used here.
QByteArray writeHpgl(const CadDocument& doc, double xScale)
{
    QByteArray out = "IN;DF;PA;";
    // Matches no real pen, so the first entity drawn writes its SP; after that, one is written
    // only when the pen changes.
    int pen = -1;
    const auto usePen = [&](const Entity& e) {
        int c = doc.effectiveColor(e);
        if (c < 1 || c > 255)
            c = 7;
        if (c != pen) {
            pen = c;
            out += "SP" + QByteArray::number(c) + ";";
        }
    };
    const auto xy = [&](double x, double y) {
        return (formatUnits(x * xScale) + QLatin1Char(',') + formatUnits(y * xScale)).toLatin1();
    };
    std::vector<LineString> lines;
    doc.forEachEntity([&](const Entity& e) {
        const Layer* layer = doc.GetLayerByID(e.layer);
        if (layer && (!layer->visible || layer->frozen))
            return;
        if (e.type == EntityType::Arc && e.shape().arcKind != ArcKind::Ellipse && !e.v.empty() && e.shape().radius > 0) {
            usePen(e);
            const Vertex& c = e.v.front();
            // CI draws around the pen, so the pen goes to the centre. AA takes its radius from the
            // pen's distance to the centre, so there the pen must go to the arc's start point. The
            // sweep is an angle and is not scaled.
            if (e.shape().arcKind == ArcKind::Circle || std::fabs(e.shape().sweep) >= 360) {
                out += "PU" + xy(c.x, c.y) + ";CI" + formatUnits(e.shape().radius * xScale).toLatin1() + ";";
            } else {
                const double a = e.shape().startAngle * M_PI / 180;
                out += "PU" + xy(c.x + e.shape().radius * std::cos(a), c.y + e.shape().radius * std::sin(a)) + ";PD;AA"
                       + xy(c.x, c.y) + "," + formatUnits(e.shape().sweep).toLatin1() + ";PU;";
            }
            return;
        }
        if ((e.type == EntityType::Text || e.type == EntityType::Attrib) && !e.v.empty()) {
            QString text = doc.displayText(e);
            // This character ends a label, so one inside the text would cut it short and leave the
            // rest to be read as instructions.
            text.remove(QChar(0x03));
            text.replace(QLatin1Char('\n'), QLatin1Char(' '));
            text.remove(QLatin1Char('\r'));
            if (text.trimmed().isEmpty())
                return;
            usePen(e);
            const double r = e.shape().rotation * M_PI / 180;
            // The inverse of the reader's SI: a height of 2.5 at xScale 40 is 100 plotter units,
            // written as 0.25 cm.
            const double hcm = e.shape().height * xScale / 400;
            out += "PU" + xy(e.v.front().x, e.v.front().y) + ";DI" + formatUnits(std::cos(r)).toLatin1() + ","
                   + formatUnits(std::sin(r)).toLatin1() + ";SI" + formatUnits(hcm * 0.6 * e.shape().widthFactor).toLatin1()
                   + "," + formatUnits(hcm).toLatin1() + ";LB" + text.toUtf8() + "\x03;";
            return;
        }
        if (e.type == EntityType::Point && !e.v.empty()) {
            usePen(e);
            out += "PU" + xy(e.v.front().x, e.v.front().y) + ";PD;PU;";
            return;
        }
        lines.clear();
        // Everything else, ellipses included, becomes straight pieces that stray at most 0.001
        // drawing units from the curve.
        flattenEntity(doc, e, 1e-3, lines);
        bool any = false;
        for (const LineString& l : lines) {
            if (l.size() < 2)
                continue;
            // The pen is selected once there is something to draw, so an entity without usable
            // lines writes no SP.
            if (!any) {
                usePen(e);
                any = true;
            }
            // The leading PU lifts the pen left down by the line before, so no connecting stroke
            // is drawn.
            out += "PU" + xy(l.front().x, l.front().y) + ";PD";
            for (size_t i = 1; i < l.size(); ++i) {
                out += xy(l[i].x, l[i].y);
                out += i + 1 < l.size() ? "," : ";";
            }
        }
    });
    out += "PU;SP0;";
    return out;
}

bool writeHpglFile(const QString& path, const CadDocument& doc, QString* error, double xScale)
{
    return platform::writeFileAtomically(path, writeHpgl(doc, xScale), error);
}

} // namespace platform::cad
