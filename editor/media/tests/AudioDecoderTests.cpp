#include "editor/media/AudioDecoder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cmath>
#include <csignal>
#include <thread>
#include <vector>

#include "editor/media/IntermediateCache.h"
#include "testing/MediaFixtures.h"
#include "testing/TempDir.h"

namespace {

namespace fs = std::filesystem;
using kvr::media::AudioDecoder;

constexpr int64_t kSecond = vy::kTicksPerSecond;

// Reads everything left, in blocks of the size.
std::vector<float> ReadAll(AudioDecoder& decoder, size_t block = 4096) {
    std::vector<float> all;
    std::vector<float> buffer(block * static_cast<size_t>(decoder.OutputChannels()));
    while (size_t read = decoder.ReadFrames(buffer.data(), block)) {
        all.insert(all.end(), buffer.begin(),
                   buffer.begin() + static_cast<std::ptrdiff_t>(read * decoder.OutputChannels()));
    }
    return all;
}

// Sign changes of the first channel: twice the frequency per second of sound.
int ZeroCrossings(const std::vector<float>& samples, int channels, size_t frames) {
    int crossings = 0;
    for (size_t i = 1; i < frames && i * channels < samples.size(); ++i) {
        if ((samples[(i - 1) * channels] < 0) != (samples[i * channels] < 0)) ++crossings;
    }
    return crossings;
}

TEST(AudioDecoder, DecodesTheWholeStreamAsInterleavedFloat) {
    AudioDecoder decoder;
    ASSERT_TRUE(decoder.Open(kvr::testing::Wav48kFixture(), -1, 48000, 2, nullptr, nullptr))
        << decoder.LastError();
    EXPECT_TRUE(decoder.IsOpen());
    EXPECT_EQ(decoder.OutputSampleRate(), 48000);
    EXPECT_EQ(decoder.OutputChannels(), 2);
    const std::vector<float> all = ReadAll(decoder, 1000);
    ASSERT_EQ(all.size(), 3u * 48000 * 2);
    for (size_t i : {0u, 100u, 4801u, 143999u}) {
        // The tone is at an eighth of full scale, spread from mono to both channels at -3 dB.
        const double expected = std::sin(2 * M_PI * 440 * static_cast<double>(i) / 48000) / 8 * M_SQRT1_2;
        EXPECT_NEAR(all[i * 2], expected, 2e-4) << i;
        EXPECT_EQ(all[i * 2], all[i * 2 + 1]);
    }
    EXPECT_EQ(decoder.LastError(), "");
    EXPECT_FALSE(decoder.WasCanceled());
}

TEST(AudioDecoder, RateAndChannelsAreRaisedToTheirLeast) {
    AudioDecoder decoder;
    ASSERT_TRUE(decoder.Open(kvr::testing::Wav48kFixture(), 0, 4000, 0, nullptr, nullptr));
    EXPECT_EQ(decoder.OutputSampleRate(), 8000);
    EXPECT_EQ(decoder.OutputChannels(), 1);
    const size_t frames = ReadAll(decoder).size();
    EXPECT_NEAR(static_cast<double>(frames), 3.0 * 8000, 2.0);
}

TEST(AudioDecoder, StreamIndexesThatAreNotAudioPickTheBestAudioStream) {
    struct Case {
        const char* label;
        fs::path path;
        int stream;
        int crossingsPerSecond;
    };
    const Case cases[] = {
        {"first of two", kvr::testing::TwoAudioStreamsFixture(), 0, 880},
        {"second of two", kvr::testing::TwoAudioStreamsFixture(), 1, 2000},
        {"too large", kvr::testing::TwoAudioStreamsFixture(), 9, 880},
        {"negative", kvr::testing::TwoAudioStreamsFixture(), -4, 880},
        {"a video stream", kvr::testing::LongGopH264AacFixture(), 0, 880},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        AudioDecoder decoder;
        ASSERT_TRUE(decoder.Open(c.path, c.stream, 48000, 1, nullptr, nullptr)) << decoder.LastError();
        std::vector<float> second(48000);
        ASSERT_EQ(decoder.ReadFrames(second.data(), 48000), 48000u);
        EXPECT_NEAR(ZeroCrossings(second, 1, 48000), c.crossingsPerSecond, 4);
    }
}

TEST(AudioDecoder, SeeksAreExactToTheSampleInsideCompressedPackets) {
    AudioDecoder reference;
    ASSERT_TRUE(reference.Open(kvr::testing::Flac51Fixture(), -1, 48000, 6, nullptr, nullptr));
    const std::vector<float> all = ReadAll(reference);
    ASSERT_EQ(all.size(), 3u * 48000 * 6);

    AudioDecoder decoder;
    ASSERT_TRUE(decoder.Open(kvr::testing::Flac51Fixture(), -1, 48000, 6, nullptr, nullptr));
    struct Case {
        int64_t ticks;
        size_t frame;
    };
    // FLAC packets hold 4608 frames here, so these land inside packets.
    const Case cases[] = {{kSecond * 12345 / 10000, 59256},
                          {kSecond / 48000 * 4610, 4610},
                          {-kSecond, 0},
                          {kSecond * 2, 96000},
                          {kSecond / 48000 * 143990, 143990}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frame);
        ASSERT_TRUE(decoder.Seek(c.ticks)) << decoder.LastError();
        std::vector<float> got(10 * 6);
        ASSERT_EQ(decoder.ReadFrames(got.data(), 10), 10u);
        const std::vector<float> expected(all.begin() + static_cast<std::ptrdiff_t>(c.frame * 6),
                                          all.begin() + static_cast<std::ptrdiff_t>((c.frame + 10) * 6));
        EXPECT_EQ(got, expected);
    }
    ASSERT_TRUE(decoder.Seek(kSecond / 48000 * 143995));
    std::vector<float> tail(100 * 6);
    EXPECT_EQ(decoder.ReadFrames(tail.data(), 100), 5u);
    EXPECT_EQ(decoder.ReadFrames(tail.data(), 100), 0u);
    EXPECT_EQ(decoder.LastError(), "");
}

