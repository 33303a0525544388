// The plane network workbook reader over any bytes (the six sheets by
// position, then the side file, here none): the document read is laid out
// and written as a workbook again, as the page's Excel save does.
#include "network/plane/plane_document.h"
#include "network/plane/plane_foreign.h"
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
        plane::PlaneDocument doc;
        QString error;
        if (!plane::LoadFileXLS(doc, path, &error))
            return 0;
        doc.ShowKieu();
        plane::SaveXLS(doc, fuzz_support::runFolder().filePath(QStringLiteral("again.xls")), &error);
    } catch (const std::exception&) {
        // a workbook refused with its message is an answer, not a fault
    }
    return 0;
}
