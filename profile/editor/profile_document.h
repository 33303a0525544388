#pragma once
// The profile page's document without its widgets: the stake records and the
// curve elements behind the page's grids, the six grids as grid models and
// the page values the readers, writers and computations read and set (entry
// mode, measured layout, distance kind, the three document names). The
// page's frame binds its widgets to a ProfileDocument; every file format and
// computation works on it, so they run without a window.
//
// Grids: row 0 the headings, column 0 the row numbers ("TT"), data from (1, 1).
//   GridTracdoc  14 columns: "TT", "Tên cọc", "Lý trình", "Độ cao", "Góc đỉnh
//                cong", "Bán kính", "Đoạn nối", "Tên đỉnh", "Dịch tim", "Mô
//                tả", "Vẽ TD cống", "± Độ cao", "Vẽ TN", "Cắt"
//   GridBYTC     9 columns: the curve elements outside the stakes' range
//   TNTGrid, TNPGrid    heights left and right: "TT", distance, "Độ cao", "Mô tả"
//   TNTCGrid, TNPCGrid  measured data left and right in layout 1 to 6
// Stake i of ListTDTN belongs to row i of GridTracdoc; stake 0 is the header's
// placeholder. A stake keeps its cross-section rows (entry r is grid row r,
// entry 0 the heading row; stored_rows.h), so no cell is lost between stakes.
//
// Units: lengths and heights in metres; angles in radians inside the model,
// packed DDDMMSS.s in the grid's "Góc đỉnh cong" column. A vertex angle
// `Gocc` is the angle between the two tangents: π on a straight, above π for
// a turn to the right.

#include "platform/core/encoding.h"
#include "platform/core/made_on_write.h"
#include "platform/grid/grid_model.h"
#include "profile/editor/ground_list.h"
#include "profile/editor/stored_rows.h"

#include <QString>
#include <QStringList>

#include <cmath>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace profile {

inline const QString kCaption = QStringLiteral("TRẮC DỌC, TRẮC NGANG");
inline const QString kDefaultHeightName = QStringLiteral("TDTNDocao.dcfx");
inline const QString kDefaultLevellingName = QStringLiteral("DocaoCTTQ.prn");
// "TDTNSolieudo.dcx" followed by the measured layout number.
QString DefaultMeasuredName(int layoutNumber);
// A row's number as the grids' first column shows it.
QString RowNumberText(int row);

// The ground names' list of a stake with no ground points: its placeholder
// element 0 alone, one list shared by every such stake until it writes its own.
inline const QStringList& PlaceholderNames()
{
    static const QStringList names{QString()};
    return names;
}

// The work values the profile drawing keeps for a stake: positions, datum
// levels and limits of its drawings, and its derived point sets. Only the
// drawing fills them; a stake it never touched holds none.
struct StakeDrawing {
    int Id = 0, Itim = 0, TTt = 0, TTp = 0, Tsst = 0, Tssp = 0, Idk = 0, Idl = 0;
    double Dh = 0, Mss = 0, ht = 0, Hp = 0, Htim = 0, Hmax = 0, Hmin = 0, X0 = 0, Y0 = 0, X1 = 0, y1 = 0, Xght = 0,
           Yght = 0, Xghp = 0, Yghp = 0, Xe = 0;
    // The point sets the profile drawing fills ("dt", interpolated, culvert).
    std::vector<double> dsdtt, dsdtp, dhdtt, dhdtp, dsnst, dsnsp, dhnst, dhnsp, dsct, dscp, dhct, dhcp;
    QStringList Cddtt, Cddtp, Cdnst, Cdnsp, Cdct, Cdcp;
    std::vector<double> ds, h, MssT, MssP, X, Y, Xd;
    std::vector<int> IdssT, IdssP;
    QStringList c;
};

// What a stake keeps of its cross-section grids beside their rows: the
// faults a computation found by row and the grids' last current cells. A
// stake the page and the computations never marked holds none of it.
struct SectionState {
    // Per stored row, the last fault found in it (empty when none); the list
    // ends at the last row with a fault.
    QStringList LoiT, LoiP;
    // Last current cell of each cross-section grid.
    int RowT = 1, ColT = 1, RowP = 1, ColP = 1, RowTC = 1, ColTC = 1, RowPC = 1, ColPC = 1;
};

