#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace vy::platform {

// Hand-offs to the desktop. The openers answer whether the request could be handed over, not
// whether the other program succeeded: they never wait for it.
bool OpenUrl(std::wstring_view url);
bool OpenFile(const std::filesystem::path& path);
bool OpenFolder(const std::filesystem::path& path);
bool RevealFile(const std::filesystem::path& path);
const wchar_t* FileManagerName();

// Starts a new process of this program that opens the given documents.
bool LaunchAnotherInstance(const std::vector<std::filesystem::path>& paths);
// The program that LaunchAnotherInstance starts; empty restores the running executable.
void SetInstanceExecutableForTesting(std::filesystem::path executable);

void NoteRecentDocument(const std::filesystem::path& path);
void ClearRecentDocuments();

// The name of a locale in the user's own language ("German (Austria)"); the code itself when
// the system cannot name it.
std::wstring LocaleDisplayName(std::wstring_view code);

}  // namespace vy::platform
