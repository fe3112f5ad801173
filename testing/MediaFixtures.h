#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace kvr::testing {

// A fixture file made once per build tree: named by a hash of its recipe, made under a lock by one
// process, written under a staging name and renamed into place, so parallel test processes share it.
// The writer gets the staging path. On error says why on stderr and returns an empty path, which no
// decoder opens.
std::filesystem::path MakeFixtureOnce(std::string_view name, std::string_view recipe,
                                      const std::function<bool(const std::filesystem::path&)>& writer);

// Runs a program found on PATH with standard input from /dev/null and returns its exit status (-1 when it
// did not start or did not exit); with output set, its standard output is read into it.
int RunProgram(const std::vector<std::string>& argv, std::string* output = nullptr);

// A file the ffmpeg CLI writes from these arguments (the output path is appended).
std::filesystem::path FfmpegFixture(std::string_view name, const std::vector<std::string>& arguments);

// The shared media fixtures.
std::filesystem::path LongGopH264AacFixture();  // 1920x1080 25 fps H.264, GOP 250, 12 s, with AAC
std::filesystem::path Hdr10HevcFixture();       // 10-bit HEVC tagged BT.2020 / SMPTE 2084, 320x240
// 2 s of H.264 with a keyframe every 10 pictures, timestamps from 10 s, in "mkv" or "mp4".
std::filesystem::path OffsetStartFixture(std::string_view container);
std::filesystem::path Untagged576Fixture();      // 720x576 H.264 without colour tags
std::filesystem::path Untagged1080Fixture();     // 1920x1080 H.264 without colour tags
std::filesystem::path PngFixture();              // 64x48 still
std::filesystem::path Flac51Fixture();           // 48 kHz 5.1 FLAC, 3 s
std::filesystem::path TwoAudioStreamsFixture();  // Matroska: 440 Hz then 1000 Hz, 2 s each
std::filesystem::path Wav48kFixture();           // 48 kHz stereo 16-bit WAV, 3 s
std::filesystem::path TruncatedMp4Fixture();     // the first half of the long-GOP file
std::filesystem::path RandomBytesMp4Fixture();   // 64 KiB of noise named .mp4
// 48 kHz stereo 32-bit float WAV, 2 s, a different sine on each channel; each variant its own pitches.
std::filesystem::path StereoFloatWavFixture(int variant);

// ffprobe's JSON for the file with these arguments (say "-show_streams"); empty when ffprobe fails.
std::string ProbeJson(const std::filesystem::path& file, const std::vector<std::string>& arguments);
// The first value of the key in the JSON text, unquoted; empty when absent. Enough for ffprobe's flat fields.
std::string JsonField(std::string_view json, std::string_view key);

}  // namespace kvr::testing
