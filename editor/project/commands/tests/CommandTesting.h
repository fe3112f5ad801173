#pragma once

#include <cstdint>
#include <memory>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "editor/project/commands/UndoStack.h"
#include "editor/project/tests/ProjectTesting.h"
#include "framework/base/Text.h"

// Fixtures for the command tests: a document with media and one sequence, a text form of what an
// edit may change, and the round trip every command must survive.
namespace kvr::project::testing {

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
                    << " effects " << clip->effects.size() << "\n";
            }
            for (const Transition& transition : track->Transitions()) {
                out << "  transition " << transition.id << " " << transition.outgoingClipId << ">"
                    << transition.incomingClipId << "\n";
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

// Applies the command, undoes and redoes it: undo gives the state before, redo the state after with
// the same ids, without running the edit again. Returns the state after the first apply.
inline std::string ExpectRoundTrip(StackFixture& f, ProjectCommandPtr command) {
    const std::string before = Describe(f.project);
    const std::uint64_t counter = f.project.data().idCounter;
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
    return after;
}

}  // namespace kvr::project::testing
