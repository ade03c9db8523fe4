#include "batch_messages.h"

namespace ulvex {

std::string missingSourceMessage(const std::string& source) {
    return "This file " + source + " can't found ";
}

std::string overwriteQuestion(const std::string& target) {
    return "This file " + target + " exits. Do you want to overwrite it ??";
}

std::string errorReport(int32_t number, const std::string& description) {
    return "Erro No" + std::to_string(number) + "occured. Error Description " + description;
}

}  // namespace ulvex
