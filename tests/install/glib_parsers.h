/*
 * Binds eight GLib functions by name through dlopen and dlsym at construction, throwing if the
 * library or any symbol is missing. Each public wrapper converts between std::string and
 * GLib-allocated memory, releasing every GLib result with the matching GLib free function. The
 * object owns the library handle and closes it when destroyed.
 */
#pragma once

#include <dlfcn.h>

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace ulvex::testing {

// GLib's own key-file reader and shell-style command-line splitter and quoter, the very code Nemo,
// Thunar and PCManFM-Qt read their entries with. Loaded from the system's libglib-2.0 at run time,
// so the tests need no GLib headers.
class GLibParsers {
public:
    // RTLD_NOW resolves symbols at load, so a broken library fails here. RTLD_LOCAL keeps its
    // symbols out of the global lookup.
    GLibParsers() : library_(dlopen("libglib-2.0.so.0", RTLD_NOW | RTLD_LOCAL)) {
        if (library_ == nullptr) throw std::runtime_error("libglib-2.0.so.0 cannot be loaded");
        bind(keyFileNew_, "g_key_file_new");
        bind(keyFileLoad_, "g_key_file_load_from_file");
        bind(keyFileGetString_, "g_key_file_get_string");
        bind(keyFileFree_, "g_key_file_free");
        bind(shellParseArgv_, "g_shell_parse_argv");
        bind(shellQuote_, "g_shell_quote");
        bind(strfreev_, "g_strfreev");
        bind(free_, "g_free");
    }
    ~GLibParsers() { dlclose(library_); }
    // A copy would dlclose the same handle twice.
    GLibParsers(const GLibParsers&) = delete;
    GLibParsers& operator=(const GLibParsers&) = delete;

    // A string value as g_key_file_get_string gives it (escapes resolved); nullopt when missing.
    std::optional<std::string> keyFileString(const std::string& path, const std::string& group,
                                             const std::string& key) const {
        // The key file is freed whether loading succeeds or not. The flags are 0 and no error is
        // collected, so failure shows only as nullopt.
        void* keyFile = keyFileNew_();
        std::optional<std::string> value;
        if (keyFileLoad_(keyFile, path.c_str(), 0, nullptr)) {
            if (char* text = keyFileGetString_(keyFile, group.c_str(), key.c_str(), nullptr)) {
                value = text;
                // The value is copied into the std::string before the GLib buffer is released.
                free_(text);
            }
        }
        keyFileFree_(keyFile);
        return value;
    }
    std::optional<std::vector<std::string>> shellParseArgv(const std::string& commandLine) const {
        int argc = 0;
        char** argv = nullptr;
        // nullopt whenever GLib reports that the text cannot be split.
        if (!shellParseArgv_(commandLine.c_str(), &argc, &argv, nullptr)) return std::nullopt;
        // The argc strings are copied before g_strfreev frees both the vector and its strings.
        std::vector<std::string> arguments(argv, argv + argc);
        strfreev_(argv);
        return arguments;
    }
    std::string shellQuote(const std::string& text) const {
        char* quoted = shellQuote_(text.c_str());
        std::string result = quoted;
        free_(quoted);
        return result;
    }

private:
    // The target pointer's type is deduced from the member passed in, so one template serves all
    // eight signatures.
    template <typename Function>
    void bind(Function*& function, const char* name) {
        function = reinterpret_cast<Function*>(dlsym(library_, name));
        if (function == nullptr) throw std::runtime_error(std::string("GLib lacks ") + name);
    }

    void* library_;
    // GLib's types appear here as void* for GKeyFile and GError** and as int for gboolean and
    // flags, which lets the signatures match without GLib headers.
    void* (*keyFileNew_)() = nullptr;
    int (*keyFileLoad_)(void*, const char*, int, void**) = nullptr;
    char* (*keyFileGetString_)(void*, const char*, const char*, void**) = nullptr;
    void (*keyFileFree_)(void*) = nullptr;
    int (*shellParseArgv_)(const char*, int*, char***, void**) = nullptr;
    char* (*shellQuote_)(const char*) = nullptr;
    void (*strfreev_)(char**) = nullptr;
    void (*free_)(void*) = nullptr;
};

}  // namespace ulvex::testing
