#pragma once
// The records of route set-up: the pieces picked from the drawing, the
// elements of the route, the stakes and the rows of the curve table.
//
// Conventions, said once for the whole library: x is the northing and y the
// easting, in metres (the drawing's Y and X). Azimuths run clockwise from
// north in [0, 2π); angles are radians. A point at distance d in azimuth a
// from (x, y) is (x + d·cos a, y + d·sin a). "T" names the left side and "P"
// the right side, seen towards increasing chainage. kUnset marks a
// coordinate that has not been given.

#include "platform/core/made_on_write.h"

#include <QString>
#include <QStringList>

#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

namespace route_setup {

inline constexpr double kUnset = -9999999999.0;
inline constexpr double kPi = 3.14159265358979323846;
inline constexpr double kTwoPi = 2 * kPi;

// A straight piece.
struct Tline {
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    double l = 0;   // plane length
    bool operator==(const Tline&) const = default;
};

// A circular arc piece; b is where the route enters it.
struct TArc {
    double xb = 0, yb = 0, xm = 0, ym = 0, xe = 0, ye = 0;
    double r = 0;    // radius
    double l = 0;    // arc length
    double Xtam = 0, Ytam = 0;   // centre
    bool operator==(const TArc&) const = default;
};

// A polyline piece (a drawn transition), vertices in route order; `t` the
// bulge of the segment that starts at each vertex.
struct TPline {
    double Lnd = 0;
    double xnd = 0, ynd = 0, xnc = 0, ync = 0;
    double l = 0;
    std::vector<double> x, y, t;
    bool operator==(const TPline&) const = default;
};

// A text held by one pointer and shared by every copy (a vertex name that
// many elements of a route repeat); null when never set.
class SharedText {
public:
    SharedText() = default;
    SharedText(const SharedText& o) : p_(o.p_) { ref(); }
    SharedText(SharedText&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
    SharedText& operator=(const SharedText& o)
    {
        SharedText c(o);
        std::swap(p_, c.p_);
        return *this;
    }
    SharedText& operator=(SharedText&& o) noexcept
    {
        std::swap(p_, o.p_);
        return *this;
    }
    ~SharedText() { unref(); }
    const QString& text() const { return p_ ? p_->text : none(); }
    void set(const QString& t)
    {
        if (p_ && p_->refs.load() == 1 && !t.isNull()) {
            p_->text = t;
            return;
        }
        unref();
        p_ = t.isNull() ? nullptr : new Rep{{1}, t};
    }
    bool sharedWith(const SharedText& o) const { return p_ && p_ == o.p_; }
    bool operator==(const SharedText& o) const { return text() == o.text(); }

private:
    struct Rep {
        std::atomic<int> refs;
        QString text;
    };
    void ref()
    {
        if (p_)
            p_->refs.fetch_add(1, std::memory_order_relaxed);
    }
    void unref()
    {
        if (p_ && p_->refs.fetch_sub(1, std::memory_order_acq_rel) == 1)
            delete p_;
        p_ = nullptr;
    }
    static const QString& none()
    {
        static const QString n;
        return n;
    }
    Rep* p_ = nullptr;
};

// One element of the route: exactly one of Cl, CAc, CPl is 1 and that
// piece carries the geometry (l(), AC(), Pl()).
struct TAline {
    double Xd = kUnset, Yd = kUnset;   // vertex: a straight's end, a curve's apex
    double BK = 0;    // radius of the curve at the vertex
    double Ln = 0;    // transition length of that curve
    double GocA = kPi;   // interior angle at the vertex, [0, π]
    double GocB = kPi;   // clockwise from the back ray to the forward ray: < π left turn
    // each made when first written: an element keeps only the one of its
    // kind, one read with no values for it (a keyword line of a damaged
    // file) none; read while not made, all zeros
    platform::MadeOnWrite<TPline> Pl;
    platform::MadeOnWrite<Tline> l;
    platform::MadeOnWrite<TArc> AC;
    double Le = 0;   // length
    double Lt = 0;   // chainage at the start
    // the vertex name, "D1", "D2", ...: elements copied from one another or
    // read with the same name share its text
    const QString& Di() const { return di_.text(); }
    void setDi(const QString& t) { di_.set(t); }
    void shareDi(const TAline& o) { di_ = o.di_; }
    bool sharesDiWith(const TAline& o) const { return di_.sharedWith(o.di_); }
    std::int8_t Cl = 0, CAc = 0, CPl = 0;
    bool operator==(const TAline&) const = default;

private:
    SharedText di_;

public:

