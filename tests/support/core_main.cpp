// Test main for tests without a window: a core application exists, so the
// program folder and Qt's core services work as in the programs.

#include <QCoreApplication>
#include "support/counted_heap.h"
#include "support/loopback_only.h"

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    // the heap counted from the start (and its allocator linked in)
    (void)test_support::countedHeapWorks();
    QCoreApplication app(argc, argv);
    test_support::loopbackOnly();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
