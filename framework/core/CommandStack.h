#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "framework/core/Command.h"

namespace vy {

// The undo history of one document: applies pushed commands, undoes and redoes by moving its
// position, merges quick repeats, groups transactions into one step, keeps its limits and knows
// where the document was last saved.
template <typename Document>
class CommandStack {
public:
    using CommandPtr = std::unique_ptr<Command<Document>>;
    using CommandList = std::vector<CommandPtr>;

    enum PushResult : int { kApplied = 0, kNothingToDo = 1, kRefused = 2 };
    // Pushes closer together than this may merge into one step.
    static constexpr std::uint64_t kCoalesceWindowMs = 400;

    // The commands of one transaction, applied and reverted as one step.
    class CompositeCommand : public Command<Document> {
    public:
        CompositeCommand(std::wstring label, CommandList children)
            : label_(std::move(label)), children_(std::move(children)) {}

        const std::wstring& Label() const override { return label_; }
        bool Apply(Document& document) override {
            for (std::size_t i = 0; i < children_.size(); ++i) {
                if (children_[i]->Apply(document)) continue;
                while (i > 0) children_[--i]->Revert(document);
                return false;
            }
            return true;
        }
        bool Revert(Document& document) override {
            for (std::size_t i = children_.size(); i > 0; --i) {
                if (!children_[i - 1]->Revert(document)) return false;
            }
            return true;
        }
        bool AffectsDerivedOutput() const override {
            return std::any_of(children_.begin(), children_.end(),
                               [](const CommandPtr& child) { return child->AffectsDerivedOutput(); });
        }
        std::uint64_t MemoryCost() const override {
            // A label within the small-string buffer needs no allocation of its own.
            const bool inline_label = label_.capacity() <= std::wstring().capacity();
            std::uint64_t cost = inline_label ? 80 : 60 + 4 * static_cast<std::uint64_t>(label_.capacity());
            for (const CommandPtr& child : children_) cost = SaturatingAdd(cost, CostOf(*child));
            return cost;
        }
        const CommandList& Children() const { return children_; }

    private:
        std::wstring label_;
        CommandList children_;
    };

    CommandStack() = default;
    CommandStack(const CommandStack&) = delete;
    CommandStack& operator=(const CommandStack&) = delete;
    virtual ~CommandStack() = default;

    int Push(Document& document, CommandPtr command) {
        lastPushCoalesced = false;
        lastTrimmedCount = 0;
        lastAffectsDerivedOutput = false;
        const bool wasModified = beforeApply ? beforeApply(std::as_const(document)) : false;
        if (!command) return kRefused;
        if (!command->Apply(document)) return command->NothingToDo() ? kNothingToDo : kRefused;
        lastAffectsDerivedOutput = command->AffectsDerivedOutput();
        if (memoryLimit != 0 && CostOf(*command) > memoryLimit) {
            const bool reverted = command->Revert(document);
            if (beforeApply && afterApply) afterApply(document, wasModified);
            if (!reverted) Clear();
            lastAffectsDerivedOutput = false;
            return kRefused;
        }
        if (afterApply) afterApply(document, true);
        command->timestamp = clock ? clock() : 0;
        if (index < cleanIndex) cleanValid = false;
        CommandList discarded = TakeRange(index, commands.size());
        if (transactionDepth > 0) {
            commands.push_back(std::move(command));
            index = commands.size();
            RecalculateMemory();
            RetireDiscarded(discarded);
            return kApplied;
        }
        if (!commands.empty()) {
            Command<Document>& last = *commands.back();
            if (command->timestamp >= last.timestamp &&
                command->timestamp - last.timestamp <= kCoalesceWindowMs && last.CoalesceWith(*command)) {
                lastPushCoalesced = true;
                if (cleanIndex == commands.size()) cleanValid = false;
                last.timestamp = command->timestamp;
                RecalculateMemory();
                lastTrimmedCount = TrimToLimits(&discarded);
                RetireDiscarded(discarded);
                return kApplied;
            }
        }
        commands.push_back(std::move(command));
        index = commands.size();
        RecalculateMemory();
        lastTrimmedCount = TrimToLimits(&discarded);
        RetireDiscarded(discarded);
        return kApplied;
    }

    void BeginTransaction(std::wstring label) {
        if (transactionDepth++ == 0) {
            transactionLabel = std::move(label);
            transactionStart = index;
        }
    }

    void EndTransaction(Document& /*document*/) {
        if (transactionDepth == 0) return;
        if (--transactionDepth > 0) return;
        if (transactionStart < index) {
            CommandList folded = TakeRange(transactionStart, index);
            CommandList undone = TakeRange(transactionStart, commands.size());
            // A clean mark inside the folded steps names a state no step reaches any more; one at
            // their end is the state after the new step.
            if (cleanValid && cleanIndex > transactionStart) {
                if (cleanIndex == index) {
                    cleanIndex = transactionStart + 1;
                } else {
                    cleanValid = false;
                }
            }
            if (folded.size() == 1) {
                commands.push_back(std::move(folded.front()));
            } else {
                auto composite = std::make_unique<CompositeCommand>(transactionLabel, std::move(folded));
                composite->timestamp = clock ? clock() : 0;
                commands.push_back(std::move(composite));
            }
            index = commands.size();
            transactionLabel.clear();
            RecalculateMemory();
            TrimToLimits(nullptr);
            RetireDiscarded(undone);
            return;
        }
        transactionLabel.clear();
    }

