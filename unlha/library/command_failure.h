// A failure that ends a command with a result code; thrown inside the library and
// turned into the command's result at its top.
#pragma once

#include <stdexcept>
#include <string>

#include "unlha/library/result_code.h"

namespace unlha::library {

class CommandFailure : public std::runtime_error {
public:
    CommandFailure(ResultCode code, const std::string& message) : std::runtime_error(message), code_(code) {}
    ResultCode code() const { return code_; }

private:
    ResultCode code_;
};

}  // namespace unlha::library
