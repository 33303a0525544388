// RTF into the report editor's document.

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
    platform::rtf::readRtf(fuzz_support::bytes(data, size), &document);
    return 0;
}
