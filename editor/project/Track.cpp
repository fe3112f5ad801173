#include "editor/project/Track.h"

#include <utility>

namespace kvr::project {

Track::Track(std::uint64_t id, TrackKind kind, std::wstring name) : data_(std::make_shared<Data>()) {
    data_->id = id;
    data_->kind = kind;
    data_->name = std::move(name);
}

void Track::EnsureUnique() {
    if (data_ && data_.use_count() > 1) data_ = std::make_shared<Data>(*data_);
}

Track::Data& Track::MutableData() {
    if (!data_) data_ = std::make_shared<Data>();
    EnsureUnique();
    return *data_;
}

}  // namespace kvr::project
