#include "framework/audio/AudioDevice.h"
#include "framework/audio/AudioRingBuffer.h"

#include "testing/PulseServer.h"
#include "testing/ScopedEnv.h"
#include "testing/TempDir.h"
#include "testing/ThreadSync.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

using kvr::testing::kGenerousWait;
using kvr::testing::PulseServer;
using kvr::testing::WaitUntil;
using vy::audio::AudioDevice;
using vy::audio::AudioRingBuffer;

constexpr int kRate = PulseServer::kRate;

// The sink the server plays a sink input of ours to, read back from the server itself.
std::string SinkOfOurStream() {
    const std::string inputs = PulseServer::Pactl({"list", "short", "sink-inputs"}).value_or("");
    std::istringstream fields(inputs);
    int input = -1;
    int sink = -1;
    if (!(fields >> input >> sink)) return {};
    return PulseServer::SinkName(sink);
}

TEST(PulseOutputDevice, OpensTheDefaultOutputOrTheOneAskedFor) {
    PulseServer server({"speakers", "bravo"});
    ASSERT_TRUE(server.running());
    struct Case {
        const char* preferred;
        const char* opened;
        bool isDefault;
    };
    const Case cases[] = {{"", "speakers", true}, {"bravo", "bravo", false}, {"speakers", "speakers", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.preferred);
        AudioRingBuffer ring(kRate, 2);
        std::unique_ptr<AudioDevice> device = AudioDevice::Create();
        device->SetPreferredDevice(c.preferred);
        ASSERT_TRUE(device->Start(kRate, 2, &ring)) << device->LastError();
        EXPECT_TRUE(device->Running());
        EXPECT_EQ(device->LastError(), "");
        EXPECT_EQ(device->ActiveDevice().id, c.opened);
        EXPECT_EQ(device->ActiveDevice().isDefault, c.isDefault);
        EXPECT_EQ(SinkOfOurStream(), c.opened);
        device->Stop();
        EXPECT_FALSE(device->Running());
        EXPECT_EQ(device->ActiveDevice().id, "");
        EXPECT_TRUE(WaitUntil([] { return PulseServer::Pactl({"list", "short", "sink-inputs"}) == ""; }));
    }
}

