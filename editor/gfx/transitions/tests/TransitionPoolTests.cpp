#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "editor/gfx/transitions/TransitionPool.h"

namespace kvr::gfx {
namespace {

using Slots = std::vector<std::uint64_t>;
constexpr std::uint64_t kMiB = 1 << 20;

// One call on the pool and what it must answer.
struct Op {
    enum Kind { Acquire, Step, Clear } kind;
    std::string key;
    int width = 1920;
    unsigned capabilities = 0;
    std::uint64_t bytes = kMiB;
    std::uint64_t slot = 0;  // Acquire's grant, or the slot Clear empties
    bool created = true;
    Slots listed;  // evicted by Acquire, or stale after Step
    int repeat = 1;
};

Op Get(std::string key, std::uint64_t slot, Slots evicted = {}, std::uint64_t bytes = kMiB) {
    return {Op::Acquire, std::move(key), 1920, 0, bytes, slot, true, std::move(evicted), 1};
}
Op Hit(std::string key, std::uint64_t slot) {
    return {Op::Acquire, std::move(key), 1920, 0, kMiB, slot, false, {}, 1};
}
Op Steps(int repeat, Slots stale = {}) {
    return {Op::Step, "", 1920, 0, kMiB, 0, true, std::move(stale), repeat};
}
Op Empty(std::uint64_t slot) {
    return {Op::Clear, "", 0, 0, 0, slot, true, {}, 1};
}

TEST(TransitionPool, GrantsEvictsAndAgesSlotsByItsRules) {
    Op otherSize = Get("a", 1);
    otherSize.width = 1280;
    Op otherCapabilities = Get("a", 2);
    otherCapabilities.capabilities = 0x80;
    struct Case {
        const char* label;
        std::vector<Op> ops;
        std::uint64_t residentSlots;
        std::uint64_t residentBytes;
    };
    const Case cases[] = {
        {"four keys fill the slots; a fifth evicts slot 0 on a tie",
         {Get("a", 0), Get("b", 1), Get("c", 2), Get("d", 3), Get("e", 0, {0})},
         4,
         4 * kMiB},
        {"another size or capability word is a miss",
         {Get("a", 0), otherSize, otherCapabilities, Hit("a", 0)},
         3,
         3 * kMiB},
        {"the least recently used slot goes when all are in use",
         {Get("a", 0), Steps(1), Get("b", 1), Get("c", 2), Get("d", 3), Steps(1), Hit("a", 0), Hit("c", 2),
          Hit("d", 3), Get("e", 1, {1})},
         4,
         4 * kMiB},
        {"300 MiB evicts every other slot, oldest first, and is still granted",
         {Get("a", 0), Steps(1), Get("b", 1), Steps(1), Get("c", 2), Get("big", 3, {0, 1, 2}, 300 * kMiB)},
         1,
         300 * kMiB},
        {"two 200 MiB packages do not fit together",
         {Get("a", 0, {}, 200 * kMiB), Get("b", 1, {0}, 200 * kMiB)},
         1,
         200 * kMiB},
        {"a slot granted at clock 1 is stale at the 31st step, not the 30th",
         {Get("a", 0), Steps(30), Steps(1, {0}), Steps(1, {0})},
         1,
         kMiB},
        {"a grant restarts the idle count",
         {Get("a", 0), Steps(20), Hit("a", 0), Steps(30), Steps(1, {0})},
         1,
         kMiB},
        {"Clear(4) changes nothing; Clear(0) frees",
         {Get("a", 0), Get("b", 1), Empty(4), Empty(0), Get("c", 0)},
         2,
         2 * kMiB},
    };
    for (const Case& c : cases) {
        TransitionPool pool;
        for (std::size_t i = 0; i < c.ops.size(); ++i) {
            const Op& op = c.ops[i];
            const std::string where = std::string(c.label) + ", call " + std::to_string(i);
            if (op.kind == Op::Acquire) {
                const TransitionPoolGrant grant =
                    pool.Acquire(op.key, op.width, 1080, op.capabilities, op.bytes);
                EXPECT_EQ(grant.slot, op.slot) << where;
                EXPECT_EQ(grant.created, op.created) << where;
                EXPECT_EQ(grant.evicted, op.listed) << where;
            } else if (op.kind == Op::Step) {
                for (int r = 0; r < op.repeat; ++r) {
                    const Slots stale = pool.Step();
                    EXPECT_EQ(stale, r + 1 == op.repeat ? op.listed : Slots{}) << where << " step " << r;
                }
            } else {
                pool.Clear(op.slot);
            }
        }
        EXPECT_EQ(pool.ResidentSlots(), c.residentSlots) << c.label;
        EXPECT_EQ(pool.ResidentBytes(), c.residentBytes) << c.label;
    }
}

TEST(TransitionPool, StampsEveryGrantOfOneFrameAlike) {
    TransitionPool pool;
    pool.Acquire("a", 64, 64, 0, 1);
    pool.Acquire("b", 64, 64, 0, 1);
    EXPECT_EQ(pool.clock, 1u);
    EXPECT_EQ(pool.slots[0].lastUsed, pool.slots[1].lastUsed);
    pool.Step();
    pool.Acquire("a", 64, 64, 0, 5);
    EXPECT_EQ(pool.slots[0].lastUsed, 2u);
    EXPECT_EQ(pool.slots[0].bytes, 5u);  // a hit takes the new size, unchecked against the budget
}

}  // namespace
}  // namespace kvr::gfx
