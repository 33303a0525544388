// A stake's ground list behaves as the std::vector it stands for through
// every call the stakes' users make, and a list of the placeholder alone
// holds no block.
#include "profile/editor/ground_list.h"
#include "profile/editor/profile_document.h"

#include <gtest/gtest.h>


#include <cmath>
#include <cstring>
#include <random>
#include <vector>

using profile::GroundList;

namespace {

// Equal element for element, each by its bits (-0 and NaN among them).
void expectSame(const GroundList& g, const std::vector<double>& v, int step)
{
    // An ASSERT here leaves only this helper, not the test that called it, so the random run goes
    // on after a mismatch; the first step reported is the one to look at.
    ASSERT_EQ(g.size(), v.size()) << "step " << step;
    ASSERT_EQ(g.empty(), v.empty()) << "step " << step;
    for (size_t i = 0; i < v.size(); ++i)
        ASSERT_EQ(std::memcmp(&g[i], &v[i], sizeof(double)), 0) << "step " << step << " element " << i;
    ASSERT_EQ(g.end() - g.begin(), std::ptrdiff_t(v.size())) << "step " << step;
    // front() and back() have no element to refer to on an empty vector, so they are compared only
    // when there is one.
    if (!v.empty()) {
        ASSERT_EQ(std::memcmp(&g.back(), &v.back(), sizeof(double)), 0) << "step " << step;
        ASSERT_EQ(std::memcmp(&g.front(), &v.front(), sizeof(double)), 0) << "step " << step;
    }
}

} // namespace

// Each run applies the same random call to a GroundList and to a vector, then compares them after
// the step. The vector is the reference, so a new case must change both sides alike or leave both
// alone.
TEST(GroundList, EveryCallGivesWhatAVectorGivesThroughRandomSteps)
{
    // The fixed seed gives the same calls on each run of the test, so a failing step can be
    // reached again.
    std::mt19937 rng(80);
    const double values[] = {0.0, -0.0, 1.5, -2.25, 1e300, std::numeric_limits<double>::quiet_NaN(), 7.0};
    auto value = [&] { return values[rng() % std::size(values)]; };
    for (int run = 0; run < 40; ++run) {
        GroundList g{0.0};
        std::vector<double> v{0.0};
        // These two outlive the step, so a later copy in case 8 is assigned over whatever the
        // previous one left.
        GroundList other;
        std::vector<double> otherV;
        for (int step = 0; step < 300; ++step) {
            // Taken from the vector before the call; the cases below draw their positions from it.
            const size_t n = v.size();
            switch (rng() % 15) {
            case 0:
            case 1: {
                const double x = value();
                g.push_back(x), v.push_back(x);
                break;
            }
            case 2:
                if (n) {
                    // n + 1 lets k reach n, an insert at the end. The erase below takes k below n,
                    // since end() can't be erased.
                    const size_t k = rng() % (n + 1);
                    const double x = value();
                    EXPECT_EQ(g.insert(g.begin() + k, x) - g.begin(), std::ptrdiff_t(k));
                    v.insert(v.begin() + long(k), x);
                }
                break;
            case 3:
                if (n) {
                    const size_t k = rng() % n;
                    EXPECT_EQ(g.erase(g.begin() + k) - g.begin(), std::ptrdiff_t(k));
                    v.erase(v.begin() + long(k));
                }
                break;
            case 4: {
                // b runs from a to n: with n = 5 and a = 3 the draw is 0 to 2, so b is 3 to 5, and
                // b = a erases nothing. An empty list gives 0 and 0.
                const size_t a = n ? rng() % n : 0, b = a + (n ? rng() % (n - a + 1) : 0);
                g.erase(g.begin() + a, g.begin() + b), v.erase(v.begin() + long(a), v.begin() + long(b));
                break;
            }
            case 5: {
                // k may be 0, which empties the list, or 1, which with 0.0 gives the placeholder.
                const size_t k = rng() % 6;
                const double x = value();
                g.assign(k, x), v.assign(k, x);
                break;
            }
            case 6: {
                // Sizes 0 to 8 both cut and grow the list; the elements added must be 0.0 as in
                // the vector.
                const size_t k = rng() % 9;
                g.resize(k), v.resize(k);
                break;
            }
            case 7:
                g.clear(), v.clear();
                break;
            case 8: // a copy each way, then the copy written
                other = g, otherV = v;
                expectSame(other, otherV, step);
                // The write goes to the copy only, so g must still match v; the assignment back
                // then makes g one element longer.
                other.push_back(1.0), otherV.push_back(1.0);
                expectSame(g, v, step);
                g = other, v = otherV;
                break;
            case 9: { // moved out and back
                // v isn't moved, so it checks the new owner here and g again at the end of the
                // step, once the elements are back.
                GroundList moved(std::move(g));
                expectSame(moved, v, step);
                EXPECT_TRUE(g.empty());
                g = std::move(moved);
                break;
            }
            case 10: // a part of its own elements
                if (n) {
                    const size_t a = rng() % n;
                    g.assign(g.begin() + a, g.end()), v.assign(v.begin() + long(a), v.end());
                }
                break;
            case 11:
                g = {0.0, 2.5}, v = {0.0, 2.5};
                break;
            case 12:
                if (n)
                    g[n - 1] = 3.0, v[n - 1] = 3.0;
                break;
            case 13:
                // v needs no matching call: reserve must leave size and elements alone, and the
                // two capacities aren't compared.
                g.reserve(rng() % 20);
                break;
            case 14: {
                const GroundList& self = g;
                g = self;
                break;
            }
            }
            expectSame(g, v, step);
            EXPECT_GE(g.capacity(), g.size());
        }
    }
}

TEST(GroundList, APlaceholderAloneHoldsNoBlock)
{
    // Every placeholder list, a copy among them, reads the one shared
    // element, and the list is one pointer.
    static_assert(sizeof(GroundList) == sizeof(void*));
    const GroundList one{0.0};
    const double* shared = one.data();
    const GroundList copy = one;
    EXPECT_EQ(copy.data(), shared);
    EXPECT_EQ(copy, (std::vector<double>{0.0}));
    const profile::TTDTN s;
    for (const GroundList* l : {&s.dst, &s.dsp, &s.dht, &s.dhp}) {
        EXPECT_EQ(*l, (std::vector<double>{0.0}));
        EXPECT_EQ(l->data(), shared);
    }
    // Writing one takes a block for it alone; a new placeholder, none again.
    GroundList g{0.0};
    g[0] = 2;
    // The cast makes the read go through a const list, as for shared, which was read from a const
    // one.
    EXPECT_NE(static_cast<const GroundList&>(g).data(), shared);
    // Had the write of 2 gone into the shared element, this list would now read 2 as well.
    EXPECT_EQ(one, (std::vector<double>{0.0}));
    g.push_back(4);
    EXPECT_EQ(g, (std::vector<double>{2, 4}));
    g = GroundList{0.0};
    EXPECT_EQ(static_cast<const GroundList&>(g).data(), shared);
    g.assign(1, 0.0);
    EXPECT_EQ(static_cast<const GroundList&>(g).data(), shared);
    // -0.0 is no placeholder: its bits stay.
    g.assign(1, -0.0);
    EXPECT_NE(static_cast<const GroundList&>(g).data(), shared);
    // -0.0 == 0.0 is true, so only the sign bit tells the two apart.
    EXPECT_TRUE(std::signbit(g[0]));
}
