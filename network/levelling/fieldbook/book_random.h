#pragma once
// The one random generator of the field books. Every draw of a book comes
// from it, so a book is reproduced by seeding it again; the program seeds it
// once, from the system's entropy, the first time a book is made.

#include <cstdint>
#include <random>

namespace fieldbook {

class BookRandom {
public:
    BookRandom(); // seeded from std::random_device
    explicit BookRandom(uint64_t seed) { reseed(seed); }
    void reseed(uint64_t seed) { engine_.seed(seed); }

    // A uniform whole number in 0..N-1; 0 for N of 0 or 1 (and below).
    int U(int N);
    // From the smaller of a and b (inclusive) to the larger (exclusive); a for a == b.
    int V(int a, int b);

private:
    std::mt19937_64 engine_;
};

// The program's generator.
BookRandom& programRandom();

// Nearest whole number, halves to the even neighbour; and the fraction dropped.
int R(double x);
inline int T(double x) { return int(x); }

} // namespace fieldbook
