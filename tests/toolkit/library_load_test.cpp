// The toolkit library loaded by path, as the game loads it: the game directory
// is the current directory at that moment, and stays so.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <brisel/brisel.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "hostsim/hostsim.h"

namespace {

namespace fs = std::filesystem;

// Builds a fresh temporary directory holding one font data file, probe.DAT, whose only entry is
// the given fixed width. Two directories made with different widths can then be told apart by the
// font loaded from them.
fs::path MakeGameDirectory(const char* fixedWidth) {
    std::string pattern = (fs::temp_directory_path() / "brisel-load-XXXXXX").string();
    // mkdtemp replaces the X's in place, so pattern must be a writable string and game is copied
    // from it only afterwards.
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    const fs::path game = pattern;
    fs::create_directories(game / "DATA" / "FONTS");
    std::ofstream(game / "DATA" / "FONTS" / "probe.DAT") << "[UNPROP]\n" << fixedWidth << "\n";
    return game;
}

TEST(LoadedToolkit, GameDirectoryIsTakenWhenTheLibraryLoads) {
    const fs::path previous = fs::current_path();
    const fs::path atLoad = MakeGameDirectory("7");
    const fs::path later = MakeGameDirectory("9");
    hostsim::NewHost();

    fs::current_path(atLoad);
    void* library = dlopen(BRISEL_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << dlerror();
    // Moved away before any font is loaded: a library that asked for the current directory on each
    // call would read 9 below, not 7.
    fs::current_path(later);

    using LoadFontFn = GUIFont* (*)(const char*);
    using UnloadFontFn = void (*)(GUIFont*);
    // dlsym knows only the mangled C++ names, and the casts must match the signatures encoded in
    // them.
    auto load = reinterpret_cast<LoadFontFn>(dlsym(library, "_Z8LoadFontPKc"));
    auto unload = reinterpret_cast<UnloadFontFn>(dlsym(library, "_Z10UnloadFontP7GUIFont"));
    ASSERT_NE(load, nullptr);
    ASSERT_NE(unload, nullptr);
    GUIFont* font = load("probe");
    EXPECT_EQ(font->metrics.fixedWidth, 7);
    unload(font);
    // Internals are not reachable by name.
    EXPECT_EQ(dlsym(library, "_Z17TakeGameDirectoryv"), nullptr);
    EXPECT_EQ(dlsym(library, "_Z14AddDrawCommandPK10DrawVertexiiPKviiii"), nullptr);

    dlclose(library);
    // Step out of the directory called later before it is deleted.
    fs::current_path(previous);
    fs::remove_all(atLoad);
    fs::remove_all(later);
}

}  // namespace
