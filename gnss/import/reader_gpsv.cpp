#include "gnss/import/reader_gpsv.h"

#include "gnss/import/report_lines.h"
#include "platform/core/numtext.h"

#include <QDir>
#include <QFileInfo>

namespace gnss_import {

using gnss_report::MissingValue;
using gnss_report::TGnssResults;
using gnss_report::TPointW;
using gnss_report::TTridocanhB1;

namespace {

constexpr double kDeg = 3.14159265358979323846 / 180.0;

double real(const QString& text)
{
    double v = 0;
    return isNumber(text, &v) ? v : 0;
}

// The shift text read as an integer (0 when it is none).
int shiftOf(const TTridocanhB1& b)
{
    bool ok = false;
    const qint64 v = platform::parseInt(b.TT.trimmed(), &ok);
    return ok && v >= -2147483647 && v <= 2147483647 ? int(v) : 0;
}

} // namespace

void DocKLGPSV(TReaderContext& ctx, TGnssResults& r)
{
    r.ListB1.emplace();
    r.ListPointW.emplace();
    const QString file = ctx.o.FileName.trimmed();
    if (file.isEmpty() || !QFileInfo(file).isFile())
        return;
    SetLogFileName(file);
    const auto list = ctx.files.load(file);
    if (!list)
        return;
    const TReportLines L(*list, file);
    // Columns count from 1 in this report's rules.
    auto col = [&](int m, int k) { return L.col(m, k - 1).trimmed(); };
    QStringList record;
    bool open = false;
    QString station, ratio;
    auto complete = [&] {
        TTridocanhB1 b;
        b.Ratio = b.Rms = b.Pdop = MissingValue;
        b.Kyhieu = QStringLiteral("B") + QString::number(r.ListB1->size() + 1);
        b.TT = record.value(0);
        auto field = [&](int k) { return record.size() >= k ? record[k - 1] : QString(); };
        b.T1 = field(2);
        b.T2 = field(3);
        if (record.size() >= 4)
            b.DX = real(field(4));
        if (record.size() >= 5)
            b.DY = real(field(5));
        if (record.size() >= 6)
            b.DZ = real(field(6));
        if (record.size() >= 7)
            b.DH = real(field(7));
        if (record.size() >= 8)
            b.Rms = real(field(8));
        if (record.size() >= 9)
            b.Ratio = real(field(9));
        if (record.size() >= 10)
            b.Pdop = real(field(10));
        r.ListB1->push_back(b);
    };
    for (int m = 0; m < L.Count(); ++m) {
        const int n = L.columns(m);
        const QString c1 = col(m, 1), c2 = col(m, 2);
        if ((n == 3 || n == 4) && c1 == QLatin1String("From") && c2 == QLatin1String("Station")) {
            if (open)
                complete();
            open = true;
            QString shift;
            const int nn = L.columns(m + 1);
            if ((nn == 3 || nn == 4) && col(m + 1, 1) == QLatin1String("Data") && col(m + 1, 2) == QLatin1String("file")) {
                const QString name = col(m + 1, 3);
                const qsizetype dot = name.indexOf(QLatin1Char('.'));
                if (dot >= 0)
                    shift = name.mid(std::max<qsizetype>(0, dot - 4), std::min<qsizetype>(4, dot));
            }
            station = col(m, 3);
            // The record: shift, from, to, DX, DY, DZ, dh, RMS, ratio, reference variance.
            record = QStringList{shift, station};
        }
        if (n >= 6 && c1 == QLatin1String("WGS") && c2 == QLatin1String("84") && col(m, 3) == QLatin1String("Position")) {
            bool known = false;
            for (auto it = r.ListPointW->rbegin(); it != r.ListPointW->rend() && !known; ++it)
                known = it->T1 == station;
            if (!known) {
                TPointW w;
                w.T1 = station;
                w.BW = (real(col(m, 4)) + real(col(m, 5)) / 60 + real(col(m, 6)) / 3600) * kDeg;
                w.LW = (real(col(m + 1, 1)) + real(col(m + 1, 2)) / 60 + real(col(m + 1, 3)) / 3600) * kDeg;
                r.ListPointW->push_back(w);
            }
        }
        if (!open)
            continue;
        if ((n == 3 || n == 4) && c1 == QLatin1String("To") && c2 == QLatin1String("Station")) {
            record << col(m, 3);
            station = col(m, 3);
        }
        if (n >= 9 && c1 == QLatin1String("Baseline") && c2 == QLatin1String("Components"))
            record << col(m, 5) << col(m, 7) << col(m, 9);
        if (n == 2 && c1 == QLatin1String("dh"))
            record << c2;
        if (n >= 3 && n <= 5 && c1 == QLatin1String("Variance") && c2 == QLatin1String("Ratio"))
            ratio = n == 3 ? col(m, 3) : n == 5 ? col(m, 4) : QString();
        if ((n == 3 || n == 4) && c1 == QLatin1String("Reference") && c2 == QLatin1String("Variance"))
            ratio += QLatin1Char('\t') + col(m, 3);
        if (n >= 5 && c1 == QLatin1String("Observable") && col(m, 3) == QLatin1String("RMS")) {
            record << L.last(m).trimmed();
            record << ratio.split(QLatin1Char('\t'));
        }
    }
    if (open)
        complete();
    // Geoid values of the stations.
    const QString network = QDir(QFileInfo(file).absolutePath()).filePath(QStringLiteral("NETWORK.TXT"));
    if (QFileInfo(network).isFile()) {
        SetLogFileName(network);
        if (const auto g = ctx.files.load(network)) {
            const TReportLines G(*g, network);
            for (int m = 0; m < G.Count(); ++m)
                if (G.columnsDC(m) == 2) {
                    const double v = strictNumber(network, m, G.colDC(m, 1));
                    for (TPointW& w : *r.ListPointW)
                        if (w.T1 == G.colDC(m, 0).trimmed()) {
                            w.Dt = v;
                            break;
                        }
                }
        }
    }
    if (ctx.o.shiftColumn && ctx.o.sortByShift && !r.ListB1->empty()) {
        auto& B1 = *r.ListB1;
        // A bound on the passes, whatever the shifts.
        size_t passes = 0;
        for (bool exchanged = true; exchanged && passes++ < B1.size() * B1.size() + 16;) {
            exchanged = false;
            for (size_t i = 0; i < B1.size(); ++i) {
                const int k = shiftOf(B1[i]);
                for (size_t j = i + 1; j < B1.size(); ++j)
                    if (shiftOf(B1[j]) < k) {
                        std::swap(B1[i], B1[j]);
                        exchanged = true;
                    }
            }
        }
    }
}

} // namespace gnss_import
