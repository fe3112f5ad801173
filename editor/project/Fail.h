#pragma once

#include <string>

namespace kvr::project::detail {

// How validating model functions report a refusal: the out-parameter is optional and receives one
// complete sentence. Answers false so a refusal reads `return Fail(error, "...");`.
inline bool Fail(std::string* error, const char* message) {
    if (error) *error = message;
    return false;
}

}  // namespace kvr::project::detail
