/*
 * Keeps the state behind the levelling page: three grids (fixed heights, differences, closure
 * routes) and the page settings. A change of mode or weighting first corrects the settings that
 * depend on it, then ShowKieu writes matching headings and row numbers and returns the view state
 * for the window. A table ties each network class to its closure criterion and is searched in both
 * directions. engineSettings turns the numbered page choices into the typed settings of a run.
 */
#include "network/levelling/levelling_document.h"

#include "common/grid_cells.h"
#include "common/names.h"
#include "network/plane/plane_document.h"
#include "network/plane_engine/checks/levelling_file.h"
#include "platform/core/numtext.h"

#include <QFileInfo>

#include <array>
#include <cmath>

namespace levelling {

using platform::GridModel;
using plane::Cleaned;
using plane::HeaderOf;
using plane::SetHeaders;

namespace {

// The position in the table is the class number used by the page. The criteria are kept as text
// because CapluoiTheoChitieu finds a class by comparing the strings exactly.
struct NetworkClass {
    const char* name;
    const char* byLength;
    const char* bySetups;
};

// Criteria by length are per kilometre, by set-ups per set-up.
const NetworkClass kClasses[] = {
    {"Độ cao hạng I đồng bằng", "2mm", "0.5mm"},   {"Độ cao hạng I miền núi", "3mm", "0.5mm"},
    {"Độ cao hạng II đồng bằng", "4mm", "0.7mm"},  {"Độ cao hạng II miền núi", "5mm", "0.7mm"},
    {"Độ cao hạng III đồng bằng", "10mm", "3mm"},  {"Độ cao hạng III miền núi", "12mm", "3mm"},
    {"Độ cao hạng IV đồng bằng", "20mm", "5mm"},   {"Độ cao hạng IV miền núi", "25mm", "5mm"},
    {"Độ cao kỹ thuật đồng bằng", "30mm", "10mm"}, {"Độ cao kỹ thuật miền núi", "50mm", "10mm"},
    {"Độ cao lượng giác", "100mm", "20mm"},
};
constexpr int kClassCount = int(sizeof(kClasses) / sizeof(kClasses[0]));

void prepare(GridModel& g)
{
    g.setFixedRows(1);
    g.setFixedColumns(1);
    g.setCheckTexts(QStringLiteral("1"), QStringLiteral("0"));
}

// XacdinhSSTrungphuong finds the weighting column by these two headings, so both places must use
// the same constants.
QString weightingHeader(const LevellingPageSettings& s) { return s.byLength() ? kLengthHeader : kSetupsHeader; }

// The first rows' numbers and the first route columns' headings, each made
// once: every new document and every read numbers its three grids and heads
// the route grid's 31 columns again.
constexpr int kMadeTexts = 256;

QString numberText(int n)
{
    static const std::array<QString, kMadeTexts> texts = [] {
        std::array<QString, kMadeTexts> t;
        for (int i = 0; i < kMadeTexts; ++i)
            t[size_t(i)] = QString::number(i);
        return t;
    }();
    return n >= 0 && n < kMadeTexts ? texts[size_t(n)] : QString::number(n);
}

QString pointHeading(int column)
{
    static const std::array<QString, kMadeTexts> texts = [] {
        std::array<QString, kMadeTexts> t;
        for (int i = 0; i < kMadeTexts; ++i)
            t[size_t(i)] = QStringLiteral("Điểm ") + QString::number(i);
        return t;
    }();
    return column >= 0 && column < kMadeTexts ? texts[size_t(column)] : QStringLiteral("Điểm ") + QString::number(column);
}

// Every data cell emptied (check boxes and marks too), `rows` rows.
void emptyGrid(GridModel& g, int rows)
{
    // Going down to the heading row first throws the data rows away; setting the final count alone
    // would keep rows already there. A count of 30 includes the heading, leaving 29 rows for data.
    g.setRowCount(1);
    g.setRowCount(rows);
    ClearGridErrorMarks(g);
}

} // namespace

const QStringList& DrawingScaleItems()
{
    static const QStringList items{
        QStringLiteral("1/100"),    QStringLiteral("1/200"),    QStringLiteral("1/500"),    QStringLiteral("1/1000"),
        QStringLiteral("1/2000"),   QStringLiteral("1/5000"),   QStringLiteral("1/10000"),  QStringLiteral("1/25000"),
        QStringLiteral("1/50000"),  QStringLiteral("1/100000"), QStringLiteral("1/200000"), QStringLiteral("1/250000"),
        QStringLiteral("1/500000"), QStringLiteral("1/1000000")};
    return items;
}

const QStringList& NetworkClassNames()
{
    static const QStringList names = [] {
        QStringList n;
        for (const NetworkClass& c : kClasses)
            n << QString::fromUtf8(c.name);
        return n;
    }();
    return names;
}

// Weighting 1 is by length and 0 by set-ups: class 4 gives "10mm" or "3mm". Any other class or
// weighting gives an empty text, which WeightingChosen takes as a sign to keep the present
// criterion.
QString ChitieuTheoCapluoi(int networkClass, int weighting)
{
    if (networkClass < 0 || networkClass >= kClassCount)
        return {};
    if (weighting == 1)
        return QString::fromLatin1(kClasses[networkClass].byLength);
    if (weighting == 0)
        return QString::fromLatin1(kClasses[networkClass].bySetups);
    return {};
}

// Searching from the end gives the later class of a pair: by set-ups "5mm" stands at 6 and 7, and
// 7 is returned. The text must match the table letter for letter, so "7mm" or "5MM" leaves the
// current class.
int CapluoiTheoChitieu(const QString& criterion, int weighting, int current)
{
    const QString t = criterion.trimmed();
    if (weighting != 0 && weighting != 1)
        return current;
    // By set-ups two classes share each criterion: the second of the pair.
    for (int k = kClassCount - 1; k >= 0; --k) {
        const char* c = weighting == 1 ? kClasses[k].byLength : kClasses[k].bySetups;
        if (t == QLatin1String(c))
            return k;
    }
    return current;
}

QString GetStrFValue(const QString& text)
{
    QString t = text.trimmed();
    if (!t.isEmpty() && t.back().toUpper() != QLatin1Char('M'))
        t += QLatin1Char('m');
    return t;
}

// Turns a bare number into millimetres in two steps: "30" becomes "30m", then "30mm". An entry of
// "30m" therefore also ends as "30mm". An empty text stays empty, and a lone "m" stays as it is.
QString NormaliseCriterion(const QString& text)
{
    QString t = GetStrFValue(text);
    if (t.size() > 1 && t.at(t.size() - 2).toUpper() != QLatin1Char('M'))
        t += QLatin1Char('m');
    return t;
}

double CriterionValue(const QString& text) { return plane_engine::checks::GetInFValue(text, 30.0); }

LevellingDocument::LevellingDocument()
{
    for (GridModel* g : {&Gridcaodogoc, &Gridtridochenhcao, &Gridvongkhep})
        prepare(*g);
    ShowKieu(); // numbers the rows of all three grids
    // Comes last so that the headings and numbers just written do not count as unsaved changes.
    DatThaydoi(false);
}

GridModel& LevellingDocument::grid(LevellingGrid g)
{
    switch (g) {
    case LevellingGrid::FixedHeights: return Gridcaodogoc;
    case LevellingGrid::Differences: return Gridtridochenhcao;
    case LevellingGrid::Routes: break;
    }
    return Gridvongkhep;
}

const GridModel& LevellingDocument::grid(LevellingGrid g) const { return const_cast<LevellingDocument*>(this)->grid(g); }

bool LevellingDocument::unnamed() const { return FileName.isEmpty() || FileName == kUnnamedLevellingDocument; }

bool LevellingDocument::Cothaydoi() const
{
    return Gridcaodogoc.modified() || Gridtridochenhcao.modified() || Gridvongkhep.modified();
}

void LevellingDocument::DatThaydoi(bool modified)
{
    for (GridModel* g : {&Gridcaodogoc, &Gridtridochenhcao, &Gridvongkhep})
        g->setModified(modified);
}

void LevellingDocument::DanhsoDong(GridModel& g)
{
    for (int r = 1; r < g.rowCount(); ++r)
        g.setCell(0, r, numberText(r));
}

// The layout must be stored before ShowKieu, which picks the headings by it and sets it back to 0
// where a single line is not allowed. The rows are made first so that they get their numbers.
LevellingViewState LevellingDocument::CreatNewBSDC(int layout)
{
    emptyGrid(Gridcaodogoc, 30);
    emptyGrid(Gridtridochenhcao, 30);
    emptyGrid(Gridvongkhep, 30);
    Gridvongkhep.setColumnCount(31);
    settings.ComboBoxD = layout;
    const LevellingViewState v = ShowKieu();
    DatThaydoi(false);
    return v;
}

// Only the method of the chosen mode is replaced; the other mode keeps its own. ModeChosen must
// come after that, as it sets units, decimals and weighting from the choice.
LevellingViewState LevellingDocument::NewKind(int mode, int method, int layout)
{
    settings.sRadioGroup1 = mode;
    if (mode == 0)
        settings.RadioGroupBS = method;
    else
        settings.RadioGroupTK = method;
    ModeChosen();
    FileName = kUnnamedLevellingDocument;
    OpenId = 0;
    return CreatNewBSDC(layout);
}

LevellingViewState LevellingDocument::viewState() const
{
    const LevellingPageSettings& s = settings;
    LevellingViewState v;
    v.baseColumnVisible = s.design();
    v.routeTabVisible = !s.singleLine();
    v.runCaption = s.design() ? QStringLiteral("Thiết kế") : QStringLiteral("Bình sai");
    v.criterionLabel = s.byLength() ? QStringLiteral("  Chỉ tiêu sai số khép /km:") : QStringLiteral("  Chỉ tiêu sai số khép / tr:");
    // RadioGroupBS keeps its value while the page designs, so it must be tested together with the
    // mode.
    v.freeExtrasVisible = !s.design() && s.RadioGroupBS == 1;
    v.designBasisEnabled = s.design();
    v.stabilityEnabled = s.free();
    v.heightDecimalsInMm = s.RadioGroup1 == 1;
    v.differenceDecimalsInMm = s.RadioGroup3 == 1;
    v.errorDecimalsInMm = s.RadioGroup4 == 1;
    return v;
}

LevellingViewState LevellingDocument::ShowKieu()
{
    // The single line exists only for a constrained adjustment.
    if (settings.design() || settings.free())
        settings.ComboBoxD = 0;
    CotDiemgoc();
    TieudeGridchenhcao();
    TieudeGridvongkhep();
    return viewState();
}

LevellingViewState LevellingDocument::ModeChosen()
{
    ShowKieu();
    if (settings.free()) {
        // Free networks show differences in millimetres, and heights in metres to 5 decimals (0.01
        // mm); the other branch uses metres and 3 decimals (1 mm).
        settings.RadioGroup3 = 1;
        settings.ComboBox1 = 5;
        // Only a real change of weighting fetches the class criterion again; a page already by
        // set-ups keeps the criterion the user typed.
        if (settings.RadioGroup15 != 0) {
            settings.RadioGroup15 = 0;
            return WeightingChosen();
        }
    } else {
        settings.RadioGroup3 = 0;
        settings.ComboBox1 = 3;
    }
    return ShowKieu();
}

LevellingViewState LevellingDocument::WeightingChosen()
{
    const QString c = ChitieuTheoCapluoi(settings.ComboBoxCapluoi, settings.RadioGroup15);
    if (!c.isEmpty())
        settings.EditCT = c;
    return ShowKieu();
}

// The text is completed before the search, which needs an exact match: by length "25" becomes
// "25mm" and selects class 7.
void LevellingDocument::CriterionEdited()
{
    settings.EditCT = NormaliseCriterion(settings.EditCT);
    settings.ComboBoxCapluoi = CapluoiTheoChitieu(settings.EditCT, settings.RadioGroup15, settings.ComboBoxCapluoi);
}

void LevellingDocument::CotDiemgoc()
{
    SetHeaders(Gridcaodogoc, {QStringLiteral("STT"), QStringLiteral("Tên điểm "), QStringLiteral("Độ cao H(m)"),
                              kLevellingBaseHeader, kLevellingNoteHeader});
    DanhsoDong(Gridcaodogoc);
}

// The weighting column moves with the form: column 2 for a single line, 3 for a design by heights,
// 4 otherwise. A design by heights has no difference column, since its differences come from the
// planned heights.
void LevellingDocument::TieudeGridchenhcao()
{
    GridModel& g = Gridtridochenhcao;
    const QString w = weightingHeader(settings);
    if (settings.singleLine())
        SetHeaders(g, {QStringLiteral("STT"), QStringLiteral("Chênh cao (m)"), w, QStringLiteral("Tên điểm"),
                       kLevellingNoteHeader});
    else if (settings.designByHeights())
        SetHeaders(g, {QStringLiteral("STT"), QStringLiteral("Tên điểm trước"), QStringLiteral("Tên điểm sau"), w,
                       kLevellingNoteHeader});
    else
        SetHeaders(g, {QStringLiteral("STT"), QStringLiteral("Tên điểm trước"), QStringLiteral("Tên điểm sau"),
                       QStringLiteral("Chênh cao"), w, kLevellingNoteHeader});
    DanhsoDong(g);
}

// A fault heading is kept wherever it stands; the other headings follow the column number. Rows
// are renumbered on both paths, because the row count may have changed under headings that are
// still right.
void LevellingDocument::TieudeGridvongkhep()
{
    GridModel& g = Gridvongkhep;
    // Every new document and every read heads the route grid again, mostly
    // over the same headings: those are only looked at, in place.
    bool headed = g.rowCount() > 0 && g.columnCount() > 0;
    int stored = 0;
    g.forEachStoredCell(0, [&](int c, QStringView h) {
        ++stored;
        if (headed)
            headed = c == 0 ? h == u"Tuyến" : (h.trimmed() == kLevellingFaultHeader || h == pointHeading(c));
    });
    // A cell not stored is empty, which no heading is.
    if (headed && stored == g.columnCount()) {
        DanhsoDong(g);
        return;
    }
    // The heading row read and written whole: a route grid is 31 columns wide.
    QStringList head = g.rowCells(0);
    if (!head.isEmpty())
        head[0] = QStringLiteral("Tuyến");
    for (int c = 1; c < int(head.size()); ++c)
        if (head[c].trimmed() != kLevellingFaultHeader)
            head[c] = pointHeading(c);
    g.setRowCells(0, head);
    DanhsoDong(g);
}

void LevellingDocument::XacdinhSSTrungphuong(const QString& fileName)
{
    if (QFileInfo::exists(StripPathExt(fileName) + QStringLiteral("_dc.ini")))
        return;
    const GridModel& g = Gridtridochenhcao;
    int column = 0;
    for (int c = 1; c < g.columnCount() && column == 0; ++c) {
        const QString h = TrimToToken(g.cell(c, 0));
        if (h == kLengthHeader || h == kSetupsHeader)
            column = c;
    }
    if (column == 0)
        return;
    int counted = 0, whole = 0;
    for (int r = 1; r < g.rowCount(); ++r) {
        const QString t = Cleaned(g, column, r);
        if (t.isEmpty())
            continue;
        ++counted;
        bool ok = false;
        const double v = platform::parseDouble(t, &ok);
        // Infinity equals its own floor, so without the finite test it would pass as a whole
        // number.
        if (ok && std::isfinite(v) && v == std::floor(v))
            ++whole;
    }
    settings.RadioGroup15 = counted > 0 && whole == counted ? 0 : 1;
}

LevellingSettings LevellingDocument::engineSettings() const
{
    const LevellingPageSettings& s = settings;
    LevellingSettings c;
    c.layout = s.singleLine() ? LevellingLayout::SingleLine : LevellingLayout::General;
    c.task = s.design() ? LevellingTask::Design : LevellingTask::Adjustment;
    c.adjustmentMethod = s.RadioGroupBS == 1 ? LevellingMethod::Free : LevellingMethod::Constrained;
    c.designMethod = s.RadioGroupTK == 1 ? LevellingMethod::Free : LevellingMethod::Constrained;
    c.designBasis = s.RadioGroup2 == 1 ? DesignBasis::Differences : DesignBasis::Heights;
    // The test is against 0 here, so a value that is neither 0 nor 1 gives ByLength.
    c.weighting = s.RadioGroup15 == 0 ? Weighting::BySetups : Weighting::ByLength;
    c.fixedHeightsInMm = s.RadioGroupNDC == 1;
    c.differencesInMm = s.RadioGroupNcc == 1;
    c.heightsInMm = s.RadioGroup1 == 1;
    c.differencesShownInMm = s.RadioGroup3 == 1;
    c.errorsInMm = s.RadioGroup4 == 1;
    c.language = s.RadioGroup23 == 1 ? ReportLanguage::English : ReportLanguage::Vietnamese;
    // The unit chooses which box counts: ComboBox2 for heights in millimetres, ComboBox1 for
    // metres. A negative value becomes 0 decimals.
    c.heightDecimals = std::max(0, s.RadioGroup1 == 1 ? s.ComboBox2 : s.ComboBox1);
    c.differenceDecimals = std::max(0, s.RadioGroup3 == 1 ? s.ComboBox4 : s.ComboBox3);
    c.errorDecimals = std::max(0, s.RadioGroup4 == 1 ? s.ComboBoxS2 : s.ComboBoxS1);
    c.criterionText = s.EditCT;
    c.stabilityLimitText = s.Edit37;
    c.cycleFileDaysText = s.sEdit3;
    c.stabilityReport = s.sCheckBox2;
    c.checkInvalidObservations = s.CheckBox5;
    c.preferForward = s.sCheckBox1;
    c.projectName = s.Edit34;
    c.fileName = FileName;
    return c;
}

} // namespace levelling
