// The font libraries, loaded on the first text.
//
// Xft (with fontconfig and FreeType beneath it) is opened with dlopen the
// first time a text is measured or drawn, so that a program that shows no
// text yet (the die at start-up) neither links nor maps them.  Every
// function the backend calls is looked up once; a library that cannot be
// loaded is a NoFontError, as no font at all is.
//
// Most of a first text's time is fontconfig reading its configuration and
// caches.  When the program hints that text comes soon (prepareText()),
// the libraries are loaded and fontconfig initialised on a thread of its
// own; the first text waits for that thread and takes its result, its
// error included.  Only fontconfig runs there, never Xlib or Xft.
#include "platform/x11/Internal.h"

#include <dlfcn.h>
#include <future>

namespace platform::x11 {

namespace {

template <class F> void find(void* library, const char* name, F& slot) {
    void* symbol = dlsym(library, name);
    if (!symbol)
        throw NoFontError(std::string("the font library libXft.so.2 lacks ") + name);
    slot = reinterpret_cast<F>(symbol);
}

FontLibrary load() {
    // Kept for the process's life: fonts stay open until the end.
    void* xft = dlopen("libXft.so.2", RTLD_NOW | RTLD_LOCAL);
    if (!xft)
        throw NoFontError(std::string("cannot load the font library: ") + dlerror());
    FontLibrary f;
#define TUMBALO_FIND(name) find(xft, #name, f.name);
    TUMBALO_FONT_FUNCTIONS(TUMBALO_FIND)
#undef TUMBALO_FIND
    return f;
}

// Both calls come from the loop's thread only.
struct Loading {
    std::future<FontLibrary> early; // valid while a preparation runs or waits to be taken
    bool taken = false;             // fontLibrary() has its result
};

Loading& loading() {
    static Loading state;
    return state;
}

} // namespace

void prepareFontLibrary() {
    Loading& state = loading();
    if (state.taken || state.early.valid())
        return;
    state.early = std::async(std::launch::async, [] {
        FontLibrary f = load();
        f.FcInit(); // what it cannot read, the first match reports
        return f;
    });
}

const FontLibrary& fontLibrary() {
    static const FontLibrary library = [] {
        Loading& state = loading();
        state.taken = true;
        return state.early.valid() ? state.early.get() : load();
    }();
    return library;
}

} // namespace platform::x11
