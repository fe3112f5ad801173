#include <gtest/gtest.h>

#include <clocale>

// Pango's font maps load fontconfig's default configuration on a helper thread and never free it, and
// fontconfig keeps the fonts added to that configuration until exit without a root the leak checker sees.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:FcInitLoadConfigAndFonts\nleak:libfontconfig.so\n";
}

int main(int argc, char** argv) {
    // The framework runs in the C locale; tests must not inherit the shell's.
    std::setlocale(LC_ALL, "C");
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