// What a stake last read of its profile-grid row, to tell whether the row
// changed since: the row's text as RowText gives it, held as the grid's own
// stored text (shared with a long row, not copied) and the grid's column
// count then. Two marks, or a mark and a row, are the same exactly when
// their RowText texts are; an unset mark is the empty text.
class RowMark {
public:
    RowMark() = default;
    static RowMark of(const platform::GridModel& g, int row);
    // The row's RowText is this mark's text.
    bool matches(const platform::GridModel& g, int row) const;
    // The text as RowText gives it.
    QString text() const;
    friend bool operator==(const RowMark& a, const RowMark& b);

private:
    RowMark(QString stored, int columns) : stored_(std::move(stored)), columns_(columns) {}
    QString stored_;
    int columns_ = 0;
};

// The divergent centre of a stake's section ("Tim PK"): its height as the
// section computation found it and its place on the section drawing. Few
// stakes have one.
struct StakeDivergent {
    double HPk = 0, Xpky = 0, ypky = 0;
};

// A text most stakes leave empty (a description, a vertex name): one
// pointer, and no block while empty. Read as the QString it holds; an empty
// text is held as none (it reads as the null text).
class RareText {
public:
    RareText() = default;
    RareText(const QString& t) { *this = t; }
    RareText(const RareText& o) : p_(o.p_ ? std::make_unique<QString>(*o.p_) : nullptr) {}
    RareText(RareText&&) noexcept = default;
    RareText& operator=(const RareText& o)
    {
        if (this != &o)
            *this = o.get();
        return *this;
    }
    RareText& operator=(RareText&&) noexcept = default;
    RareText& operator=(const QString& t)
    {
        if (t.isEmpty())
            p_.reset();
        else if (p_)
            *p_ = t;
        else
            p_ = std::make_unique<QString>(t);
        return *this;
    }
    const QString& get() const
    {
        static const QString none;
        return p_ ? *p_ : none;
    }
    operator const QString&() const { return get(); }
    bool isEmpty() const { return !p_; }
    qsizetype size() const { return get().size(); }
    void clear() { p_.reset(); }
    QString trimmed() const { return get().trimmed(); }
    friend bool operator==(const RareText& a, const RareText& b) { return a.get() == b.get(); }
    friend bool operator==(const RareText& a, const QString& b) { return a.get() == b; }

private:
    std::unique_ptr<QString> p_;
};

// A stake's names of its ground points on one side: element 0 a
// placeholder. Most stakes hold the placeholder list alone, so the list is
// one pointer, none while it is that list (PlaceholderNames()); a list of
// its own is made when one is given or first written. Read as the
// QStringList it is.
class NameList {
public:
    NameList() = default;
    NameList(const QStringList& l) { *this = l; }
    NameList(const NameList& o) : NameList(o.get()) {}
    NameList(NameList&&) noexcept = default;
    NameList& operator=(const NameList& o)
    {
        if (this != &o)
            *this = o.get();
        return *this;
    }
    NameList& operator=(NameList&&) noexcept = default;
    NameList& operator=(const QStringList& l)
    {
        if (l.isSharedWith(PlaceholderNames()))
            p_.reset();
        else if (p_)
            *p_ = l;
        else
            p_ = std::make_unique<QStringList>(l);
        return *this;
    }
    const QStringList& get() const { return p_ ? *p_ : PlaceholderNames(); }
    operator const QStringList&() const { return get(); }
    // The list to change, made of the placeholder list when it is that.
    QStringList& list()
    {
        if (!p_)
            p_ = std::make_unique<QStringList>(PlaceholderNames());
        return *p_;
    }

    qsizetype size() const { return get().size(); }
    qsizetype count() const { return get().size(); }
    bool isEmpty() const { return get().isEmpty(); }
    const QString& operator[](qsizetype i) const { return get()[i]; }
    QString& operator[](qsizetype i) { return list()[i]; }
    const QString& at(qsizetype i) const { return get().at(i); }
    QString value(qsizetype i) const { return get().value(i); }
    bool isSharedWith(const QStringList& other) const { return get().isSharedWith(other); }
    QStringList::const_iterator begin() const { return get().cbegin(); }
    QStringList::const_iterator end() const { return get().cend(); }
    void append(const QString& t) { list().append(t); }
    void insert(qsizetype i, const QString& t) { list().insert(i, t); }
    friend bool operator==(const NameList& a, const NameList& b) { return a.get() == b.get(); }
    friend bool operator==(const NameList& a, const QStringList& b) { return a.get() == b; }

private:
    std::unique_ptr<QStringList> p_;
};

