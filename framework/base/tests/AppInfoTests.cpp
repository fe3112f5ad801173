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

namespace {

TEST(AppInfo, InstallationKeepsProductNamesAndMergesAllWallpaperImages) {
    vy::AppInfo info;
    info.windowClassName = L"KVR.Window";
    info.displayName = L"Kelvaro";
    info.applicationId = "kvr";
    vy::SetAppInfo(std::move(info));
    const vy::AppInfo& installed = vy::GetAppInfo();
    EXPECT_EQ(installed.windowClassName, L"KVR.Window");
    EXPECT_EQ(installed.displayName, L"Kelvaro");
    EXPECT_EQ(installed.shortName, L"Vyntrel");
    EXPECT_EQ(installed.applicationId, "kvr");
    // 59 pictures and their pre-blurred companions.
    EXPECT_EQ(installed.imageResources.size(), 118u);
    struct Case {
        int32_t id;
        const wchar_t* name;
    };
    const Case cases[] = {
        {501, L"default"},      {514, L"macintosh-dark"},    {534, L"macintosh-dark-blur"},
        {541, L"emo-spray"},    {567, L"machi-storm-blur"},  {604, L"elegant-pink-mist"},
        {634, L"prism-harbor"}, {701, L"default-mist-blur"}, {733, L"macintosh-dark-field-blur"}};
    for (const Case& c : cases) EXPECT_EQ(vy::BundleImageName(c.id), c.name) << c.id;
    for (int32_t id : {500, 515, 540, 548, 549, 551, 600, 638, 700, 738}) {
        EXPECT_EQ(vy::BundleImageName(id), L"") << id;
    }
}

}  // namespace
