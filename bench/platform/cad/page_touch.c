/* What the first write to a fresh page costs on this machine, beside the
 * second write to the same pages: the time a big read spends in memory it
 * touches for the first time.
 *   cc -O2 bench/platform/cad/page_touch.c -o /tmp/page_touch && /tmp/page_touch [MB]
 */
#include <stdio.h>
#include <stdlib.h>
#include <sys/mman.h>
#include <time.h>

static double now(void)
{
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (double)t.tv_sec + (double)t.tv_nsec / 1e9;
}

int main(int argc, char** argv)
{
    const size_t n = (size_t)(argc > 1 ? atoi(argv[1]) : 300) << 20;
    char* p = mmap(NULL, n, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED)
        return 1;
    const double t0 = now();
    for (size_t i = 0; i < n; i += 64) p[i] = 1;
    const double t1 = now();
    for (size_t i = 0; i < n; i += 64) p[i] = 2;
    const double t2 = now();
    printf("%zu MB: first touch %.3f s, second %.3f s\n", n >> 20, t1 - t0, t2 - t1);
    return 0;
}