TEST(AudioDecoder, ReadingPastTheEndGivesAShortReadThenNothing) {
    AudioDecoder decoder;
    ASSERT_TRUE(decoder.Open(kvr::testing::Wav48kFixture(), -1, 44100, 2, nullptr, nullptr));
    std::vector<float> buffer(200000 * 2);
    const size_t first = decoder.ReadFrames(buffer.data(), 200000);
    EXPECT_NEAR(static_cast<double>(first), 3.0 * 44100, 2.0);
    EXPECT_EQ(decoder.ReadFrames(buffer.data(), 200000), 0u);
    EXPECT_EQ(decoder.LastError(), "");
    EXPECT_FALSE(decoder.WasCanceled());
}

TEST(AudioDecoder, NoBufferOrNoCountReadsNothing) {
    AudioDecoder decoder;
    ASSERT_TRUE(decoder.Open(kvr::testing::Wav48kFixture(), -1, 48000, 2, nullptr, nullptr));
    std::vector<float> buffer(20);
    EXPECT_EQ(decoder.ReadFrames(nullptr, 10), 0u);
    EXPECT_EQ(decoder.ReadFrames(buffer.data(), 0), 0u);
    ASSERT_EQ(decoder.ReadFrames(buffer.data(), 10), 10u);
    EXPECT_EQ(buffer[0], 0.0f);  // nothing was skipped
    EXPECT_NE(buffer[2], 0.0f);
}

