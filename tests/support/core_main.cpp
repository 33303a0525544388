// Test main for tests without a window: a core application exists, so the
// program folder and Qt's core services work as in the programs.

#include <QCoreApplication>
#include <gtest/gtest.h>

#include <cstring>

int main(int argc, char** argv)
{
    // ctest lists the tests of every program before a run: that needs no
    // application.
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--gtest_list_tests") == 0) {
            ::testing::InitGoogleTest(&argc, argv);
            return RUN_ALL_TESTS();
        }
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
