#include "framework/core/AgentInstructions.h"

#include <string_view>
#include <system_error>

#include "framework/base/AppInfo.h"
#include "framework/base/Text.h"
#include "framework/platform/AppPaths.h"

namespace vy {
namespace {

struct ApplicationParagraph {
    std::string_view applicationId;
    const wchar_t* paragraph;
};

// What each application of the family is, chosen by its three-letter application id.
const ApplicationParagraph kApplicationParagraphs[] = {
    {"kvr",
     L"Kelvaro is a native nonlinear video editor. It edits sequences of video, audio, titles, and "
     L"graphics. It does not composite a live capture, and it does not mix sources into one file "
     L"while recording.\n\n"
     L"Read kvr://agent/guide before planning an editing workflow. That resource classifies every "
     L"tool and includes recipes for cuts, trailers, dialogue, music-driven edits, and custom Lottie "
     L"graphics. kvr://editor/sequence is the authored timeline after an edit. "
     L"kvr://editor/smart-clips and kvr://help/creative-reference are the catalogs for Graphics, "
     L"looks, effects, transitions, and presets. Do not guess a parameter name that those resources "
     L"already list.\n\n"
     L"Custom motion graphics, vectors, and vector typography belong in Lottie. Author Bodymovin "
     L"JSON, call inspect_lottie, correct any skipped feature that matters to the design, then pass "
     L"the same lottie_json body to add_lottie. That placement is one undo step and does no file I/O "
     L"on the UI thread. Import larger file-based .json, .lottie, and SVG sources through "
     L"import_media. Do not rasterize frames to PNG unless the user asked for a still.\n\n"
     L"Author a Bodymovin 5.x composition with v, fr, ip, op, w, h, and layers. Editable conversion "
     L"includes shape and text layers, groups, transforms, solid and gradient fills and strokes, "
     L"rectangles, ellipses, paths, and constant-topology path morphs. Use a bundled KVR Graphic font "
     L"family for text. Put each word or glyph that needs independent motion on its own text layer "
     L"and keyframe the layer transform. Precomps, image layers, masks, mattes, trim paths, text "
     L"animators, animated text documents, expressions, 3D, and topology-changing path morphs remain "
     L"outside editable conversion and are named by inspection. Use add_title for ordinary editable "
     L"titles and set_captions for the caption channel.\n\n"
     L"Use stable IDs from project_state, list_media, and sequence_state. Times are int64 ticks at "
     L"254016000000 per second. Seconds are convenient input, but ticks are the round-trip identity. "
     L"Edits in the open window are undoable and share the user's history. Prefer one precise tool "
     L"over a chain of guesses.\n"},
    {"drv",
     L"Drovane is the render queue and transcoder for the suite. It reuses Kelvaro's engine. A source "
     L"is a file or an KVR project. An output is a preset plus destination. Watch folders enqueue "
     L"arrivals automatically.\n\n"
     L"Inspect the queue before changing it. Add sources, attach outputs from the preset library, "
     L"then start processing. Do not invent a preset id. Prefer list_presets and the queue state over "
     L"guessing an encoder. A running encode can be paused or stopped; deleting a busy item is "
     L"refused.\n\n"
     L"Times follow the same tick clock as KVR when a sequence is the source. User files never go "
     L"under app data. Cache directories are bounded and clearable.\n"},
    {"bsq",
     L"Brisquel is an offline sound browser and manager. It indexes folders the user watches, plays "
     L"sounds, and stores tags, notes, favorites, and color on those files. It does not edit "
     L"waveforms; that is Orlavine.\n\n"
     L"search_sounds is the usual first call. Limit is capped at 500. Asset IDs are stable for the "
     L"running library. Tags and notes write through the same annotation path the window uses. "
     L"Playback goes to the user's audio device; do not assume a silent headless output.\n\n"
     L"The application data folder is still named Quellbrook from an earlier product name. The "
     L"environment variable that relocates that folder is QUELLBROOK_DATA_DIR. BSQ_DATA_DIR is not "
     L"read. Setting the wrong variable looks configured and talks to the default library.\n"},
    {"olv",
     L"Orlavine is a waveform and multitrack audio editor. Documents are audio files, not a library "
     L"index. Selection and edits are sample-accurate. Time in a document is int64 sample frames, not "
     L"KVR ticks.\n\n"
     L"list_documents and the focused document are the starting point. invoke_action runs the same "
     L"commands as the menus. Prefer named tools (open_file, save_document, fade, denoise, markers) "
     L"when they exist, because they take arguments the bare action does not. Destructive edits are "
     L"undoable in the open window.\n\n"
     L"Do not treat this process as Brisquel. A fused BSQ window hosts both surfaces; a standalone "
     L"olv.exe has its own session file under the OLV app data folder.\n"},
    {"tmk",
     L"Tessamark records several video and audio sources at once, each to its own untouched file, and "
     L"writes an KVR sequence that aligns them. It never mixes or composites live. There is no scene "
     L"canvas.\n\n"
     L"A take starts and stops immediately and cannot be undone. The files a take produced stay on "
     L"disk, including after a crash. Isolated sources become tracks in the emitted project. Prefer "
     L"list_sources and the current setup before Record. A source that cannot capture on this "
     L"platform says so rather than recording silence.\n\n"
     L"Times in a session are suite ticks at 254016000000 per second. Review plays a finished take "
     L"in-app. Rebuild project reconstructs the KVR sequence from the journal and the media files.\n"},
};

constexpr const wchar_t* kOtherApplicationParagraph =
    L"This Vyntrel application exposes its productivity commands through MCP. Prefer tools/list and "
    L"the handshake instructions over guessing names. Destructive work should go through the same "
    L"commands the user can undo in the window.\n";

std::optional<std::filesystem::path> gExecutableForTesting;

std::wstring ShortName(const AppInfo& info) {
    return info.applicationId.empty() ? std::wstring(L"vy") : ToWide(info.applicationId);
}

std::wstring CliFileName(const AppInfo& info) {
    return ShortName(info) + L"-cli";
}

std::filesystem::path ExecutablePath() {
    if (gExecutableForTesting) return *gExecutableForTesting;
    return detail::RunningExecutablePath();
}

std::wstring CliPath(const AppInfo& info) {
    const std::filesystem::path executable = ExecutablePath();
    if (executable.empty()) return CliFileName(info);
    std::error_code error;
    std::filesystem::path canonical = std::filesystem::canonical(executable, error);
    if (error || canonical.empty()) canonical = executable;
    return ToWide((canonical.parent_path() / ToUtf8(CliFileName(info))).string());
}

// For a JSON string: backslashes and double quotes gain a backslash.
std::wstring EscapeForJson(std::wstring_view text) {
    std::wstring out;
    out.reserve(text.size());
    for (wchar_t c : text) {
        if (c == L'\\' || c == L'"') out += L'\\';
        out += c;
    }
    return out;
}

std::wstring SessionPath(const AppInfo& info) {
    if (const auto paths = platform::ResolveAppPaths()) {
        return ToWide((paths->dataDirectory / "automation-session.json").string());
    }
    return std::wstring(detail::CurrentAgentInstructionsPlatform().dataFolderDisplayPrefix) + info.shortName +
           L"/automation-session.json";
}

const wchar_t* ApplicationParagraphFor(std::string_view applicationId) {
    for (const ApplicationParagraph& row : kApplicationParagraphs) {
        if (row.applicationId == applicationId) return row.paragraph;
    }
    return kOtherApplicationParagraph;
}

}  // namespace

void SetAgentInstructionsExecutableForTesting(std::optional<std::filesystem::path> executable) {
    gExecutableForTesting = std::move(executable);
}

std::wstring BuildAgentInstructions() {
    const AppInfo& info = GetAppInfo();
    const std::wstring name = info.displayName.empty() ? std::wstring(L"this application") : info.displayName;
    const std::wstring shortName = ShortName(info);
    const std::wstring cliPath = CliPath(info);
    const std::wstring agentInstructions = ToWide(info.agentInstructions);

    std::wstring doc;
    doc += L"# Agent skill: " + name + L" (" + shortName + L")\n\n";
    doc += L"Copy and paste these instructions into your favorite agent to connect to this application.\n\n";
    doc += L"You are helping a person who has " + name +
           L" open. Drive the running window through MCP. Do not invent a second copy of the project, the "
           L"library, or the take. If a tool fails with app_unavailable, the application is not running; ask "
           L"them to open it and retry.\n\n";
    doc += L"## Connect on this ";
    doc += detail::CurrentAgentInstructionsPlatform().platformName;
    doc += L" computer\n\n";
    doc +=
        L"The MCP server runs inside the open application. An MCP client never talks to that process on a "
        L"port. It launches the CLI bridge, which speaks MCP on stdin and stdout and forwards each "
        L"tools/call "
        L"over a local authenticated channel.\n\n";
    doc += L"CLI bridge on this machine:\n" + cliPath + L"\n\n";
    doc += L"Claude Code:\n\n```\nclaude mcp add " + shortName + L" -- \"" + cliPath + L"\" mcp\n```\n\n";
    doc += L"Grok:\n\n```\ngrok mcp add " + shortName + L" -- \"" + cliPath + L"\" mcp\n```\n\n";
    doc += L"Cursor, Claude Desktop, Codex, and other MCP hosts:\n\n```json\n{\n  \"mcpServers\": {\n    \"" +
           shortName + L"\": {\n      \"command\": \"" + EscapeForJson(cliPath) +
           L"\",\n      \"args\": [\"mcp\"]\n    }\n  }\n}\n```\n\n";
    doc +=
        L"tools/list works even before the window is open, because the bridge answers it from the tool table "
        L"it links. The first tools/call reads the session file and connects to the running application.\n\n";
    doc += L"Session file:\n" + SessionPath(info) + L"\n\n";
    doc +=
        L"There is no URL, no TCP port, and no token to paste. A client that cannot read that file cannot "
        L"speak to the endpoint. Keep the application running while you work.\n\n";
    doc += L"## What this application is\n\n";
    doc += ApplicationParagraphFor(info.applicationId);
    doc += L"\n";
    if (!agentInstructions.empty()) {
        doc += L"Handshake instructions the server already publishes:\n\n" + agentInstructions + L"\n\n";
    }
    doc += L"## How to work\n\n";
    doc +=
        L"1. Confirm the window is open. Call a cheap read such as status, get_status, project_state, or "
        L"list_sources.\n";
    doc +=
        L"2. Prefer tools/list and any agent guide or resource the handshake names before planning a long "
        L"workflow.\n";
    doc +=
        L"3. Use the IDs the application returned. Do not reuse IDs from an earlier session or from another "
        L"Vyntrel app.\n";
    doc +=
        L"4. Match the user's language. Report what changed in the open window, not a transcript of tool "
        L"names.\n";
    doc +=
        L"5. If a tool is refused, read the error. native_dialog_active means a system dialog is up. "
        L"app_unavailable means the window closed.\n\n";
    doc += L"## Limits\n\n";
    doc += L"- Local IPC only. Never expose an unauthenticated network listener.\n";
    doc += L"- Typical connect timeout is 5 seconds. Call timeout is 30 seconds.\n";
    doc += L"- Rate limits refuse extra calls rather than dropping them.\n";
    doc +=
        L"- UI, CLI, and MCP share one implementation. If the window cannot do it, the agent cannot "
        L"either.\n";
    return doc;
}

}  // namespace vy