// The curve a stake stands at: the vertex angle ("Góc đỉnh cong"), the
// radius ("Bán kính"), the transition length ("Đoạn nối") and the vertex
// name ("Tên đỉnh"). Most stakes are on no curve.
struct StakeCurve {
    double Gocc = 0, BK = 0, LN = 0;
    RareText Di;
};

// One stake (a row of the profile grid).
struct TTDTN {
    double lt = 0, Hi = 0, Hdt = 0;
    QString Ten;
    RareText Desp;
    // (the boxes below take the room the mark leaves after its text)
    [[no_unique_address]] RowMark Line;
    bool CheckTN = false, CheckC = false, CheckCC = false;

private:
    // The vertex angle of a stake with no curve block: π (a straight) when
    // set, else 0. In the mark's room too.
    bool straight_ = false;

public:
    // Natural ground, left (t) and right (p): element 0 a placeholder; the
    // distances individual (each from the point before). A list of the
    // placeholder alone holds no block.
    GroundList dst{0.0}, dsp{0.0}, dht{0.0}, dhp{0.0};
    NameList Cdt, Cdp;
    // The stored rows of the four cross-section grids.
    StoredRows LIT, LIP, LITC, LIPC;
    // Faults and last current cells: read through a const stake, none and
    // the first data cell until first written; through a stake that may
    // change, made then.
    const SectionState& section() const { return rest().section.get(); }
    SectionState& section() { return rest().section.get(); }
    bool hasSection() const { return hasRest() && rest().section.made(); }
    void dropSection()
    {
        if (hasRest()) {
            rest().section.reset();
            dropEmptyExtras();
        }
    }
    // The last current cells back at the first data cell, the faults kept.
    void resetCursors()
    {
        if (!hasSection())
            return;
        SectionState& st = section();
        st.RowT = st.ColT = st.RowP = st.ColP = st.RowTC = st.ColTC = st.RowPC = st.ColPC = 1;
    }

    // The profile drawing's values of the stake: read through a const stake,
    // all zeros and empty lists until the drawing first writes one; through
    // a stake that may change, made then.
    const StakeDrawing& drawing() const { return rest().drawing.get(); }
    StakeDrawing& drawing() { return rest().drawing.get(); }
    bool hasDrawing() const { return hasRest() && rest().drawing.made(); }
    void dropDrawing()
    {
        if (hasRest()) {
            rest().drawing.reset();
            dropEmptyExtras();
        }
    }

    // The divergent centre: zeros through a const stake until first written.
    const StakeDivergent& divergent() const { return rest().divergent.get(); }
    StakeDivergent& divergent() { return rest().divergent.get(); }

    // The curve's values: a stake on no curve holds no block for them, its
    // angle 0 or π (a straight), its radius and transition 0, its vertex
    // name the null text; a block is made when any other value is set and
    // let go when the values are those again.
    double Gocc() const { return curve_.made() ? curve_.get().Gocc : straight_ ? M_PI : 0.0; }
    double BK() const { return curve_.get().BK; }
    double LN() const { return curve_.get().LN; }
    const QString& Di() const { return curve_.get().Di; }
    void setGocc(double v)
    {
        if (!curve_.made() && (plainZero(v) || v == M_PI)) {
            straight_ = v == M_PI;
            return;
        }
        curve().Gocc = v;
        dropPlainCurve();
    }
    void setBK(double v) { setCurve(&StakeCurve::BK, v); }
    void setLN(double v) { setCurve(&StakeCurve::LN, v); }
    void setDi(const QString& t)
    {
        if (!curve_.made() && t.isEmpty())
            return;
        curve().Di = t;
        dropPlainCurve();
    }
    bool hasCurve() const { return curve_.made(); }

