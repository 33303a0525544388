// Decoding a large point file in the legacy code page, and the same text as UTF-8.

#include "platform/core/encoding.h"

#include <benchmark/benchmark.h>

namespace {

QByteArray makeLegacyFile(int lines)
{
    QByteArray out;
    // An estimate of the size to limit reallocation: a line with a five-digit number takes exactly
    // 48 bytes.
    out.reserve(qsizetype(lines) * 48);
    for (int i = 0; i < lines; ++i) {
        // The literal is split because a hex escape takes in every hex digit after it, and the c
        // would become part of it.
        out += "M\xF4\xEC" "c";
        out += QByteArray::number(i);
        out += "  2306543.123  545678.456  12.345 \xF0\xF4\xF2" "\r\n";
    }
    return out;
}

void BM_DecodeLegacy(benchmark::State& state)
{
    const QByteArray bytes = makeLegacyFile(int(state.range(0)));
    for (auto _ : state) {
        platform::DecodedText text = platform::decodeText(bytes);
        benchmark::DoNotOptimize(text.text.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * bytes.size());
}

void BM_DecodeUtf8(benchmark::State& state)
{
    // Made by decoding the legacy bytes, so both benchmarks decode the same text. The byte rate
    // counts the UTF-8 size, which is larger for the accented letters.
    const QByteArray bytes = platform::decodeText(makeLegacyFile(int(state.range(0)))).text.toUtf8();
    for (auto _ : state) {
        platform::DecodedText text = platform::decodeText(bytes);
        benchmark::DoNotOptimize(text.text.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * bytes.size());
}

} // namespace

BENCHMARK(BM_DecodeLegacy)->Arg(1 << 20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeUtf8)->Arg(1 << 20)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
