#include "menu_entry_texts.h"

#include "quoting.h"

namespace ulvex {

namespace {

const std::string tooltip = "Convert the selected files between MP3 and WAV with Ulvex Converter";

// The Exec line shared by the desktop-entry formats: the program as one argument, then the files.
std::string execLine(const std::string& program) {
    return "Exec=" + keyFileValue(percentsDoubled(execArgument(program)) + " %F") + "\n";
}

}  // namespace

std::string kdeServiceMenuText(const std::string& program, const std::string& icon) {
    return "# " + menuEntryMarker + "\n" +
           "[Desktop Entry]\n"
           "Type=Service\n"
           "X-KDE-ServiceTypes=KonqPopupMenu/Plugin\n"
           "MimeType=audio/mpeg;audio/mp2;audio/x-wav;video/mpeg;\n"
           "Actions=ulvexConvert;\n"
           "X-KDE-Priority=TopLevel\n"
           "\n"
           "[Desktop Action ulvexConvert]\n"
           "Name=" +
           menuEntryName + "\n" + "Icon=" + keyFileValue(icon) + "\n" + execLine(program);
}

std::string nemoActionText(const std::string& program, const std::string& icon) {
    // Nemo puts the paths in place of %F unquoted; EscapeSpaces keeps each one a single argument.
    return "# " + menuEntryMarker + "\n" +
           "[Nemo Action]\n"
           "Name=" +
           menuEntryName + "\n" + "Comment=" + tooltip + "\n" + "Icon-Name=" + keyFileValue(icon) + "\n" +
           execLine(program) +
           "Selection=notnone\n"
           "Extensions=mp3;mp2;mp1;mpg;wav;\n"
           "EscapeSpaces=true\n";
}

std::string fileManagerScriptText(const std::string& program) {
    return "#!/bin/sh\n"
           "# " +
           menuEntryMarker + "\n" +
           "# The file manager passes the selected names relative to the folder it shows, which is\n"
           "# the working folder here: make each one absolute, then start the converter once.\n"
           "for name do\n"
           "    shift\n"
           "    case $name in\n"
           "        /*) set -- \"$@\" \"$name\" ;;\n"
           "        *) set -- \"$@\" \"$PWD/$name\" ;;\n"
           "    esac\n"
           "done\n"
           "exec " +
           shellQuoted(program) + " \"$@\"\n";
}

std::string pcmanfmActionText(const std::string& program, const std::string& icon) {
    // Every selected file must match one MIME condition, so a mixed MP3 and WAV selection needs audio/*.
    return "# " + menuEntryMarker + "\n" +
           "[Desktop Entry]\n"
           "Type=Action\n"
           "Name=" +
           menuEntryName + "\n" + "Tooltip=" + tooltip + "\n" + "Icon=" + keyFileValue(icon) + "\n" +
           "Profiles=convert;\n"
           "\n"
           "[X-Action-Profile convert]\n"
           "Name=" +
           menuEntryName + "\n" +
           "MimeTypes=audio/*;video/mpeg;\n"
           "SelectionCount=>0\n" +
           execLine(program);
}

std::string thunarActionXml(const std::string& program, const std::string& icon) {
    // Thunar runs the command through /bin/sh -c after replacing %F by the quoted paths.
    const std::string command = percentsDoubled(shellQuoted(program)) + " %F";
    // Thunar compares the patterns with letter case: both cases are listed.
    const std::string patterns = "*.mp3;*.MP3;*.mp2;*.MP2;*.mp1;*.MP1;*.mpg;*.MPG;*.wav;*.WAV";
    return "<action>\n"
           "\t<!-- " +
           menuEntryMarker + " -->\n" + "\t<icon>" + xmlEscaped(icon) + "</icon>\n" + "\t<name>" +
           xmlEscaped(menuEntryName) + "</name>\n" + "\t<unique-id>" + thunarActionId + "</unique-id>\n" +
           "\t<command>" + xmlEscaped(command) + "</command>\n" + "\t<description>" + xmlEscaped(tooltip) +
           "</description>\n" + "\t<patterns>" + xmlEscaped(patterns) + "</patterns>\n" +
           "\t<audio-files/>\n"
           "\t<video-files/>\n"
           "\t<other-files/>\n"
           "</action>\n";
}

std::string mimePackageText() {
    // shared-mime-info knows .mp1 as nothing; MPEG layer I audio is audio/mpeg like .mp3.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<!-- " +
           menuEntryMarker + " -->\n" +
           "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
           "  <mime-type type=\"audio/mpeg\">\n"
           "    <glob pattern=\"*.mp1\"/>\n"
           "  </mime-type>\n"
           "</mime-info>\n";
}

}  // namespace ulvex
