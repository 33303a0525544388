// Reading and writing a large report: one table of N rows in the form the
// network report writers emit (one RTF line per table, \uN escapes), and the
// page count of the result.

#include "platform/rtf/document_io.h"
#include "platform/rtf/paged_output.h"
#include "platform/rtf/rtf_reader.h"
#include "platform/rtf/rtf_writer.h"

#include "support/test_folders.h"

#include <QGuiApplication>
#include <QTextDocument>
#include <benchmark/benchmark.h>

namespace {

QByteArray makeReport(int rows)
{
    QByteArray out = "{\\rtf1\\ansi\\deff0\\uc1\\ansicpg1252\\deftab720{\\fonttbl{\\f0\\fnil\\fcharset1 Times New Roman;}}"
                     "{\\colortbl;\\red255\\green0\\blue0;}\\paperw11907\\paperh16839\\margl1276\\margr567\\margt1134\\margb1134\r\n"
                     "{\\wpparflg64\\plain\\fs24   \\par\r\n\\qc\\plain\\fs24\\b TH\\'C0NH QU\\u7842 ? T\\'CDNH TO\\'C1N\\par\r\n";
    // RTF has no table object, so each row repeats its whole definition. The \cellx values are
    // right edges in twips: the first cell runs from -284 to 626, 910 wide, and the other four are
    // 2000 wide each. The number of \cellx entries must match the number of \cell marks in a row.
    const QByteArray rowDef = "\\trowd\\trleft-284\\trgaph108\\trpaddl108\\trpaddr108"
                              "\\clbrdrb\\brdrs\\brdrw10\\clbrdrr\\brdrs\\brdrw10\\clbrdrt\\brdrs\\brdrw10\\clbrdrl\\brdrs\\brdrw10\\clvertalc\\cellx626"
                              "\\clbrdrb\\brdrs\\brdrw10\\clbrdrr\\brdrs\\brdrw10\\clbrdrt\\brdrs\\brdrw10\\clbrdrl\\brdrs\\brdrw10\\clvertalc\\cellx2626"
                              "\\clbrdrb\\brdrs\\brdrw10\\clbrdrr\\brdrs\\brdrw10\\clbrdrt\\brdrs\\brdrw10\\clbrdrl\\brdrs\\brdrw10\\clvertalc\\cellx4626"
                              "\\clbrdrb\\brdrs\\brdrw10\\clbrdrr\\brdrs\\brdrw10\\clbrdrt\\brdrs\\brdrw10\\clbrdrl\\brdrs\\brdrw10\\clvertalc\\cellx6626"
                              "\\clbrdrb\\brdrs\\brdrw10\\clbrdrr\\brdrs\\brdrw10\\clbrdrt\\brdrs\\brdrw10\\clbrdrl\\brdrs\\brdrw10\\clvertalc\\cellx8626";
    const QByteArray cell = "\\pard\\intbl\\itap1\\qc\\plain\\fs24 ";
    out += "\\tblstart1";
    for (int r = 0; r < rows; ++r) {
        // The braces around each row keep the red of \cf1 in the last cell from running on past
        // the row.
        out += "{" + rowDef + cell + QByteArray::number(r + 1) + "\\cell" + cell + "M\\u7889 ?c " + QByteArray::number(r)
               + "\\cell" + cell + "2345678.123\\cell" + cell + "567890.456\\cell" + cell + "\\cf1 0.012\\cell\\row}";
    }
    out += "\\tblend1\\pard\\plain\\fs24\\par\r\n}}";
    return out;
}

void BM_ReadReport(benchmark::State& state)
{
    const QByteArray rtf = makeReport(int(state.range(0)));
    for (auto _ : state) {
        // A fresh document for each pass, so that a read does not start from the previous result;
        // building and freeing it are part of the time.
        QTextDocument doc;
        benchmark::DoNotOptimize(platform::rtf::readRtf(rtf, &doc).ok);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * rtf.size());
}
BENCHMARK(BM_ReadReport)->Arg(100)->Arg(1000)->Arg(4000)->Unit(benchmark::kMillisecond);

void BM_ReadAndPaginate(benchmark::State& state)
{
    const QByteArray rtf = makeReport(int(state.range(0)));
    for (auto _ : state) {
        QTextDocument doc;
        platform::rtf::readRtf(rtf, &doc);
        // Uses the same reports as BM_ReadReport at 100 and 1000 rows, so the difference between
        // the two is roughly the cost of laying out the pages.
        benchmark::DoNotOptimize(platform::rtf::pageCount(doc));
    }
}
BENCHMARK(BM_ReadAndPaginate)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

void BM_WriteReport(benchmark::State& state)
{
    QTextDocument doc;
    // Read once before the loop, so only the writing is timed. The rate uses the size of the RTF
    // written, not of the text read here.
    platform::rtf::readRtf(makeReport(int(state.range(0))), &doc);
    qint64 bytes = 0;
    for (auto _ : state) {
        const QByteArray out = platform::rtf::writeRtf(doc);
        bytes = out.size();
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * bytes);
}
BENCHMARK(BM_WriteReport)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

// A GNSS package's HTML report opened in the editor and laid out on its
// pages: the compiler's CHC fixture (2 pages) and an 18-baseline summary,
// whose unclosed cells nest every table in the one before.
void BM_OpenPackageHtml(benchmark::State& state)
{
    const char* files[] = {"/gnss/import/chc/summary.htm", "/gnss/import/net8/chc/BaselineSummary.htm"};
    // The benchmark's argument is an index into the list above, so a new file needs both an entry
    // there and an Arg at the registration.
    const QString path = QString(BRELKO_FIXTURES_DIR) + QLatin1String(files[state.range(0)]);
    for (auto _ : state) {
        QTextDocument doc;
        if (!platform::rtf::loadDocument(path, &doc).ok)
            state.SkipWithError("not loaded");
        benchmark::DoNotOptimize(platform::rtf::pageCount(doc));
    }
}
BENCHMARK(BM_OpenPackageHtml)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // Set before the application object is made, since that is when Qt picks its platform. A value
    // already in the environment is kept, so the benchmarks can also run on a real display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // Written out instead of BENCHMARK_MAIN because the application object must exist before
    // documents are laid out, which needs Qt's fonts. It is constructed first and takes its own
    // options out of the arguments before the library parses the rest.
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
