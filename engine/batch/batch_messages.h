#pragma once

#include <cstdint>
#include <string>

namespace ulvex {

// The texts the batch shows the user, exactly as the converter has always worded them.
std::string missingSourceMessage(const std::string& source);
std::string overwriteQuestion(const std::string& target);
std::string errorReport(int32_t number, const std::string& description);

// An item whose output would replace a file the batch still needs or has just made; reported with
// this number ("File already exists") and no question.
constexpr int32_t kProtectedTargetError = 58;
std::string targetIsListedSource(const std::string& target);
std::string targetWrittenByBatch(const std::string& target);
// A file that took the output's name while the item was being converted.
std::string targetAppeared(const std::string& target);
// The complete output could not be given its name ("Path/File access error").
constexpr int32_t kOutputNotNamedError = 75;

}  // namespace ulvex
