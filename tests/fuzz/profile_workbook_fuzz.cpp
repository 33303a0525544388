// The profile page's workbook reader over any bytes, as a height workbook or
// a measured one (taken from the input's size); what was read is written
// again as the page's own file, which must not fail on anything accepted.
#include "fuzz_support.h"

#include "profile/editor/profile_files.h"
#include "profile/editor/profile_workbooks.h"

#include "platform/core/errors.h"
#include "platform/xls/biff_workbook.h"
#include "platform/xls/xls_workbook.h"

namespace {
// Only read: made once for the run, before the first input, so that input's
// allocations are its own and no leak check runs it twice.
const profile::ProfileDocument* start = nullptr;

// A small workbook of the three sheets, read once as each kind before the
// first input so the reader's own tables are made by then.
QByteArray warmUpWorkbook()
{
    using platform::xls::Sheet;
    platform::xls::Writer w;
    w.addSheet(Sheet{QStringLiteral("Trắc dọc"),
                     {{"TT", "Tên cọc", "Lý trình", "Độ cao", "Dịch tim", "Mô tả"},
                      {"1", "K0", "0", "10.5", "0", "đầu"},
                      {"2", "K1", "100", "11.2", "0.5", "Cống tròn D100"}}});
    w.addSheet(Sheet{QStringLiteral("Đường cong"), {{"TT"}, {"1", "P", "50", "30", "15", "20.5", "150", "40", "Đ1"}}});
    w.addSheet(Sheet{QStringLiteral("Trắc ngang"),
                     {{"", "K/c"}, {"", "K0"}, {"", "2", "11", "bờ"}, {"", "K1"}, {"", "1", "12.1"}}});
    return w.workbookBytes();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz_support::ensureApplication();
    start = new profile::ProfileDocument;
    platform::xls::isDateFormatText(QStringLiteral("dd/mm/yyyy")); // its table too
    QByteArray warm = warmUpWorkbook();
    for (int kind = 0; kind < 2; ++kind, warm.append('\0'))
        LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(warm.constData()), size_t(warm.size()));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString path = fuzz_support::inputFile(data, size, QStringLiteral("fuzz.xls"));
    try {
        auto d = profile::NewDocumentLike(*start);
        profile::ReadFaults faults;
        const int kind = 1 + int(size % 2);
        if (profile::LoadFileXLS(*d, path, kind, &faults)) {
            if (kind == 1)
                profile::SaveFileTDTN(*d, path + QStringLiteral(".again.dcfx"));
            else
                profile::SaveFileDCXX(*d, path + QStringLiteral(".again.dcx"), d->settings.layoutNumber());
        }
    } catch (const platform::Failure&) {
        // A workbook refused with its message is an answer, not a fault.
    }
    return 0;
}
