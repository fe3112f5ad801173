#include "framework/platform/Clipboard.h"

#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <atomic>
#include <map>
#include <thread>

#include "framework/base/Text.h"
#include "testing/TempDir.h"
#include "testing/XDisplay.h"

namespace {

namespace fs = std::filesystem;
using vy::platform::ClipboardMedia;
using vy::platform::ClipboardSource;

// A clipboard made of declared contents; data of a declared size is only built when it fits.
class FakeClipboard final : public ClipboardSource {
public:
    struct Item {
        std::map<std::string, uint64_t> sizes;  // type -> bytes
    };

    int64_t count = 5;
    bool changeWhileReading = false;
    std::vector<fs::path> files;
    std::vector<Item> items;
    std::optional<std::string> text;
    std::vector<std::string> readTypes;

    int64_t ChangeCount() override {
        const int64_t now = count;
        if (changeWhileReading) ++count;
        return now;
    }
    std::vector<fs::path> FileUrls() override { return files; }
    std::vector<std::vector<std::string>> ItemTypes() override {
        std::vector<std::vector<std::string>> types;
        for (const Item& item : items) {
            std::vector<std::string> offered;
            for (const auto& [type, size] : item.sizes) offered.push_back(type);
            types.push_back(offered);
        }
        return types;
    }
    ItemData ReadItem(size_t index, const std::string& type, uint64_t budget) override {
        readTypes.push_back(type);
        const uint64_t size = items[index].sizes.at(type);
        if (size > budget) return {true, {}};
        return {false, std::vector<uint8_t>(size, 0x42)};
    }
    std::optional<std::string> PlainTextUtf8() override { return text; }
};

std::vector<fs::path> ManyFiles(size_t count) {
    std::vector<fs::path> files;
    for (size_t i = 0; i < count; ++i) files.push_back("/media/clip" + std::to_string(i) + ".mp4");
    return files;
}

TEST(ClipboardMedia, ThirtyThreeFilesAreRefusedWithNothingElse) {
    FakeClipboard clipboard;
    clipboard.files = ManyFiles(33);
    clipboard.text = "ignored";
    const ClipboardMedia media = vy::platform::ReadClipboardMediaFrom(clipboard);
    EXPECT_EQ(media.error, L"Paste up to 32 files at a time.");
    EXPECT_TRUE(media.files.empty());
    EXPECT_TRUE(media.text.empty());
    EXPECT_EQ(media.revision, 5);

    clipboard.files = ManyFiles(32);
    EXPECT_EQ(vy::platform::ReadClipboardMediaFrom(clipboard).files.size(), 32u);
}

TEST(ClipboardMedia, FilesWinOverMediaDataAndText) {
    FakeClipboard clipboard;
    clipboard.files = ManyFiles(2);
    clipboard.items = {{{{"image/png", 10}}}};
    clipboard.text = "text";
    const ClipboardMedia media = vy::platform::ReadClipboardMediaFrom(clipboard);
    EXPECT_EQ(media.files, ManyFiles(2));
    EXPECT_TRUE(media.items.empty());
    EXPECT_TRUE(media.text.empty());
    EXPECT_TRUE(clipboard.readTypes.empty());
}

TEST(ClipboardMedia, AnItemIsReadAsItsMostPreferredType) {
    struct Case {
        std::map<std::string, uint64_t> offered;
        std::string type;
        std::wstring fileName;
    } cases[] = {
        {{{"image/png", 4}, {"image/tiff", 8}}, "image/png", L"Clipboard.png"},
        {{{"image/svg+xml", 4}, {"image/png", 8}}, "image/svg+xml", L"Clipboard.svg"},
        {{{"application/json", 4}, {"application/x-lottie+json", 8}},
         "application/x-lottie+json",
         L"Clipboard.json"},
        {{{"video/quicktime", 4}, {"image/jpeg", 8}}, "video/quicktime", L"Clipboard.mov"},
        {{{"image/jpeg", 4}, {"image/gif", 8}}, "image/jpeg", L"Clipboard.jpg"},
        {{{"video/webm", 4}, {"text/plain", 8}}, "video/webm", L"Clipboard.webm"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        FakeClipboard clipboard;
        clipboard.items = {{c.offered}};
        const ClipboardMedia media = vy::platform::ReadClipboardMediaFrom(clipboard);
        ASSERT_EQ(media.items.size(), 1u);
        EXPECT_EQ(media.items[0].type, c.type);
        EXPECT_EQ(media.items[0].fileName, c.fileName);
        EXPECT_EQ(media.items[0].data.size(), c.offered.at(c.type));
    }
}

TEST(ClipboardMedia, ItemsWithoutAMediaTypeAreSkippedAndTextIsReadInstead) {
    FakeClipboard clipboard;
    clipboard.items = {{{{"text/html", 4}}}, {{{"application/octet-stream", 4}}}};
    clipboard.text = "caf\xc3\xa9";
    const ClipboardMedia media = vy::platform::ReadClipboardMediaFrom(clipboard);
    EXPECT_TRUE(media.error.empty());
    EXPECT_TRUE(media.items.empty());
    EXPECT_EQ(media.text, L"caf\u00e9");
}

TEST(ClipboardMedia, AnyItemAfterThirtyTwoEndsTheWalkWithAnError) {
    FakeClipboard clipboard;
    for (int i = 0; i < 32; ++i) clipboard.items.push_back({{{"image/png", 1}}});
    clipboard.items.push_back({{{"text/html", 1}}});
    const ClipboardMedia media = vy::platform::ReadClipboardMediaFrom(clipboard);
    EXPECT_EQ(media.error, L"Paste up to 32 items at a time.");
    EXPECT_TRUE(media.items.empty());

    clipboard.items.pop_back();
    EXPECT_EQ(vy::platform::ReadClipboardMediaFrom(clipboard).items.size(), 32u);
}

TEST(ClipboardMedia, ItemsBeyondTheByteBudgetOrEmptyReplaceEverythingWithAnError) {
    const uint64_t half = vy::platform::kMaxClipboardMediaBytes / 2;
    FakeClipboard clipboard;
    clipboard.items = {{{{"video/mp4", 16}}}, {{{"video/mp4", vy::platform::kMaxClipboardMediaBytes}}}};
    ClipboardMedia media = vy::platform::ReadClipboardMediaFrom(clipboard);
    EXPECT_EQ(media.error, L"Clipboard media is empty or exceeds the 512 MB paste limit.");
    EXPECT_TRUE(media.items.empty());
    EXPECT_EQ(clipboard.readTypes.size(), 2u);

    // Exactly the budget fits.
    clipboard.items = {{{{"video/mp4", half}}}, {{{"video/mp4", half}}}};
    EXPECT_EQ(vy::platform::ReadClipboardMediaFrom(clipboard).items.size(), 2u);

    clipboard.items = {{{{"image/png", 0}}}};
    EXPECT_EQ(vy::platform::ReadClipboardMediaFrom(clipboard).error,
              L"Clipboard media is empty or exceeds the 512 MB paste limit.");
}

TEST(ClipboardMedia, TextIsLimitedToItsCountOfUtf16Units) {
    FakeClipboard clipboard;
    clipboard.text = std::string(vy::platform::kMaxClipboardTextUnits, 'a');
    EXPECT_EQ(vy::platform::ReadClipboardMediaFrom(clipboard).text.size(),
              vy::platform::kMaxClipboardTextUnits);
    clipboard.text->push_back('a');
    ClipboardMedia media = vy::platform::ReadClipboardMediaFrom(clipboard);
    EXPECT_TRUE(media.text.empty());
    EXPECT_TRUE(media.error.empty());
    // A character outside the basic plane counts twice.
    clipboard.text = std::string(vy::platform::kMaxClipboardTextUnits - 2, 'a') + "\xf0\x9f\x98\x80";
    EXPECT_FALSE(vy::platform::ReadClipboardMediaFrom(clipboard).text.empty());
    clipboard.text = std::string(vy::platform::kMaxClipboardTextUnits - 1, 'a') + "\xf0\x9f\x98\x80";
    EXPECT_TRUE(vy::platform::ReadClipboardMediaFrom(clipboard).text.empty());
}

TEST(ClipboardMedia, AClipboardChangedWhileReadingIsRefused) {
    FakeClipboard clipboard;
    clipboard.files = ManyFiles(1);
    clipboard.changeWhileReading = true;
    const ClipboardMedia media = vy::platform::ReadClipboardMediaFrom(clipboard);
    EXPECT_EQ(media.error, L"The clipboard changed. Try Paste again.");
    EXPECT_TRUE(media.files.empty());
}

class ClipboardOnScreen : public ::testing::Test {
protected:
    void SetUp() override {
        if (!kvr::testing::XDisplay::Shared().available()) {
            GTEST_SKIP() << "no X display: neither DISPLAY nor Xvfb is available";
        }
    }
};

TEST_F(ClipboardOnScreen, TextWrittenIsReadBackAndRaisesTheRevision) {
    const int64_t before = vy::platform::ClipboardRevision();
    ASSERT_TRUE(vy::platform::WriteClipboardText(L"Crash report \u00e9 \U0001F600"));
    EXPECT_GT(vy::platform::ClipboardRevision(), before);
    EXPECT_EQ(vy::platform::ReadClipboardText(), L"Crash report \u00e9 \U0001F600");
    const ClipboardMedia media = vy::platform::ReadClipboardMedia();
    EXPECT_TRUE(media.error.empty());
    EXPECT_EQ(media.text, L"Crash report \u00e9 \U0001F600");
}

TEST_F(ClipboardOnScreen, FilesAreOfferedAsUrisWithTheTextBeside) {
    kvr::testing::TempDir dir;
    const fs::path a = dir / "a clip.mp4";
    const fs::path b = dir / "b.zip";
    EXPECT_FALSE(vy::platform::WriteClipboardFiles({}, L"nothing"));
    ASSERT_TRUE(vy::platform::WriteClipboardFiles({a, b}, L""));
    const ClipboardMedia media = vy::platform::ReadClipboardMedia();
    EXPECT_TRUE(media.error.empty()) << vy::ToUtf8(media.error);
    EXPECT_EQ(media.files, (std::vector<fs::path>{a, b}));
    // The plain-text companion is there even when empty.
    EXPECT_EQ(vy::platform::ReadClipboardText(), L"");

    GtkClipboard* clipboard = gtk_clipboard_get(GDK_SELECTION_CLIPBOARD);
    GtkSelectionData* copied = gtk_clipboard_wait_for_contents(
        clipboard, gdk_atom_intern_static_string("x-special/gnome-copied-files"));
    ASSERT_NE(copied, nullptr);
    const std::string bytes(reinterpret_cast<const char*>(gtk_selection_data_get_data(copied)),
                            static_cast<size_t>(gtk_selection_data_get_length(copied)));
    gtk_selection_data_free(copied);
    EXPECT_EQ(bytes.rfind("copy\nfile://", 0), 0u) << bytes;
}

struct OfferedImage {
    std::string png = "\x89PNG fake bytes";
};

void ProvideImage(GtkClipboard*, GtkSelectionData* selection, guint info, gpointer data) {
    const auto* image = static_cast<const OfferedImage*>(data);
    const std::string bytes = info == 1 ? image->png : "TIFF";
    gtk_selection_data_set(selection, gtk_selection_data_get_target(selection), 8,
                           reinterpret_cast<const guchar*>(bytes.data()), static_cast<gint>(bytes.size()));
}

TEST_F(ClipboardOnScreen, ImageDataOfAnotherProgramIsReadAsItsPreferredType) {
    static OfferedImage image;
    ASSERT_TRUE(vy::platform::WriteClipboardText(L"first take the clipboard"));
    GtkTargetEntry targets[] = {{const_cast<gchar*>("image/tiff"), 0, 2},
                                {const_cast<gchar*>("image/png"), 0, 1}};
    GtkClipboard* clipboard = gtk_clipboard_get(GDK_SELECTION_CLIPBOARD);
    ASSERT_TRUE(gtk_clipboard_set_with_data(clipboard, targets, 2, ProvideImage, nullptr, &image));

    // Read from a worker while the main thread runs its loop, as the editor's paste does.
    std::atomic<bool> done{false};
    ClipboardMedia media;
    std::thread worker([&] {
        media = vy::platform::ReadClipboardMedia();
        done = true;
    });
    while (!done) g_main_context_iteration(nullptr, FALSE);
    worker.join();
    EXPECT_TRUE(media.error.empty()) << vy::ToUtf8(media.error);
    ASSERT_EQ(media.items.size(), 1u);
    EXPECT_EQ(media.items[0].type, "image/png");
    EXPECT_EQ(media.items[0].fileName, L"Clipboard.png");
    EXPECT_EQ(std::string(media.items[0].data.begin(), media.items[0].data.end()), image.png);
}

}  // namespace
