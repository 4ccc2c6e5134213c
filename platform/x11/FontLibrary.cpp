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
// error included.  Only fontconfig runs there, never Xlib or Xft.  The
// preparation only saves time: where no thread can be made, the first text
// loads the libraries itself.  The thread is detached and shares its result
// with the loop's thread through a block both own, so the program ends
// without waiting for a fontconfig that is slow or stuck.
//
// fontconfig does not check every allocation of its start-up: without the
// memory for its configuration it may go on to use what it never got.  So
// the configuration is loaded once, before any other fontconfig call, and
// a configuration that failed to load is a NoFontError.
#include "platform/x11/Internal.h"

#include <condition_variable>
#include <dlfcn.h>
#include <exception>
#include <malloc.h>
#include <memory>
#include <mutex>
#include <new>
#include <pthread.h>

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
    if (!f.FcInit()) {
        throw NoFontError("fontconfig cannot load its configuration (short of memory?), so no "
                          "text can be shown");
    }
    return f;
}

// What a preparation hands over; owned by its thread and the loop's.
struct Preparation {
    std::mutex mutex;
    std::condition_variable ready;
    bool done = false;
    FontLibrary library;
    std::exception_ptr error;
};

void prepare(const std::shared_ptr<Preparation>& preparation) {
    FontLibrary library;
    std::exception_ptr error;
    try {
        library = load();
    } catch (...) {
        error = std::current_exception();
    }
    const std::lock_guard lock(preparation->mutex);
    preparation->library = library;
    preparation->error = error;
    preparation->done = true;
    preparation->ready.notify_all();
}

// The preparation's thread; its argument is its share of the preparation.
void* run(void* argument) {
    const std::unique_ptr<std::shared_ptr<Preparation>> preparation(
        static_cast<std::shared_ptr<Preparation>*>(argument));
    prepare(*preparation);
    return nullptr;
}

constexpr std::size_t StackSize = std::size_t(2) << 20;

FontLibrary take(Preparation& preparation) {
    std::unique_lock lock(preparation.mutex);
    preparation.ready.wait(lock, [&] { return preparation.done; });
    if (preparation.error)
        std::rethrow_exception(preparation.error);
    return preparation.library;
}

// Both calls come from the loop's thread only.
struct Loading {
    std::shared_ptr<Preparation> early; // a preparation started and not yet taken
    bool asked = false;                 // a preparation was asked for, or the first text came
};

Loading& loading() {
    static Loading state;
    return state;
}

} // namespace

void prepareFontLibrary() {
    Loading& state = loading();
    if (state.asked)
        return;
    state.asked = true;
    // A second thread's first allocation would reserve a malloc arena of
    // its own, 64 MiB of address space; where there is no room for it,
    // every allocation becomes a mapping of its own and fontconfig soon
    // runs out of memory in the middle of its configuration.  The thread
    // shares the loop thread's arena instead.
    mallopt(M_ARENA_MAX, 1);
    try {
        auto preparation = std::make_shared<Preparation>();
        auto handed = std::make_unique<std::shared_ptr<Preparation>>(preparation);
        // fontconfig needs little stack: the default (often 8 MiB of
        // address space) could leave too little for the fonts under a
        // tight limit.
        pthread_attr_t attributes;
        if (pthread_attr_init(&attributes) != 0)
            return;
        pthread_attr_setstacksize(&attributes, StackSize);
        pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
        pthread_t thread;
        const int made = pthread_create(&thread, &attributes, run, handed.get());
        pthread_attr_destroy(&attributes);
        if (made != 0)
            return; // no thread to be had: the first text loads the libraries itself
        handed.release();
        state.early = std::move(preparation);
    } catch (const std::bad_alloc&) {
        // Nor the memory to hand the thread its share: the same.
    }
}

const FontLibrary& fontLibrary() {
    static const FontLibrary library = [] {
        Loading& state = loading();
        state.asked = true;
        const std::shared_ptr<Preparation> early = std::move(state.early);
        return early ? take(*early) : load();
    }();
    return library;
}

} // namespace platform::x11
