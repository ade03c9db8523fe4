#pragma once

#include "dialogs.h"

class QWidget;

namespace ulvex {

// Qt message boxes, file dialog and folder chooser, parented to the given window when there is one.
class QtDialogs final : public Dialogs {
public:
    explicit QtDialogs(QWidget* owner = nullptr) : owner_(owner) {}
    void setOwner(QWidget* owner) { owner_ = owner; }

    MessageAnswer messageBox(const std::string& text, const std::string& caption, MessageButtons buttons,
                             MessageIcon icon) override;
    std::string showOpen(const OpenFileRequest& request) override;
    std::string pickFolder(const std::string& title, const std::string& startFolder) override;

private:
    QWidget* owner_;
};

}  // namespace ulvex
