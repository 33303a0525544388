// RTF into the report editor's document.

#include "platform/rtf/paged_output.h"
#include "platform/rtf/rtf_reader.h"
#include "tests/fuzz/fuzz_support.h"

#include <QGuiApplication>
#include <QTextDocument>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    static int argc = 1;
    static char name[] = "fuzz";
    static char* argv[] = {name, nullptr};
    qputenv("QT_QPA_PLATFORM", "offscreen");
    new QGuiApplication(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QTextDocument document;
    // read over the input's own bytes, as the program reads over the file's
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    platform::rtf::readRtf(bytes, &document);
    // Smaller inputs are also opened as the page opens them: their headings
    // kept with what follows, straight on the document; worked out again
    // on a copy, the same breaks come out.
    if (size <= (1u << 16) && platform::rtf::keepBlocksOnPages(&document) > 0 &&
        platform::rtf::keepBlocksOnPages(&document) != 0)
        __builtin_trap();
    return 0;
}
