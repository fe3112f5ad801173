#pragma once

#include <optional>
#include <string>

namespace kvr::testing {

// Sets (or, with nullopt, unsets) an environment variable for the life of the object.
class ScopedEnvVar {
public:
    ScopedEnvVar(std::string name, std::optional<std::string> value);
    ~ScopedEnvVar();
    ScopedEnvVar(const ScopedEnvVar&) = delete;
    ScopedEnvVar& operator=(const ScopedEnvVar&) = delete;

private:
    std::string name_;
    std::optional<std::string> previous_;
};

}  // namespace kvr::testing
