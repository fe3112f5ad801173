#pragma once

#include <cstdint>
#include <string>

namespace kvr::project {

// What the file layer records about the document's file. The document only stores, copies and
// replaces it; the file layer gives the fields their meaning.
struct ProjectFileState {
    std::string bytes;
    std::uint64_t first = 0;
    std::uint64_t second = 0;
    bool flag = false;

    bool operator==(const ProjectFileState&) const = default;
};

}  // namespace kvr::project
