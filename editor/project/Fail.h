#pragma once

#include <string>

namespace kvr::project::detail {

// How validating model functions report a refusal: the out-parameter is optional and receives one
// complete sentence.
inline void Fail(std::string* error, const char* message) {
    if (error) *error = message;
}

}  // namespace kvr::project::detail
