#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "editor/project/MakeEffect.h"
#include "editor/project/file/DocumentRecords.h"
#include "testing/JsonTesting.h"

namespace {

using kvr::project::Clip;
using kvr::project::ClipKind;
using kvr::project::Project;
using kvr::testing::ParseJson;
using vy::platform::Json;

constexpr std::int64_t kFrame = 254'016'000'000 / 25;

// The stored form of a plain video clip, to be changed member by member.
Json PlainClip(std::uint64_t id = 3) {
    Clip clip;
    clip.id = id;
    clip.timelineDuration = kFrame;
    clip.sourceOut = kFrame;
    return kvr::project::ClipJson(clip);
}

Json With(Json object, const char* key, Json value) {
    object.Set(key, std::move(value));
    return object;
}

// An object contour mask whose ids are the mask's, its contour's and one point's.
Json MaskWith(std::uint64_t id, std::uint64_t contourId, std::uint64_t pointId) {
    kvr::project::Mask mask = kvr::project::MakeMask(kvr::project::MaskShape::Brush, id, contourId);
    kvr::project::MaskPoint point;
    point.id = pointId;
    mask.contours[0].points.push_back(point);
    return kvr::project::MaskJson(mask, true);
}

Json MasksArray(std::size_t count) {
    Json masks{Json::Array{}};
    for (std::size_t i = 0; i < count; ++i) masks.Push(MaskWith(100 + 3 * i, 101 + 3 * i, 102 + 3 * i));
    return masks;
}

std::string Refusal(const Json& value) {
    Project project;
    return kvr::testing::RefusalOf<Clip>(
        [&project](const Json& json, Clip* out, std::string* error) {
            return kvr::project::ReadClip(json, out, &project, error);
        },
        value);
}

Clip Read(const Json& value, Project& project) {
    Clip clip;
    std::string message;
    EXPECT_TRUE(kvr::project::ReadClip(value, &clip, &project, &message)) << message;
    return clip;
}

Clip Read(const Json& value) {
    Project project;
    return Read(value, project);
}

// One clip of each kind, with its payload and the shared fields away from their defaults.
std::vector<Clip> ClipsOfEveryKind() {
    std::vector<Clip> clips;
    for (std::uint32_t kind = 0; kind < 12; ++kind) {
        Clip clip;
        clip.id = 10 + kind;
        clip.kind = static_cast<ClipKind>(kind);
        clip.sourceId = 4;
        clip.streamIndex = -1;
        clip.sourceIn = 50;
        clip.sourceOut = 50 + 2 * kFrame;
        clip.timelineStart = 7 * kFrame;
        clip.timelineDuration = kFrame;
        clip.rate = {2, 1};
        clip.reverse = true;
        clip.preservePitch = false;
        clip.linkGroupId = 90;
        clip.name = L"Schnitt";
        clip.labelColor = 5;
        clip.blendMode = kvr::project::BlendMode::ColorDodge;
        clip.opacity.SetKey(0, 40, vy::Interpolation::Linear);
        clip.crop.left = vy::Curve{12, {}};
        clip.audio.SetChannelLevel(1, 0.25);
        clip.fadeIn = 30;
        clip.fadeInOffset = 4;
        clip.fadeOutBeyond = 9;
        clip.motion.scaleMode = kvr::project::ScaleMode::AspectFit;
        switch (clip.kind) {
            case ClipKind::Title:
                clip.title.text = L"Hallo";
                break;
            case ClipKind::Transcript:
                clip.transcript.words = {{0, 10, L"hi", 1, false}};
                break;
            case ClipKind::Graphic:
                clip.graphic.definitionId = 33;
                clip.graphic.syncOffset = -5;
                clip.graphic.overrides = {{"headline", {}}};
                clip.graphic.overrides[0].value.text = L"Hi";
                break;
            case ClipKind::Blank:
            case ClipKind::Visualization:
                clip.blankColor = {0.5f, 0.25f, 1, 1};
                break;
            case ClipKind::Backdrop:
                clip.backdrop.type = kvr::project::EffectType::BackdropAurora;
                clip.backdrop.params = kvr::project::MakeEffect(clip.backdrop.type, 0).params;
                break;
            case ClipKind::Particle:
                clip.particle.params =
                    kvr::project::MakeEffect(kvr::project::EffectType::ParticleSystem, 0).params;
                break;
            case ClipKind::Caption:
                clip.transcriptClip = 17;
                clip.style = 18;
                break;
            case ClipKind::Nested:
                clip.nestedSourceDuration = 99;
                clip.nestedAudioOnTrack = true;
                break;
            case ClipKind::Audio:
                clip.graphicHostId = 16;
                clip.graphicCueId = "cue-1";
                break;
            case ClipKind::Video:
                clip.cycleStart = 3;
                clip.cycleDuration = 40;
                clip.playCount = 2;
                clip.pingPong = true;
                clip.freezeFrame = true;
                clip.freezeSourceTick = 60;
                clip.effects = {kvr::project::MakeEffect(kvr::project::EffectType::MusicVisualization, 70)};
                clip.masks = {kvr::project::MakeMask(kvr::project::MaskShape::Ellipse, 71, 72)};
                clip.alphaMaskId = 71;
                clip.effects[0].maskId = 71;
                break;
            default:
                break;
        }
        clips.push_back(clip);
    }
    return clips;
}

TEST(ClipRecords, ClipsOfEveryKindSurviveARoundTripAndRegisterTheirIds) {
    for (const Clip& clip : ClipsOfEveryKind()) {
        SCOPED_TRACE(clip.id);
        const Json written = kvr::project::ClipJson(clip);
        Project project;
        const Clip read = Read(ParseJson(written.Write()), project);
        EXPECT_EQ(kvr::project::ClipJson(read).Write(), written.Write());
        EXPECT_GE(project.data().idCounter, 90u);
    }
    // Payloads belong to their kinds only.
    Json audioWithTitle = With(PlainClip(), "kind", "audio");
    audioWithTitle.Set("title", 5);
    EXPECT_EQ(Read(audioWithTitle).kind, ClipKind::Audio);
    EXPECT_FALSE(kvr::project::ClipJson(Read(audioWithTitle)).Has("title"));
}

TEST(ClipRecords, RefusalsNameTheFirstFailingCheck) {
    const std::string identity = "A clip has an invalid id or kind.";
    const std::string range = "A clip contains an invalid time range.";
    const std::string levels = "An audio channel level is outside 0 to 1.";
    const Json plain = PlainClip();
    const Json audio = plain["audio"];
    const Json masks = MasksArray(2);
    const auto graphic = [&plain](const std::string& text) {
        return With(With(plain, "kind", "graphic"), "graphic", ParseJson(text));
    };
    struct Case {
        const char* label;
        Json value;
        std::string message;
    };
    const Case cases[] = {
        {"the plain clip", plain, ""},
        {"not an object", Json(1), "Expected a clip object."},
        {"id 0", With(plain, "id", 0), identity},
        {"a kind in the wrong case", With(plain, "kind", "Video"), identity},
        {"a negative source", With(plain, "sourceId", -1),
         "A clip source has a negative id, which is not an id."},
        {"a title clip without title", With(plain, "kind", "title"), "Expected a title object."},
        {"a graphic without overrides", graphic(R"({"definitionId":4})"),
         "Expected a Graphic instance object."},
        {"a graphic with no overrides", graphic(R"({"definitionId":4,"overrides":[]})"), ""},
        {"an override that is no object", graphic(R"({"overrides":[3]})"),
         "A Graphic parameter override is invalid."},
        {"a backdrop of a blur",
         With(With(plain, "kind", "backdrop"), "backdrop", ParseJson(R"({"type":"gaussianBlur"})")),
         "A Backdrop clip has invalid source data."},
        {"a particle clip without particles", With(plain, "kind", "particle"),
         "A Particle clip has invalid source data."},
        {"a malformed blank colour", With(With(plain, "kind", "blank"), "blankColor", "red"), ""},
        {"a rate over zero", With(plain, "speed", ParseJson(R"({"rate":{"num":1,"den":0}})")),
         "A clip has invalid speed data."},
        {"a rate of -2^63",
         With(plain, "speed", ParseJson(R"({"rate":{"num":-9223372036854775808,"den":1}})")),
         "A clip has invalid speed data."},
        {"no speed", With(plain, "speed", Json()), "A clip has invalid speed data."},
        {"a cycle past the largest tick",
         With(plain, "animatedImage", ParseJson(R"({"cycleStart":9223372036854775807,"cycleDuration":1})")),
         "An animated image cycle is outside the supported time range."},
        {"a cycle at the largest tick without length",
         With(plain, "animatedImage", ParseJson(R"({"cycleStart":9223372036854775807,"cycleDuration":0})")),
         ""},
        {"a motion of another kind", With(plain, "motion", 4), "Expected a motion object."},
        {"an opacity curve that does not read",
         With(plain, "opacity", ParseJson(R"({"opacity":{"keys":1}})")), "A clip has invalid opacity data."},
        {"a crop without bottom", With(plain, "crop", ParseJson(R"({"left":{},"top":{},"right":{}})")),
         "A clip has invalid crop data."},
        {"audio without pan", With(plain, "audio", ParseJson(R"({"gainDb":{}})")),
         "A clip has invalid audio data."},
        {"65 channel levels",
         With(plain, "audio", With(audio, "channelLevels", Json(Json::Array(65, Json(1))))),
         "Audio channel levels must be an array of no more than 64 values."},
        {"channel levels of another kind",
         With(plain, "audio", With(audio, "channelLevels", Json::MakeObject())),
         "Audio channel levels must be an array of no more than 64 values."},
        {"a level that is text",
         With(plain, "audio", With(audio, "channelLevels", ParseJson(R"([0.5,"1"])"))), levels},
        {"a level that is a flag", With(plain, "audio", With(audio, "channelLevels", ParseJson("[true]"))),
         levels},
        {"a level above 1", With(plain, "audio", With(audio, "channelLevels", ParseJson("[1.5]"))), levels},
        {"effects of another kind", With(plain, "effects", 3), "Clip effects must be an array."},
        {"an effect that does not read", With(plain, "effects", ParseJson(R"([{"id":4,"type":"nope"}])")),
         "An effect has an invalid id or type."},
        {"an effect on a missing mask",
         With(plain, "effects", ParseJson(R"([{"id":4,"type":"gain","maskId":8}])")),
         "An effect's mask is missing."},
        {"masks of another kind", With(plain, "masks", 3), "Clip masks must be an array."},
        {"32 masks", With(plain, "masks", MasksArray(32)), ""},
        {"33 masks", With(plain, "masks", MasksArray(33)), "A clip exceeds the 32-mask limit."},
        {"a mask that does not read", With(plain, "masks", ParseJson("[{}]")),
         "The mask version or contour list is invalid."},
        {"a repeated mask id", With(plain, "masks", Json(Json::Array{MaskWith(5, 6, 7), MaskWith(5, 8, 9)})),
         "Mask ids must be unique within a clip."},
        {"a contour with another mask's id",
         With(plain, "masks", Json(Json::Array{MaskWith(5, 6, 7), MaskWith(8, 5, 9)})),
         "Mask contour ids must be unique within a clip."},
        {"a point with another mask's contour id",
         With(plain, "masks", Json(Json::Array{MaskWith(5, 6, 7), MaskWith(8, 9, 6)})),
         "Mask point ids must be unique within a clip."},
        {"an alpha mask without masks", With(plain, "alphaMaskId", 7), "The clip's alpha mask is missing."},
        {"an alpha mask among the masks", With(With(plain, "masks", masks), "alphaMaskId", 103), ""},
        {"duration 0", With(plain, "timelineDuration", 0), range},
        {"a negative fade", With(plain, "fadeOut", -1), range},
        {"source out before in", With(plain, "sourceOut", -1), range},
        {"an empty source range", With(plain, "sourceOut", 0), ""},
        {"an end past the largest tick",
         With(plain, "timelineStart", std::numeric_limits<std::int64_t>::max() - kFrame + 1), range},
        {"an end at the largest tick",
         With(plain, "timelineStart", std::numeric_limits<std::int64_t>::max() - kFrame), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(Refusal(c.value), c.message);
    }
}

TEST(ClipRecords, OutOfRangeNumbersAreClampedNotRefused) {
    const Clip read =
        Read(With(With(With(PlainClip(), "animatedImage",
                            ParseJson(R"({"cycleStart":-10,"cycleDuration":50,"playCount":5000})")),
                       "nestedSourceDuration", -4),
                  "fadeInOffset", -2));
    EXPECT_EQ(read.cycleStart, 0);
    EXPECT_EQ(read.cycleDuration, 50);
    EXPECT_EQ(read.playCount, 1000);
    EXPECT_EQ(read.nestedSourceDuration, 0);
    EXPECT_EQ(read.fadeInOffset, 0);
    EXPECT_EQ(Read(With(PlainClip(), "animatedImage", ParseJson(R"({"playCount":-3})"))).playCount, 0);
}

TEST(ClipRecords, ChannelLevelsAreKeptTrimmedAndMutesApplyOnlyWithoutALevelList) {
    struct Case {
        const char* label;
        std::string audio;  // members added to the gain and pan curves
        std::vector<double> levels;
    };
    const Case cases[] = {
        {"a trailing full level", R"("channelLevels":[1,0.5,1])", {1, 0.5}},
        {"only full levels", R"("channelLevels":[1,1])", {}},
        {"right muted", R"("muteRight":true)", {1, 0}},
        {"left muted", R"("muteLeft":true,"channelLevels":null)", {0}},
        {"mutes beside a list", R"("muteLeft":true,"muteRight":true,"channelLevels":[])", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const Json audio = ParseJson(R"({"gainDb":{},"pan":{},)" + c.audio + "}");
        const Clip read = Read(With(PlainClip(), "audio", audio));
        EXPECT_EQ(read.audio.channelLevels, c.levels);
        const Json written = kvr::project::ClipJson(read)["audio"];
        EXPECT_EQ(written.Has("channelLevels"), !c.levels.empty());
    }
}

TEST(ClipRecords, IdsAreRegisteredUpToTheLargestAProjectHolds) {
    Project project;
    project.AdoptId(20);
    Read(With(PlainClip(500), "groupId", 30), project);
    EXPECT_EQ(project.data().idCounter, 500u);
    Read(With(PlainClip(std::uint64_t{1} << 48), "linkGroupId", 7), project);
    EXPECT_EQ(project.data().idCounter, std::uint64_t{1} << 48);
    Project masked;
    Read(With(PlainClip(2), "masks", MasksArray(1)), masked);
    EXPECT_EQ(masked.data().idCounter, 102u);
}

}  // namespace
