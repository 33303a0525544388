// Drawing texts as both programs label them in KML and GPX: the input's first
// line names the style's font, the rest is the text, taken as an MTEXT and as
// a TEXT, as UTF-8 and as the characters of its bytes. A label holds no
// control character but its line breaks, none on a receiver's one line, and
// no empty or untrimmed line.

#include "datum/drawing_kml/drawing_to_kml.h"
#include "platform/cad/document.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz_support::ensureApplication();
    return 0;
}

namespace {

void check(const QString& label, QChar lineBreak)
{
    if (label.isEmpty())
        return;
    for (const QString& line : label.split(u'\n')) {
        if (line.isEmpty() || line != line.trimmed())
            __builtin_trap();
        for (const QChar c : line)
            if (c.unicode() < 0x20)
                __builtin_trap();
    }
    if (lineBreak != u'\n' && label.contains(u'\n'))
        __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    namespace dk = datum::drawing_kml;
    const QByteArrayView input(data, qsizetype(size));
    const qsizetype nl = input.indexOf('\n');
    const QString font = QString::fromUtf8(nl >= 0 ? input.first(nl) : QByteArrayView());
    const QByteArrayView body = nl >= 0 ? input.sliced(nl + 1) : input;
    platform::cad::CadDocument doc;
    doc.FileNew();
    doc.AddTStyle(QStringLiteral("S"), font);
    doc.SetCurTStyleByName(QStringLiteral("S"));
    for (const bool utf8 : {true, false}) {
        const QString text = utf8 ? QString::fromUtf8(body) : QString::fromLatin1(body);
        for (const bool mtext : {true, false}) {
            const auto id = mtext ? doc.AddMText(text, 0, 0, 0, 2) : doc.AddText(text, 0, 0, 0, 2);
            const platform::cad::Entity& e = *doc.entity(id);
            for (const auto rule : {dk::TKmlRules::Texts::Cleaned, dk::TKmlRules::Texts::AsDrawn})
                for (const QChar lineBreak : {QChar(u'\n'), QChar(u' ')})
                    check(dk::DrawingTextLabel(doc, e, rule, {}, lineBreak), lineBreak);
        }
    }
    return 0;
}
