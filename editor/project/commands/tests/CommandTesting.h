#pragma once

#include <cstdint>
#include <memory>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "editor/project/ClipParameters.h"
#include "editor/project/commands/UndoStack.h"
#include "editor/project/tests/ProjectTesting.h"
#include "framework/base/Text.h"

// Fixtures for the command tests: a document with media and one sequence, a text form of what an
// edit may change, and the round trip every command must survive.
namespace kvr::project::testing {

inline void DescribeCurve(std::ostream& out, const char* name, const vy::Curve& curve) {
    out << " " << name << " " << curve.constant;
    for (const vy::Keyframe& key : curve.keys) out << " @" << key.time << "=" << key.value;
}

inline void DescribeColor(std::ostream& out, const char* name, const vy::Color& color) {
    out << " " << name << " " << color.r << "," << color.g << "," << color.b << "," << color.a;
}

// How the clip's picture is laid onto the frame.
inline void DescribeLook(std::ostream& out, const Clip& clip) {
    const Motion& m = clip.motion;
    out << "   look blend " << static_cast<int>(clip.blendMode) << " mode " << static_cast<int>(m.scaleMode)
        << " filter " << static_cast<int>(m.scaleFilter) << " uniform " << m.uniformScale << " uv "
        << m.uv.enabled << " wrap " << static_cast<int>(m.uv.wrap) << " spatial " << m.positionSpatial.size();
    DescribeColor(out, "background", m.background);
    DescribeColor(out, "blank", clip.blankColor);
    for (int id = 0; id <= static_cast<int>(ParamId::Pan); ++id) {
        if (const vy::Curve* curve = CurveFor(clip, static_cast<ParamId>(id)))
            DescribeCurve(out, std::to_string(id).c_str(), *curve);
    }
    out << "\n";
}

inline void DescribeTitle(std::ostream& out, const TitleText& title) {
    out << "   title " << vy::ToUtf8(title.text) << " size " << title.fontSize << " bold " << title.bold
        << " italic " << title.italic << " align " << static_cast<int>(title.align) << " animated "
        << title.animation.enabled << "\n";
}

// Every field an edit of this library may change, as text, so that states compare whole.
inline std::string Describe(const Project& project) {
    std::ostringstream out;
    out << "active " << project.data().activeSequenceId << "\n";
    for (std::size_t i = 0; i < project.MediaCount(); ++i) {
        const MediaItem& item = project.MediaAt(i);
        out << "media " << item.id << " " << item.path << " offline " << item.offline << " opt "
            << item.optimizedPath << "\n";
    }
    for (const GraphicDefinition& definition : project.GraphicDefinitions())
        out << "graphic " << definition.id << "\n";
    for (const Bin& bin : project.Bins())
        out << "bin " << bin.id << " items " << bin.iconOrder.size() << "\n";
    for (const Sequence& sequence : project.Sequences()) {
        const Sequence::Data& data = sequence.data();
        out << "sequence " << data.id << " active " << data.activeVideoTrack << " "
            << data.activeTranscriptTrack << " " << data.activeAudioTrack << " markers "
            << data.markers->size() << " work " << data.workAreaIn << ".." << data.workAreaOut << "\n";
        for (const Track* track : sequence.AllTracks()) {
            out << " track " << (*track)->id << " " << vy::ToUtf8((*track)->name) << " kind "
                << static_cast<int>((*track)->kind) << " targeted " << (*track)->targeted << " locked "
                << (*track)->locked << "\n";
            for (const auto& clip : track->Clips()) {
                out << "  clip " << clip->id << " kind " << static_cast<int>(clip->kind) << " source "
                    << clip->sourceId << " " << clip->sourceIn << ".." << clip->sourceOut << " at "
                    << clip->timelineStart << "+" << clip->timelineDuration << " link " << clip->linkGroupId
                    << " effects";
                for (const Effect& effect : clip->effects) {
                    out << " " << effect.id << ":" << static_cast<int>(effect.type)
                        << (effect.enabled ? "" : "-off") << "@" << effect.maskId;
                }
                out << "\n   name " << vy::ToUtf8(clip->name) << " enabled " << clip->enabled << " reads "
                    << clip->transcriptClip << " style " << clip->style << "\n";
                if (clip->kind == ClipKind::Title) DescribeTitle(out, clip->title);
                DescribeLook(out, *clip);
            }
            for (const Transition& transition : track->Transitions()) {
                out << "  transition " << transition.id << " " << transition.outgoingClipId << ">"
                    << transition.incomingClipId << " type " << static_cast<int>(transition.type) << " "
                    << transition.package << " at " << transition.cutPoint << "+" << transition.duration
                    << " align " << static_cast<int>(transition.alignment) << " freeze " << transition.freeze
                    << "@" << transition.freezePhase << " sound " << transition.soundId << ":"
                    << transition.soundMediaId << " params";
                for (const EffectParam& param : transition.params) DescribeCurve(out, "", param.value);
                out << "\n";
            }
        }
    }
    return out.str();
}

// A stack driven by a clock the test sets.
struct StackFixture {
    Project project;
    UndoStack stack{200};
    std::uint64_t now = 10'000;

