// The point file reader over any bytes: the ".dc2" and ".dpf" it writes are
// read back as the page's measured document.
#include "fuzz_support.h"

#include "profile/editor/point_file.h"

#include "platform/core/errors.h"

#include <QFile>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz_support::ensureApplication();
    const QString path = fuzz_support::inputFile(data, size, QStringLiteral("fuzz.xyz"));
    const QString base = path.left(path.size() - 4);
    // Nothing answers the replace questions here: start without the outputs.
    QFile::remove(base + QStringLiteral(".dc2"));
    QFile::remove(base + QStringLiteral(".dpf"));
    try {
        static const profile::ProfileDocument start; // only read: made once for the run
        auto d = profile::NewDocumentLike(start);
        profile::ReadFaults faults;
        profile::OpenPointFile(*d, path, &faults);
    } catch (const platform::Failure&) {
        // A file refused with its message is an answer, not a fault.
    }
    return 0;
}