    // The centre's shift ("Dịch tim") and the height shift ("± Độ cao"): 0
    // on most stakes, so kept with the values only some stakes hold, a
    // block made only when one is set other than 0.
    double Off() const { return std::as_const(extras_).get().Off; }
    double dHH() const { return std::as_const(extras_).get().dHH; }
    void setOff(double v) { setRare(&Extras::Off, v); }
    void setdHH(double v) { setRare(&Extras::dHH, v); }

private:
    // What only some stakes hold, behind one pointer: the two shifts, and
    // behind one more the drawing's values, the section state and the
    // divergent centre, each made when written. A stake with only a shift
    // (every stake of a station-offset listing) holds the two values and a
    // pointer.
    struct Rest {
        platform::MadeOnWrite<StakeDrawing> drawing;
        platform::MadeOnWrite<SectionState> section;
        platform::MadeOnWrite<StakeDivergent> divergent;
    };
    struct Extras {
        double Off = 0, dHH = 0;
        platform::MadeOnWrite<Rest> rest;
    };
    bool hasRest() const { return extras_.made() && std::as_const(extras_).get().rest.made(); }
    const Rest& rest() const { return extras_.get().rest.get(); }
    Rest& rest() { return extras_.get().rest.get(); }
    static bool plainZero(double v) { return v == 0 && !std::signbit(v); }
    void setRare(double Extras::*field, double v)
    {
        if (!extras_.made() && plainZero(v))
            return;
        extras_.get().*field = v;
        if (plainZero(v))
            dropEmptyExtras();
    }
    void dropEmptyExtras()
    {
        if (hasRest()) {
            const Rest& r = std::as_const(*this).rest();
            if (r.drawing.made() || r.section.made() || r.divergent.made())
                return;
            extras_.get().rest.reset();
        }
        const Extras& e = std::as_const(extras_).get();
        if (plainZero(e.Off) && plainZero(e.dHH))
            extras_.reset();
    }
    void setCurve(double StakeCurve::*field, double v)
    {
        if (!curve_.made() && plainZero(v))
            return;
        curve().*field = v;
        dropPlainCurve();
    }
    // The block, made with the angle the stake reads.
    StakeCurve& curve()
    {
        if (!curve_.made())
            curve_.get().Gocc = straight_ ? M_PI : 0.0;
        return curve_.get();
    }
    // No block for values a stake with none reads.
    void dropPlainCurve()
    {
        const StakeCurve& c = std::as_const(curve_).get();
        if (!curve_.made() || !plainZero(c.BK) || !plainZero(c.LN) || !c.Di.isEmpty()
            || !(plainZero(c.Gocc) || c.Gocc == M_PI))
            return;
        straight_ = c.Gocc == M_PI;
        curve_.reset();
    }
    platform::MadeOnWrite<Extras> extras_;
    platform::MadeOnWrite<StakeCurve> curve_;
};

static_assert(sizeof(TTDTN) <= 184);

// One horizontal curve element outside the stakes' chainage range.
struct TAddC {
    double lt = 0, BK = 0, LN = 0, Gocc = 0;
    RareText Di; // the vertex name, which most curves leave empty
    int T = 0;
};

// The points gathered for one stake by the profile-from-points builder.
struct TDiemTN {
    QString Name, Desp;
    double Xt = 0, Yt = 0, ht = 0;
    std::vector<double> dst, dht, dsp, dhp, X, Y, h;
    QStringList c, CT, CP;
    int No = 0;
};

// The page values a document carries with it (the widgets bind to them).
struct ProfileSettings {
    int RadioGSLTN = 1;   // entry: 0 "Độ cao", 1 "Số liệu đo"
    int sComboBox1 = 1;   // measured layout index 0..5 (layout number = index + 1)
    int sComboBox2 = 0;   // height distances: 0 "Khoảng cách lẻ", 1 "Khoảng cách dồn"
    int RadioGNLT = 2;    // chainage entry: 0 "K/ cách lẻ", 1 "K/Cách dồn", 2 "Lý trình cọc"
    bool sCheckBox5 = false; // "Theo các điểm lựa chọn cột cuối": column 13 shown
    QString sEdit1 = QStringLiteral("900"); // "Giới hạn tìm cọc TD và TN" (m)
    int layoutNumber() const { return sComboBox1 + 1; }
};