    StackFixture() {
        stack.clock = [this] { return now; };
    }

    // Pushes at a time well apart from the last push.
    int Push(ProjectCommandPtr command) {
        now += 1000;
        return stack.Push(project, std::move(command));
    }
    // Pushes ms after the last push, for the history's merge window.
    int PushAfter(std::uint64_t ms, ProjectCommandPtr command) {
        now += ms;
        return stack.Push(project, std::move(command));
    }
    bool Undo() { return stack.MoveTo(project, stack.index - 1); }
    bool Redo() { return stack.MoveTo(project, stack.index + 1); }
};

// A media item with a picture and a sound stream, 10 s long.
inline MediaItem MovieMedia(const std::filesystem::path& path) {
    MediaItem item = MakeMedia(0, path);
    item.videoStreams = 1;
    item.audioStreams = 1;
    item.width = 1280;
    item.height = 720;
    item.duration = 10 * kSecond;
    item.videoDuration = item.duration;
    item.frameRate = {25, 1};
    return item;
}

// A document with one movie and one sequence made as the editor makes it, with tracks V1 and A1.
struct SequenceFixture : StackFixture {
    std::uint64_t media = 0;
    std::uint64_t sequence = 0;
    std::uint64_t v1 = 0;
    std::uint64_t a1 = 0;

    SequenceFixture() {
        media = project.AddMedia(MovieMedia("/m/a.mov"), 0)->id;
        Sequence& s = project.CreateSequence(L"S", {25, 1}, 1920, 1080, 48000, SequenceKind::Timeline, 0);
        sequence = s->id;
        v1 = s->videoTracks[0]->id;
        a1 = s->audioTracks[0]->id;
    }

    const Sequence& Seq() { return *std::as_const(project).FindSequence(sequence); }
    // Puts a one-second clip of the movie at the start of V1.
    std::uint64_t AddMovieClip() {
        Clip clip = ClipAtFrames(project.TakeId(), 0, 25);
        clip.sourceId = media;
        EXPECT_TRUE(project.FindSequence(sequence)->FindTrack(v1)->Insert(clip));
        return clip.id;
    }
};

// Counts the runs of the command's closure, so that a test can tell that undo and redo never run it.
inline std::shared_ptr<int> CountRuns(ProjectCommand& command) {
    auto runs = std::make_shared<int>(0);
    if (auto* edit = dynamic_cast<command_detail::SequenceEdit*>(&command)) {
        edit->edit = [inner = std::move(edit->edit), runs](Project& p, Sequence& s) {
            ++*runs;
            return inner ? inner(p, s) : command_detail::EditResult::Refused;
        };
    } else if (auto* whole = dynamic_cast<command_detail::ProjectEdit*>(&command)) {
        whole->edit = [inner = std::move(whole->edit), runs](Project& p) {
            ++*runs;
            return inner ? inner(p) : command_detail::EditResult::Refused;
        };
    }
    return runs;
}

// Pushes a command that must leave no undo step: the push answers expected (1 nothing changed,
// 2 refused) and the document stays exactly as it was.
inline void ExpectNoStep(StackFixture& f, ProjectCommandPtr command, int expected) {
    ASSERT_TRUE(command);
    const std::string before = Describe(f.project);
    const std::size_t steps = f.stack.commands.size();
    EXPECT_EQ(f.Push(std::move(command)), expected);
    EXPECT_EQ(Describe(f.project), before);
    EXPECT_EQ(f.stack.commands.size(), steps);
}

// Applies the command, undoes and redoes it: undo gives the state before, redo the state after with
// the same ids, without running the edit again. Returns the state after the first apply.
inline std::string ExpectRoundTrip(StackFixture& f, ProjectCommandPtr command) {
    const std::string before = Describe(f.project);
    const std::uint64_t counter = f.project.data().idCounter;
    EXPECT_TRUE(command);
    if (!command) return before;
    const std::shared_ptr<int> runs = CountRuns(*command);
    EXPECT_EQ(f.Push(std::move(command)), 0);
    const std::string after = Describe(f.project);
    const std::uint64_t counterAfter = f.project.data().idCounter;
    EXPECT_NE(before, after);
    EXPECT_GE(counterAfter, counter);
    EXPECT_TRUE(f.Undo());
    EXPECT_EQ(Describe(f.project), before);
    EXPECT_EQ(f.project.data().idCounter, counterAfter);
    EXPECT_TRUE(f.Redo());
    EXPECT_EQ(Describe(f.project), after);
    EXPECT_EQ(f.project.data().idCounter, counterAfter);
    EXPECT_EQ(*runs, 1);
    return after;
}

// What a push answers: applied, no change, refused.
inline constexpr int kApplied = 0;
inline constexpr int kNoChange = 1;
inline constexpr int kRefused = 2;

// Pushes the command expecting that answer: an applied command must survive undo and redo, any other
// must leave no step.
inline void ExpectPush(StackFixture& f, ProjectCommandPtr command, int expected) {
    if (expected == kApplied) {
        ExpectRoundTrip(f, std::move(command));
    } else {
        ExpectNoStep(f, std::move(command), expected);
    }
}

}  // namespace kvr::project::testing
