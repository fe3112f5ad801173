#include "editor/project/MediaWatchFolderStore.h"

#include <gtest/gtest.h>

namespace {

using kvr::project::MediaWatchFolderStore;

MediaWatchFolderStore StoreWithFolders() {
    MediaWatchFolderStore store;
    store.folders.push_back({1, "/watch/a", false, true, {}});
    store.folders.push_back({2, "/watch/b", true, true, {}});
    store.nextId = 3;
    return store;
}

TEST(MediaWatchFolderStore, IndexingAPathAgainMovesItToTheNewFolderAndKeepsItsIdAndReadyFlag) {
    MediaWatchFolderStore store = StoreWithFolders();
    const uint64_t first = store.IndexItem(1, "/watch/a/../a/clip.mov");
    ASSERT_EQ(first, 1u);
    EXPECT_EQ(store.items[0].path, "/watch/a/clip.mov");
    EXPECT_FALSE(store.items[0].ready);
    ASSERT_TRUE(store.MarkReady(first, true));

    EXPECT_EQ(store.IndexItem(2, "/watch/a/clip.mov"), first);
    ASSERT_EQ(store.items.size(), 1u);
    EXPECT_EQ(store.items[0].folderId, 2u);
    EXPECT_TRUE(store.items[0].ready);
    EXPECT_EQ(store.IndexItem(2, "/watch/b/other.wav"), 2u);
    EXPECT_EQ(store.nextToken, 3u);
}

TEST(MediaWatchFolderStore, RefusalsChangeNothing) {
    MediaWatchFolderStore store = StoreWithFolders();
    EXPECT_EQ(store.IndexItem(9, "/watch/a/clip.mov"), 0u);
    EXPECT_EQ(store.IndexItem(1, ""), 0u);
    EXPECT_FALSE(store.MarkReady(42, true));
    EXPECT_TRUE(store.items.empty());
    EXPECT_EQ(store.revision, 0u);
    EXPECT_EQ(store.FindFolder(9), nullptr);
    ASSERT_NE(store.FindFolder(2), nullptr);
    EXPECT_TRUE(store.FindFolder(2)->recursive);
}

TEST(MediaWatchFolderStore, ClearingAFolderKeepsTheOthersItemsInOrderAndAlwaysCountsAChange) {
    MediaWatchFolderStore store = StoreWithFolders();
    store.IndexItem(2, "/watch/b/1.mov");
    store.IndexItem(1, "/watch/a/2.mov");
    store.IndexItem(2, "/watch/b/3.mov");
    const uint64_t before = store.revision;
    store.ClearItemsForFolder(1);
    ASSERT_EQ(store.items.size(), 2u);
    EXPECT_EQ(store.items[0].path, "/watch/b/1.mov");
    EXPECT_EQ(store.items[1].path, "/watch/b/3.mov");
    store.ClearItemsForFolder(1);
    EXPECT_EQ(store.revision, before + 2);
}

}  // namespace
