/*
 * Turns the stakes of a height document and their cross sections into fixed-width text lines and
 * saves them. SaveDPFToDPC writes the stakes; SaveDCFToCNG joins the left and right points of a
 * section into one sequence from outermost left to outermost right and has GetMepTN pick the two
 * edges from it. Entry 0 of the stake list, the point lists and the joined sequence is a
 * placeholder, so loops start at 1. Both writers read their distances from the one TSDPC() object,
 * which must therefore be set before they are called.
 */
#include "profile/editor/chainage_exports.h"

#include "profile/editor/profile_documents.h"
#include "profile/editor/section_computations.h"

#include "common/a_string_list.h"
#include "platform/core/errors.h"
#include "platform/core/numtext.h"

namespace profile {

// One object for the whole run: a change made through the reference holds for later exports.
TSDPCValues& TSDPC()
{
    static TSDPCValues v;
    return v;
}

QStringList DPCTargets(const ProfileDocument& d)
{
    // The base is taken from FileNameDCF, not from FileName.
    const QString b = BaseOf(d.FileNameDCF);
    return {b + ".dpc", b + ".dpo", b + ".cng", b + ".tia", b + ".cdcn"};
}

namespace {

// Takes width before decimals, the reverse of formatFixed's order.
QString F(double x, int w, int d) { return platform::formatFixed(x, d, w); }

// `code` trimmed and in capitals already: a section has many points to look at.
bool oneOf(const QString& code, std::initializer_list<const char*> codes)
{
    for (const char* k : codes)
        if (code == QLatin1String(k))
            return true;
    return false;
}

} // namespace

// Finds the edges by point code, and by position where a code is missing. X, H and C must be
// equally long and hold at least the placeholder.
void GetMepTN(const std::vector<double>& X, const std::vector<double>& H, const QStringList& C, int nL, SectionEdge* left,
              SectionEdge* right)
{
    const int last = int(X.size()) - 1;
    int l = -1, r = -1, either = 0;
    for (int j = 1; j <= last; ++j) {
        const QString c = C[j].trimmed().toUpper();
        if (c.isEmpty())
            continue;
        if (oneOf(c, {"MD", "MN"})) {
            // MD and MN do not tell the side: the first one met is the left edge, the second the
            // right, and the second ends the search. Codes that name a side only set that side,
            // and a later one overrides an earlier one.
            if (++either == 1) {
                l = j;
            } else {
                r = j;
                break;
            }
        } else if (oneOf(c, {"MD1", "MN1", "MD 1", "MN 1", "NM 1", "MT", "MDT", "1"})) {
            l = j;
        } else if (oneOf(c, {"MD2", "MN2", "MD 2", "MN 2", "NM 2", "MP", "MDP", "2"})) {
            r = j;
        }
    }
    // Sides follow position in the sequence, so codes entered the wrong way round are exchanged.
    if (l > 0 && r > 0 && r < l)
        std::swap(l, r);
    // Without a code the innermost point of the side serves. With nL = 3 that is entry 3 on the
    // left and entry 4 on the right; the clamp keeps both inside the sequence.
    if (l < 0)
        l = std::clamp(nL, 0, last);
    if (r < 0)
        r = std::clamp(nL + 1, 0, last);
    *left = {X[size_t(l)], H[size_t(l)], C[l]};
    *right = {X[size_t(r)], H[size_t(r)], C[r]};
}

void SaveDPFToDPC(ProfileDocument& d, const QString& s, const QString& s1, int decimals)
{
    aStringList dpc, dpo;
    const double k = TSDPC().KcTenCoc;
    for (int i = 1; i < d.stakeCount(); ++i) {
        const TTDTN& t = d.ListTDTN[size_t(i)];
        if (t.Ten.isEmpty())
            continue;
        dpc.Add(F(t.lt, 12, decimals) + F(0, 11, decimals) + F(t.Hi, 11, decimals) + QStringLiteral("  ") + t.Ten);
        // The side alternates by stake index, odd to +k and even to -k, which keeps neighbouring
        // names apart. Unnamed stakes are not written but still use up an index.
        dpo.Add(F(t.lt, 12, decimals) + F(i % 2 ? k : -k, 11, decimals) + QStringLiteral("  ") + t.Ten);
    }
    dpc.SaveToFile(s, platform::TextEncoding::Legacy);
    dpo.SaveToFile(s1, platform::TextEncoding::Legacy);
}

void SaveDCFToCNG(ProfileDocument& d, const QString& s, const QString& s1, const QString& s2, int decimals)
{
    // A fault in the sections is told as such, at its cell, not as a write
    // error. A measured document's points are its measured rows computed.
    if (d.settings.RadioGSLTN == 1)
        Tinhdocaotracngang(d, d.settings.sComboBox1);
    // Done outside the try block, so a fault raised here keeps its own message.
    GetValueAllTN(d);
    try {
        aStringList cng, tia, cdcn;
        QStringList leftEdges, rightEdges, outerLeft, outerRight;
        const double spacing = TSDPC().KcTiaTN;
        for (int i = 1; i < d.stakeCount(); ++i) {
            const TTDTN& t = d.ListTDTN[size_t(i)];
            if (!t.CheckTN)
                continue;
            std::vector<double> X{0}, H{0};
            QStringList C{QString()};
            const int nl = int(t.dst.size()) - 1, nr = int(t.dsp.size()) - 1;
            // The list holds distances from point to point, counted outwards from the centre, so
            // they are summed first: 3 and 2 give 3 and 5. Walking back from the outermost then
            // yields offsets -5 and -3.
            std::vector<double> cum(size_t(std::max(0, nl)) + 1, 0.0);
            for (int j = 1; j <= nl; ++j)
                cum[size_t(j)] = cum[size_t(j - 1)] + t.dst[size_t(j)];
            for (int j = nl; j >= 1; --j) {
                X.push_back(-cum[size_t(j)]);
                H.push_back(t.dht[size_t(j)]);
                C.append(t.Cdt.value(j));
            }
            // A side without points: the centre point stands for its innermost.
            int nL = nl;
            if (nl == 0 && nr > 0) {
                X.push_back(0);
                H.push_back(t.Hi);
                C.append(QString());
                // The centre point counts as the one left point, so GetMepTN falls back to it for
                // the left edge and to the first right point for the right edge.
                nL = 1;
            }
            double c = 0;
            for (int j = 1; j <= nr; ++j) {
                c += t.dsp[size_t(j)];
                X.push_back(c);
                H.push_back(t.dhp[size_t(j)]);
                C.append(t.Cdp.value(j));
            }
            if (nr == 0 && nl > 0) {
                X.push_back(0);
                H.push_back(t.Hi);
                C.append(QString());
            }
            const int last = int(X.size()) - 1;
            // Neither side has points, so there is no section to write.
            if (last < 1)
                continue;
            auto line = [&](double x, double h, const QString& code) {
                return F(t.lt, 12, decimals) + F(x, 11, decimals) + F(h, 11, decimals) + QStringLiteral("  ") + code;
            };
            SectionEdge L, R;
            GetMepTN(X, H, C, nL, &L, &R);
            leftEdges.append(line(L.x, L.h, L.code));
            rightEdges.append(line(R.x, R.h, R.code));
            outerLeft.append(line(X[1], H[1], C[1]));
            outerRight.append(line(X[size_t(last)], H[size_t(last)], C[last]));
            for (int j = 2; j <= last - 1; ++j) {
                // Edges are recognised by offset and height, not by index, so another point at the
                // same place is left out as well. The outermost points are outside the loop
                // because they have their own lists.
                if ((X[size_t(j)] == L.x && H[size_t(j)] == L.h) || (X[size_t(j)] == R.x && H[size_t(j)] == R.h))
                    continue;
                cng.Add(line(X[size_t(j)], H[size_t(j)], C[j]));
            }
            cdcn.Add(F(t.lt, 12, decimals) + F(0, 11, decimals) + F(t.Hi, 11, decimals) + QStringLiteral("  ") + t.Ten +
                     QStringLiteral("(TIM)"));
            for (int j = 1; j <= last; ++j)
                cdcn.Add(line(X[size_t(j)], H[size_t(j)], C[j]));
            tia.Add(line(X[1], H[1], C[1]));
            double a = 0;
            for (int j = 2; j <= last; ++j) {
                // The distance gathered before an edge is dropped, but the step leading to the
                // edge point is still added below.
                if (X[size_t(j)] == L.x || X[size_t(j)] == R.x)
                    a = 0;
                a += X[size_t(j)] - X[size_t(j - 1)];
                // Away from the edges and with spacing 5, offsets -12, -10, -6 write -12 and then
                // -6, since 2 + 4 = 6 reaches the spacing. The last point is written whatever its
                // distance.
                if (std::fabs(a) >= spacing || j == last) {
                    tia.Add(line(X[size_t(j)], H[size_t(j)], C[j]));
                    a = 0;
                }
            }
        }
        // Edge lines were gathered over all sections so that they follow the points as whole
        // blocks, one block for each kind of edge.
        for (const QStringList* part : {&leftEdges, &rightEdges, &outerLeft, &outerRight})
            for (const QString& l : *part)
                cng.Add(l);
        for (const QStringList* part : {&leftEdges, &rightEdges})
            for (const QString& l : *part)
                tia.Add(l);
        // Saving starts only when the lines of all sections are ready, so a failure while building
        // them leaves the three targets untouched.
        cng.SaveToFile(s, platform::TextEncoding::Legacy);
        tia.SaveToFile(s1, platform::TextEncoding::Legacy);
        cdcn.SaveToFile(s2, platform::TextEncoding::Legacy);
    } catch (const platform::Abort&) {
        // Passed on as it is; the handler below would otherwise be able to turn it into a write
        // error.
        throw;
    } catch (const std::exception&) {
        throw platform::Failure(QStringLiteral("Chương trình khác đang mở, hoặc có lỗi trong việc ghi dữ liệu từ tệp tin: \"%1và %2\"").arg(s, s1));
    }
    LoadGrid(d);
}

} // namespace profile
