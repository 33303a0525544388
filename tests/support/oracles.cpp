// The cache of the outside programs' results (oracles.h). An entry is a
// folder named by its key, holding what the program wrote and a manifest of
// its exit code and the hash of every file; an entry whose files do not match
// their hashes counts as missing, and the program runs again.

#include "support/oracles.h"

#include "support/test_folders.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLockFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>

#include <algorithm>
#include <cstdio>

namespace testing_support {

namespace {

const QString kManifest = QStringLiteral("manifest.json");
const QString kStandardOutput = QStringLiteral("standard-output");
const QString kStandardError = QStringLiteral("standard-error");
// How many office runs can hold a profile of their own at once; a further one waits in
// takeProfile().
constexpr int kProfiles = 12;

QString cacheRoot() { return QString(brelko_folders::build()) + QStringLiteral("/oracle-cache"); }

// An unset variable reads as an empty string, which differs from "off", so the cache is on by
// default.
bool cacheWanted() { return qEnvironmentVariable("BRELKO_ORACLE_CACHE").compare(QLatin1String("off"), Qt::CaseInsensitive) != 0; }

QByteArray sha256(const QByteArray& bytes) { return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex(); }

bool readBytes(const QString& path, QByteArray* bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    *bytes = f.readAll();
    // A read that broke off counts as failed, though *bytes may then hold the part that was read;
    // an empty file succeeds.
    return f.error() == QFileDevice::NoError;
}

bool writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    // The flush brings buffered bytes out here, so that a full disk shows as a failure of this
    // call and not unnoticed at closing.
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size() && f.flush();
}

// The length before each part keeps the borders in the hash: "ab", "c" enters as 2:ab1:c and "a",
// "bc" as 1:a2:bc, which would otherwise be the same bytes.
void addPart(QCryptographicHash& h, const QByteArray& part)
{
    h.addData(QByteArray::number(part.size()) + ':');
    h.addData(part);
}

// The key of a run, or an empty one when an input cannot be read (such a
// run is never cached).
QByteArray keyOf(const QString& program, const QStringList& arguments, const QStringList& inputs, const QByteArray& toolBuild)
{
    QCryptographicHash h(QCryptographicHash::Sha256);
    // A tag for the layout of the key and the entry: changing it makes every entry kept so far
    // miss.
    addPart(h, "brelko-oracle-1");
    addPart(h, program.toUtf8());
    addPart(h, toolBuild);
    // the inputs' paths in the arguments as placeholders, longest first so a
    // path that begins another is not replaced inside it
    QList<int> order(inputs.size());
    for (int i = 0; i < inputs.size(); ++i)
        order[i] = i;
    // With inputs /t/a and /t/a.csv, replacing the shorter first would turn the second into
    // {in0}.csv; longest first gives {in1}. The stable sort keeps paths of equal length in the
    // caller's order, so the key does not vary.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return inputs[a].size() > inputs[b].size(); });
    for (QString argument : arguments) {
        for (int i : order)
            if (!inputs[i].isEmpty())
                argument.replace(inputs[i], QStringLiteral("{in%1}").arg(i));
        // "{out}" and "{profile}" are still unreplaced here, so the random folders of a run never
        // reach the key.
        addPart(h, argument.toUtf8());
    }
    for (const QString& input : inputs) {
        QByteArray bytes;
        if (!readBytes(input, &bytes))
            return {};
        // Only the name goes in, not the folder, so the same files in another temporary folder
        // find the same entry. The name itself matters because a program may name its output after
        // it.
        addPart(h, QFileInfo(input).fileName().toUtf8());
        addPart(h, bytes);
    }
    return h.result().toHex();
}

// The cached result of `key`, when its entry is whole.
bool lookUp(const QByteArray& key, OracleRun* run, QStringList* names, QString* folder)
{
    *folder = cacheRoot() + u'/' + QString::fromLatin1(key);
    QByteArray manifestBytes;
    if (!readBytes(*folder + u'/' + kManifest, &manifestBytes))
        return false;
    QJsonParseError error;
    const QJsonObject manifest = QJsonDocument::fromJson(manifestBytes, &error).object();
    // The manifest must name its own key, so a folder that was renamed or copied under another key
    // is a miss.
    if (error.error != QJsonParseError::NoError || manifest.value(QStringLiteral("key")).toString() != QString::fromLatin1(key))
        return false;
    const QJsonObject hashes = manifest.value(QStringLiteral("hashes")).toObject();
    // A name without a hash in the manifest yields an empty string, which equals no SHA-256 text,
    // so such a file fails the check as a changed one does.
    auto checked = [&](const QString& name, QByteArray* bytes) {
        return readBytes(*folder + QStringLiteral("/files/") + name, bytes)
            && hashes.value(name).toString().toLatin1() == sha256(*bytes);
    };
    // Filled apart from *run, which is assigned only after every file has passed.
    OracleRun found;
    if (!checked(kStandardOutput, &found.standardOutput) || !checked(kStandardError, &found.standardError))
        return false;
    names->clear();
    for (const auto& name : manifest.value(QStringLiteral("files")).toArray()) {
        QByteArray bytes;
        // The bytes are read just for the check; the caller copies the files from the entry's
        // folder by the names gathered here.
        if (!checked(name.toString(), &bytes))
            return false;
        names->append(name.toString());
    }
    found.started = found.finished = true;
    // A manifest without a number here gives -1, which the return below turns into a miss.
    found.exitCode = manifest.value(QStringLiteral("exitCode")).toInt(-1);
    found.fromCache = true;
    *run = found;
    return found.exitCode == 0;
}

// Keeps a run's result: written beside the cache's entries, then renamed into
// place, so a reader sees a whole entry or none.
void store(const QByteArray& key, const OracleRun& run, const QString& staged, const QStringList& names)
{
    const QString root = cacheRoot();
    // The random part keeps two processes storing the same key out of each other's folder. It lies
    // under the cache's root, so the rename stays within one file system.
    const QString temporary = root + QStringLiteral("/.new-%1-%2").arg(QString::fromLatin1(key.left(16))).arg(QRandomGenerator::global()->generate64(), 0, 16);
    if (!QDir().mkpath(temporary + QStringLiteral("/files")))
        return;
    QJsonObject hashes;
    // Once one read or write fails, `whole` stays false, the later ones are skipped, no manifest
    // is written and the temporary folder is removed at the end.
    bool whole = writeBytes(temporary + QStringLiteral("/files/") + kStandardOutput, run.standardOutput)
              && writeBytes(temporary + QStringLiteral("/files/") + kStandardError, run.standardError);
    hashes.insert(kStandardOutput, QString::fromLatin1(sha256(run.standardOutput)));
    hashes.insert(kStandardError, QString::fromLatin1(sha256(run.standardError)));
    QJsonArray files;
    for (const QString& name : names) {
        QByteArray bytes;
        whole = whole && readBytes(staged + u'/' + name, &bytes) && writeBytes(temporary + QStringLiteral("/files/") + name, bytes);
        hashes.insert(name, QString::fromLatin1(sha256(bytes)));
        files.append(name);
    }
    QJsonObject manifest{{QStringLiteral("key"), QString::fromLatin1(key)},
                         {QStringLiteral("exitCode"), run.exitCode},
                         {QStringLiteral("hashes"), hashes},
                         {QStringLiteral("files"), files}};
    // The manifest comes last, after the files it vouches for.
    whole = whole && writeBytes(temporary + u'/' + kManifest, QJsonDocument(manifest).toJson());
    const QString entry = root + u'/' + QString::fromLatin1(key);
    // an entry another run has just made stays; a damaged one goes
    if (whole && QFileInfo::exists(entry))
        QDir(entry).removeRecursively();
    // The rename fails when another process has put its entry there since the check above; that
    // entry then stays and this copy is dropped.
    if (!whole || !QDir().rename(temporary, entry))
        QDir(temporary).removeRecursively();
}

// An office profile no other run uses while `lock` is held.
QString takeProfile(QLockFile** lock)
{
    const QString folder = cacheRoot() + QStringLiteral("/profiles");
    QDir().mkpath(folder);
    // The first round takes whatever is free at once. The second waits up to 200 ms for each lock,
    // about 2.4 s over the 12 profiles, before the choice below settles on one.
    for (int round = 0; round < 2; ++round) {
        for (int k = 0; k < kProfiles; ++k) {
            auto* l = new QLockFile(folder + QStringLiteral("/p%1.lock").arg(k));
            l->setStaleLockTime(0); // only a lock of a process that is gone is stale
            if (l->tryLock(round == 0 ? 0 : 200)) {
                *lock = l;
                // The lock passes to the caller, who deletes it to free the profile; the profile
                // folder itself stays for later runs.
                return folder + QStringLiteral("/p%1").arg(k);
            }
            delete l;
        }
    }
    // every profile in use: wait for one
    const qint64 k = QCoreApplication::applicationPid() % kProfiles;
    // The process number spreads the waiting processes over the profiles: process 1234 waits for
    // p10. lock() blocks for as long as the holder keeps it.
    auto* l = new QLockFile(folder + QStringLiteral("/p%1.lock").arg(k));
    l->setStaleLockTime(0);
    l->lock();
    *lock = l;
    return folder + QStringLiteral("/p%1").arg(k);
}

void copyOut(const QString& from, const QStringList& names, const QString& outDir, OracleRun* run)
{
    if (outDir.isEmpty())
        return;
    QDir().mkpath(outDir);
    for (const QString& name : names) {
        const QString target = outDir + u'/' + name;
        // QFile::copy does not overwrite, so a file left by an earlier run has to go first. Only
        // files that were really copied are listed in the run.
        QFile::remove(target);
        if (QFile::copy(from + u'/' + name, target))
            run->files.append(target);
    }
}

} // namespace

