// Test main for UI tests: the application runs on the offscreen platform
// unless a display platform is asked for explicitly.

#include <QApplication>
#include "support/counted_heap.h"
#include "support/loopback_only.h"

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    // the heap counted from the start (and its allocator linked in)
    (void)test_support::countedHeapWorks();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    test_support::loopbackOnly();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
