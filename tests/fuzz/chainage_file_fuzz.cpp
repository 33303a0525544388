// Fuzz target of the chainage file readers of the interpolation run (".sta"
// chainage lists and the stake block of a ".dpf"): any bytes give the lines
// that fit, never a crash; the stakes they give lie on the route. The bytes
// are also read a block at a time as rows of stakes and staked in place,
// giving the rows and the stakes the whole text gives.

#include "route/setup/interpolation_run.h"
#include "route/setup/section_stakes.h"

#include <QBuffer>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <malloc.h>

namespace {

route_setup::TAline straight()
{
    route_setup::TAline a;
    a.l() = {0, 0, 100, 0, 100};
    a.Cl = 1, a.Le = 100, a.Xd() = 100, a.Yd() = 0;
    return a;
}

// A digest of rows or stakes, bit for bit: one list is compared with the
// other without both being held at once.
struct Digest {
    uint64_t h = 1469598103934665603ull;
    void bytes(const void* p, size_t n)
    {
        const unsigned char* c = static_cast<const unsigned char*>(p);
        for (size_t i = 0; i < n; ++i)
            h = (h ^ c[i]) * 1099511628211ull;
    }
    void num(double v) { bytes(&v, sizeof v); }
    void text(const QString& t)
    {
        const unsigned char null = t.isNull();
        const qsizetype n = t.size();
        bytes(&null, 1);
        bytes(&n, sizeof n);
        bytes(t.constData(), size_t(n) * sizeof(QChar));
    }
    void row(const QString& name, double lt, double height)
    {
        text(name);
        num(lt);
        num(height);
    }
    void stake(const route_setup::TTD& t)
    {
        row(t.Ten(), t.Lt, t.h);
        num(t.x);
        num(t.Xct());
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Each step holds what the program holds for it and lets it go before
    // the next: the lines are views of the text, the stakes are made in the
    // place of their rows.
    {
        // the text and the chainages let go before the stakes are made
        std::vector<route_setup::ChainageStake> stakes;
        {
            const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
            stakes = route_setup::ParseDpfStakes(text);
            const std::vector<double> chainages = route_setup::ParseSta(text);
            stakes.reserve(stakes.size() + chainages.size());
            for (double v : chainages)
                stakes.push_back({QString(), v, 0});
        }
        const size_t n = stakes.size();
        std::vector<double> outside;
        const route_setup::StakeList st =
            route_setup::TinhtoadochitietLoadiem({straight()}, route_setup::StakeGeometry{}, std::move(stakes), &outside);
        if (st.size() + outside.size() > n)
            __builtin_trap();
    }

    // Each check of a big input gives back the room of the one before, as a
    // program that reads a file once holds nothing of an earlier read.
    const auto giveBack = [size] {
        if (size >= (size_t(1) << 16))
            malloc_trim(0);
    };
    giveBack();
    // the device reads the fuzzer's bytes where they lie, as a file is read
    // from the disk a block at a time: no copy of them is held
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    for (bool heights : {false, true}) {
        QBuffer in;
        in.setData(bytes);
        in.open(QIODevice::ReadOnly);
        // the rows read and staked first, kept as their digests alone
        size_t rowCount = 0, wantCount = 0;
        Digest rowsRead, wanted, outsideA;
        {
            std::vector<route_setup::ChainageStake> rows;
            route_setup::ReadChainageLines(in, heights, &rows, 7);
            rowCount = rows.size();
            for (const route_setup::ChainageStake& r : rows)
                rowsRead.row(r.Ten, r.Lt, r.h);
            std::vector<double> outA;
            const route_setup::StakeList want =
                route_setup::TinhtoadochitietLoadiem({straight()}, route_setup::StakeGeometry{}, std::move(rows), &outA);
            wantCount = want.size();
            for (const route_setup::TTD& t : want)
                wanted.stake(t);
            outsideA.bytes(outA.data(), outA.size() * sizeof(double));
            outsideA.num(double(outA.size()));
        }
        giveBack();
        // then the same bytes as stakes, staked in place
        in.seek(0);
        route_setup::StakeList asStakes;
        route_setup::ReadChainageStakes(in, heights, &asStakes, 7);
        Digest stakesRead;
        for (const route_setup::TTD& t : asStakes)
            stakesRead.row(t.Ten(), t.Lt, t.h);
        if (asStakes.size() != rowCount || stakesRead.h != rowsRead.h)
            __builtin_trap();
        std::vector<double> outB;
        const route_setup::StakeList got = route_setup::TinhtoadochitietLoadiem(
            {straight()}, route_setup::StakeGeometry{}, std::move(asStakes), &outB);
        Digest gotten, outsideB;
        for (const route_setup::TTD& t : got)
            gotten.stake(t);
        outsideB.bytes(outB.data(), outB.size() * sizeof(double));
        outsideB.num(double(outB.size()));
        if (got.size() != wantCount || outsideA.h != outsideB.h || gotten.h != wanted.h)
            __builtin_trap();
    }
    return 0;
}