TEST(AudioDecoder, BadInputFailsWithASentence) {
    kvr::testing::TempDir dir;
    struct Case {
        const char* label;
        fs::path path;
        std::string error;
    };
    const Case cases[] = {
        {"missing", dir / "missing.wav", "FFmpeg could not open audio: No such file or directory"},
        {"noise", kvr::testing::RandomBytesMp4Fixture(), "FFmpeg could not open audio: "},
        {"picture only", kvr::testing::PngFixture(), "The media has no decodable audio stream."},
        {"concat protocol", "concat:" + kvr::testing::Wav48kFixture().string(),
         "FFmpeg could not open audio: "},
        {"pipe", "pipe:0", "FFmpeg could not open audio: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        AudioDecoder decoder;
        EXPECT_FALSE(decoder.Open(c.path, -1, 48000, 2, nullptr, nullptr));
        EXPECT_FALSE(decoder.IsOpen());
        EXPECT_EQ(decoder.LastError().substr(0, c.error.size()), c.error) << decoder.LastError();
        EXPECT_FALSE(decoder.WasCanceled());
        EXPECT_FALSE(decoder.Seek(0));
    }
}

TEST(AudioDecoder, TheRamCopyAndAColonNamedFileDecodeLikeTheFile) {
    kvr::testing::TempDir dir;
    const fs::path file = dir / "take:1.wav";
    fs::copy_file(kvr::testing::Wav48kFixture(), file);
    AudioDecoder fromDisk;
    ASSERT_TRUE(fromDisk.Open(file, -1, 48000, 2, nullptr, nullptr)) << fromDisk.LastError();
    const std::vector<float> expected = ReadAll(fromDisk);

    kvr::media::IntermediateCache cache(16 << 20);
    ASSERT_TRUE(cache.WarmFile(file, 0));
    AudioDecoder fromRam;
    ASSERT_TRUE(fromRam.Open(file, -1, 48000, 2, &cache, nullptr));
    EXPECT_EQ(cache.GetStats().hits, 1u);
    EXPECT_EQ(ReadAll(fromRam), expected);
    ASSERT_TRUE(fromRam.Seek(kSecond));
    std::vector<float> one(2);
    ASSERT_EQ(fromRam.ReadFrames(one.data(), 1), 1u);
    EXPECT_EQ(one[0], expected[48000 * 2]);
}

TEST(AudioDecoder, TheOptimizedCopyIsDecodedOnlyWhenReadyWithAPath) {
    struct Case {
        const char* label;
        kvr::project::MediaOptimizedState state;
        bool withPath;
        size_t frames;
    };
    const Case cases[] = {
        {"ready", kvr::project::MediaOptimizedState::Ready, true, 2 * 48000},
        {"ready without a path", kvr::project::MediaOptimizedState::Ready, false, 3 * 48000},
        {"queued", kvr::project::MediaOptimizedState::Queued, true, 3 * 48000},
        {"failed", kvr::project::MediaOptimizedState::Failed, true, 3 * 48000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        kvr::project::MediaItem item;
        item.path = kvr::testing::Wav48kFixture();
        item.optimizedState = c.state;
        if (c.withPath) {
            item.optimizedPath = kvr::testing::TwoAudioStreamsFixture();
        }
        AudioDecoder decoder;
        ASSERT_TRUE(decoder.Open(item, -1, 48000, 1, nullptr, nullptr));
        EXPECT_EQ(ReadAll(decoder).size(), c.frames);
    }
}

TEST(AudioDecoder, ACancelledReadStopsAndStaysCancelledUntilANewCheck) {
    for (const bool fromRam : {false, true}) {
        SCOPED_TRACE(fromRam ? "from RAM" : "from disk");
        kvr::media::IntermediateCache cache(16 << 20);
        if (fromRam) {
            ASSERT_TRUE(cache.WarmFile(kvr::testing::Flac51Fixture(), 0));
        }
        std::atomic<bool> cancel{false};
        AudioDecoder decoder;
        ASSERT_TRUE(
            decoder.Open(kvr::testing::Flac51Fixture(), -1, 48000, 2, &cache, [&] { return cancel.load(); }));
        std::vector<float> buffer(48000 * 2);
        ASSERT_EQ(decoder.ReadFrames(buffer.data(), 1000), 1000u);
        cancel = true;
        EXPECT_EQ(decoder.ReadFrames(buffer.data(), 48000), 0u);
        EXPECT_TRUE(decoder.WasCanceled());
        EXPECT_EQ(decoder.LastError(), "");
        cancel = false;
        EXPECT_FALSE(decoder.Seek(0));  // sticky
        decoder.SetCancelCheck([] { return false; });
        EXPECT_FALSE(decoder.WasCanceled());
        ASSERT_TRUE(decoder.Seek(0));
        EXPECT_EQ(decoder.ReadFrames(buffer.data(), 48000), 48000u);
    }
}

TEST(AudioDecoder, ACheckThatThrowsCountsAsACancel) {
    AudioDecoder decoder;
    EXPECT_FALSE(decoder.Open(kvr::testing::Wav48kFixture(), -1, 48000, 2, nullptr,
                              []() -> bool { throw std::runtime_error("gone"); }));
    EXPECT_TRUE(decoder.WasCanceled());
    EXPECT_EQ(decoder.LastError(), "");
}

// A FIFO fed slowly keeps avformat_open_input reading; the check turns true once the writer is
// connected, which can only be inside that call.
TEST(AudioDecoder, CancellingWhileTheInputOpensStopsTheOpen) {
    std::signal(SIGPIPE, SIG_IGN);
    kvr::testing::TempDir dir;
    const fs::path fifo = dir / "slow.wav";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string bytes = kvr::testing::ReadFileBytes(kvr::testing::Wav48kFixture());
    std::atomic<bool> connected{false};
    std::atomic<bool> done{false};
    std::thread writer([&] {
        const int fd = ::open(fifo.c_str(), O_WRONLY);
        if (fd < 0) return;
        connected = true;
        for (size_t at = 0; at < bytes.size() && !done; at += 16) {
            if (::write(fd, bytes.data() + at, std::min<size_t>(16, bytes.size() - at)) < 0) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        ::close(fd);
    });
    AudioDecoder decoder;
    const bool opened = decoder.Open(fifo, -1, 48000, 2, nullptr, [&] { return connected.load(); });
    done = true;
    writer.join();
    EXPECT_FALSE(opened);
    EXPECT_TRUE(decoder.WasCanceled());
    EXPECT_EQ(decoder.LastError(), "");
    EXPECT_FALSE(decoder.IsOpen());
}

TEST(AudioDecoder, AMovedFromDecoderReportsNothing) {
    AudioDecoder decoder;
    ASSERT_TRUE(decoder.Open(kvr::testing::Wav48kFixture(), -1, 48000, 2, nullptr, nullptr));
    AudioDecoder moved = std::move(decoder);
    EXPECT_TRUE(moved.IsOpen());
    EXPECT_FALSE(decoder.IsOpen());
    EXPECT_EQ(decoder.OutputSampleRate(), 0);
    EXPECT_EQ(decoder.OutputChannels(), 0);
    EXPECT_FALSE(decoder.WasCanceled());
    EXPECT_EQ(decoder.LastError(), "");
    decoder.Close();
    EXPECT_FALSE(decoder.IsOpen());
    moved.Close();
    EXPECT_FALSE(moved.IsOpen());
}

}  // namespace
