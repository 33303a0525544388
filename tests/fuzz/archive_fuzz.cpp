// Zip archives over any bytes: the archive is opened as it is, and with a
// password, and the members the program reads are read whole and under a
// small limit. A damaged archive is refused with a message; whatever size
// an archive declares, no more is held than what inflates.

#include "platform/archive/archive.h"
#include "platform/core/errors.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz_support::ensureApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString path = fuzz_support::inputFile(data, size, QStringLiteral("fuzz.zip"));
    static const QString members[] = {QStringLiteral("doc.kml"), QStringLiteral("CoordinateVN2000-HN72.xy"),
                                      QStringLiteral("VertexGEO"), QStringLiteral("TriangleGEO"),
                                      QStringLiteral("../doc.kml")};
    for (const QByteArray& password : {QByteArray(), QByteArray("fuzz")}) {
        try {
            const platform::ZipArchive archive(path, password);
            for (const QString& name : members) {
                try {
                    if (const auto bytes = archive.readMemberAtMost(name, 1 << 16); bytes && bytes->size() > (1 << 16))
                        __builtin_trap();  // past its limit
                    archive.readMember(name);
                } catch (const platform::Failure&) {
                    // a member refused with its message
                }
            }
        } catch (const platform::Failure&) {
            // not an archive, with its message
        }
    }
    return 0;
}
