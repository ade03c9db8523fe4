/*
 * Loads a decoder shared library by path and binds its nine entry points. Each path is loaded at
 * most once: the bound table is cached in a mutex-guarded map and returned by reference on later
 * calls. A load or bind failure throws AudioError; a library whose binding failed is closed again.
 * A library that bound successfully is never closed.
 */
#include "pellux_library.h"

#include "audio_file.h"

#include <dlfcn.h>

#include <map>
#include <mutex>

namespace ulvex {

namespace {

template <typename Function>
void bind(void* library, const std::string& path, const char* name, Function& target) {
    // Clears any pending loader error, so the dlerror after dlsym reports only this lookup.
    dlerror();
    void* symbol = dlsym(library, name);
    // A symbol that resolves to null without a loader error also counts as missing.
    if (const char* reason = dlerror(); reason || !symbol)
        throw AudioError(kEntryPointMissingError, "The decoder library " + path + " has no entry point " + name + ": " +
                                                      (reason ? reason : "it is null"));
    target = reinterpret_cast<Function>(symbol);
}

}  // namespace

const PelluxMp3Decoder::EntryPoints& bindPelluxLibrary(const std::string& path) {
    // Entries are never erased and std::map nodes stay put when others are inserted, so the
    // returned references remain valid.
    static std::mutex mutex;
    static std::map<std::string, PelluxMp3Decoder::EntryPoints> bound;
    std::lock_guard lock(mutex);
    // A path already bound returns its cached table without calling dlopen again.
    if (const auto it = bound.find(path); it != bound.end()) return it->second;

    // RTLD_NOW resolves all of the library's symbols here, so a missing dependency fails now
    // rather than at a first call.
    void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        const char* reason = dlerror();
        throw AudioError(kLibraryNotLoadedError,
                         "The decoder library " + path + " cannot be loaded: " + (reason ? reason : "unknown reason"));
    }
    // Value-initialised, so every pointer is null until bound.
    PelluxMp3Decoder::EntryPoints entries{};
    try {
        bind(library, path, "NewDecoder", entries.NewDecoder);
        bind(library, path, "DelDecoder", entries.DelDecoder);
        bind(library, path, "Open", entries.Open);
        bind(library, path, "Close", entries.Close);
        bind(library, path, "Decode", entries.Decode);
        bind(library, path, "ScanPeaks", entries.ScanPeaks);
        bind(library, path, "GetPeakLevel", entries.GetPeakLevel);
        bind(library, path, "GetDone", entries.GetDone);
        bind(library, path, "Cancel", entries.Cancel);
    } catch (const AudioError&) {
        // Closes the library before rethrowing, so a partly bound library is not left loaded.
        dlclose(library);
        throw;
    }
    // The lock is still held, so no other thread can have inserted this path since the find.
    return bound.emplace(path, entries).first->second;
}

}  // namespace ulvex
