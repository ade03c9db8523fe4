#pragma once

#include "custom_registry.h"
#include "dialogs.h"

#include <string>
#include <vector>

namespace ulvex {

inline const std::string installTitle = "install";
inline const std::string productKeyWord = "UlvexConversion";
// The class identifier under which the context-menu handler is registered for each file type.
inline const std::string handlerClassId = "{8C4A1E52-3D7B-4F96-A0E8-5B2C9D17F364}";
inline const std::string recordKeyPath = "HKEY_LOCAL_MACHINE\\Software\\Company\\" + productKeyWord + "\\Settings";
inline const std::string productFileType = productKeyWord + ".File";
inline const std::string productFileDescription = productKeyWord + " file";
inline const std::vector<std::string> menuExtensions = {".mp3", ".mp2", ".mp1", ".mpg", ".wav"};
inline const std::string registeredMessage =
    "Right-click context menus have now been set.  Right click on any mpeg media (i.e mp3s) or wav file and "
    "select \"Convert to ....\".";

// What installContextMenus did: registered the types afresh, or found them registered already;
// problem names what kept the registration out of the store.
struct RegistrationOutcome {
    bool registered = false;
    std::string problem;
};

// Registers the "Pelmark" context-menu handler for the file types of the five extensions and keeps a
// record of them under the record key, so that a later uninstall removes exactly those.
class Modinstall {
public:
    explicit Modinstall(CustomRegistry& registry) : registry_(registry) {}

    RegistrationOutcome installContextMenus();
    void uninstallContextMenus();
    std::vector<std::string> readRegisteredTypes();
    std::vector<std::string> collectFileTypes();
    void registerContextMenus(const std::vector<std::string>& fileTypes);

private:
    bool registrationNeeded(const std::vector<std::string>& registered, const std::vector<std::string>& current);

    CustomRegistry& registry_;
};

}  // namespace ulvex