// Faults a read found, shown once after the read (the input-error window).
// The first kShownMessages faults are shown each by its message; the rest
// are counted in one closing message, and every faulty line is marked all
// the same, so a file of a million faulty lines holds no million messages.
struct ReadFaults {
    static constexpr int kShownMessages = 1000;
    QStringList messages;   // one per fault, then the count of the rest
    QList<int> lines;       // 0-based faulty lines (ListDongLoi)
    int lastLine = 0;       // 1-based number of the last faulty line (Log's go-to box)
    int IdEr = 0;           // re-read code for the window (72 the height table)
    QString fileName;       // the file the faults are in
    bool showsFile = true;  // false: no text file to show them in (a workbook's sheets)
    int count = 0;          // faults added, shown by a message or counted
    int unshown = 0;        // faults counted in the closing message
    void add(const QString& message, int line0);
    bool empty() const { return messages.isEmpty(); }
    // The closing message for `n` faults after the shown ones.
    static QString unshownText(int n);
};

// Profile-grid column numbers.
enum TdColumn {
    kColTT = 0, kColTen = 1, kColLt = 2, kColH = 3, kColGoc = 4, kColBK = 5, kColLN = 6, kColDi = 7,
    kColOff = 8, kColDesp = 9, kColCong = 10, kColdH = 11, kColVeTN = 12, kColCat = 13
};

class ProfileDocument {
public:
    ProfileDocument();
    // The grids and their headings without the stake records (NewTN fills them).
    struct Unfilled {};
    explicit ProfileDocument(Unfilled);
    // The same with `profileRows` rows in the profile grid (the heading row
    // among them) from the start.
    ProfileDocument(Unfilled, int profileRows);
    ProfileDocument(const ProfileDocument&) = delete;
    ProfileDocument& operator=(const ProfileDocument&) = delete;

    platform::GridModel GridTracdoc{14, 15};
    platform::GridModel GridBYTC{9, 30};
    platform::GridModel TNTGrid{4, 12}, TNPGrid{4, 12};
    platform::GridModel TNTCGrid{5, 12}, TNPCGrid{5, 12};

    std::vector<TTDTN> ListTDTN;
    // Stakes whose rows the grid commands took out, newest last, each with
    // the row it stood at: an undo that puts the rows back gives them back.
    struct TakenStakes {
        int at = 0;
        std::vector<TTDTN> stakes;
    };
    std::vector<TakenStakes> takenStakes;
    // Counted from 0; unset means no list at all.
    std::optional<std::vector<TAddC>> ListAddC;
    double LTmin = 0, LTmax = 0;
    double LTDD = 0;

    ProfileSettings settings;
    int ColV = kColVeTN, ColC = kColCong;
    // The box in the heading of "Vẽ TN" (the heading cell keeps its caption).
    bool HeaderVeTN = false;
    QString FileName;      // measured-data document
    QString FileNameDCF = kDefaultHeightName; // height document
    QString FileNameDC = kDefaultLevellingName;
    // The files the document was read from or written to: Save writes them
    // again without a word, any other file that is there only when the user
    // says so (a measured document's height name is one the page made up).
    QStringList OwnFiles;
    bool ownFile(const QString& path) const;
    void takeOwnFiles(const QStringList& paths);
    bool TNDCF = false;
    bool Modified = false;
    // The stakes' "± Độ cao" shifts are in their heights (CTDocaoTDTN) and
    // kept in dHH to be taken off again; they are no longer pending then.
    bool Icong = false;
    int IdSave = 0;        // 1 after a 3.22 document
    // The encoding the document was read in; its files are written back in it.
    platform::TextEncoding encoding = platform::TextEncoding::Legacy;

    // The grid and stored-row list of a side: left / right, heights / measured.
    platform::GridModel& sideGrid(bool left, bool measured);
    static StoredRows& storedRows(TTDTN& s, bool left, bool measured);
    int stakeCount() const { return int(ListTDTN.size()); }
    bool unnamedHeights() const;
    bool unnamedMeasured() const;
};

// ---- Stored rows.
CellRow RowOf(const platform::GridModel& g, int row);
void PutRow(platform::GridModel& g, int row, const CellRow& cells);
// Stores `cells` as entry r (appended when the list is shorter).
void StoreRow(StoredRows& rows, int r, const CellRow& cells);
QString CellOf(const CellRow& row, int col);
// The row as one text, each cell followed by a line break (what
// TTDTN::Line tells apart).
QString RowText(const platform::GridModel& g, int row);

