#include <gtest/gtest.h>

#include <clocale>

// Pango's font maps load fontconfig's default configuration on a helper thread and never free it; GTK's
// dialogs do the same on the main thread, where the stack ends inside fontconfig itself.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:FcInitLoadConfigAndFonts\n"
           "leak:libfontconfig.so\n";
}

int main(int argc, char** argv) {
    // The framework runs in the C locale; tests must not inherit the shell's.
    std::setlocale(LC_ALL, "C");
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