OracleRun runOracle(const QString& program, const QStringList& arguments, const QStringList& inputs,
                    const QString& outDir, const QByteArray& toolBuild, std::chrono::seconds timeout)
{
    // An empty key, from the cache being off or an unreadable input, skips both the lookup and the
    // storing below.
    const QByteArray key = cacheWanted() ? keyOf(program, arguments, inputs, toolBuild) : QByteArray();
    OracleRun run;
    QStringList names;
    if (!key.isEmpty()) {
        QString folder;
        if (lookUp(key, &run, &names, &folder)) {
            copyOut(folder + QStringLiteral("/files"), names, outDir, &run);
            return run;
        }
        // lookUp() can fill the run and still report a miss, when the kept exit code is not 0;
        // none of that may leak into the new run.
        run = OracleRun();
    }

    // Removed with everything in it when this function returns, so storing and copying out must
    // happen before that.
    QTemporaryDir staged;
    if (!staged.isValid())
        return run;
    QLockFile* profileLock = nullptr;
    QString profile;
    QStringList args;
    for (QString argument : arguments) {
        if (argument.contains(QLatin1String("{profile}"))) {
            // One profile serves all arguments of the run, and a run that names none never waits
            // for a lock. The office wants this folder as a file URL, not as a path.
            if (!profileLock)
                profile = QUrl::fromLocalFile(takeProfile(&profileLock)).toString();
            argument.replace(QLatin1String("{profile}"), profile);
        }
        argument.replace(QLatin1String("{out}"), staged.path());
        args.append(argument);
    }
    QProcess p;
    // Files the program writes to relative paths land in the staged folder too and are gathered
    // with the rest.
    p.setWorkingDirectory(staged.path());
    p.start(program, args);
    run.started = p.waitForStarted(60000);
    if (run.started) {
        run.finished = p.waitForFinished(int(std::chrono::milliseconds(timeout).count()));
        if (!run.finished) {
            // A run past its time is killed and given 5 s to be gone, so that its profile is not
            // handed on while it still writes there. `finished` stays false, so ok() is false and
            // nothing is stored.
            p.kill();
            p.waitForFinished(5000);
        }
        // A crash gives -1 just as a timeout does, with `finished` telling the two apart.
        run.exitCode = run.finished && p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        run.standardOutput = p.readAllStandardOutput();
        run.standardError = p.readAllStandardError();
    }
    // Deleting the lock releases the profile, so it comes after the process has ended; null when
    // no profile was taken.
    delete profileLock;
    if (!run.started)
        return run;
    // Files directly in the folder only, hidden ones included; what the program puts in subfolders
    // is neither kept nor copied.
    names = QDir(staged.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    // the files are kept only where the caller wants them
    if (run.ok() && !key.isEmpty())
        store(key, run, staged.path(), outDir.isEmpty() ? QStringList() : names);
    copyOut(staged.path(), names, outDir, &run);
    // Printed for real runs only, so a test log shows which results did not come from the cache.
    std::fprintf(stderr, "[oracle] %s ran (%s)\n", qPrintable(QFileInfo(program).fileName()),
                 key.isEmpty() ? "cache off" : "no kept result");
    return run;
}

QByteArray officeBuild()
{
    // Worked out once per process: an office installed or replaced while the tests run is not
    // noticed.
    static const QByteArray build = [] {
        const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
        if (soffice.isEmpty())
            return QByteArray();
        // The soffice on PATH is commonly a link; its target's folder is where the files read
        // below lie.
        const QString program = QFileInfo(QFileInfo(soffice).canonicalFilePath()).path();
        QByteArray b = QFileInfo(soffice).canonicalFilePath().toUtf8() + '\n';
        QByteArray version;
        // A missing versionrc adds nothing, and the key then rests on the path and the library
        // stamps.
        readBytes(program + QStringLiteral("/versionrc"), &version);
        b += version;
        // the office's own code: a new package gives other files
        for (const char* name : {"soffice.bin", "libmergedlo.so", "libswlo.so", "libsclo.so"}) {
            // A file that is not there counts with size 0, so its later arrival changes the build
            // as well.
            const QFileInfo f(program + u'/' + QLatin1String(name));
            b += QByteArray(name) + ' ' + QByteArray::number(f.size()) + ' '
               + QByteArray::number(f.lastModified().toMSecsSinceEpoch()) + '\n';
        }
        return b;
    }();
    return build;
}

// The build string holds at least the path line once soffice is found, so empty means not
// installed.
bool haveOffice() { return !officeBuild().isEmpty(); }

OracleRun convertWithOffice(const QStringList& inputs, const QString& convertTo, const QString& outDir,
                            const QString& inFilter, std::chrono::seconds timeout)
{
    // The returned run has `started` false, which a caller can tell from a conversion that failed.
    if (!haveOffice())
        return {};
    QStringList args{QStringLiteral("-env:UserInstallation={profile}"), QStringLiteral("--headless")};
    if (!inFilter.isEmpty())
        args << QStringLiteral("--infilter=") + inFilter;
    args << QStringLiteral("--convert-to") << convertTo << QStringLiteral("--outdir") << QStringLiteral("{out}");
    args += inputs;
    // The inputs go in twice: within the arguments for the office, and as the list whose bytes and
    // names make the key.
    return runOracle(QStringLiteral("soffice"), args, inputs, outDir, officeBuild(), timeout);
}

QByteArray programBuild(const QString& program)
{
    QByteArray b;
    const QString path = QStandardPaths::findExecutable(program);
    if (path.isEmpty())
        return b;
    const QFileInfo exe(QFileInfo(path).canonicalFilePath());
    b += exe.absoluteFilePath().toUtf8() + ' ' + QByteArray::number(exe.size()) + ' '
       + QByteArray::number(exe.lastModified().toMSecsSinceEpoch()) + '\n';
    // the libraries of the tools' kind (GDAL's ogrinfo: libgdal.so.*), by name and date
    static const QStringList libraries{QStringLiteral("/usr/lib/x86_64-linux-gnu"), QStringLiteral("/usr/lib")};
    // For a program named foo the pattern is libfoo.so*; one that matches no file adds nothing,
    // leaving the executable's own stamp.
    const QString kind = program == QLatin1String("ogrinfo") ? QStringLiteral("libgdal.so*") : QStringLiteral("lib") + program + QStringLiteral(".so*");
    for (const QString& place : libraries)
        for (const QFileInfo& f : QDir(place).entryInfoList({kind}, QDir::Files, QDir::Name))
            b += f.absoluteFilePath().toUtf8() + ' ' + QByteArray::number(f.size()) + ' '
               + QByteArray::number(f.lastModified().toMSecsSinceEpoch()) + '\n';
    return b;
}

QByteArray pythonBuild(const QStringList& modules)
{
    QByteArray b;
    // Path, size and date stand for the content, which would be slow to hash for big packages; a
    // file that is missing is stamped with size 0.
    auto stamp = [&](const QFileInfo& f) {
        b += f.absoluteFilePath().toUtf8() + ' ' + QByteArray::number(f.size()) + ' '
           + QByteArray::number(f.lastModified().toMSecsSinceEpoch()) + '\n';
    };
    stamp(QFileInfo(QFileInfo(QStringLiteral("/usr/bin/python3")).canonicalFilePath()));
    // where Debian's python finds modules; every place that holds one counts
    QStringList places{QStringLiteral("/usr/lib/python3/dist-packages")};
    // Adds places such as ~/.local/lib/python3.11/site-packages. One that does not exist lists no
    // entries below and is harmless.
    for (const QString& root : {QStringLiteral("/usr/local/lib"), QDir::homePath() + QStringLiteral("/.local/lib")})
        for (const QString& python : QDir(root).entryList({QStringLiteral("python3*")}, QDir::Dirs))
            places << root + u'/' + python + QStringLiteral("/dist-packages") << root + u'/' + python + QStringLiteral("/site-packages");
    for (const QString& module : modules) {
        // Written even when no place holds the module, so installing it later changes the key by
        // the stamps that follow.
        b += "module " + module.toUtf8() + '\n';
        for (const QString& place : places) {
            const QDir dir(place);
            // the package, its version's metadata (numpy-1.24.2.egg-info)
            for (const QString& name : dir.entryList({module, module + QStringLiteral(".py"), module + QStringLiteral("-*"),
                                                      module + QStringLiteral(".*")},
                                                     QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name)) {
                const QFileInfo f(dir.filePath(name));
                stamp(f);
                // A folder's date changes when entries are added or removed, not when a file in it
                // is rewritten, so its __init__.py is stamped as well.
                if (f.isDir())
                    stamp(QFileInfo(f.filePath() + QStringLiteral("/__init__.py")));
            }
        }
    }
    return b;
}

OracleRun runPython(const QString& script, const QStringList& arguments, const QStringList& inputs,
                    const QStringList& modules, const QString& outDir, std::chrono::seconds timeout)
{
    // The script comes first, so its path becomes {in0} in the key and its bytes are hashed like
    // any input's.
    QStringList keyed{script};
    const QDir beside = QFileInfo(script).dir();
    // Sorted by name for a steady key. Any change to a .py file beside the script runs it again,
    // imported or not.
    for (const QString& name : beside.entryList({QStringLiteral("*.py")}, QDir::Files, QDir::Name))
        if (beside.filePath(name) != script)
            keyed << beside.filePath(name);
    keyed += inputs;
    // `keyed` only feeds the key: python receives the script and the caller's arguments, so an
    // input it should open must be named in those.
    return runOracle(QStringLiteral("/usr/bin/python3"), QStringList{script} + arguments, keyed, outDir, pythonBuild(modules),
                     timeout);
}

QStringList convertedTexts(const QStringList& inputs, const QString& outDir, const QString& suffix)
{
    QStringList texts;
    for (const QString& input : inputs) {
        QByteArray bytes;
        // completeBaseName drops only the last suffix: report.v2.docx with suffix txt is read from
        // report.v2.txt. A failed read leaves the text empty but still in the list, so the texts
        // keep the order and number of the inputs.
        readBytes(outDir + u'/' + QFileInfo(input).completeBaseName() + u'.' + suffix, &bytes);
        texts << QString::fromUtf8(bytes);
    }
    return texts;
}

} // namespace testing_support
