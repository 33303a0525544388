// The levelling network workbook reader over any bytes (the three sheets by
// position, then the side file, here none): the document read is laid out
// and written as a workbook again, as the page's Excel save does.
#include "network/levelling/levelling_document.h"
#include "network/levelling/levelling_foreign.h"
#include "tests/fuzz/fuzz_support.h"

#include <exception>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz_support::ensureApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString path = fuzz_support::inputFile(data, size, QStringLiteral("network.xls"));
    try {
        levelling::LevellingDocument doc;
        QString error;
        if (!levelling::LoadFileXLS(doc, path, &error))
            return 0;
        doc.ShowKieu();
        levelling::SaveXLS(doc, fuzz_support::runFolder().filePath(QStringLiteral("again.xls")), &error);
    } catch (const std::exception&) {
    }
    return 0;
}
