// Drawing texts of legacy Vietnamese fonts: the input's first line names the
// font and the code page, the rest is the text, taken as UTF-8 and as the
// characters of its bytes, converted by every family.

#include "platform/cad/tcvn3.h"
#include "tests/fuzz/fuzz_support.h"

#include <QStringList>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz_support::ensureApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // the input read where it stands, and one text of it made at a time
    const QByteArrayView input(data, qsizetype(size));
    const qsizetype nl = input.indexOf('\n');
    const QByteArrayView head = nl >= 0 ? input.first(nl) : QByteArrayView();
    const QByteArrayView body = nl >= 0 ? input.sliced(nl + 1) : input;
    const QStringList names = QString::fromUtf8(head).split(u'|');
    const QString font = names.value(0), codePage = names.value(1);
    const QString fonts[] = {font, QStringLiteral(".VnTimeH"), QStringLiteral("VNI-Times"), QStringLiteral("VnTime"),
                             QStringLiteral("SVN-Arial"), QStringLiteral("romans.shx"), QStringLiteral("Arial")};
    for (const bool utf8 : {true, false}) {
        const QString text = utf8 ? QString::fromUtf8(body) : QString::fromLatin1(body);
        for (const QString& f : fonts)
            platform::cad::TCVN3ToUnicode(f, text, codePage);
    }
    return 0;
}
