/*
 * Dialogs fake in which each call records its arguments and takes its answer from the front of a
 * queue. An empty queue gives "" for the open and folder dialogs and No for question boxes.
 */
#pragma once

#include "dialogs.h"

#include <deque>
#include <string>
#include <vector>

namespace ulvex::testing {

// Scripted answers; records what was shown.
class FakeDialogs final : public Dialogs {
public:
    struct Shown {
        std::string text;
        std::string caption;
        MessageButtons buttons;
        MessageIcon icon;
    };

    MessageAnswer messageBox(const std::string& text, const std::string& caption, MessageButtons buttons,
                             MessageIcon icon) override {
        messages.push_back({text, caption, buttons, icon});
        // An Ok-only box answers Ok without consuming a queued answer, so those stay for the
        // Yes/No boxes.
        if (buttons == MessageButtons::Ok) return MessageAnswer::Ok;
        if (answers.empty()) return MessageAnswer::No;
        const MessageAnswer answer = answers.front();
        answers.pop_front();
        return answer;
    }
    std::string showOpen(const OpenFileRequest& request) override {
        openRequests.push_back(request);
        // With nothing scripted, the open dialog reads as cancelled.
        if (openResults.empty()) return "";
        std::string result = openResults.front();
        openResults.pop_front();
        return result;
    }
    std::string pickFolder(const std::string& title, const std::string& startFolder) override {
        // Kept as title and start-folder pairs, in call order.
        folderRequests.push_back({title, startFolder});
        if (folderResults.empty()) return "";
        std::string result = folderResults.front();
        folderResults.pop_front();
        return result;
    }

    std::deque<MessageAnswer> answers;  // for Yes/No boxes; No when none is left
    std::deque<std::string> openResults;
    std::deque<std::string> folderResults;
    std::vector<Shown> messages;
    std::vector<OpenFileRequest> openRequests;
    std::vector<std::pair<std::string, std::string>> folderRequests;
};

}  // namespace ulvex::testing
