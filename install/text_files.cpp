/*
 * Reads whole files and replaces files atomically. A uniquely named temporary is written beside
 * the target, given its mode, and renamed over the target. Failures come back as a FileWrite
 * carrying a message rather than as an exception.
 */
#include "text_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

namespace ulvex {

std::optional<std::string> readTextFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    // Only a bad stream counts as a read error, so an empty file yields an empty string.
    if (in.bad()) return std::nullopt;
    return text.str();
}

FileWrite writeTextFileReplacing(const std::string& path, const std::string& text, unsigned mode) {
    const auto failed = [&path](const std::string& reason) {
        return FileWrite{"Could not write " + path + ": " + reason};
    };
    std::error_code error;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), error);
    if (error) return failed(error.message());
    std::string temporary = path + ".XXXXXX";
    // mkstemp rewrites the XXXXXX in place and creates the file exclusively, which is why it needs
    // the writable data() buffer.
    const int fd = mkstemp(temporary.data());
    if (fd < 0) return failed(std::strerror(errno));
    size_t written = 0;
    while (written < text.size()) {
        const ssize_t n = ::write(fd, text.data() + written, text.size() - written);
        // A write interrupted by a signal is retried. A zero or negative result ends the loop and
        // leaves written short of the size.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        written += static_cast<size_t>(n);
    }
    // errno is kept here because fchmod and close can overwrite it.
    const int saved = errno;
    const bool complete = written == text.size() && fchmod(fd, static_cast<mode_t>(mode)) == 0;
    if (::close(fd) != 0 || !complete || std::rename(temporary.c_str(), path.c_str()) != 0) {
        // When the write and fchmod succeeded, the reason is errno from close or rename; otherwise
        // it is the value saved after the write loop.
        const std::string reason = std::strerror(complete ? errno : saved);
        ::unlink(temporary.c_str());
        return failed(reason);
    }
    return {};
}

}  // namespace ulvex
