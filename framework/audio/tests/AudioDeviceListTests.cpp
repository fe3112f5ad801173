#include "framework/audio/AudioDeviceList.h"

#include "testing/PulseServer.h"
#include "testing/ScopedEnv.h"
#include "testing/TempDir.h"

#include <gtest/gtest.h>
#include <pulse/pulseaudio.h>

#include <stop_token>
#include <string>
#include <vector>

namespace {

using kvr::testing::PulseServer;
using vy::audio::AudioDeviceInfo;
using vy::audio::AudioDeviceKind;
using vy::audio::EnumerateAudioDevices;
using vy::audio::HasAudioDevice;

std::vector<std::string> Ids(const std::vector<AudioDeviceInfo>& devices) {
    std::vector<std::string> ids;
    for (const AudioDeviceInfo& device : devices) ids.push_back(device.id);
    return ids;
}

TEST(EnumerateAudioDevices, ListsOutputsDefaultFirstThenByName) {
    PulseServer server({"speakers"});
    ASSERT_TRUE(server.running());
    ASSERT_GE(server.LoadNullSink("bravo", "Bravo"), 0);
    ASSERT_GE(server.LoadNullSink("aux", "Aux", 6), 0);
    ASSERT_GE(server.LoadNullSink("apple", "apple"), 0);

    std::string error = "stale";
    const std::vector<AudioDeviceInfo> outputs = EnumerateAudioDevices(AudioDeviceKind::Output, {}, &error);
    EXPECT_EQ(error, "");
    // Code-point order: upper case before lower case.
    EXPECT_EQ(Ids(outputs), (std::vector<std::string>{"speakers", "aux", "bravo", "apple"}));
    ASSERT_EQ(outputs.size(), 4u);
    EXPECT_EQ(outputs[0], (AudioDeviceInfo{"speakers", L"speakers", true, 48000, 2}));
    EXPECT_EQ(outputs[1], (AudioDeviceInfo{"aux", L"Aux", false, 48000, 6}));
    EXPECT_TRUE(HasAudioDevice(AudioDeviceKind::Output));

    ASSERT_TRUE(PulseServer::Pactl({"set-default-sink", "bravo"}));
    EXPECT_EQ(Ids(EnumerateAudioDevices(AudioDeviceKind::Output)),
              (std::vector<std::string>{"bravo", "aux", "apple", "speakers"}));
}

TEST(EnumerateAudioDevices, ListsInputsDefaultFirstInServerOrderWithoutMonitors) {
    PulseServer server({"speakers"});
    ASSERT_TRUE(server.running());
    EXPECT_TRUE(EnumerateAudioDevices(AudioDeviceKind::Input).empty()) << "a monitor is not an input";
    EXPECT_FALSE(HasAudioDevice(AudioDeviceKind::Input));

    for (const char* name : {"zeta", "alpha", "mic"}) {
        ASSERT_TRUE(PulseServer::Pactl({"load-module", "module-null-source",
                                        std::string("source_name=") + name, "rate=48000", "channels=1"}));
    }
    ASSERT_TRUE(PulseServer::Pactl({"set-default-source", "mic"}));
    const std::vector<AudioDeviceInfo> inputs = EnumerateAudioDevices(AudioDeviceKind::Input);
    EXPECT_EQ(Ids(inputs), (std::vector<std::string>{"mic", "zeta", "alpha"}));
    ASSERT_FALSE(inputs.empty());
    EXPECT_TRUE(inputs[0].isDefault);
    EXPECT_EQ(inputs[0].channels, 1);
    EXPECT_EQ(inputs[0].sampleRate, 48000);
    EXPECT_TRUE(HasAudioDevice(AudioDeviceKind::Input));
}

TEST(EnumerateAudioDevices, WithoutAServerListsNothingAndSaysWhy) {
    kvr::testing::TempDir dir;
    kvr::testing::ScopedEnv server("PULSE_SERVER", "unix:" + (dir / "none").string());
    struct Case {
        AudioDeviceKind kind;
        const char* error;
    };
    const Case cases[] = {
        {AudioDeviceKind::Output, "PulseAudio could not enumerate audio outputs (Connection refused)."},
        {AudioDeviceKind::Input,
         "PulseAudio could not enumerate audio input devices. Start the sound server, then try again."},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_TRUE(EnumerateAudioDevices(c.kind, {}, &error).empty());
        EXPECT_EQ(error, c.error);
        EXPECT_FALSE(HasAudioDevice(c.kind));
    }
    EXPECT_EQ(vy::audio::detail::PulseRenderDeviceName(""), "");
}

TEST(EnumerateAudioDevices, AStopRequestGivesAnEmptyListWithoutError) {
    PulseServer server({"speakers"});
    ASSERT_TRUE(server.running());
    std::stop_source stop;
    stop.request_stop();
    std::string error = "stale";
    EXPECT_TRUE(EnumerateAudioDevices(AudioDeviceKind::Output, stop.get_token(), &error).empty());
    EXPECT_EQ(error, "");
    EXPECT_EQ(EnumerateAudioDevices(AudioDeviceKind::Output, std::stop_source().get_token()).size(), 1u);
}

TEST(EnumerateAudioDevices, ResolvesAndDescribesOutputsByName) {
    PulseServer server({"speakers", "bravo"});
    ASSERT_TRUE(server.running());
    using vy::audio::detail::PulseRenderDeviceInfo;
    using vy::audio::detail::PulseRenderDeviceName;
    EXPECT_EQ(PulseRenderDeviceName(""), "speakers");
    EXPECT_EQ(PulseRenderDeviceName("bravo"), "bravo");
    EXPECT_EQ(PulseRenderDeviceName("missing"), "");
    EXPECT_EQ(PulseRenderDeviceInfo("bravo"), (AudioDeviceInfo{"bravo", L"bravo", false, 48000, 2}));
    EXPECT_EQ(PulseRenderDeviceInfo("missing"), AudioDeviceInfo{});
    EXPECT_EQ(PulseRenderDeviceInfo(""), AudioDeviceInfo{});
}

TEST(PulsePlaybackChannelPositions, FollowTheWaveSpeakerOrder) {
    struct Case {
        int channels;
        const char* positions;
    };
    const Case cases[] = {
        {0, ""},
        {1, "mono"},
        {2, "front-left,front-right"},
        {3, "front-left,front-right,lfe"},
        {4, "front-left,front-right,rear-left,rear-right"},
        {5, "front-left,front-right,front-center,rear-left,rear-right"},
        {6, "front-left,front-right,front-center,lfe,rear-left,rear-right"},
        {7, "front-left,front-right,front-center,lfe,rear-center,side-left,side-right"},
        {8, "front-left,front-right,front-center,lfe,rear-left,rear-right,side-left,side-right"},
        {9, "aux0,aux1,aux2,aux3,aux4,aux5,aux6,aux7,aux8"},
    };
    for (const Case& c : cases) {
        std::string names;
        for (const int position : vy::audio::detail::PulsePlaybackChannelPositions(c.channels)) {
            if (!names.empty()) names += ",";
            names += pa_channel_position_to_string(static_cast<pa_channel_position_t>(position));
        }
        EXPECT_EQ(names, c.positions) << c.channels << " channels";
    }
    EXPECT_EQ(vy::audio::detail::PulsePlaybackChannelPositions(32).back(), PA_CHANNEL_POSITION_AUX31);
}

}  // namespace
