#pragma once

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

// The lines the preloaded ulvex_output_sync_trace writes, one call each, in the order made.
namespace ulvex::testing {

struct SyncTraceLine {
    std::string call;  // datasync, sync, link, rename, writeback; or what the test added itself
    std::string inode;
    size_t printed = 0;  // bytes on standard output by then
    std::string text;    // the path or the name; the file's bytes for writeback
};

inline std::vector<SyncTraceLine> readSyncTrace(const std::string& path) {
    std::vector<SyncTraceLine> lines;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) {
        std::istringstream fields(line);
        SyncTraceLine entry;
        fields >> entry.call >> entry.inode >> entry.printed;
        std::getline(fields >> std::ws, entry.text);
        lines.push_back(entry);
    }
    return lines;
}

// Where an output was named: its data synced (the same inode) before, its folder synced after;
// trace.end() for each that is missing.
struct NamedOutput {
    std::vector<SyncTraceLine>::const_iterator dataSynced, named, folderSynced;
};

inline NamedOutput findNamedOutput(const std::vector<SyncTraceLine>& trace, const std::string& target,
                                   const std::string& naming) {
    NamedOutput found{trace.end(), trace.end(), trace.end()};
    for (auto line = trace.begin(); line != trace.end(); ++line)
        if (line->call == naming && line->text == target) found.named = line;
    if (found.named == trace.end()) return found;
    for (auto line = trace.begin(); line != found.named; ++line)
        if ((line->call == "datasync" || line->call == "sync") && line->inode == found.named->inode)
            found.dataSynced = line;
    const std::string folder = target.substr(0, target.rfind('/'));
    for (auto line = found.named; line != trace.end(); ++line)
        if (line->call == "sync" && line->text == folder) {
            found.folderSynced = line;
            break;
        }
    return found;
}

}  // namespace ulvex::testing
