/*
 * Turns the run's paths into a plan without converting anything. findSources expands each path
 * into Found entries, walking folders with -r and giving each file an output folder. planRun then
 * drops second sightings of the same file and sets each item's settings, direction and target. A
 * second pass checks every target against all the run's sources and targets. It marks each item to
 * convert, to leave as existing, or failed, so the run only needs to follow each item's step.
 */
#include "run_plan.h"

#include "command_line.h"
#include "output_path.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>
#include <system_error>

namespace ulvex::cli {

namespace stdfs = std::filesystem;

namespace {

// The same file whichever way it was named: links and "..", "." resolved as far as the path exists.
std::string identity(const std::string& path) {
    std::error_code error;
    // The part of the path that exists is resolved through links; the rest is normalised
    // lexically. On any error the path is kept as given, so two spellings of such a path compare
    // as different files.
    const stdfs::path resolved = stdfs::weakly_canonical(stdfs::absolute(path, error), error);
    return error ? path : resolved.string();
}

struct Found {
    std::string source;
    // A non-empty failure makes the entry a failed item; its source is then the path as given or
    // the folder that could not be read.
    std::string outputFolder;  // "" for the settings' own rule
    std::string failure;
};

// Files of a folder and its subfolders, in name order; the output folder mirrors the subfolder.
void walk(const stdfs::path& folder, const std::optional<std::string>& outputDir, std::vector<Found>& found) {
    std::error_code error;
    std::vector<stdfs::path> files;
    // Subfolders that deny permission are skipped instead of ending the walk; a folder that cannot
    // be opened at all gives one failed entry.
    stdfs::recursive_directory_iterator it(folder, stdfs::directory_options::skip_permission_denied, error);
    if (error) {
        found.push_back({folder.string(), "", error.message()});
        return;
    }
    for (const stdfs::recursive_directory_iterator end; it != end; it.increment(error)) {
        // An error later in the walk also gives one failed entry for the folder, and the files
        // collected so far are not added.
        if (error) {
            found.push_back({folder.string(), "", error.message()});
            return;
        }
        std::error_code ignored;
        // Only regular files with a convertible extension are kept; a file whose status cannot be
        // read counts as not regular.
        if (it->is_regular_file(ignored) && convertibleByExtension(it->path().string())) files.push_back(it->path());
    }
    // Directory iteration has no set order; sorting the full paths gives the name order and a
    // repeatable plan.
    std::sort(files.begin(), files.end());
    for (const stdfs::path& file : files) {
        std::string out;
        // With -o /out, walking /in, the file /in/a/b.mp3 gets /out/a. A file directly in /in gets
        // /out/., normalised to /out/ and trimmed to /out below.
        if (outputDir)
            out = (stdfs::path(*outputDir) / file.parent_path().lexically_relative(folder)).lexically_normal();
        // lexically_normal leaves "dir/." as "dir/": the output path rule adds the separator itself.
        while (out.size() > 1 && out.back() == '/') out.pop_back();
        found.push_back({file.string(), out, ""});
    }
}

// Relative paths are taken against the working folder, as the window takes its command line: the
// output rules need a source's folder.
std::string absolute(const std::string& path) {
    std::error_code error;
    const stdfs::path made = stdfs::absolute(path, error);
    // Falls back to the path as given when the working folder cannot be read.
    return error ? path : made.lexically_normal().string();
}

std::vector<Found> findSources(const RunOptions& givenOptions) {
    RunOptions options = givenOptions;
    if (options.outputDir) options.outputDir = absolute(*options.outputDir);
    std::vector<Found> found;
    for (const std::string& given : options.paths) {
        const std::string path = absolute(given);
        std::error_code error;
        const stdfs::file_status status = stdfs::status(path, error);
        if (error || !stdfs::exists(status)) {
            // Any status error is reported as a missing file, not only a path that does not exist.
            found.push_back({path, "", std::strerror(ENOENT)});
        } else if (stdfs::is_directory(status)) {
            if (options.recursive)
                walk(path, options.outputDir, found);
            else
                found.push_back({path, "", "is a folder (-r takes the files in it)"});
        } else {
            // A file named directly goes to -o itself, or "" when the settings' own rule picks the
            // folder.
            found.push_back({path, options.outputDir.value_or(""), ""});
        }
    }
    return found;
}

}  // namespace

std::vector<PlannedItem> planRun(const RunOptions& options) {
    std::vector<PlannedItem> items;
    std::set<std::string> sources;
    for (const Found& f : findSources(options)) {
        PlannedItem item;
        item.source = f.source;
        item.settings = options.settings;
        // Failed entries skip the duplicate check, so a missing path given twice is reported
        // twice.
        if (!f.failure.empty()) {
            item.step = PlannedItem::Step::failed;
            item.reason = f.failure;
            items.push_back(item);
            continue;
        }
        // A file named twice (directly and through its folder, say) is converted once.
        if (!sources.insert(identity(f.source)).second) continue;
        // Only walked or -o items override the folder rule; the others keep the run's settings as
        // they are.
        if (!f.outputFolder.empty()) {
            item.settings.mainDecodeInSameFolder = false;
            item.settings.mainDecodePath = f.outputFolder;
        }
        item.toMp3 = isWavItem(f.source);
        // Walked files already passed this check, so only files named directly can fail here, and
        // they keep an empty target.
        if (!convertibleByExtension(f.source)) {
            item.step = PlannedItem::Step::failed;
            item.reason = "the extension does not say it is WAV or MPEG audio (.wav .mp1 .mp2 .mp3 .mpg)";
            items.push_back(item);
            continue;
        }
        item.target = outputPath(f.source, item.settings, item.toMp3 ? ".mp3" : ".wav");
        items.push_back(item);
    }

    // Targets are counted by resolved identity; failed items have an empty target and are not
    // counted.
    std::map<std::string, int> writers;
    for (const PlannedItem& item : items)
        if (!item.target.empty()) ++writers[identity(item.target)];
    for (PlannedItem& item : items) {
        if (item.step == PlannedItem::Step::failed) continue;
        const std::string target = identity(item.target);
        std::error_code error;
        const stdfs::file_status status = stdfs::status(item.target, error);
        const auto fail = [&](std::string reason) {
            item.step = PlannedItem::Step::failed;
            item.reason = std::move(reason);
        };
        // The checks run in this order, and the first one that holds decides. A source with an
        // unconvertible extension still counts as a source of the run, because it was recorded
        // above before its extension was checked. When two items share a target, both fail. An
        // existing target is only replaced with -f, and replaces records that for the report and
        // the final naming.
        if (sources.count(target))
            fail("the target is a source of this run");
        else if (writers[target] > 1)
            fail("another source of this run has the same target");
        else if (stdfs::is_directory(status))
            fail("the target is a folder");
        else if (stdfs::exists(status) && !options.overwrite)
            item.step = PlannedItem::Step::exists;
        else
            item.replaces = stdfs::exists(status);
    }
    return items;
}

}  // namespace ulvex::cli
