/*
 * Builds the texts the batch shows the user by joining fixed wording around a path or an error;
 * these functions only format text and show nothing themselves.
 */
#include "batch_messages.h"

namespace ulvex {

std::string missingSourceMessage(const std::string& source) {
    return "This file " + source + " can't found ";
}

std::string overwriteQuestion(const std::string& target) {
    return "This file " + target + " exits. Do you want to overwrite it ??";
}

// The shown number is taken from shownNumber, which is given the whole error, and the error's
// description is appended unchanged.
std::string errorReport(const ConversionError& error) {
    return "Erro No" + std::to_string(shownNumber(error)) + "occured. Error Description " + error.description;
}

std::string targetIsListedSource(const std::string& target) {
    return "The output " + target + " is in the list as a source and is not overwritten.";
}

std::string targetWrittenByBatch(const std::string& target) {
    return "The output " + target + " was written earlier in this batch and is not overwritten.";
}

std::string targetAppeared(const std::string& target) {
    return "The output " + target + " appeared while it was being converted and is not overwritten.";
}

}  // namespace ulvex
