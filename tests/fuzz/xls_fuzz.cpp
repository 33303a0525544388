// Excel 97-2003 workbooks: the container, the globals and every sheet.

#include "platform/xls/xls_workbook.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz_support::ensureApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    platform::xls::WorkbookReader reader;
    // Bytes the reader refuses end the run here, before any sheet is asked for.
    if (!reader.openBytes(fuzz_support::bytes(data, size), QStringLiteral("input.xls")))
        return 0;
    for (int i = 0; i < reader.sheetNames().size(); ++i) {
        platform::xls::Sheet sheet;
        // The result is not looked at, so a sheet that fails does not keep the later ones from
        // being read.
        reader.readSheet(i, &sheet);
    }
    return 0;
}