    double endChainage() const { return Lt + Le; }
    // The start and end points of the element's piece.
    double startX() const { return Cl ? l().x1 : CAc ? AC().xb : Pl().xnd; }
    double startY() const { return Cl ? l().y1 : CAc ? AC().yb : Pl().ynd; }
    double endX() const { return Cl ? l().x2 : CAc ? AC().xe : Pl().xnc; }
    double endY() const { return Cl ? l().y2 : CAc ? AC().ye : Pl().ync; }
};
using AlineList = std::vector<TAline>;

// The pieces picked from the drawing, unordered.
struct PickedPieces {
    std::vector<Tline> ListTline;
    std::vector<TArc> ListTArc;
    std::vector<TPline> ListTPline;
    bool empty() const { return ListTline.empty() && ListTArc.empty() && ListTPline.empty(); }
};

// The cross-section points of a stake, filled by the height computations:
// left (t) and right (p) feet on the section line, their chainage along the
// section, distances, heights and codes.
struct StakeSections {
    std::vector<double> xt, yt, st, dst, ht, xp, yp, sp, dsp, hp;
    QStringList ct, cp;
    // surveyed section points: where each point itself lies (its foot is
    // in xt, yt or xp, yp)
    std::vector<double> xdot, ydot, xdop, ydop;
    bool operator==(const StakeSections&) const = default;
};

// The values of the curve a stake lies on, which every stake of one element
// shares: the radius and transition length, the vertex, the arc's centre,
// the transitions' outer ends (nd: before the arc, nc: after it), the arc's
// ends (td, tc) and their chainages, the vertex angles.
struct StakeCurve {
    double BK = 0, Ln = 0;
    double Xd = kUnset, Yd = kUnset;
    double Xtam = kUnset, Ytam = kUnset;
    double xnd = kUnset, ynd = kUnset, xnc = kUnset, ync = kUnset;
    double Xtd = kUnset, Ytd = kUnset, Xtc = kUnset, Ytc = kUnset;
    double Lnd = 0, Lnc = 0, Ltd = 0, Ltc = 0;
    double GocA = kPi, GocB = kPi;
    // equal to the last bit (-0 is not 0, a NaN is itself)
    bool sameBits(const StakeCurve& o) const { return std::memcmp(this, &o, sizeof(StakeCurve)) == 0; }
};

// One stake of the route.
struct TTD {
    QString Ten;
    double x = kUnset, y = kUnset;
    double h = 0;
    double Lt = 0;
    double ds = 0;
    // cross-section points (sec(): made when first written; a stake staked
    // from a chainage list has none and holds no lists)
    platform::MadeOnWrite<StakeSections> sec;

    // The curve values: shared with the other stakes of the element while
    // they are the same; editCurve() gives the stake a copy of its own.
    const StakeCurve& curve() const { return curve_ ? *curve_ : noCurve(); }
    StakeCurve& editCurve()
    {
        if (!curve_ || curve_.use_count() > 1)
            curve_ = std::make_shared<StakeCurve>(curve());
        return *curve_;
    }
    // Sets the values to `c`, sharing the record of `like` when it holds
    // the same values bit for bit.
    void setCurve(const StakeCurve& c, const TTD* like = nullptr)
    {
        if (like && like->curve_ && like->curve_->sameBits(c))
            curve_ = like->curve_;
        else if (c.sameBits(noCurve()))
            curve_.reset();
        else
            curve_ = std::make_shared<StakeCurve>(c);
    }
    bool sharesCurveWith(const TTD& o) const { return curve_ && curve_ == o.curve_; }

    double Xct = kUnset, Yct = kUnset;   // left end of the section line
    double Xcp = kUnset, Ycp = kUnset;   // right end
    // The vertex name (a main point's) and the description (a surveyed
    // point's): most stakes have neither, and hold no texts for them.
    const QString& Di() const { return texts_().Di; }
    const QString& Desp() const { return texts_().Desp; }
    void setDi(const QString& t)
    {
        if (texts_.made() || !t.isNull())
            texts_.get().Di = t;
    }
    void setDesp(const QString& t)
    {
        if (texts_.made() || !t.isNull())
            texts_.get().Desp = t;
    }
    bool ND = false, TD = false, PG = false, TC = false, NC = false;
    bool CheckTD = false, CheckTN = false, TinhTD = false;
    double XtenT = 0, YtenT = 0;   // left name position
    double XtenP = 0, YtenP = 0;   // right name position

private:
    static const StakeCurve& noCurve()
    {
        static const StakeCurve none{};
        return none;
    }
    std::shared_ptr<StakeCurve> curve_;
    struct Texts {
        QString Di, Desp;
        bool operator==(const Texts&) const = default;
    };
    platform::MadeOnWrite<Texts> texts_;
};
using StakeList = std::vector<TTD>;

// One row of the curve table.
struct TYTC {
    double lp = 0, Xd = 0, Yd = 0, gA = 0, gB = 0, r = 0, l = 0;
    QString Sltp, SXd, SYd, Hr, SgA, sgA1, Sr, Sl, st, Spg, Skt, Di;
};
using CurveTable = std::vector<TYTC>;

// ---- plane helpers of the whole unit ----

// Azimuth from (x1, y1) to (x2, y2) in [0, 2π); coincident points give 0.
double Azimuth(double x1, double y1, double x2, double y2);
double PlaneDistance(double x1, double y1, double x2, double y2);
// `a` brought into [0, 2π).
double Norm2Pi(double a);

} // namespace route_setup
