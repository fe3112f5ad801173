#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "framework/core/CommandStack.h"

namespace vy {
namespace {

struct Doc {
    std::vector<int> values;
    bool modified = false;
};

// Appends a value; a mergeable command absorbs later mergeable ones by adding their values.
class Append : public Command<Doc> {
public:
    explicit Append(int value, bool mergeable = false, std::wstring label = L"Append")
        : value_(value), mergeable_(mergeable), label_(std::move(label)) {}

    const std::wstring& Label() const override { return label_; }
    bool Apply(Doc& doc) override {
        if (failApply) return false;
        doc.values.push_back(value_);
        return true;
    }
    bool Revert(Doc& doc) override {
        if (doc.values.empty() || doc.values.back() != value_) return false;
        doc.values.pop_back();
        return true;
    }
    bool CoalesceWith(const Command<Doc>& later) override {
        const auto* other = dynamic_cast<const Append*>(&later);
        if (!mergeable_ || !other || !other->mergeable_) return false;
        value_ += other->value_;
        return true;
    }

    bool failApply = false;

private:
    int value_;
    bool mergeable_;
    std::wstring label_;
};

class Nothing : public Command<Doc> {
public:
    const std::wstring& Label() const override { return label_; }
    bool Apply(Doc&) override { return false; }
    bool Revert(Doc&) override { return true; }
    bool NothingToDo() const override { return true; }

private:
    std::wstring label_ = L"Nothing";
};

// A stack whose clock and modified flag the test drives.
struct Fixture {
    Doc doc;
    CommandStack<Doc> stack;
    std::uint64_t now = 1000;

    explicit Fixture(std::uint64_t countLimit = 200) {
        stack.countLimit = countLimit;
        stack.clock = [this] { return now; };
        stack.beforeApply = [](const Doc& d) { return d.modified; };
        stack.afterApply = [](Doc& d, bool modified) { d.modified = modified; };
    }

