#include "framework/base/AppInfo.h"

#include <gtest/gtest.h>

namespace {

TEST(AppInfo, DefaultsAndWallpaperNamesBeforeInstallation) {
    // Runs in its own process (tests are discovered one per process), so nothing is installed yet.
    EXPECT_EQ(vy::GetAppInfo().shortName, L"Vyntrel");
    EXPECT_EQ(vy::GetAppInfo().folderGrantKey, "VYFOLDERGRANTS");
    EXPECT_EQ(vy::BundleImageName(521), L"default-blur");
    EXPECT_EQ(vy::BundleImageName(603), L"default-field");
    EXPECT_EQ(vy::BundleImageName(633), L"macintosh-dark-field");
    EXPECT_EQ(vy::BundleImageName(737), L"prism-coral-blur");
    EXPECT_EQ(vy::BundleImageName(570), L"emo-hearts-blur");
    EXPECT_EQ(vy::BundleImageName(9999), L"");
}

TEST(AppInfo, InstallationFillsEmptyNamesAndProductImagesWin) {
    vy::AppInfo info;
    info.shortName = L"KVR";
    info.displayName.clear();
    info.imageResources[501] = L"product-splash";
    vy::SetAppInfo(std::move(info));
    EXPECT_TRUE(info.shortName.empty());  // moved-from strings are empty
    EXPECT_EQ(vy::GetAppInfo().shortName, L"KVR");
    EXPECT_EQ(vy::GetAppInfo().displayName, L"Vyntrel");
    EXPECT_EQ(vy::BundleImageName(501), L"product-splash");
    EXPECT_EQ(vy::BundleImageName(502), L"elegant-pink");
}

}  // namespace
