#include <gtest/gtest.h>

#include <clocale>

int main(int argc, char** argv) {
    // The framework runs in the C locale; tests must not inherit the shell's.
    std::setlocale(LC_ALL, "C");
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
