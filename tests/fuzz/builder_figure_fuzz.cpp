// The network data builder's figure from a drawing over any bytes: byte 0
// says which side files the drawing's folder holds (bit 0 "luoi.h", bit 1
// "luoi.xyh", both the same bytes) and whether angles are reduced to the grid
// (bit 2); bytes 1 and 2 the side file's length (low byte first); then the
// side file; the rest is the drawing (DXF), whose entities are all selected.
// Equal names are answered in turn Yes, No and Cancel; what is read is saved
// as the builder's file.
#include "network/plane/builder_files.h"
#include "network/plane/figure_from_drawing.h"
#include "platform/cad/document.h"
#include "platform/cad/dxf.h"
#include "tests/fuzz/fuzz_support.h"

#include <QDir>

#include <exception>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz_support::ensureApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz_support::SideFileAndDrawing in;
    if (!fuzz_support::sideFileAndDrawing(data, size, &in))
        return 0;
    const QDir folder(fuzz_support::runFolder().filePath(QStringLiteral("builder")));
    QDir().mkpath(folder.path());
    fuzz_support::putFile(folder.filePath(QStringLiteral("luoi.h")), in.options & 1, in.side);
    fuzz_support::putFile(folder.filePath(QStringLiteral("luoi.xyh")), in.options & 2, in.side);
    platform::cad::CadDocument drawing;
    QString error;
    if (!platform::cad::readDxf(in.drawing, drawing, &error))
        return 0;
    std::vector<platform::cad::EntityId> all;
    for (platform::cad::EntityId id = drawing.GetFirstEntity(); id; id = drawing.GetNextEntity(id))
        all.push_back(id);
    plane::EntityBySelectHooks hooks;
    int asked = 0;
    hooks.askDuplicate = [&](const QString&) {
        static const platform::DialogAnswer answers[] = {platform::DialogAnswer::Yes, platform::DialogAnswer::No,
                                                         platform::DialogAnswer::Cancel};
        return answers[asked++ % 3];
    };
    hooks.rename = [](int number, const QString& name) { return name + QLatin1Char('_') + QString::number(number); };
    hooks.sideFileFolder = folder.path();
    hooks.drawingFile = folder.filePath(QStringLiteral("luoi.dxf"));
    hooks.reductions.Gauss = in.options & 4 ? 0 : 1;
    try {
        plane::BuilderDocument doc;
        plane::EntityBySelect(doc, drawing, all, hooks);
        plane::SaveFile(doc, folder.filePath(QStringLiteral("luoi.tnmb")), &error);
    } catch (const std::exception&) {
        // a figure refused with its message is an answer, not a fault
    }
    return 0;
}