TEST(PulseOutputDevice, RefusesBadFormatsAndMissingOutputs) {
    PulseServer server({"speakers"});
    ASSERT_TRUE(server.running());
    struct Case {
        const char* label;
        int rate;
        int channels;
        int ringChannels;
        bool withRing;
        const char* preferred;
        const char* error;
    };
    const Case cases[] = {
        {"33 channels", kRate, 33, 33, true, "", "The audio output format is invalid."},
        {"no channels", kRate, 0, 1, true, "", "The audio output format is invalid."},
        {"a rate of 0", 0, 2, 2, true, "", "The audio output format is invalid."},
        {"a ring of another channel count", kRate, 2, 1, true, "", "The audio output format is invalid."},
        {"no ring", kRate, 2, 2, false, "", "The audio output format is invalid."},
        {"a rate the server cannot play", 10'000'000, 2, 2, true, "",
         "The audio output channel layout is unsupported."},
        {"an unknown output", kRate, 2, 2, true, "missing", "The selected audio output is not connected."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        AudioRingBuffer ring(1024, c.ringChannels);
        std::unique_ptr<AudioDevice> device = AudioDevice::Create();
        device->SetPreferredDevice(c.preferred);
        EXPECT_FALSE(device->Start(c.rate, c.channels, c.withRing ? &ring : nullptr));
        EXPECT_EQ(device->LastError(), c.error);
        EXPECT_FALSE(device->Running());
        EXPECT_EQ(device->ActiveDevice().id, "");
    }
    EXPECT_EQ(PulseServer::Pactl({"list", "short", "sink-inputs"}), "");
}

TEST(PulseOutputDevice, WithoutAServerSaysNoOutputIsAvailable) {
    kvr::testing::TempDir dir;
    kvr::testing::ScopedEnv server("PULSE_SERVER", "unix:" + (dir / "none").string());
    AudioRingBuffer ring(1024, 2);
    std::unique_ptr<AudioDevice> device = AudioDevice::Create();
    for (const char* preferred : {"", "speakers"}) {
        device->SetPreferredDevice(preferred);
        EXPECT_FALSE(device->Start(kRate, 2, &ring));
        EXPECT_EQ(device->LastError(), "No system audio output is available.");
    }
}

TEST(PulseOutputDevice, OnlyPlays) {
    AudioRingBuffer ring(1024, 2);
    std::unique_ptr<AudioDevice> device = AudioDevice::Create();
    EXPECT_FALSE(device->StartCapture(kRate, 2, &ring));
    EXPECT_EQ(device->LastError(), "This audio device provides playback only.");
    EXPECT_FALSE(device->StartLoopback(kRate, 2, &ring));
    EXPECT_EQ(device->CapturedFrames(), 0u);
    EXPECT_EQ(device->Overruns(), 0u);
    EXPECT_EQ(device->FirstCapturedSampleTime(), AudioDevice::TimePoint{});
}

// Frame i of the test signal: left (i + 1) / 65536, right its negative; exact in float and never zero,
// so any frame found on the monitor tells where in the signal it is.
float Signal(std::uint64_t frame) {
    return static_cast<float>(frame + 1) / 65536.0f;
}

// How many frames of the signal came back exactly, once the recording holds its last frame; 0 before
// then, and 0 when any frame came back altered, repeated or out of order. The monitor drops the first
// few hundred frames of a stream, and a late block on a loaded machine loses a few more, so frames are
// found by their content rather than by their place.
std::uint64_t ExactFramesHeard(const std::filesystem::path& file, std::uint64_t signalFrames) {
    const std::string bytes = kvr::testing::ReadFileBytes(file);
    std::vector<float> samples(bytes.size() / sizeof(float));
    if (!samples.empty()) std::memcpy(samples.data(), bytes.data(), samples.size() * sizeof(float));
    std::uint64_t heard = 0;
    double last = -1;
    for (std::size_t at = 0; at + 1 < samples.size(); at += 2) {
        if (samples[at] == 0.0f && samples[at + 1] == 0.0f) continue;
        const double position = samples[at] * 65536.0 - 1.0;
        if (position <= last || position >= static_cast<double>(signalFrames) ||
            position != std::floor(position) || samples[at + 1] != -samples[at]) {
            return 0;
        }
        last = position;
        ++heard;
    }
    return last == static_cast<double>(signalFrames - 1) ? heard : 0;
}

TEST(PulseOutputDevice, PlaysWhatTheRingHoldsExactlyAndCountsTheFrames) {
    PulseServer server({"speakers"});
    ASSERT_TRUE(server.running());
    kvr::testing::TempDir dir;
    const auto recording = dir / "monitor.raw";
    std::unique_ptr<kvr::testing::ChildDaemon> recorder = server.Record("speakers.monitor", recording);
    ASSERT_FALSE(recorder->readyLine().empty());

    constexpr std::uint64_t kFrames = kRate / 2;
    AudioRingBuffer ring(kFrames, 2);
    std::vector<float> signal;
    for (std::uint64_t f = 0; f < kFrames; ++f) {
        signal.push_back(Signal(f));
        signal.push_back(-Signal(f));
    }
    ASSERT_EQ(ring.Write(signal.data(), kFrames), kFrames);
    ring.SetEndOfStream(true);

    std::unique_ptr<AudioDevice> device = AudioDevice::Create();
    ASSERT_TRUE(device->Start(kRate, 2, &ring)) << device->LastError();
    std::uint64_t heard = 0;
    EXPECT_TRUE(WaitUntil([&] { return (heard = ExactFramesHeard(recording, kFrames)) > 0; }, kGenerousWait));
    EXPECT_GT(heard, kFrames / 2) << "only a few blocks may be missing";
    EXPECT_TRUE(WaitUntil([&] { return device->PlayedFrames() >= kFrames; }, kGenerousWait));
    EXPECT_EQ(ring.ReadableFrames(), 0u);
    EXPECT_EQ(device->Underruns(), 0u) << "short reads after the end of the stream are not underruns";
    const vy::audio::AudioDeviceLevels levels = device->TakeLevels();
    EXPECT_EQ(levels.channels, 2);
    EXPECT_FLOAT_EQ(levels.peaks[0], Signal(kFrames - 1));
    EXPECT_FLOAT_EQ(levels.peaks[1], Signal(kFrames - 1));
    EXPECT_EQ(device->TakeLevels().peaks[0], 0.0f);
    const std::uint64_t now = device->PlayedFramesAt(std::chrono::steady_clock::now());
    EXPECT_GE(now, device->PlayedFrames() > 2048 ? device->PlayedFrames() - 2048 : 0);
    device->Stop();
    EXPECT_TRUE(device->StopReason().empty());
}

TEST(PulseOutputDevice, ReportsOnceThatTheOutputChangedWhenItsSinkGoesAway) {
    PulseServer server({"speakers"});
    ASSERT_TRUE(server.running());
    const int bravo = server.LoadNullSink("bravo");
    ASSERT_GE(bravo, 0);
    AudioRingBuffer ring(1024, 2);
    std::unique_ptr<AudioDevice> device = AudioDevice::Create();
    device->SetPreferredDevice("bravo");
    ASSERT_TRUE(device->Start(kRate, 2, &ring)) << device->LastError();
    ASSERT_TRUE(device->Running());
    // Starving playback counts underruns and keeps the device running.
    EXPECT_TRUE(WaitUntil([&] { return device->Underruns() > 0; }, kGenerousWait));
    EXPECT_TRUE(device->Running());
    EXPECT_EQ(device->StopReason(), "");

    // The server moves the stream to the remaining sink.
    ASSERT_TRUE(PulseServer::Pactl({"unload-module", std::to_string(bravo)}));
    EXPECT_TRUE(WaitUntil([&] { return !device->Running(); }, kGenerousWait));
    EXPECT_EQ(device->StopReason(), "The system audio output changed.");
    EXPECT_TRUE(WaitUntil([] { return SinkOfOurStream() == "speakers"; }, kGenerousWait))
        << "the device does not stop the stream itself";

    // A second change, the last sink going away, leaves the first reason.
    const std::string modules = PulseServer::Pactl({"list", "short", "modules"}).value_or("");
    std::istringstream lines(modules);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.find("sink_name=speakers") != std::string::npos) {
            ASSERT_TRUE(PulseServer::Pactl({"unload-module", line.substr(0, line.find('\t'))}));
        }
    }
    EXPECT_TRUE(WaitUntil([] { return PulseServer::Pactl({"list", "short", "sink-inputs"}) == ""; }));
    EXPECT_EQ(device->StopReason(), "The system audio output changed.");
    EXPECT_FALSE(device->Running());

    device->Stop();
    EXPECT_EQ(device->StopReason(), "The system audio output changed.") << "kept until the next start";
    ASSERT_GE(server.LoadNullSink("charlie"), 0);
    device->SetPreferredDevice("charlie");
    ASSERT_TRUE(device->Start(kRate, 2, &ring)) << device->LastError();
    EXPECT_EQ(device->StopReason(), "");
    EXPECT_TRUE(device->Running());
}

}  // namespace
