#pragma once
// What the point readers of the conversion page make of a file, beside what
// they make of the same bytes in memory: the file's bytes are given over and
// each item parsed where it lies, so the two must agree on every point, every
// item passed over and every refusal's message.

#include "datum/exchange/exchange.h"
#include "platform/core/errors.h"

#include <cstring>
#include <functional>

namespace fuzz_support {

struct ExchangeOutcome {
    bool refused = false;
    QString message;
    datum::exchange::TExchangeRead read;
};

inline ExchangeOutcome exchangeOutcome(const std::function<datum::exchange::TExchangeRead()>& read)
{
    ExchangeOutcome o;
    try {
        o.read = read();
    } catch (const platform::Failure& f) {
        o.refused = true;
        o.message = f.message();
    }
    return o;
}

inline bool sameBits(const std::vector<double>& a, const std::vector<double>& b)
{
    return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0);
}

inline bool sameOutcome(const ExchangeOutcome& a, const ExchangeOutcome& b)
{
    if (a.refused != b.refused || a.message != b.message || a.read.problems != b.read.problems
        || a.read.ListLine1.size() != b.read.ListLine1.size())
        return false;
    for (size_t i = 0; i < a.read.ListLine1.size(); ++i) {
        const datum::exchange::TLine1& x = a.read.ListLine1[i];
        const datum::exchange::TLine1& y = b.read.ListLine1[i];
        if (x.Ten != y.Ten || x.description != y.description || x.kind != y.kind || !sameBits(x.B, y.B) || !sameBits(x.L, y.L)
            || !sameBits(x.H, y.H))
            return false;
    }
    return true;
}

} // namespace fuzz_support
