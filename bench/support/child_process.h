#pragma once
// A measure in a process of its own: `run` is called in a forked child and
// the figures it returns (a plain struct) come back through a pipe, so each
// measure's peak memory starts from the program's start, not from what the
// measures before it left. `failed` comes back when the child throws, dies
// or cannot be started.

#include <sys/wait.h>
#include <unistd.h>

#include <type_traits>

namespace bench_child {

template <typename Figures, typename Run>
Figures inChildProcess(Run run, const Figures& failed)
{
    static_assert(std::is_trivially_copyable_v<Figures>, "figures cross the pipe as bytes");
    int fds[2];
    if (pipe(fds) != 0)
        return failed;
    const pid_t child = fork();
    if (child < 0) {
        close(fds[0]);
        close(fds[1]);
        return failed;
    }
    if (child == 0) {
        close(fds[0]);
        Figures f = failed;
        try {
            f = run();
        } catch (...) {
            f = failed;
        }
        const bool ok = write(fds[1], &f, sizeof f) == ssize_t(sizeof f);
        _exit(ok ? 0 : 2);
    }
    close(fds[1]);
    Figures f = failed;
    if (read(fds[0], &f, sizeof f) != ssize_t(sizeof f))
        f = failed;
    close(fds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    return f;
}

} // namespace bench_child
