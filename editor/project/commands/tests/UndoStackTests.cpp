#include <gtest/gtest.h>

#include "editor/project/commands/UndoStack.h"
#include "editor/project/commands/tests/CommandTesting.h"

namespace kvr::project {
namespace {

using command_detail::EditResult;
using command_detail::SequenceEdit;

// Renames one clip; merges with later renames of the same clip.
class RenameClip : public SequenceEdit {
public:
    RenameClip(std::uint64_t sequence, std::uint64_t clip, std::wstring name)
        : SequenceEdit(
              L"Rename", sequence,
              [clip, name](Project&, Sequence& s) {
                  s.FindClip(clip)->name = name;
                  return EditResult::Changed;
              },
              false),
          clip_(clip) {}
    std::uint64_t PlaybackClipId() const override { return clip_; }
    bool CoalesceWith(const ProjectCommand& later) override {
        const auto* other = dynamic_cast<const RenameClip*>(&later);
        if (!other || other->clip_ != clip_) return false;
        after = other->after;
        return true;
    }

private:
    std::uint64_t clip_;
};

struct Fixture : testing::SequenceFixture {
    std::uint64_t clip = AddMovieClip();

    Fixture() { project.SetModified(false); }

    std::wstring Name() { return std::as_const(project).FindSequence(sequence)->FindClip(clip)->name; }
};

TEST(UndoStackTest, PushMarksTheDocumentModifiedAndUndoToTheCleanPositionClearsIt) {
    Fixture f;
    ASSERT_EQ(f.Push(std::make_unique<RenameClip>(f.sequence, f.clip, L"A")), 0);
    EXPECT_TRUE(f.project.modified());
    ASSERT_TRUE(f.Undo());
    EXPECT_FALSE(f.project.modified());
    EXPECT_EQ(f.stack.Push(f.project, nullptr), 2);
}

TEST(UndoStackTest, QuickRepeatsOfOneEditBecomeOneStep) {
    Fixture f;
    ASSERT_EQ(f.Push(std::make_unique<RenameClip>(f.sequence, f.clip, L"A")), 0);
    f.now += 300;
    ASSERT_EQ(f.stack.Push(f.project, std::make_unique<RenameClip>(f.sequence, f.clip, L"AB")), 0);
    EXPECT_TRUE(f.stack.lastPushCoalesced);
    EXPECT_EQ(f.stack.commands.size(), 1u);
    f.now += 500;
    ASSERT_EQ(f.stack.Push(f.project, std::make_unique<RenameClip>(f.sequence, f.clip, L"ABC")), 0);
    EXPECT_EQ(f.stack.commands.size(), 2u);
    ASSERT_TRUE(f.Undo());
    EXPECT_EQ(f.Name(), L"AB");
    ASSERT_TRUE(f.Undo());
    EXPECT_EQ(f.Name(), L"");
}

TEST(UndoStackTest, PendingChangesCollectWhatEachStepChangedForPlayback) {
    Fixture f;
    auto scoped = std::make_unique<SequenceEdit>(
        L"Scoped", f.sequence,
        [](Project&, Sequence& s) {
            s.MutableData().markers = std::make_shared<std::vector<Marker>>(1);
            return EditResult::Changed;
        },
        true);
    ASSERT_EQ(f.Push(std::move(scoped)), 0);
    EXPECT_TRUE(f.stack.pendingChanges.all);
    f.stack.pendingChanges = {};
    ASSERT_TRUE(f.Undo());
    EXPECT_TRUE(f.stack.pendingChanges.all);

    f.stack.pendingChanges = {};
    ASSERT_EQ(f.Push(std::make_unique<RenameClip>(f.sequence, f.clip, L"A")), 0);
    EXPECT_FALSE(f.stack.pendingChanges.all);
    EXPECT_TRUE(f.stack.pendingChanges.ranges.empty());
    EXPECT_GE(f.stack.commands.back()->MemoryCost(), 640u + 64u);
}

}  // namespace
}  // namespace kvr::project
