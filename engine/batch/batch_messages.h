#pragma once

#include "conversion_error.h"

#include <string>

namespace ulvex {

// The texts the batch shows the user, exactly as the converter has always worded them.
std::string missingSourceMessage(const std::string& source);
std::string overwriteQuestion(const std::string& target);
// The report of a failed item; its number tells the sources apart.
std::string errorReport(const ConversionError& error);

// An item whose output would replace a file the batch still needs or has just made: reported as
// kFileAlreadyExistsError, with no question.
std::string targetIsListedSource(const std::string& target);
std::string targetWrittenByBatch(const std::string& target);
// A file that took the output's name while the item was being converted.
std::string targetAppeared(const std::string& target);

}  // namespace ulvex
