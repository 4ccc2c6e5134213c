// The font libraries, loaded on the first text.
//
// Xft (with fontconfig and FreeType beneath it) is opened with dlopen the
// first time a text is measured or drawn, so that a program that shows no
// text yet (the die at start-up) neither links nor maps them.  Every
// function the backend calls is looked up once; a library that cannot be
// loaded is a NoFontError, as no font at all is.
#include "platform/x11/Internal.h"

#include <dlfcn.h>

namespace platform::x11 {

namespace {

template <class F> void find(void* library, const char* name, F& slot) {
    void* symbol = dlsym(library, name);
    if (!symbol)
        throw NoFontError(std::string("the font library libXft.so.2 lacks ") + name);
    slot = reinterpret_cast<F>(symbol);
}

} // namespace

const FontLibrary& fontLibrary() {
    static const FontLibrary library = [] {
        // Kept for the process's life: fonts stay open until the end.
        void* xft = dlopen("libXft.so.2", RTLD_NOW | RTLD_LOCAL);
        if (!xft)
            throw NoFontError(std::string("cannot load the font library: ") + dlerror());
        FontLibrary f;
#define TUMBALO_FIND(name) find(xft, #name, f.name);
        TUMBALO_FONT_FUNCTIONS(TUMBALO_FIND)
#undef TUMBALO_FIND
        return f;
    }();
    return library;
}

} // namespace platform::x11
