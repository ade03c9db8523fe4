#pragma once

#include <cstdint>
#include <string>

namespace ulvex {

// The texts the batch shows the user, exactly as the converter has always worded them.
std::string missingSourceMessage(const std::string& source);
std::string overwriteQuestion(const std::string& target);
std::string errorReport(int32_t number, const std::string& description);

}  // namespace ulvex
