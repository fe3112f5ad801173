#include "framework/core/AgentInstructions.h"

#include <gtest/gtest.h>

#include "framework/base/AppInfo.h"
#include "framework/base/Text.h"
#include "testing/AppFolders.h"
#include "testing/TempDir.h"

// Every test runs in its own process, so the installed information and the environment start fresh.
namespace {

using kvr::testing::TempDir;

// Keeps the folders the data folder lookup creates out of the user's home.
class AgentInstructions : public ::testing::Test {
protected:
    kvr::testing::ScopedAppFolders folders_;
};

bool Contains(const std::wstring& text, std::wstring_view piece) {
    return text.find(piece) != std::wstring::npos;
}

void InstallEditorInfo(std::string agentInstructions = {}) {
    vy::AppInfo info;
    info.shortName = L"KVR";
    info.displayName = L"Kelvaro";
    info.applicationId = "kvr";
    info.agentInstructions = std::move(agentInstructions);
    vy::SetAppInfo(std::move(info));
}

TEST_F(AgentInstructions, EditorDocumentNamesItsBridgeSessionFileAndParagraph) {
    TempDir data;
    kvr::testing::ScopedEnv dataOverride("KVR_DATA_DIR", data.path().string());
    InstallEditorInfo("Read kvr://agent/guide first.");
    vy::SetAgentInstructionsExecutableForTesting("/opt/kelvaro/bin/kvr");
    const std::wstring doc = vy::BuildAgentInstructions();

    EXPECT_TRUE(
        doc.starts_with(L"# Agent skill: Kelvaro (kvr)\n\nCopy and paste these instructions into your "
                        L"favorite agent to connect to this application.\n\nYou are helping a person who "
                        L"has Kelvaro open. Drive the running window through MCP."));
    EXPECT_TRUE(Contains(doc, L"## Connect on this Linux computer\n\n"));
    EXPECT_TRUE(Contains(doc,
                         L"CLI bridge on this machine:\n/opt/kelvaro/bin/kvr-cli\n\nClaude Code:\n\n```\n"
                         L"claude mcp add kvr -- \"/opt/kelvaro/bin/kvr-cli\" mcp\n```\n\nGrok:\n\n```\n"
                         L"grok mcp add kvr -- \"/opt/kelvaro/bin/kvr-cli\" mcp\n```\n\n"));
    EXPECT_TRUE(
        Contains(doc,
                 L"```json\n{\n  \"mcpServers\": {\n    \"kvr\": {\n      \"command\": "
                 L"\"/opt/kelvaro/bin/kvr-cli\",\n      \"args\": [\"mcp\"]\n    }\n  }\n}\n```\n\n"));
    const std::wstring session = vy::ToWide((data.path() / "automation-session.json").string());
    EXPECT_TRUE(Contains(doc, L"Session file:\n" + session + L"\n\nThere is no URL"));
    EXPECT_TRUE(Contains(doc, L"## What this application is\n\nKelvaro is a native nonlinear video editor."));
    EXPECT_TRUE(Contains(doc,
                         L"Prefer one precise tool over a chain of guesses.\n\nHandshake instructions the "
                         L"server already publishes:\n\nRead kvr://agent/guide first.\n\n## How to work\n\n"
                         L"1. Confirm the window is open."));
    EXPECT_TRUE(
        doc.ends_with(L"## Limits\n\n- Local IPC only. Never expose an unauthenticated network listener.\n"
                      L"- Typical connect timeout is 5 seconds. Call timeout is 30 seconds.\n"
                      L"- Rate limits refuse extra calls rather than dropping them.\n"
                      L"- UI, CLI, and MCP share one implementation. If the window cannot do it, the "
                      L"agent cannot either.\n"));
    // Built afresh: a second call sees the same inputs and gives the same text.
    EXPECT_EQ(vy::BuildAgentInstructions(), doc);
}

TEST_F(AgentInstructions, EmptyApplicationIdFallsBackToVyAndTheGeneralParagraph) {
    vy::AppInfo info;
    info.displayName.clear();
    info.applicationId.clear();
    vy::SetAppInfo(std::move(info));  // installation turns the empty display name into "Vyntrel"
    vy::SetAgentInstructionsExecutableForTesting(std::filesystem::path());
    const std::wstring doc = vy::BuildAgentInstructions();
    EXPECT_TRUE(doc.starts_with(L"# Agent skill: Vyntrel (vy)\n\n"));
    EXPECT_TRUE(Contains(doc, L"CLI bridge on this machine:\nvy-cli\n\n"));
    EXPECT_TRUE(Contains(doc, L"claude mcp add vy -- \"vy-cli\" mcp"));
    EXPECT_TRUE(Contains(doc, L"    \"vy\": {\n      \"command\": \"vy-cli\","));
    EXPECT_TRUE(Contains(doc,
                         L"## What this application is\n\nThis Vyntrel application exposes its productivity "
                         L"commands through MCP."));
    // No handshake instructions: the paragraph's empty line leads straight to the next heading.
    EXPECT_TRUE(Contains(doc, L"undo in the window.\n\n## How to work\n\n"));
}

TEST_F(AgentInstructions, ParagraphIsChosenByExactThreeLetterId) {
    struct Case {
        const char* id;
        const wchar_t* opening;
    };
    const Case cases[] = {
        {"kvr", L"Kelvaro is a native nonlinear video editor."},
        {"drv", L"Drovane is the render queue and transcoder for the suite."},
        {"bsq", L"Brisquel is an offline sound browser and manager."},
        {"olv", L"Orlavine is a waveform and multitrack audio editor."},
        {"tmk", L"Tessamark records several video and audio sources at once"},
        {"kvrx", L"This Vyntrel application exposes"},
        {"KVR", L"This Vyntrel application exposes"},
        {"kv", L"This Vyntrel application exposes"},
    };
    vy::SetAgentInstructionsExecutableForTesting(std::filesystem::path("/usr/bin/app"));
    for (const Case& c : cases) {
        vy::AppInfo info;
        info.applicationId = c.id;
        vy::SetAppInfo(std::move(info));
        const std::wstring doc = vy::BuildAgentInstructions();
        EXPECT_TRUE(Contains(doc, std::wstring(L"## What this application is\n\n") + c.opening)) << c.id;
        EXPECT_TRUE(Contains(doc, L"/usr/bin/" + vy::ToWide(c.id) + L"-cli")) << c.id;
    }
}

TEST_F(AgentInstructions, OnlyTheJsonCommandEscapesThePath) {
    TempDir root;
    const std::filesystem::path folder = root.path() / "my \"quoted\" \\ tools";
    ASSERT_TRUE(std::filesystem::create_directories(folder));
    kvr::testing::WriteFileBytes(folder / "kvr", "binary");
    InstallEditorInfo();
    vy::SetAgentInstructionsExecutableForTesting(folder / "kvr");
    const std::wstring doc = vy::BuildAgentInstructions();
    const std::wstring raw = vy::ToWide((std::filesystem::canonical(folder) / "kvr-cli").string());
    std::wstring escaped;
    for (wchar_t c : raw) {
        if (c == L'"' || c == L'\\') escaped += L'\\';
        escaped += c;
    }
    EXPECT_TRUE(Contains(doc, L"claude mcp add kvr -- \"" + raw + L"\" mcp"));
    EXPECT_TRUE(Contains(doc, L"grok mcp add kvr -- \"" + raw + L"\" mcp"));
    EXPECT_TRUE(Contains(doc, L"\"command\": \"" + escaped + L"\",\n"));
    EXPECT_TRUE(Contains(doc, L"CLI bridge on this machine:\n" + raw + L"\n"));
}

TEST_F(AgentInstructions, SymbolicLinksToTheExecutableAreResolved) {
    TempDir root;
    std::filesystem::create_directories(root.path() / "real");
    kvr::testing::WriteFileBytes(root.path() / "real" / "kvr", "binary");
    std::filesystem::create_symlink(root.path() / "real" / "kvr", root.path() / "link");
    InstallEditorInfo();
    vy::SetAgentInstructionsExecutableForTesting(root.path() / "link");
    const std::wstring expected =
        vy::ToWide((std::filesystem::canonical(root.path()) / "real" / "kvr-cli").string());
    EXPECT_TRUE(Contains(vy::BuildAgentInstructions(), L"CLI bridge on this machine:\n" + expected + L"\n"));
}

TEST_F(AgentInstructions, RunningExecutableIsUsedWithoutAnOverride) {
    InstallEditorInfo();
    const std::filesystem::path self = std::filesystem::canonical("/proc/self/exe");
    const std::wstring expected = vy::ToWide((self.parent_path() / "kvr-cli").string());
    EXPECT_TRUE(Contains(vy::BuildAgentInstructions(), L"CLI bridge on this machine:\n" + expected + L"\n"));
}

TEST_F(AgentInstructions, UnresolvableDataFolderShowsTheUsualPlace) {
    TempDir root;
    kvr::testing::WriteFileBytes(root.path() / "not-a-folder", "");
    kvr::testing::ScopedEnv dataHome("XDG_DATA_HOME", (root.path() / "not-a-folder").string());
    InstallEditorInfo();
    EXPECT_TRUE(Contains(vy::BuildAgentInstructions(),
                         L"Session file:\n~/.local/share/KVR/automation-session.json\n\n"));
}

}  // namespace
