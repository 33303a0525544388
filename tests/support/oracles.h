#pragma once
// Outside programs the tests check our files against (LibreOffice above all),
// run through a cache of their results in the build folder.
//
// An office start costs seconds, so what an outside program made is kept,
// keyed by a hash of everything it read: the bytes and names of its input
// files, its arguments (input paths and its private folders as placeholders)
// and the installed program's build. A test whose files did not change gets
// what the program made for exactly those bytes; any other input, a missing
// or damaged entry, or BRELKO_ORACLE_CACHE=off runs the program. Only runs
// that ended with exit code 0 are kept, so a refusal is seen every time.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <chrono>

namespace testing_support {

struct OracleRun {
    bool started = false;  // the program was there and ran (or its result came from the cache)
    bool finished = false; // it ended within its time
    int exitCode = -1;
    QByteArray standardOutput;
    QByteArray standardError;
    QStringList files;     // the files it wrote, as copied into the output folder (full paths)
    bool fromCache = false;
    bool ok() const { return finished && exitCode == 0; }
};

// Runs `program` with `arguments`, whose result depends on nothing but the
// files `inputs` (their paths may appear in the arguments) and `toolBuild`.
// In the arguments, "{out}" stands for a fresh folder of the run's own whose
// files are kept and copied into `outDir` (when not empty), "{profile}" for an
// office profile folder no other run uses at the same time (kept between runs:
// making one costs seconds).
OracleRun runOracle(const QString& program, const QStringList& arguments, const QStringList& inputs,
                    const QString& outDir, const QByteArray& toolBuild,
                    std::chrono::seconds timeout = std::chrono::seconds(240));

// LibreOffice's build as installed: part of every key of its results.
// Empty when it is not installed.
QByteArray officeBuild();
bool haveOffice();

// LibreOffice headless converting `inputs` (in one start of the office) with
// --convert-to `convertTo` into `outDir`, through the input filter `inFilter`
// when not empty. The converted files land in outDir under the names the
// office gives them (the input's base name with the new suffix).
OracleRun convertWithOffice(const QStringList& inputs, const QString& convertTo, const QString& outDir,
                            const QString& inFilter = QString(),
                            std::chrono::seconds timeout = std::chrono::seconds(240));

// An installed program (found on PATH) and the shared libraries it loads
// of its own package's name ("ogrinfo": libgdal): part of the key of its results.
QByteArray programBuild(const QString& program);

// python3 and the modules `modules` ("numpy", "ezdxf") as installed: part of
// the key of a script's results.
QByteArray pythonBuild(const QStringList& modules);

// /usr/bin/python3 `script` with `arguments`, whose result depends on the
// script and the .py files beside it (which it may import), the files
// `inputs` and the modules.
OracleRun runPython(const QString& script, const QStringList& arguments, const QStringList& inputs,
                    const QStringList& modules, const QString& outDir = QString(),
                    std::chrono::seconds timeout = std::chrono::seconds(240));

// The text of `outDir`/<input's base name>.<suffix> for each input, after
// convertWithOffice (empty for an input the office did not convert).
QStringList convertedTexts(const QStringList& inputs, const QString& outDir, const QString& suffix);

} // namespace testing_support
