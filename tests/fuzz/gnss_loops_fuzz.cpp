// The loop search and the closure checks over any baseline list: one
// baseline a line, "from to dx dy dz dh" (columns split on blanks; a column
// that is no number counts 0, a missing height difference none).
#include "gnss/report/loops.h"

#include <QByteArray>
#include <QList>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    gnss_report::TGnssResults r;
    r.ListB1.emplace();
    const QByteArray text(reinterpret_cast<const char*>(data), qsizetype(size));
    int k = 0;
    for (const QByteArray& line : text.split('\n')) {
        const QList<QByteArray> c = line.simplified().split(' ');
        if (c.size() < 2)
            continue;
        gnss_report::TTridocanhB1 b;
        b.T1 = QString::fromLatin1(c[0]);
        b.T2 = QString::fromLatin1(c[1]);
        b.Kyhieu = QStringLiteral("B%1").arg(++k);
        b.DX = c.value(2).toDouble();
        b.DY = c.value(3).toDouble();
        b.DZ = c.value(4).toDouble();
        b.DH = c.size() > 5 ? c[5].toDouble() : gnss_report::MissingValue;
        r.ListB1->push_back(b);
    }
    // The search does not depend on the standard: it runs once, and the
    // checks of each standard over what it found (SSKhep is the search and
    // SSKhepTGKT).
    gnss_report::SSKhepKBTG(r);
    for (int standard : {0, 2}) {
        gnss_report::TGnssResults run = r;
        gnss_report::SSKhepTGKT(run, standard);
        gnss_report::SSKhepTKDLon(run, standard);
        gnss_report::SSKhepTGKDLon(run, standard);
    }
    return 0;
}
