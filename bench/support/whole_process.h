#pragma once
// Our runs and the peers' as whole processes, from the start of the program
// to its end, side by side: a run's wall time, its peak memory (the
// kernel's count of the reaped child) and what it printed; the runs of one
// side summed up as min/median/max; and the check that two sides' files hold
// the same features (bench/common/same_features.py), before any ratio.

#include <QByteArray>
#include <QElapsedTimer>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <cstdio>
#include <sys/resource.h>
#include <sys/wait.h>
#include <vector>

namespace bench_process {

struct Run {
    double wall = 0;
    // The child's own peak, from its fork on: it counts what this process
    // held when it started the child, so a bench keeps itself small.
    double peakMiB = 0;
    int exitCode = -1;
    QString output;  // what the run printed on its standard output, trimmed
};

// `program` with `args`: its wall time, its own peak memory and its output.
// What it prints on its error output goes to ours.
inline Run run(const QString& program, const QStringList& args)
{
    QProcess p;
    QElapsedTimer t;
    t.start();
    p.start(program, args);
    Run r;
    if (!p.waitForStarted(-1))
        return r;
    // Reaped here, for its own resource use, before QProcess sees it end.
    int status = 0;
    rusage use{};
    wait4(pid_t(p.processId()), &status, 0, &use);
    r.wall = double(t.nsecsElapsed()) / 1e9;
    r.peakMiB = double(use.ru_maxrss) / 1024.0;
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    p.waitForFinished(-1);
    r.output = QString::fromLocal8Bit(p.readAllStandardOutput()).trimmed();
    std::fputs(p.readAllStandardError().constData(), stderr);
    return r;
}

// The runs of one side.
struct Side {
    std::vector<Run> runs;
    double median() const
    {
        std::vector<double> w;
        for (const Run& r : runs)
            w.push_back(r.wall);
        std::sort(w.begin(), w.end());
        return w.empty() ? 0 : w[w.size() / 2];
    }
    void print(const char* name) const
    {
        std::vector<double> w;
        double peak = 0;
        for (const Run& r : runs) {
            w.push_back(r.wall);
            peak = std::max(peak, r.peakMiB);
        }
        std::sort(w.begin(), w.end());
        if (w.empty())
            return;
        std::printf("  %-12s wall min %7.3f s  median %7.3f s  max %7.3f s   peak %7.1f MiB\n", name, w.front(),
                    w[w.size() / 2], w.back(), peak);
    }
};

// Whether the peer's files hold our features within 1 mm (each side one file
// or several joined by commas); the checker's verdict is printed.
inline bool sameFeatures(const QString& ours, const QString& peer)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral("/usr/bin/python3"),
            {QString(BRELKO_SOURCE_DIR) + QStringLiteral("/bench/common/same_features.py"), ours, peer});
    p.waitForFinished(-1);
    std::printf("    %s\n", p.readAll().trimmed().constData());
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// "ratio NAME: peer / ours = x" once the peer's files hold ours, else why not.
inline void printRatio(const char* name, const Side& ours, const Side& peer, const QString& ourFiles,
                       const QString& peerFiles)
{
    if (sameFeatures(ourFiles, peerFiles))
        std::printf("  ratio %s (median, peer / ours): %.2fx\n", name, peer.median() / ours.median());
    else
        std::printf("  %s: the peer's files differ from ours, no ratio\n", name);
}

} // namespace bench_process
