// The update check's version text (what the update server sends) over any
// bytes: a version, address and date read or left empty, never a crash.
#include "fuzz_support.h"

#include "platform/net/version.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const platform::net::VersionInfo v = platform::net::parseVersionInfo(fuzz_support::bytes(data, size));
    platform::net::isNewer(v.latest, platform::net::TVersionNumber{});
    platform::net::versionText(v.latest);
    platform::net::FileNameFromUrl(v.updateUrl);
    return 0;
}