// ---- Stake records.
void GetNew(ProfileDocument& d, int k);
void AddNew(ProfileDocument& d);
// The cleared section rows a read gives each stake it adds, made again only
// when a section grid changed its size or headings since the stake before:
// the stakes of a read share them until one stores a row of its own.
struct ClearedRows {
    StoredRows rows[4];
    CellRow heading[4];
    int size[4][2] = {{-1, -1}, {-1, -1}, {-1, -1}, {-1, -1}};
};
void AddNew(ProfileDocument& d, ClearedRows& cleared);
// Stake k, which a read takes again for a stake of its file, reset as
// GetNew does and given the blank section rows AddNew gives a new stake, so
// no row of the stake it held before stays with it, nor its drawing values.
void RenewStake(ProfileDocument& d, int k);
void RenewStake(ProfileDocument& d, int k, ClearedRows& cleared);
// `count` stakes appended, each as AddNew makes it; the section grids are
// cleared once and every new stake shares their blank rows, so a read of
// thousands of stakes costs no list per grid row.
void AddNewStakes(ProfileDocument& d, int count);
void InsertTN(ProfileDocument& d, int k);
// The stake list kept in step with the profile grid after the window's grid
// commands: `count` rows inserted at `at` get new stakes there (with the
// boxes of a new row), so every stake keeps its own sections; removed rows
// take their stakes with them; changed rows are read again from the grid.
void StakeRowsInserted(ProfileDocument& d, int at, int count);
void StakeRowsRemoved(ProfileDocument& d, int first, int count);
void StakeRowsChanged(ProfileDocument& d, int top, int bottom);
// Every stake whose grid row changed since its record last read it reads it
// again, so that a save writes what the grid shows whichever way the rows
// were edited. The modified flag is left as it was.
void TakeGridRows(ProfileDocument& d);
// The stakes just read from a file hold what their rows show.
void MarkRowsRead(ProfileDocument& d);
// An undo or redo put `count` rows back at `at` with their texts (inserted),
// or took them out again: the stakes taken out with those rows come back
// with their sections; rows of no such stakes get stakes read from them.
void StakeRowsReplayed(ProfileDocument& d, int at, int count, bool inserted);
// The profile grid's rows that show a chainage or a height but no stake name:
// no writer can write them as stakes.
QList<int> UnnamedStakeRows(const ProfileDocument& d);
// Every row of section grid `g` (left / right, heights / measured) stored as
// stake k's rows, after rows of the grid were inserted, removed or changed.
void StoreSectionGrid(ProfileDocument& d, int k, bool left, bool measured);
// The profile grid's column headings as GetValues reads them, taken once
// for a read of many rows (the headings must not change meanwhile).
struct StakeHeadings {
    std::vector<int> kinds; // per column: what the column holds
    int culvert = 0;        // the "Vẽ TD cống" column, 0 when none
};
StakeHeadings HeadingsOf(const platform::GridModel& g);
// One profile cell into stake k, by its column heading.
void GetValues(ProfileDocument& d, int col, int k);
void GetValues(ProfileDocument& d, int col, int k, const StakeHeadings& headings);
// Every column of row k (1 to last).
void GetRowValues(ProfileDocument& d, int k);
void GetRowValues(ProfileDocument& d, int k, const StakeHeadings& headings);
// Packed DDDMMSS.s text to radians, cut by digits; 0 for a text that is no
// number. Only exact 60 s, 60' and 360° carry. `fault` (when given) gets the
// message of a part out of range, empty when none.
double GetGocc(QStringView text, QString* fault = nullptr);
// The culvert box of row `row` from the description.
void SetCheckCong(ProfileDocument& d, int col, const QString& text, int row);
bool DescriptionMeansCulvert(const QString& text);
void AddCheck(platform::GridModel& g, int col, int row, bool state);
void AddCheckALL(platform::GridModel& g, int col, bool state);
void SetCheckALL_TN(ProfileDocument& d, int col);
void RemoveCheckAll_TN(ProfileDocument& d, int col);
void SetCheckVeTN(ProfileDocument& d, int col, int row);
// Ticks stake k's "Vẽ TN" (record, its box and the header box).
void MarkCrossSection(ProfileDocument& d, int k);

