// The height document ".dcfx" read from its file at n, 2n, 4n and 8n: one
// stake of that many section points, and that many stakes of two points a
// side; the measured document ".dcx3" of that many stakes of two points a
// side, and the profile table ".dpf" of that many stakes. Time and peak
// memory per item stay flat.
#include "profile/editor/profile_files.h"

#include "bench/support/generated_file.h"
#include "bench/support/scaling_table.h"

#include <QCoreApplication>

namespace {

using SectionFile = bench_scaling::GeneratedFile;

// every height document ends with its distance kind
const QByteArray kEnd = "KIEUKC\t0\r\n";

SectionFile oneStake(long long n)
{
    return bench_scaling::writeGeneratedFile(QStringLiteral("one.dcfx"), n, "POLE\tK1\t0\t10.5\t1800000\t0\t0\tNO\t0\r\n", [](long long i) {
        return QByteArray(i % 2 ? "R\t" : "L\t") + QByteArray::number(0.25 + double(i % 40) * 0.5, 'f', 2) + '\t'
             + QByteArray::number(10 + double(i % 1000) * 0.01, 'f', 2) + "\r\n";
    }, kEnd);
}

SectionFile stakes(long long n)
{
    return bench_scaling::writeGeneratedFile(QStringLiteral("many.dcfx"), n, QByteArray(), [](long long i) {
        return "POLE\tK" + QByteArray::number(i) + '\t' + QByteArray::number(20 * i)
             + "\t10.5\t1800000\t0\t0\tNO\t0\r\nL\t5\t10.4\r\nL\t10\t10.2\r\nR\t5\t10.6\r\nR\t10\t10.8\r\n";
    }, kEnd);
}

// Measured points in layout 3: distance, height, vertical angle, target
// height, code.
SectionFile measuredStakes(long long n)
{
    return bench_scaling::writeGeneratedFile(QStringLiteral("many.dcx3"), n, QByteArray(), [](long long i) {
        return "POLE\tK" + QByteArray::number(i) + '\t' + QByteArray::number(20 * i)
             + "\t10.5\t1800000\t0\t0\tNO\t0\r\nL\t5\t0.42\t88.5\t1.45\t0\r\nL\t10\t0.81\t91\t1.45\t1\r\n"
               "R\t5\t-0.2\t90\t1.45\t0\r\nR\t10\t-0.6\t92.25\t1.45\t2\r\n";
    }, QByteArray());
}

// The profile table: a count line, then one stake a line.
SectionFile profileTable(long long n)
{
    return bench_scaling::writeGeneratedFile(QStringLiteral("table.dpf"), n, QByteArray::number(n) + "\r\n", [](long long i) {
        return "K" + QByteArray::number(i) + '\t' + QByteArray::number(20 * i) + '\t'
             + QByteArray::number(10 + double(i % 1000) * 0.01, 'f', 2) + "\t0\r\n";
    }, kEnd);
}

// The profile table with as many curve lines as stakes: every other one on
// a stake, the rest between stakes, so separate elements.
SectionFile curvedTable(long long n)
{
    QByteArray curves = QByteArray::number(n) + "\r\n";
    for (long long i = 0; i < n; ++i)
        curves += "P\t" + QByteArray::number(20 * i + (i % 2 ? 7 : 0)) + "\t30\t15\t20.000\t300.000\t50.000\r\n";
    return bench_scaling::writeGeneratedFile(QStringLiteral("curved.dpf"), n, QByteArray::number(n) + "\r\n", [](long long i) {
        return "K" + QByteArray::number(i) + '\t' + QByteArray::number(20 * i) + "\t10.00\t0\r\n";
    }, curves);
}

void readAndWriteCurvedTable(const SectionFile& s)
{
    profile::ProfileDocument d;
    profile::ReadFaults faults;
    profile::LoadFilePDF(d, s.path, &faults);
    profile::DPFFileLines(d);
}

void readDocument(const SectionFile& s)
{
    profile::ProfileDocument d;
    profile::ReadFaults faults;
    profile::LoadFileTDTN(d, s.path, &faults);
}

void readMeasured(const SectionFile& s)
{
    profile::ProfileDocument d;
    profile::ReadFaults faults;
    profile::LoadFileDCXX(d, s.path, 3, &faults);
}

void readProfileTable(const SectionFile& s)
{
    profile::ProfileDocument d;
    profile::ReadFaults faults;
    profile::LoadFilePDF(d, s.path, &faults);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    bench_scaling::table("Height document \".dcfx\", one stake of n section points", "points", 125000, oneStake, readDocument);
    bench_scaling::table("Height document \".dcfx\", n stakes of four section points", "stakes", 31250, stakes, readDocument);
    bench_scaling::table("Measured document \".dcx3\", n stakes of four section points", "stakes", 31250, measuredStakes,
                         readMeasured);
    bench_scaling::table("Profile table \".dpf\", n stakes", "stakes", 31250, profileTable, readProfileTable);
    bench_scaling::table("Profile table \".dpf\", n stakes and n curve lines, read and written", "stakes", 31250, curvedTable,
                         readAndWriteCurvedTable);
    return 0;
}
