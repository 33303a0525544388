// The SoftDesk section listing reader over any bytes, thinned or not by the
// input's size, with an alignment report ".con" (the same bytes) beside it
// when the size is odd.
#include "fuzz_support.h"

#include "profile/editor/foreign_files.h"

#include "platform/core/errors.h"

#include <QFile>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz_support::ensureApplication();
    const QString path = fuzz_support::inputFile(data, size, QStringLiteral("fuzz.prn"));
    const QString con = path.left(path.size() - 4) + QStringLiteral(".con");
    if (size % 2)
        fuzz_support::inputFile(data, size, QStringLiteral("fuzz.con"));
    else
        QFile::remove(con);
    try {
        static const profile::ProfileDocument start; // only read: made once for the run
        auto d = profile::NewDocumentLike(start);
        profile::TDTSSDKValues v;
        v.thin = size % 4 < 2;
        profile::ConfirmDTSSDK(v);
        profile::ReadFaults faults;
        profile::LoadFileSoftDesk(*d, path, &faults);
    } catch (const platform::Failure&) {
        // A read refused with its message is an answer, not a fault.
    }
    return 0;
}
