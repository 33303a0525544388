// The ".vmc" road survey file turned into ".ntd", ".tdt" and ".tdd".
#include "profile/editor/vmc_file.h"

#include "profile/editor/file_lines.h"
#include "profile/editor/nova_files.h"
#include "profile/editor/overwrite_question.h"
#include "profile/editor/profile_documents.h"

#include "common/a_string_list.h"
#include "common/angles.h"
#include "common/column_rules.h"
#include "common/line_text.h"
#include "platform/core/errors.h"
#include "platform/core/numtext.h"

#include <QFileInfo>

#include <cmath>
#include <cstdint>
#include <unordered_map>
#include <utility>

namespace profile {

namespace {

// The columns of one line, laid out once; fields count from 1, a field past
// the last is empty (and 0 as a number).
class Fields {
public:
    explicit Fields(QString line) : line_(std::move(line)) { ComputeColumns(line_, ColumnRule::Normal, layout_); }
    int count() const { return layout_.count; }
    QString text(int k) const { return layout_.column(line_, k - 1).toString(); }
    double number(int k, bool* ok = nullptr) const
    {
        return ParseColumnDouble(NumberText(layout_.column(line_, k - 1), ColumnRule::Normal), ok);
    }
    int integer(int k) const { return ParseColumnInt(NumberText(layout_.column(line_, k - 1), ColumnRule::Normal), nullptr); }
    int64_t whole(int k, bool* ok) const
    {
        return ParseColumnInt64(NumberText(layout_.column(line_, k - 1), ColumnRule::Normal), ok);
    }

private:
    QString line_;
    ColumnLayout layout_;
};

// A field DienN0 filled is no value.
QString valueOf(const QString& field) { return field == QLatin1String("N0") ? QString() : field; }

bool isEnd(const QString& t)
{
    return t == QLatin1String("!,101") || t == QLatin1String("Tham so mat cat doc") || t == QLatin1String("Than so mat cat doc");
}
bool isMarker(const QString& t, char16_t kind) { return t.size() == 3 && t[0] == u'!' && t[2] == kind; }
bool isSectionMarker(const QString& t) { return t.size() >= 5 && t[0] == u'!' && t[2] == u'8'; }

// Numbers as the files carry them (never "-0.00000").
QString fixed(double v, int decimals) { return platform::formatFixed(v, decimals); }

QString refusal(const QString& fileName, const QString& what)
{
    return QStringLiteral("Tệp tin \"%1\" %2, không chuyển đổi được.").arg(QFileInfo(fileName).fileName(), what);
}

struct SectionPoint {
    double offset = 0, height = 0;
    QString code;
};

bool readPoint(const QString& line, SectionPoint* p)
{
    const Fields f(BoDauPhay(line));
    bool ok = false;
    p->offset = f.number(1, &ok);
    if (!ok)
        return false;
    p->height = f.number(2);
    // The code is the whole third comma field: a description may hold blanks.
    const qsizetype first = line.indexOf(QLatin1Char(','));
    const qsizetype second = first < 0 ? -1 : line.indexOf(QLatin1Char(','), first + 1);
    if (second >= 0) {
        const qsizetype third = line.indexOf(QLatin1Char(','), second + 1);
        p->code = line.mid(second + 1, third < 0 ? -1 : third - second - 1).simplified();
    } else {
        p->code = f.count() >= 3 ? f.text(3) : QString();
    }
    return true;
}

QString targetLine(QLatin1String side, const SectionPoint& p)
{
    return side + QLatin1Char('\t') + fixed(p.offset, 5) + QLatin1Char('\t') + fixed(p.height, 5) + QLatin1Char('\t') +
           (p.code.isEmpty() ? QStringLiteral("NOBLOCK") : p.code) + QLatin1String("*0*");
}

// The points of one cross section on their way into the ".ntd". A section
// is listed from left to right: its left points, read before the centre
// point (offset 0 at the station's height), go out from the centre outwards,
// so in reverse; left points listed after the centre keep their order.
struct Section {
    double height = 0;
    bool centreSeen = false;
    QStringList leftBefore, leftAfter, right;

