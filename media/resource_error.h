#pragma once
#include <stdexcept>
#include <string>

namespace tokivu {

// A built-in picture or sound that is not there; the message names it.
class ResourceError : public std::runtime_error {
public:
    explicit ResourceError(const std::string& name) : std::runtime_error("Resource " + name + " not found") {}
};

}  // namespace tokivu
