#pragma once

#include <cstdint>
#include <string>

namespace vy {

// A two-phase mutation that a command may hand to its stack instead of applying itself. No command
// of the editor prepares one; the hook stays for the framework's other documents.
class TwoPhaseMutation {
public:
    virtual ~TwoPhaseMutation() = default;
};

// One undoable edit of a document.
template <typename Document>
class Command {
public:
    virtual ~Command() = default;

    virtual const std::wstring& Label() const = 0;
    // True when the document changed.
    virtual bool Apply(Document& document) = 0;
    // True when the document is back as it was before the command.
    virtual bool Revert(Document& document) = 0;
    // After an Apply that answered false: whether it failed only for lack of anything to do.
    virtual bool NothingToDo() const { return false; }
    // Whether rendered frames or audio may have changed.
    virtual bool AffectsDerivedOutput() const { return true; }
    // Absorbs a later command of the same kind; false leaves both as they are.
    virtual bool CoalesceWith(const Command& /*later*/) { return false; }
    virtual std::uint64_t MemoryCost() const { return 16; }
    virtual TwoPhaseMutation* PreparedMutation() { return nullptr; }

    // Milliseconds of the owning stack's clock at push, or at the last coalesced push.
    std::uint64_t timestamp = 0;
};

}  // namespace vy