    bool MoveTo(Document& document, std::uint64_t position) {
        lastAffectsDerivedOutput = false;
        if (position > commands.size()) return false;
        bool affected = false;
        const auto step = [&](Command<Document>& command, bool forward) {
            if (!ExecuteHistory(command, document, forward)) return false;
            affected = affected || lastAffectsDerivedOutput;
            return true;
        };
        bool ok = true;
        while (ok && index > position) {
            ok = step(*commands[index - 1], false);
            if (!ok) break;
            --index;
            NoteModified(document);
        }
        while (ok && index < position) {
            ok = step(*commands[index], true);
            if (!ok) break;
            ++index;
            NoteModified(document);
        }
        lastAffectsDerivedOutput = affected;
        return ok;
    }

    bool ExecuteHistory(Command<Document>& command, Document& document, bool forward) {
        if (!(forward ? command.Apply(document) : command.Revert(document))) return false;
        lastAffectsDerivedOutput = command.AffectsDerivedOutput();
        return true;
    }

    bool DiscardFrom(Document& document, std::uint64_t position) {
        if (transactionDepth > 0 || position >= commands.size()) return false;
        if (!MoveTo(document, position)) return false;
        CommandList taken = TakeRange(position, commands.size());
        if (cleanValid && position < cleanIndex) cleanValid = false;
        index = commands.size();
        RecalculateMemory();
        RetireDiscarded(taken);
        return true;
    }

    void Clear() {
        CommandList taken = TakeRange(0, commands.size());
        index = 0;
        memoryUsed = 0;
        transactionDepth = 0;
        transactionStart = 0;
        cleanIndex = 0;
        cleanValid = false;
        lastAffectsDerivedOutput = false;
        transactionLabel.clear();
        RetireDiscarded(taken);
    }

    std::vector<std::wstring> Labels() const {
        std::vector<std::wstring> labels;
        labels.reserve(commands.size());
        for (const CommandPtr& command : commands) labels.push_back(command->Label());
        return labels;
    }

    // Drops the oldest commands beyond the limits into discarded, or retires them at once without it.
    std::uint64_t TrimToLimits(CommandList* discarded) {
        std::size_t dropped = 0;
        while (dropped < commands.size() && ((memoryLimit != 0 && memoryUsed > memoryLimit) ||
                                             (countLimit != 0 && commands.size() - dropped > countLimit))) {
            memoryUsed -= std::min(memoryUsed, CostOf(*commands[dropped]));
            ++dropped;
        }
        if (dropped == 0) return 0;
        CommandList taken = TakeRange(0, dropped);
        index = index > dropped ? index - dropped : 0;
        if (cleanValid) {
            if (cleanIndex < dropped) {
                cleanValid = false;
            } else {
                cleanIndex -= dropped;
            }
        }
        if (discarded) {
            for (CommandPtr& command : taken) discarded->push_back(std::move(command));
        } else {
            RetireDiscarded(taken);
        }
        return dropped;
    }

    CommandList TakeRange(std::size_t first, std::size_t end) {
        end = std::min(end, commands.size());
        CommandList taken;
        if (first >= end) return taken;
        taken.reserve(end - first);
        for (std::size_t i = first; i < end; ++i) taken.push_back(std::move(commands[i]));
        commands.erase(commands.begin() + static_cast<std::ptrdiff_t>(first),
                       commands.begin() + static_cast<std::ptrdiff_t>(end));
        return taken;
    }

    void RecalculateMemory() {
        memoryUsed = 0;
        for (const CommandPtr& command : commands) memoryUsed = SaturatingAdd(memoryUsed, CostOf(*command));
    }

    void RetireDiscarded(CommandList& list) {
        if (!list.empty() && retireHook) {
            try {
                retireHook(list);
            } catch (...) {
                // A failing hook must not leave the history half-updated; what it left is destroyed.
            }
        }
        list.clear();
    }

    CommandList commands;
    std::uint64_t index = 0;
    std::uint64_t cleanIndex = 0;
    bool cleanValid = true;
    std::uint64_t memoryUsed = 0;
    std::uint64_t countLimit = 0;   // 0 = no limit
    std::uint64_t memoryLimit = 0;  // bytes; 0 = no limit
    bool lastPushCoalesced = false;
    std::uint64_t lastTrimmedCount = 0;
    bool lastAffectsDerivedOutput = false;
    std::int32_t transactionDepth = 0;
    std::wstring transactionLabel;
    std::uint64_t transactionStart = 0;
    std::function<bool(const Document&)> beforeApply;
    std::function<void(Document&, bool)> afterApply;
    std::function<std::uint64_t()> clock;  // milliseconds
    std::function<void(CommandList&)> retireHook;

protected:
    static std::uint64_t SaturatingAdd(std::uint64_t a, std::uint64_t b) {
        return a > std::numeric_limits<std::uint64_t>::max() - b ? std::numeric_limits<std::uint64_t>::max()
                                                                 : a + b;
    }
    static std::uint64_t CostOf(const Command<Document>& command) {
        return std::max<std::uint64_t>(command.MemoryCost(), 1);
    }

private:
    void NoteModified(Document& document) {
        if (afterApply) afterApply(document, !(cleanValid && index == cleanIndex));
    }
};

}  // namespace vy
