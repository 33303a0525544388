// Reads a DXF and writes it again in the version asked for, as the drawing
// page's save does; or writes the benchmarks' big drawing. For the sample-
// library check (dxf_library_check.py) and for measuring the peak memory of
// a read and a write (with /usr/bin/time -v), outside ctest.
//   dxf_convert IN.dxf OUT.dxf R12|R2000|R2007
//   dxf_convert --big OUT.dxf R12|R2000|R2007 [entities]
//   dxf_convert --lines OUT.dxf R12|R2000|R2007 [entities]
//   dxf_convert --read IN.dxf                 (reads only: the open's time and peak)
// Prints what the save would tell the user; exit 1 when the read fails, 2
// when the write fails (the reason on standard error).

#include "big_drawing.h"

#include "platform/cad/dxf.h"

#include <QCoreApplication>

#include <cstdio>
#include <cstring>

using namespace platform::cad;

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc == 3 && std::strcmp(argv[1], "--read") == 0) {
        CadDocument doc;
        QString error;
        if (!readDxfFile(QString::fromLocal8Bit(argv[2]), doc, &error)) {
            std::fprintf(stderr, "%s\n", error.toUtf8().constData());
            return 1;
        }
        std::printf("%d entities, %d layers, %d blocks\n", doc.CountEntities(), int(doc.layers().size()), doc.CountBlocks());
        return 0;
    }
    if (argc < 4) {
        std::fprintf(stderr, "usage: dxf_convert IN.dxf OUT.dxf R12|R2000|R2007\n"
                             "       dxf_convert --big|--lines OUT.dxf R12|R2000|R2007 [entities]\n");
        return 64;
    }
    DxfWriteOptions options;
    const QByteArray v = argv[3];
    options.version = v == "R12" ? DxfVersion::R12 : v == "R2000" ? DxfVersion::R2000 : DxfVersion::R2007;
    CadDocument doc;
    QString error;
    const int count = argc > 4 ? std::atoi(argv[4]) : cadbench::kEntities;
    if (std::strcmp(argv[1], "--big") == 0) {
        cadbench::buildBig(doc, count);
    } else if (std::strcmp(argv[1], "--lines") == 0) {
        cadbench::buildLines(doc, count);
    } else if (!readDxfFile(QString::fromLocal8Bit(argv[1]), doc, &error)) {
        std::fprintf(stderr, "%s\n", error.toUtf8().constData());
        return 1;
    }
    QString note;
    if (!writeDxfFile(QString::fromLocal8Bit(argv[2]), doc, options, &error, &note)) {
        std::fprintf(stderr, "%s\n", error.toUtf8().constData());
        return 2;
    }
    if (!note.isEmpty())
        std::printf("%s\n", note.toUtf8().constData());
    return 0;
}
