// HTML into the report editor's document, as "Mở tệp" opens a report of
// another program: parsed, its deep tables turned into paragraphs and its
// layout work counted. Smaller inputs are also laid out on their pages, so
// the bound is seen to hold.

#include "platform/rtf/html_load.h"
#include "platform/rtf/paged_output.h"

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
    const QString html = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const platform::rtf::HtmlLoad loaded = platform::rtf::loadHtmlBounded(html, &document, QStringLiteral("fuzz.htm"));
    if (loaded.ok && platform::rtf::deepestTableNesting(document) > platform::rtf::kMaxTableNesting)
        __builtin_trap();
    if (loaded.ok && size <= (1u << 14))
        platform::rtf::pageCount(document);
    return 0;
}
