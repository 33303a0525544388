// The 3.22 measured-data ".dc1".."dc6" reader, beside a small ".dpf" of stakes
// K1..K3, over any bytes; the layout comes from the input's size. What was
// read is written again, which must not fail on anything the reader accepted.
#include "fuzz_support.h"

#include "profile/editor/profile_files.h"

#include "platform/core/errors.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz_support::ensureApplication();
    static const QByteArray profile("3\r\nK1\t0.000\t10.000\t0.000\t\r\nK2\t20.000\t11.000\t0.000\t\r\n"
                                    "K3\t40.000\t12.000\t0.000\t\r\n0\r\n");
    fuzz_support::inputFile(reinterpret_cast<const uint8_t*>(profile.constData()), size_t(profile.size()),
                            QStringLiteral("fuzz.dpf"));
    const int layout = 1 + int(size % 6);
    const QString path = fuzz_support::inputFile(data, size, QStringLiteral("fuzz.dc%1").arg(layout));
    try {
        static const profile::ProfileDocument start; // only read: made once for the run
        auto d = profile::NewDocumentLike(start);
        profile::ReadFaults faults;
        if (profile::LoadFileDCX(*d, path, &faults))
            profile::SaveFileDCX(*d, path + QStringLiteral(".again"), layout);
    } catch (const platform::Failure&) {
        // A read refused with its message is an answer, not a fault.
    }
    return 0;
}
