/*
 * Turns stakes with known heights into the lines of five text tables and writes them to disk.
 * BuildInterpolationOutput walks the stakes once: it drops repeated section points in
 * terrain-model mode, rebuilds the individual distances, and only then formats the profile,
 * section and coordinate lines. These steps change the caller's stakes, so later reads see the
 * reduced lists. WriteInterpolationFiles then stores each table through WriteLines, moving an
 * older profile or section table aside with BackUpOlder first. StaValue and the two ParseSta forms
 * go the other way, from chainage text to numbers.
 */
#include "interpolation_run.h"

#include "route/setup/stake_naming.h"

#include "platform/core/encoding.h"
#include "platform/core/text_lines.h"

#include <QFile>
#include <QRegularExpression>
#include <QSaveFile>

#include <algorithm>
#include <cmath>

namespace route_setup {

// Decimals outside 0 to 6 are clamped, and an infinite or NaN value is written as 0, so a table
// field always holds a plain number.
QString FixedText(double v, int k)
{
    k = std::clamp(k, 0, 6);
    if (!std::isfinite(v))
        v = 0;
    QString t = QString::number(v, 'f', k);
    // A small negative value can round to zero and keep its sign: -0.0004 at 3 decimals gives
    // "-0.000", which becomes "0.000".
    if (t.startsWith(QLatin1Char('-'))) {
        bool zero = true;
        for (QChar ch : t)
            if (ch.isDigit() && ch != QLatin1Char('0'))
                zero = false;
        if (zero)
            t.remove(0, 1);
    }
    return t;
}

QString GeneralText(double v)
{
    if (!std::isfinite(v))
        v = 0;
    // Negative zero compares equal to 0 as well, so it too gives "0" without a sign.
    if (v == 0)
        return QStringLiteral("0");
    return QString::number(v, 'g', 15);
}

namespace {

// An index past the end is ignored, because the parallel lists of a side may differ in length; the
// codes, for instance, may be fewer than the points.
template <class T> void eraseAt(std::vector<T>& v, size_t k)
{
    if (k < v.size())
        v.erase(v.begin() + std::ptrdiff_t(k));
}
void eraseAt(QStringList& v, size_t k)
{
    if (qsizetype(k) < v.size())
        v.removeAt(qsizetype(k));
}

// The five lists run in parallel, so a point is erased from all of them at the same index. The
// offset difference is signed, which relies on offsets that increase outward.
void removeRepeated(std::vector<double>& s, std::vector<double>& x, std::vector<double>& y, std::vector<double>& h,
                    QStringList& c)
{
    auto r3 = [](double v) { return std::round(v * 1000.0); };
    bool removed = true;
    // Erasing at q moves the next point into q, and the loop then steps past it. With equal
    // heights at 1.00, 1.02 and 1.04 the first pass removes 1.02 and the second removes 1.04;
    // hence the passes until nothing goes.
    while (removed) {
        removed = false;
        for (size_t p = 0; p < s.size(); ++p) {
            for (size_t q = p + 1; q < s.size(); ++q) {
                if (q >= h.size() || p >= h.size())
                    break;
                if (r3(h[q]) == r3(h[p]) && s[q] - s[p] <= 0.05 + 1e-9) {
                    eraseAt(s, q), eraseAt(x, q), eraseAt(y, q), eraseAt(h, q), eraseAt(c, q);
                    removed = true;
                }
            }
        }
    }
}

// The first distance is the first offset itself, measured from the centre: offsets 2, 5, 9 give 2,
// 3, 4.
void individual(const std::vector<double>& s, std::vector<double>& d)
{
    d.clear();
    for (size_t k = 0; k < s.size(); ++k)
        d.push_back(k == 0 ? s[0] : s[k] - s[k - 1]);
}

// A point without a code gets an empty field, so its line keeps three columns.
QString code(const QStringList& c, size_t k) { return qsizetype(k) < c.size() ? c[qsizetype(k)] : QString(); }

// Writes the point count first, then one line per point; the shorter of distances and heights sets
// both, so the count matches the lines that follow.
void allPoints(QStringList& S, const std::vector<double>& d, const std::vector<double>& h, const QStringList& c, int k)
{
    const size_t n = std::min(d.size(), h.size());
    S.append(QString::number(n));
    for (size_t j = 0; j < n; ++j)
        S.append(FixedText(d[j], k) + QLatin1Char('\t') + FixedText(h[j], k) + QLatin1Char('\t') + code(c, j));
}

} // namespace

// Only the offsets, coordinates, heights and codes shrink here. The individual distances are left
// as they were, so ChuyenDonthanhLe has to run afterwards.
void LoaiBotdiemTN(TTD& st)
{
    if (!st.hasSections())
        return;
    removeRepeated(st.sec().st, st.sec().xt, st.sec().yt, st.sec().ht, st.sec().ct);
    removeRepeated(st.sec().sp, st.sec().xp, st.sec().yp, st.sec().hp, st.sec().cp);
}

void ChuyenDonthanhLe(TTD& st)
{
    // a stake with no section points has nothing to turn (and keeps no lists)
    if (!st.hasSections())
        return;
    individual(st.sec().st, st.sec().dst);
    individual(st.sec().sp, st.sec().dsp);
}

// D grows over skipped points and restarts at 0 after a written one, so the written distances
// still add up to the outermost offset. The height step is taken from the neighbouring input
// point, even when that one was skipped.
QStringList ThinSide(const std::vector<double>& d, const std::vector<double>& h, const QStringList& c, double hc, double Tp,
                     double Th, int k)
{
    QStringList out;
    const size_t n = std::min(d.size(), h.size());
    double D = 0;
    for (size_t j = 0; j < n; ++j) {
        D += d[j];
        const double before = j == 0 ? hc : h[j - 1];
        const double dh = std::abs(h[j] - before);
        // With level heights, distances 1, 1, 1, 1 and Tp 2, the second point is written at D = 2;
        // the third has D = 1, short of Tp + 1 = 3, and is skipped; the last is written with D =
        // 2.
        const bool keep = j + 1 == n || dh >= Th - 1e-9 || (j + 3 <= n && D >= Tp) || (j + 2 == n && D >= Tp + 1);
        if (!keep)
            continue;
        out.append(FixedText(D, k) + QLatin1Char('\t') + FixedText(h[j], k) + QLatin1Char('\t') + code(c, j));
        D = 0;
    }
    return out;
}

QStringList StaLines(const StakeList& stakes)
{
    QStringList out;
    for (const TTD& st : stakes)
        out.append(GeneralText(st.Lt));
    return out;
}

// Separators at either end are dropped, so " 1200.5;" gives 1200.5. On false, *v may already have
// been overwritten and must not be used.
bool StaValue(QStringView line, double* v)
{
    // one field between blanks, commas and semicolons
    const auto sep = [](QChar c) {
        const char16_t u = c.unicode();
        return u == ' ' || (u >= '\t' && u <= '\r') || u == ',' || u == ';';
    };
    qsizetype b = 0, e = line.size();
    while (b < e && sep(line[b]))
        ++b;
    while (e > b && sep(line[e - 1]))
        --e;
    if (b == e)
        return false;
    const QStringView f = line.mid(b, e - b);
    // A separator left inside means several columns. A decimal comma counts as one, so "1,5" is
    // refused.
    if (std::any_of(f.begin(), f.end(), sep))
        return false;
    bool ok = false;
    *v = f.toDouble(&ok);
    return ok && std::isfinite(*v);
}

std::vector<double> ParseSta(const QStringList& lines)
{
    std::vector<double> out;
    double v = 0;
    for (const QString& raw : lines)
        if (StaValue(raw, &v))
            out.push_back(v);
    return out;
}

std::vector<double> ParseSta(QStringView text)
{
    std::vector<double> out;
    double v = 0;
    platform::forEachLine(text, [&](int, QStringView line) {
        if (StaValue(line, &v))
            out.push_back(v);
    });
    return out;
}

// Stakes without CheckTD are left out of every table except the chainage list, which takes them
// all.
InterpolationOutput BuildInterpolationOutput(StakeList& stakes, CurveTable& curves, const RouteSettings& s)
{
    InterpolationOutput o;
    const int kTD = std::clamp(s.ComboBoxTD, 0, 6), kTN = std::clamp(s.ComboBoxTN, 0, 6);
    const bool tin = s.RGRkieuDL == 0;
    // Thinning applies only in terrain-model mode; surveyed points are written in full whatever
    // sRadioButton2 says.
    const bool thin = s.sRadioButton2 && tin;
    const bool eastFirst = s.RGroupSaveTDT == 1;
    auto xy = [eastFirst](double x, double y) {
        return eastFirst ? FixedText(y, 3) + QLatin1Char('\t') + FixedText(x, 3)
                         : FixedText(x, 3) + QLatin1Char('\t') + FixedText(y, 3);
    };
    o.sta = StaLines(stakes);
    // Holds the place of the stake count, which is known only after the loop.
    o.dpf.append(QString());
    int nC = 0, nN = 0;
    for (TTD& edited : stakes) {
        if (!edited.CheckTD)
            continue;
        // Repeated points must go before the distances are rebuilt, or the distances would still
        // be split at the removed points.
        if (tin)
            LoaiBotdiemTN(edited);
        ChuyenDonthanhLe(edited);
        // read through a const stake: one with no sections makes none
        const TTD& st = edited;
        o.dpf.append(st.Ten() + QLatin1Char('\t') + FixedText(st.Lt, kTD) + QLatin1Char('\t') + FixedText(st.h, kTD)
                     + QStringLiteral("\t0.000"));
        ++o.profileStakes;
        // A section block is the stake name, then count and points of the first side, then count
        // and points of the other; a side without points still writes its 0.
        if (!st.sec().dst.empty() || !st.sec().dsp.empty()) {
            o.dcf.append(st.Ten());
            if (thin) {
                const QStringList l = ThinSide(st.sec().dst, st.sec().ht, st.sec().ct, st.h, s.KCTia, s.CCTia, kTN);
                o.dcf.append(QString::number(l.size()));
                o.dcf += l;
                const QStringList r = ThinSide(st.sec().dsp, st.sec().hp, st.sec().cp, st.h, s.KCTia, s.CCTia, kTN);
                o.dcf.append(QString::number(r.size()));
                o.dcf += r;
            } else {
                allPoints(o.dcf, st.sec().dst, st.sec().ht, st.sec().ct, kTN);
                allPoints(o.dcf, st.sec().dsp, st.sec().hp, st.sec().cp, kTN);
            }
            ++o.sectionStakes;
        }
        // The numbers nC and nN run on over all stakes and do not restart at each one.
        if (s.sCheckBox1) {
            o.tdt.append(QString::number(++nC) + QLatin1Char('\t') + xy(st.x, st.y) + QLatin1Char('\t') + FixedText(st.h, 3)
                         + QLatin1Char('\t') + st.Ten());
            for (size_t k = 0; k < std::min({st.sec().xt.size(), st.sec().yt.size(), st.sec().ht.size()}); ++k)
                o.tdcn.append(QString::number(++nN) + QLatin1Char('\t') + xy(st.sec().xt[k], st.sec().yt[k]) + QLatin1Char('\t')
                              + FixedText(st.sec().ht[k], 3) + QLatin1Char('\t') + code(st.sec().ct, k));
            for (size_t k = 0; k < std::min({st.sec().xp.size(), st.sec().yp.size(), st.sec().hp.size()}); ++k)
                o.tdcn.append(QString::number(++nN) + QLatin1Char('\t') + xy(st.sec().xp[k], st.sec().yp[k]) + QLatin1Char('\t')
                              + FixedText(st.sec().hp[k], 3) + QLatin1Char('\t') + code(st.sec().cp, k));
        }
    }
    o.dpf[0] = QString::number(o.profileStakes);
    if (!curves.empty()) {
        const qsizetype countLine = o.dpf.size();
        o.dpf.append(QString());
        int n = 0;
        for (TYTC& r : curves) {
            // Only a row with no radius and an angle within 1e-6 of kPi, thus no bend, is left
            // out; a bend without a curve is still written. Skipped rows do not count in n.
            if (r.r == 0 && !(std::abs(kPi - r.gA) > 1e-6))
                continue;
            TinhTextYTC(r);
            // the profile table keeps degrees, minutes and seconds in fields of their own
            QStringList line{r.Hr, r.Sltp};
            // An angle text of three parts separated by blanks becomes three tab-separated
            // columns.
            line += r.sgA1.split(QLatin1Char(' '), Qt::SkipEmptyParts);
            line += QStringList{r.Sr, r.Sl, r.Di};
            o.dpf.append(line.join(QLatin1Char('\t')));
            ++n;
        }
        o.dpf[countLine] = QString::number(n);
    }
    return o;
}

// Once all three names are taken, ".bak" and ".bak1" stay untouched and ".bak2" alone is replaced
// at each run.
bool BackUpOlder(const QString& path, QString* error)
{
    if (!QFile::exists(path))
        return true;
    auto fail = [&](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    QString target = path + QStringLiteral(".bak");
    if (QFile::exists(target)) {
        target = path + QStringLiteral(".bak1");
        if (QFile::exists(target)) {
            target = path + QStringLiteral(".bak2");
            // QFile::rename does not overwrite an existing file, so the old ".bak2" has to be
            // deleted first.
            if (QFile::exists(target) && !QFile::remove(target))
                return fail(QStringLiteral("Không xóa được tệp ") + target);
        }
    }
    if (!QFile::rename(path, target))
        return fail(QStringLiteral("Không đổi được tên tệp ") + path + QStringLiteral(" thành ") + target);
    return true;
}

bool WriteLines(const QStringList& lines, const QString& path, QString* error)
{
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly)) {
        if (error)
            *error = f.errorString();
        return false;
    }
    QString text = lines.join(QStringLiteral("\r\n"));
    if (!lines.isEmpty())
        text += QStringLiteral("\r\n");
    // The result of write is not tested here: QSaveFile remembers a write error, and commit then
    // fails and leaves the existing file as it was.
    f.write(platform::encodeForWrite(text, platform::TextEncoding::Legacy));
    if (!f.commit()) {
        if (error)
            *error = f.errorString();
        return false;
    }
    return true;
}

// `written` and `errors` are used without a null check, so both must be given. A failure ends only
// its own file.
void WriteInterpolationFiles(const InterpolationOutput& out, const QString& base, bool coordinates, bool chainageList,
                             QStringList* written, QStringList* errors)
{
    auto put = [&](const QStringList& lines, const QString& ext, bool backup) {
        const QString path = base + ext;
        QString why;
        // Without a successful backup the table is not written, so the only copy of the older one
        // is kept.
        if (backup && !BackUpOlder(path, &why)) {
            errors->append(why + QStringLiteral(": tệp ") + path + QStringLiteral(" không được ghi lại"));
            return;
        }
        if (!WriteLines(lines, path, &why)) {
            errors->append(QStringLiteral("Không ghi được tệp ") + path + QStringLiteral(": ") + why);
            return;
        }
        written->append(path);
    };
    if (chainageList)
        put(out.sta, QStringLiteral(".sta"), false);
    put(out.dpf, QStringLiteral(".dpf"), true);
    put(out.dcf, QStringLiteral(".dcf"), true);
    if (coordinates) {
        put(out.tdt, QStringLiteral(".tdt"), false);
        put(out.tdcn, QStringLiteral(".tdcn"), false);
    }
}

} // namespace route_setup
