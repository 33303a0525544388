/*
 * Draws uniform whole numbers from a 64-bit Mersenne Twister: V shifts a draw of U by its smaller
 * bound, and one function-local static generator, built at first use, serves the program.
 */
#include "network/levelling/fieldbook/book_random.h"

#include "platform/core/numtext.h"

#include <cstdlib>

namespace fieldbook {

BookRandom::BookRandom()
{
    std::random_device device;
    engine_.seed((uint64_t(device()) << 32) ^ device());
}

int BookRandom::U(int N)
{
    if (N <= 1)
        return 0;
    return int(std::uniform_int_distribution<int>(0, N - 1)(engine_));
}

int BookRandom::V(int a, int b)
{
    return std::min(a, b) + U(std::abs(b - a));
}

BookRandom& programRandom()
{
    static BookRandom random;
    return random;
}

int R(double x)
{
    return int(platform::roundToInt(x));
}

} // namespace fieldbook