    bool isCentre(const SectionPoint& p) const { return p.offset == 0 && std::fabs(p.height - height) < 1e-9; }
    void addLeft(const SectionPoint& p) { (centreSeen ? leftAfter : leftBefore).append(targetLine(QLatin1String("TARGETL"), p)); }
    template <typename Out>
    void flushInto(Out& ntd)
    {
        for (qsizetype i = leftBefore.size() - 1; i >= 0; --i)
            ntd.append(leftBefore[i]);
        for (const QString& l : leftAfter)
            ntd.append(l);
        for (const QString& l : right)
            ntd.append(l);
        *this = Section();
    }
};

// The station a cross-section marker names: the one at position n when its
// number is n, else the first numbered n; null when there is none.
const TTDVMC* stationNumbered(const std::vector<TTDVMC>& stations, const std::unordered_map<int64_t, size_t>& firstOf,
                              int64_t n)
{
    if (n >= 1 && n <= int64_t(stations.size()) && stations[size_t(n - 1)].N == n)
        return &stations[size_t(n - 1)];
    const auto it = firstOf.find(n);
    return it == firstOf.end() ? nullptr : &stations[it->second];
}

} // namespace

QString DienN0(const QString& text)
{
    if (text.size() < 2)
        return {};
    QString out;
    out.reserve(text.size() + text.size() / 2);
    for (qsizetype i = 0; i < text.size(); ++i) {
        out.append(text[i]);
        if (text[i] == u',' && i + 1 < text.size() && text[i + 1] == u',')
            out.append(QLatin1String("N0"));
    }
    return out;
}

QString BoDauPhay(const QString& text)
{
    QString t = text;
    t.replace(QLatin1Char(','), QLatin1Char(' '));
    return t.trimmed();
}

QStringList VmcTargets(const QString& fileName)
{
    const QString base = BaseOf(fileName);
    return {base + QStringLiteral(".ntd"), base + QStringLiteral(".tdt"), base + QStringLiteral(".tdd")};
}

namespace {

// The lines of a converted file as a writer keeps them: a line list, or the
// blocks a save encodes (no string a line).
struct ListOut {
    QStringList& lines;
    void append(const QString& l) { lines.append(l); }
};
struct BlocksOut {
    detail::WrittenLines& lines;
    void append(const QString& l) { lines.Add(l); }
};

// The conversion of n lines, of a line list or of a file's text and line
// starts: line(i) gives line i, the list's string or one of its own. The
// ".ntd" and ".tdt" lines go to ntd and tdt.
template <typename Line, typename Out>
VmcConversion convertVMC(qsizetype n, Line line, const QString& fileName, Out ntd, Out tdt)
{
    const auto find = [&](qsizetype from, const auto& is) {
        for (qsizetype i = from; i < n; ++i)
            if (is(line(i).trimmed()))
                return i;
        return qsizetype(-1);
    };
    const qsizetype iS = find(0, [](const QString& t) { return isMarker(t, u'1'); });
    if (iS < 0)
        platform::fail(refusal(fileName, QStringLiteral("không có phần số liệu cọc (dòng đánh dấu \"!,1\")")));
    const qsizetype iC = find(iS + 1, [](const QString& t) { return isMarker(t, u'3'); });
    if (iC < 0)
        platform::fail(refusal(fileName, QStringLiteral("không có phần số liệu đường cong (dòng đánh dấu \"!,3\") sau phần số liệu cọc")));
    const qsizetype iX = find(iC + 1, isSectionMarker);

    VmcConversion c;
    for (qsizetype i = iS + 1; i < iC; ++i) {
        if (ColumnCount(line(i)) <= 7)
            continue;
        const Fields f(DienN0(line(i)));
        if (f.count() <= 10)
            continue;
        TTDVMC s;
        s.N = f.integer(1);
        s.lt = f.number(2);
        s.h = f.number(4);
        s.PV = f.number(5);
        s.T = valueOf(f.text(6));
        s.X = f.number(8);
        s.Y = f.number(9);
        s.d = valueOf(f.text(11));
        c.stations.push_back(s);
    }
    if (c.stations.empty())
        platform::fail(refusal(fileName, QStringLiteral("không có dòng số liệu cọc nào sau dòng đánh dấu \"!,1\"")));
    if (iX < 0)
        platform::fail(refusal(fileName, QStringLiteral("không có mặt cắt ngang nào (dòng đánh dấu \"!,8,<số thứ tự cọc>\") sau phần số liệu đường cong")));
    for (qsizetype i = iC + 1; i < iX; ++i) {
        QString t = DienN0(line(i));
        if (t.startsWith(QLatin1Char(',')))
            t.remove(0, 1);
        const Fields f(t);
        if (f.count() <= 6)
            continue;
        TCVMC v;
        v.d = f.text(1);
        v.h = f.text(2);
        v.k = f.number(7);
        v.Lp = f.number(3) + v.k / 2;
        v.a = f.number(4);
        v.R = f.number(5);
        v.L = f.number(6);
        if (f.count() > 10) {
            v.X = f.number(10);
            v.Y = f.number(11);
        }
        c.curves.push_back(v);
    }

    std::unordered_map<int64_t, size_t> firstOf;
    for (size_t k = 0; k < c.stations.size(); ++k)
        firstOf.emplace(c.stations[k].N, k);
    for (const char* head : {"TDN\tVersion 3.5", "SYMBOLS\tND\tTD\tP\tTC\tNC", "TYPEINPUT\t0\t0\t0\t0\t0"})
        ntd.append(QString::fromLatin1(head));
    Section section;
    for (qsizetype i = iX; i < n; ++i) {
        const QString t = line(i).trimmed();
        if (isEnd(t))
            break;
        if (isSectionMarker(t)) {
            section.flushInto(ntd);
            bool ok = false;
            const int64_t number = Fields(t.mid(4)).whole(1, &ok);
            const TTDVMC* s = ok ? stationNumbered(c.stations, firstOf, number) : nullptr;
            if (!s)
                platform::fail(QStringLiteral("Tệp tin \"%1\", dòng %2: mặt cắt ngang của cọc số %3, nhưng phần số liệu cọc (%4 cọc) "
                                              "không có cọc số này, không chuyển đổi được.")
                                   .arg(QFileInfo(fileName).fileName())
                                   .arg(i + 1)
                                   .arg(t.mid(4).trimmed())
                                   .arg(c.stations.size()));
            QString radius = QStringLiteral("0.00000"), angle = QStringLiteral("3.141592653590");
            for (const TCVMC& v : c.curves)
                if (std::fabs(v.Lp - s->lt) <= 0.006 + 1e-9) {
                    radius = fixed(v.R, 5);
                    angle = PackedDmsTextToRadText(fixed(v.a, 12), 12);
                    break;
                }
            // An unnamed station gets no stake; its points still go out.
            if (!s->T.isEmpty())
                ntd.append(QStringList{QStringLiteral("POLE"), s->T, fixed(s->lt, 5), fixed(s->h, 5), QStringLiteral("0.00000"),
                                         radius, angle}
                                 .join(QLatin1Char('\t')));
            section.height = s->h;
            continue;
        }
        SectionPoint p;
        if (!readPoint(line(i), &p))
            continue;
        if (p.offset < 0) {
            section.addLeft(p);
        } else if (section.isCentre(p)) {
            section.centreSeen = true;
        } else if (p.offset == 0) {
            // A step at the centre: the innermost left point when the centre
            // point follows it, else a right point.
            SectionPoint next;
            if (i + 1 < n && readPoint(line(i + 1), &next) && section.isCentre(next))
                section.addLeft(p);
            else
                section.right.append(targetLine(QLatin1String("TARGETR"), p));
        } else {
            section.right.append(targetLine(QLatin1String("TARGETR"), p));
        }
    }
    section.flushInto(ntd);

    for (const TTDVMC& s : c.stations)
        tdt.append(QStringList{QString::number(s.N), fixed(s.X, 3), fixed(s.Y, 3), fixed(s.h, 3), s.T}.join(QLatin1Char('\t')));
    const TTDVMC &first = c.stations.front(), &last = c.stations.back();
    c.startChainage = fixed(first.lt, 3);
    c.start = {first.T.isEmpty() ? QStringLiteral("DD") : first.T, fixed(first.X, 3), fixed(first.Y, 3), {}, {}};
    c.end = {last.T.isEmpty() ? QStringLiteral("DC") : last.T, fixed(last.X, 3), fixed(last.Y, 3), {}, {}};
    for (const TCVMC& v : c.curves)
        c.vertices.push_back({v.d, fixed(v.X, 3), fixed(v.Y, 3), fixed(v.R, 3), fixed(v.L, 3)});
    return c;
}

} // namespace

VmcConversion ConvertVMC(const QStringList& lines, const QString& fileName)
{
    QStringList ntd, tdt;
    VmcConversion c = convertVMC(lines.size(), [&](qsizetype i) -> const QString& { return lines[i]; }, fileName,
                                 ListOut{ntd}, ListOut{tdt});
    c.ntd = std::move(ntd);
    c.tdt = std::move(tdt);
    return c;
}

bool LoadFileVMC(ProfileDocument& d, const QString& fileName, ReadFaults* faults)
{
    if (!QFileInfo(fileName).isFile())
        return false;
    // The file's text and where its lines start; a line is made a string of
    // its own only while it is read.
    aLineText lines;
    SetLogFileName(fileName);
    lines.LoadFromFile(fileName);
    // The ".ntd" and ".tdt" lines are kept as the blocks their save encodes.
    detail::WrittenLines ntd, tdt;
    VmcConversion c = convertVMC(lines.Count(), [&](qsizetype i) { return lines.at(int(i)); }, fileName, BlocksOut{ntd},
                                 BlocksOut{tdt});
    lines = aLineText();
    const QStringList targets = VmcTargets(fileName);
    if (!AskOverwriteOnce(targets))
        platform::abandon();
    ntd.save(platform::TextEncoding::Legacy, targets[0]);
    ntd = detail::WrittenLines();
    tdt.save(platform::TextEncoding::Legacy, targets[1]);
    tdt = detail::WrittenLines();
    SaveToFileTDD(targets[2], c.startChainage, c.start, c.vertices, c.end);
    // The written lines are done with before the section file is read.
    c = VmcConversion();
    d.FileNameDCF = targets[0];
    return LoadFileNTD(d, targets[0], faults);
}

} // namespace profile
