#pragma once

#include <memory>

namespace kvr::project::detail {

// Gives the holder a block of its own before it writes: a shared block is copied (its own children
// stay shared), an absent one is made.
template <typename T>
void MakeUnique(std::shared_ptr<T>& block) {
    if (!block) {
        block = std::make_shared<T>();
    } else if (block.use_count() != 1) {
        block = std::make_shared<T>(*block);
    }
}

}  // namespace kvr::project::detail