    int Push(int value, bool mergeable = false) {
        return stack.Push(doc, std::make_unique<Append>(value, mergeable));
    }
    void MarkClean() {
        stack.cleanIndex = stack.index;
        stack.cleanValid = true;
        doc.modified = false;
    }
};

TEST(CommandStackTest, PushResultsTellAppliedNothingToDoAndRefused) {
    Fixture f;
    EXPECT_EQ(f.Push(1), 0);
    EXPECT_EQ(f.stack.Push(f.doc, std::make_unique<Nothing>()), 1);
    auto failing = std::make_unique<Append>(2);
    failing->failApply = true;
    EXPECT_EQ(f.stack.Push(f.doc, std::move(failing)), 2);
    EXPECT_EQ(f.stack.Push(f.doc, nullptr), 2);
    EXPECT_EQ(f.stack.commands.size(), 1u);
    EXPECT_EQ(f.doc.values, std::vector<int>{1});
}

TEST(CommandStackTest, PushesWithinTheWindowCoalesceWhenTheCommandAgrees) {
    struct Case {
        const char* label;
        std::int64_t gap;
        std::size_t steps;
    };
    const Case cases[] = {{"300 ms apart", 300, 1},
                          {"400 ms apart", 400, 1},
                          {"500 ms apart", 500, 2},
                          {"clock went back", -1, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Fixture f;
        f.Push(1, true);
        f.now = static_cast<std::uint64_t>(static_cast<std::int64_t>(f.now) + c.gap);
        f.Push(2, true);
        EXPECT_EQ(f.stack.commands.size(), c.steps);
        EXPECT_EQ(f.stack.lastPushCoalesced, c.steps == 1);
        if (c.steps == 1) {
            EXPECT_EQ(f.stack.commands.back()->timestamp, f.now);
        }
    }
}

TEST(CommandStackTest, TheCountLimitDropsTheOldestAndMovesTheCleanPosition) {
    for (const std::uint64_t clean : {std::uint64_t{5}, std::uint64_t{0}}) {
        SCOPED_TRACE(clean);
        Fixture f;
        for (int i = 0; i < 200; ++i) {
            if (f.stack.index == clean) f.MarkClean();
            f.now += 1000;
            f.Push(i);
        }
        f.now += 1000;
        f.Push(200);
        EXPECT_EQ(f.stack.commands.size(), 200u);
        EXPECT_EQ(f.stack.lastTrimmedCount, 1u);
        EXPECT_EQ(f.stack.index, 200u);
        EXPECT_EQ(f.stack.cleanValid, clean == 5);
        if (clean == 5) {
            EXPECT_EQ(f.stack.cleanIndex, 4u);
        }
    }
}

TEST(CommandStackTest, PushingAfterUndoDropsTheRedoPartAndAnUnreachableCleanPosition) {
    Fixture f;
    for (int i = 0; i < 5; ++i) {
        f.now += 1000;
        f.Push(i);
    }
    f.MarkClean();
    ASSERT_TRUE(f.stack.MoveTo(f.doc, 2));
    EXPECT_TRUE(f.doc.modified);
    f.now += 1000;
    f.Push(9);
    EXPECT_EQ(f.stack.commands.size(), 3u);
    EXPECT_FALSE(f.stack.cleanValid);
    for (std::uint64_t position = 0; position <= 3; ++position) {
        ASSERT_TRUE(f.stack.MoveTo(f.doc, position));
        EXPECT_TRUE(f.doc.modified);
    }
}

TEST(CommandStackTest, UndoAndRedoReportTheCleanPositionAsUnmodified) {
    Fixture f;
    f.Push(1);
    f.MarkClean();
    f.now += 1000;
    f.Push(2);
    ASSERT_TRUE(f.stack.MoveTo(f.doc, 0));
    EXPECT_TRUE(f.doc.modified);
    ASSERT_TRUE(f.stack.MoveTo(f.doc, 1));
    EXPECT_FALSE(f.doc.modified);
    EXPECT_EQ(f.doc.values, std::vector<int>{1});
    EXPECT_FALSE(f.stack.MoveTo(f.doc, 3));
}

TEST(CommandStackTest, TransactionsBecomeOneStepWithTheOutermostLabel) {
    struct Case {
        const char* label;
        int pushes;
        std::size_t steps;
        std::wstring stepLabel;
    };
    const Case cases[] = {
        {"three pushes", 3, 1, L"Group"}, {"one push", 1, 1, L"Append"}, {"none", 0, 0, L""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Fixture f;
        f.stack.BeginTransaction(L"Group");
        f.stack.BeginTransaction(L"Inner");
        for (int i = 0; i < c.pushes; ++i) f.Push(i, true);
        f.stack.EndTransaction(f.doc);
        EXPECT_EQ(f.stack.commands.size(), static_cast<std::size_t>(c.pushes));
        f.stack.EndTransaction(f.doc);
        ASSERT_EQ(f.stack.commands.size(), c.steps);
        if (c.steps) {
            EXPECT_EQ(f.stack.Labels().front(), c.stepLabel);
        }
        ASSERT_TRUE(f.stack.MoveTo(f.doc, 0));
        EXPECT_TRUE(f.doc.values.empty());
    }
}

TEST(CommandStackTest, AFoldedTransactionInvalidatesACleanMarkInsideItAndMovesOneAtItsEnd) {
    struct Case {
        const char* label;
        std::uint64_t cleanAt;  // after this many pushes of the transaction
        bool valid;
        std::uint64_t index;
    };
    const Case cases[] = {{"before", 0, true, 1}, {"inside", 1, false, 0}, {"at the end", 3, true, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Fixture f;
        f.Push(100);
        f.stack.BeginTransaction(L"Group");
        for (std::uint64_t i = 0; i < 3; ++i) {
            if (i == c.cleanAt) f.MarkClean();
            f.Push(static_cast<int>(i));
        }
        if (c.cleanAt == 3) f.MarkClean();
        f.stack.EndTransaction(f.doc);
        EXPECT_EQ(f.stack.cleanValid, c.valid);
        if (c.valid) {
            EXPECT_EQ(f.stack.cleanIndex, c.index);
        }
        ASSERT_TRUE(f.stack.MoveTo(f.doc, 1));
        EXPECT_EQ(f.doc.modified, !(c.valid && c.index == 1));
        ASSERT_TRUE(f.stack.MoveTo(f.doc, 2));
        EXPECT_EQ(f.doc.modified, !(c.valid && c.index == 2));
    }
}

TEST(CommandStackTest, PushesInsideATransactionNeverCoalesce) {
    Fixture f;
    f.Push(1, true);
    f.stack.BeginTransaction(L"Group");
    f.Push(2, true);
    EXPECT_FALSE(f.stack.lastPushCoalesced);
    EXPECT_EQ(f.stack.commands.size(), 2u);
    f.stack.EndTransaction(f.doc);
}

TEST(CommandStackTest, ACompositeWhoseSecondChildFailsOnRedoLeavesTheDocumentUnchanged) {
    Fixture f;
    f.stack.BeginTransaction(L"Group");
    f.Push(1);
    auto second = std::make_unique<Append>(2);
    Append* raw = second.get();
    f.stack.Push(f.doc, std::move(second));
    f.stack.EndTransaction(f.doc);
    ASSERT_TRUE(f.stack.MoveTo(f.doc, 0));
    raw->failApply = true;
    EXPECT_FALSE(f.stack.MoveTo(f.doc, 1));
    EXPECT_TRUE(f.doc.values.empty());
    EXPECT_EQ(f.stack.index, 0u);
}

TEST(CommandStackTest, DiscardFromUndoesDownAndDeletesTheRest) {
    Fixture f;
    for (int i = 0; i < 4; ++i) {
        f.now += 1000;
        f.Push(i);
    }
    ASSERT_TRUE(f.stack.MoveTo(f.doc, 3));
    EXPECT_TRUE(f.stack.DiscardFrom(f.doc, 3));
    EXPECT_EQ(f.stack.commands.size(), 3u);
    EXPECT_TRUE(f.stack.DiscardFrom(f.doc, 1));
    EXPECT_EQ(f.doc.values, std::vector<int>{0});
    EXPECT_FALSE(f.stack.DiscardFrom(f.doc, 1));
    f.stack.BeginTransaction(L"Open");
    EXPECT_FALSE(f.stack.DiscardFrom(f.doc, 0));
}

TEST(CommandStackTest, AfterClearNoPositionIsClean) {
    Fixture f;
    f.Push(1);
    f.stack.Clear();
    f.now += 1000;
    f.Push(2);
    ASSERT_TRUE(f.stack.MoveTo(f.doc, 0));
    EXPECT_TRUE(f.doc.modified);
}

TEST(CommandStackTest, AMemoryLimitRevertsACommandTooLargeAndRetiresTrimmedOnes) {
    Fixture f(0);
    std::vector<std::wstring> retired;
    f.stack.retireHook = [&retired](CommandStack<Doc>::CommandList& list) {
        for (const auto& command : list) retired.push_back(command->Label());
    };
    f.stack.memoryLimit = 40;
    f.Push(1);
    f.now += 1000;
    f.Push(2);
    f.now += 1000;
    f.Push(3);
    EXPECT_EQ(f.stack.commands.size(), 2u);
    EXPECT_EQ(retired.size(), 1u);
    f.stack.memoryLimit = 10;
    f.doc.modified = false;
    EXPECT_EQ(f.Push(4), 2);
    EXPECT_EQ(f.doc.values, (std::vector<int>{1, 2, 3}));
    EXPECT_FALSE(f.doc.modified);
}

}  // namespace
}  // namespace vy
