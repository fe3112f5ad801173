#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "editor/project/Clip.h"

namespace kvr::project {

enum class TrackKind : std::uint32_t { Video = 0, Audio = 1, Transcript = 2 };

// A copy-on-write handle: copying a track costs one reference count, and the data is copied the
// first time a copy is changed. The clips themselves stay shared until one of them changes.
class Track {
public:
    struct Data {
        std::uint64_t id = 0;
        TrackKind kind = TrackKind::Video;
        std::wstring name;
        bool enabled = true;
        bool locked = false;  // edits of its clips are refused
        bool syncLocked = true;
        bool muted = false;
        bool soloed = false;
        bool targeted = true;
        bool showSceneColors = false;
        double height = 0;
        // Sorted by timelineStart, no two overlapping. Never null.
        std::shared_ptr<std::vector<std::shared_ptr<Clip>>> clips =
            std::make_shared<std::vector<std::shared_ptr<Clip>>>();
        std::shared_ptr<std::vector<Transition>> transitions = std::make_shared<std::vector<Transition>>();
    };

    // An empty handle, skipped wherever tracks are walked.
    Track() = default;
    Track(std::uint64_t id, TrackKind kind, std::wstring name);

    explicit operator bool() const { return data_ != nullptr; }
    const Data& data() const { return *data_; }
    const Data* operator->() const { return data_.get(); }

    // Gives this handle a private copy of the data block; clips and transitions stay shared.
    void EnsureUnique();
    Data& MutableData();
    bool SharesDataWith(const Track& other) const { return data_ == other.data_; }

private:
    std::shared_ptr<Data> data_;
};

}  // namespace kvr::project