// ---- Headings.
void ShowTD(ProfileDocument& d);
void ShowTNCC(ProfileDocument& d, platform::GridModel& g);
void ShowTNDC(ProfileDocument& d, platform::GridModel& g);
void ShowTN(ProfileDocument& d);
void ShowYTC(ProfileDocument& d);
// The measured grid's headings of a layout index (0..5), "TT" first.
QStringList MeasuredHeadings(int layoutIndex);
QStringList MeasuredLayoutNames();      // the texts of sComboBox1
QStringList MeasuredLayoutMenuCaptions(); // ItemDD1..ItemDD6
QString HeightLayoutMenuCaption(int kind); // ItemDD7, ItemDD8
// The caption of tab "Kiểu trắc ngang" for the current entry.
QString SectionKindCaption(const ProfileSettings& s);

// ---- Documents.
// NewTN's model part: a fresh stake list over the profile grid's rows, the
// grids emptied, the default names; the curve grid and list untouched.
void NewTN(ProfileDocument& d);
// A new document for a read: the page values and the curves of `from` kept
// out (a read fills its own), the profile grid as `from` has it.
std::unique_ptr<ProfileDocument> NewDocumentLike(const ProfileDocument& from);
// The cells of `from` with their marks and boxes into `into`, which takes its
// size and current cell; a fresh history, not modified.
void CopyGrid(platform::GridModel& into, const platform::GridModel& from);
// Moves everything of `from` into `into` (whose grids the widgets show):
// cells, their marks and boxes, the stake and curve lists and the names.
void MoveDocument(ProfileDocument& into, ProfileDocument& from);
// Shows stake k's cross sections in the four section grids (the refill of a
// row change): stored rows, remembered cursors, fault marks.
void ShowStake(ProfileDocument& d, int k);
// LoadGrid: the current row to 1 and its stake shown.
void LoadGrid(ProfileDocument& d);
// The document name the main window shows for the entry mode.
QString CurrentDocumentName(const ProfileDocument& d);

// ---- Small text helpers of the formats.
// The fields of one line of the program's own files: split on tabs when the
// line holds one (trailing empty fields dropped), else by the column rule.
QStringList OwnFields(QStringView line);
// The fields of a curve line: its own fields, with an angle written as one
// field of degrees, minutes and seconds split into three.
QStringList CurveFields(QStringView line);
// OwnFields and CurveFields of a line, but of more than k fields only the
// first k, and the rest joined by tabs as field k: a line of a million
// fields makes k + 1 texts. Its size compared with k + 1 or less, its fields
// before k and its fields from any of them joined by tabs are OwnFields'
// (CurveFields') own.
QStringList OwnFieldsUpTo(QStringView line, int k);
// The first k of OwnFields(line) (all of them when it has fewer), the rest
// not made: a reader of the first fields alone.
QStringList OwnFieldsFirst(QStringView line, int k);
QStringList CurveFieldsUpTo(QStringView line, int k);
// The reading limit of the readers: the fields a line of theirs reads one
// by one (a "POLE" line's description is its tenth), the rest joined.
inline constexpr int kReadFields = 10;
// The angle of a tabbed curve line's third field written as one "D M S.SS"
// (older route runs), made the three fields it stands for.
void SplitPackedCurveAngle(QStringList& fields);
// The text of a name field as written: a trailing tab when the name alone
// would not read back as one column.
QString NameField(const QString& name);
// Removes the last "*" and trims.
QString WithoutLastStar(const QString& text);
QString WithoutLastStar(QString&& text);
// The number in `text` ("." decimal point), `ok` false when it is none.
double NumberOf(QStringView text, bool* ok = nullptr);
bool IsNumber(QStringView text);
// "T"/"P" and the vertex angle (at most π) of a model angle.
void CurveSideAndAngle(double Gocc, QString* side, double* angle);
// The model angle of a curve line's side and vertex angle.
double ModelAngle(const QString& side, double angle);
// Curve line fields: kind, chainage, D, M, S, radius, transition, name.
QString CurveLine(const TAddC& c);

} // namespace profile
