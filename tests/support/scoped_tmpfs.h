#pragma once

#include <sys/mount.h>
#include <sys/stat.h>

#include <string>

namespace ulvex::testing {

// A small tmpfs on a new folder, to fill a disk on purpose. Mounting needs root; mounted() says
// whether it worked (tests skip otherwise). It is unmounted when it goes, also when a test fails.
class ScopedTmpfs {
public:
    ScopedTmpfs(const std::string& folder, const std::string& size) : folder_(folder) {
        mkdir(folder_.c_str(), 0700);
        mounted_ = ::mount("tmpfs", folder_.c_str(), "tmpfs", 0, ("size=" + size).c_str()) == 0;
    }
    ~ScopedTmpfs() {
        if (mounted_) ::umount2(folder_.c_str(), MNT_DETACH);
    }
    ScopedTmpfs(const ScopedTmpfs&) = delete;
    ScopedTmpfs& operator=(const ScopedTmpfs&) = delete;

    bool mounted() const { return mounted_; }
    std::string file(const std::string& name) const { return folder_ + "/" + name; }

private:
    std::string folder_;
    bool mounted_ = false;
};

}  // namespace ulvex::testing
