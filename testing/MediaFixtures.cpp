#include "testing/MediaFixtures.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <random>
#include <system_error>

extern char** environ;

namespace kvr::testing {

namespace fs = std::filesystem;

namespace {

std::string RecipeHash(std::string_view recipe) {
    std::uint64_t hash = 14695981039346656037ull;
    for (unsigned char c : recipe) {
        hash ^= c;
        hash *= 1099511628211ull;
    }
    char text[17];
    std::snprintf(text, sizeof(text), "%016llx", static_cast<unsigned long long>(hash));
    return text;
}

}  // namespace

int RunProgram(const std::vector<std::string>& argv, std::string* output) {
    std::vector<char*> raw;
    for (const std::string& arg : argv) raw.push_back(const_cast<char*>(arg.c_str()));
    raw.push_back(nullptr);
    int pipeEnds[2] = {-1, -1};
    if (output && ::pipe2(pipeEnds, O_CLOEXEC) != 0) return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    if (output) posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, raw[0], &actions, nullptr, raw.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (output) {
        ::close(pipeEnds[1]);
        if (spawned == 0) {
            char buffer[4096];
            ssize_t got = 0;
            while ((got = ::read(pipeEnds[0], buffer, sizeof(buffer))) != 0) {
                if (got > 0)
                    output->append(buffer, static_cast<std::size_t>(got));
                else if (errno != EINTR)
                    break;
            }
        }
        ::close(pipeEnds[0]);
    }
    if (spawned != 0) return -1;
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

fs::path MakeFixtureOnce(std::string_view name, std::string_view recipe,
                         const std::function<bool(const fs::path&)>& writer) {
    const fs::path folder = KVR_MEDIA_FIXTURE_DIR;
    const std::string hash = RecipeHash(std::string(name) + '\n' + std::string(recipe));
    const fs::path target = folder / (hash + "-" + std::string(name));
    std::error_code error;
    if (fs::exists(target, error)) return target;
    fs::create_directories(folder, error);

    const int lock = ::open((folder / (hash + ".lock")).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (lock < 0 || ::flock(lock, LOCK_EX) != 0) {
        if (lock >= 0) ::close(lock);
        std::fprintf(stderr, "could not lock the media fixture %.*s\n", static_cast<int>(name.size()),
                     name.data());
        return {};
    }
    fs::path made = target;
    if (!fs::exists(target, error)) {
        // The staging name keeps the extension, which tells ffmpeg the container.
        const fs::path staging =
            folder / (hash + ".staging-" + std::to_string(::getpid()) + "-" + std::string(name));
        fs::remove(staging, error);
        if (writer(staging) && fs::exists(staging, error)) {
            fs::rename(staging, target, error);
        } else {
            error = std::make_error_code(std::errc::io_error);
        }
        if (error) {
            fs::remove(staging, error);
            std::fprintf(stderr, "could not make the media fixture %.*s\n", static_cast<int>(name.size()),
                         name.data());
            made.clear();
        }
    }
    ::flock(lock, LOCK_UN);
    ::close(lock);
    return made;
}

fs::path FfmpegFixture(std::string_view name, const std::vector<std::string>& arguments) {
    std::string recipe;
    for (const std::string& arg : arguments) recipe += arg + '\n';
    return MakeFixtureOnce(name, recipe, [&](const fs::path& staging) {
        std::vector<std::string> argv = {"ffmpeg", "-nostdin", "-hide_banner", "-loglevel", "error", "-y"};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        argv.push_back(staging.string());
        return RunProgram(argv) == 0;
    });
}

namespace {

std::vector<std::string> TestPicture(const char* size, const char* seconds, const char* rate = "25") {
    return {"-f", "lavfi", "-i",
            std::string("testsrc2=size=") + size + ":rate=" + rate + ":duration=" + seconds};
}

std::vector<std::string> Tone(const char* frequency, const char* seconds) {
    return {"-f", "lavfi", "-i",
            std::string("sine=frequency=") + frequency + ":sample_rate=48000:duration=" + seconds};
}

std::vector<std::string> Join(std::vector<std::vector<std::string>> parts) {
    std::vector<std::string> all;
    for (auto& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

const std::vector<std::string> kUntaggedH264 = {"-c:v",      "libx264",  "-preset",
                                                "ultrafast", "-pix_fmt", "yuv420p"};

}  // namespace

fs::path LongGopH264AacFixture() {
    return FfmpegFixture(
        "long-gop-1080p.mp4",
        Join({TestPicture("1920x1080", "12"),
              Tone("440", "12"),
              {"-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p", "-x264-params",
               "keyint=250:min-keyint=250:scenecut=0", "-c:a", "aac", "-b:a", "128k", "-shortest"}}));
}

fs::path Hdr10HevcFixture() {
    return FfmpegFixture("hdr10.mp4", Join({TestPicture("320x240", "1"),
                                            {"-c:v", "libx265", "-pix_fmt", "yuv420p10le", "-x265-params",
                                             "log-level=error", "-color_primaries", "bt2020", "-color_trc",
                                             "smpte2084", "-colorspace", "bt2020nc", "-color_range", "tv"}}));
}

fs::path OffsetStartFixture(std::string_view container) {
    return FfmpegFixture(
        "offset-start." + std::string(container),
        Join({TestPicture("320x240", "2"), kUntaggedH264, {"-g", "10", "-output_ts_offset", "10"}}));
}

fs::path Untagged576Fixture() {
    return FfmpegFixture("untagged-576.mp4", Join({TestPicture("720x576", "0.2"), kUntaggedH264}));
}

fs::path Untagged1080Fixture() {
    return FfmpegFixture("untagged-1080.mp4", Join({TestPicture("1920x1080", "0.2"), kUntaggedH264}));
}

fs::path PngFixture() {
    return FfmpegFixture("still.png", Join({TestPicture("64x48", "1"), {"-frames:v", "1"}}));
}

fs::path Flac51Fixture() {
    return FfmpegFixture("surround.flac",
                         Join({Tone("440", "3"), {"-af", "aformat=channel_layouts=5.1", "-c:a", "flac"}}));
}

fs::path TwoAudioStreamsFixture() {
    return FfmpegFixture(
        "two-streams.mkv",
        Join({Tone("440", "2"), Tone("1000", "2"), {"-map", "0", "-map", "1", "-c:a", "flac"}}));
}

fs::path Wav48kFixture() {
    return FfmpegFixture("tone-48k.wav", Join({Tone("440", "3"), {"-ac", "2", "-c:a", "pcm_s16le"}}));
}

fs::path StereoFloatWavFixture(int variant) {
    // Left and right differ in pitch and level so that a swapped or leaked channel shows.
    const std::string left = std::to_string(220 + 20 * variant);
    const std::string right = std::to_string(330 + 30 * variant);
    return FfmpegFixture("stereo-float-" + std::to_string(variant) + ".wav",
                         {"-f", "lavfi", "-i",
                          "aevalsrc=0.8*sin(2*PI*" + left + "*t)|0.5*sin(2*PI*" + right + "*t):s=48000:d=2",
                          "-c:a", "pcm_f32le"});
}

fs::path TruncatedMp4Fixture() {
    const fs::path whole = LongGopH264AacFixture();
    if (whole.empty()) return {};
    return MakeFixtureOnce("truncated.mp4", whole.filename().string(), [&](const fs::path& staging) {
        std::error_code error;
        const std::uintmax_t size = fs::file_size(whole, error);
        if (error) return false;
        fs::copy_file(whole, staging, error);
        if (error) return false;
        fs::resize_file(staging, size / 2, error);
        return !error;
    });
}

fs::path RandomBytesMp4Fixture() {
    return MakeFixtureOnce("noise.mp4", "mt19937 seed 31, 65536 bytes", [](const fs::path& staging) {
        std::mt19937 random(31);
        std::string bytes(65536, '\0');
        for (char& c : bytes) c = static_cast<char>(random() & 0xff);
        std::ofstream out(staging, std::ios::binary);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        return static_cast<bool>(out);
    });
}

std::string ProbeJson(const fs::path& file, const std::vector<std::string>& arguments) {
    std::vector<std::string> argv = {"ffprobe", "-v", "error", "-of", "json"};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    argv.push_back("file:" + file.string());
    std::string output;
    if (RunProgram(argv, &output) != 0) return {};
    return output;
}

std::string JsonField(std::string_view json, std::string_view key) {
    const std::string quoted = "\"" + std::string(key) + "\"";
    std::size_t at = json.find(quoted);
    if (at == std::string_view::npos) return {};
    at = json.find(':', at + quoted.size());
    if (at == std::string_view::npos) return {};
    at = json.find_first_not_of(" \t\n", at + 1);
    if (at == std::string_view::npos) return {};
    if (json[at] == '"') {
        const std::size_t end = json.find('"', at + 1);
        return std::string(json.substr(at + 1, end == std::string_view::npos ? end : end - at - 1));
    }
    const std::size_t end = json.find_first_of(",}\n", at);
    return std::string(json.substr(at, end == std::string_view::npos ? end : end - at));
}

}  // namespace kvr::testing
