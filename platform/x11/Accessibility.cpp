/*
 * Connects the X11 windows to a screen-reader bridge that is loaded at run time from a shared
 * module. The AT_SPI_BUS property on the root window triggers the loading, either found at
 * construction or reported by a later property event; until then nothing is passed on. Afterwards
 * window changes go out to the module, which asks back for facts and descriptions by window id.
 * Actions come the other way through a queue that act fills and deliverAction empties, one per
 * call. beforePoll and afterPoll belong on either side of the event loop's poll.
 */
#include "platform/x11/Accessibility.h"

#include "platform/x11/Internal.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <unistd.h>
#include <xcb/xcb.h>

namespace platform::x11 {

namespace {

constexpr const char* ModuleName = "tumbalo-atk.so";

// The folder of the running executable, with its closing slash.
std::string executableFolder() {
    char path[PATH_MAX];
    // readlink writes no terminating zero, so the string below is built from the returned length.
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0)
        return {};
    const std::string exe(path, std::size_t(length));
    // "/opt/app/bin/prog" gives "/opt/app/bin/".
    return exe.substr(0, exe.rfind('/') + 1);
}

// Beside the executable (the build tree), then where an installation puts
// it, relative to the executable's folder.
std::vector<std::string> moduleCandidates() {
    const std::string folder = executableFolder();
    std::vector<std::string> candidates{folder + ModuleName};
#ifdef TUMBALO_ATK_MODULE_FROM_BINDIR
    candidates.push_back(folder + TUMBALO_ATK_MODULE_FROM_BINDIR);
#endif
    return candidates;
}

} // namespace

X11Accessibility::X11Accessibility(X11Platform& platform) : platform_(platform) {
    ::Display* display = platform_.display();
    // Nobody else of this client listens on the root.
    XSelectInput(display, platform_.root(), PropertyChangeMask);
    xcb_connection_t* connection = platform_.xcb();
    // A length of 0 fetches no data: the reply's type alone tells whether the property exists.
    const auto cookie =
        xcb_get_property(connection, 0, xcb_window_t(platform_.root()),
                         xcb_atom_t(platform_.atoms().AT_SPI_BUS), XCB_ATOM_ANY, 0, 0);
    xcb_get_property_reply_t* reply = xcb_get_property_reply(connection, cookie, nullptr);
    const bool announced = reply != nullptr && reply->type != XCB_ATOM_NONE;
    std::free(reply);
    if (announced)
        busAnnounced();
}

X11Accessibility::~X11Accessibility() {
    // The library is never closed, so the module's destructor is still mapped here.
    delete module_;
}

void X11Accessibility::rootPropertyChanged(const XPropertyEvent& event) {
    // A deleted property is ignored, and a module already made stays.
    if (event.atom == platform_.atoms().AT_SPI_BUS && event.state == PropertyNewValue)
        busAnnounced();
}

// The module is loaded at the first announcement; a bridge that cannot
// register there (a bus gone without taking its announcement back) is
// tried again at the next one.  What cannot be loaded is not tried again.
void X11Accessibility::busAnnounced() {
    if (module_ != nullptr || loadFailed_)
        return;
    std::string failure;
    // With create_ known from an earlier announcement the list is empty, and the loop is skipped
    // straight to another attempt at creating.
    for (const std::string& path : create_ ? std::vector<std::string>{} : moduleCandidates()) {
        // Kept loaded: GLib's types cannot be unloaded.
        void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (library == nullptr) {
            failure += (failure.empty() ? "" : "; ") + std::string(dlerror());
            continue;
        }
        create_ = reinterpret_cast<Create>(dlsym(library, "tumbalo_atk_create"));
        // A library that loads without the entry point ends the search; later candidates are not
        // tried.
        if (create_ == nullptr)
            failure = path + " is no accessibility module of this program";
        break;
    }
    if (create_ != nullptr) {
        // Drops the load errors of candidates that came before the one that worked.
        failure.clear();
        // On null, create_ stays set and loadFailed_ false, which is what lets the next
        // announcement try again.
        module_ = create_(*this, atk::InterfaceVersion, failure);
        if (module_ != nullptr)
            return;
    } else {
        loadFailed_ = true;
    }
    std::fprintf(stderr,
                 "tumbalo: an accessibility bus is announced, but screen readers cannot be "
                 "served: %s\n",
                 failure.c_str());
}

void X11Accessibility::windowAdded(::Window window) {
    if (module_ != nullptr)
        module_->windowAdded(window);
}

void X11Accessibility::windowRemoved(::Window window) {
    // Waiting actions go with their window, so none can reach a later window that is given the
    // same id.
    std::erase_if(actions_, [window](const auto& action) { return action.first == window; });
    if (module_ != nullptr)
        module_->windowRemoved(window);
}

void X11Accessibility::changed(::Window window, AccessibleChange change, std::size_t index) {
    if (module_ != nullptr)
        module_->changed(window, change, index);
}

void X11Accessibility::beforePoll(std::vector<pollfd>& fds, int& timeout) {
    if (module_ == nullptr)
        return;
    module_->sync();
    pollFrom_ = fds.size();
    module_->prepare(fds, timeout);
}

void X11Accessibility::afterPoll(const std::vector<pollfd>& fds) {
    if (module_ != nullptr)
        module_->dispatch(fds);
}

bool X11Accessibility::deliverAction() {
    if (actions_.empty())
        return false;
    // Copied and popped before the call, as the client's handler may remove windows and so change
    // actions_ through windowRemoved.
    const auto [key, index] = actions_.front();
    actions_.pop_front();
    if (X11Window* window = find(key))
        window->accessibleAction(index);
    // True even when the window was gone: an action was taken off the queue.
    return true;
}

std::string X11Accessibility::applicationName() {
    return platform_.applicationTitle();
}

std::vector<atk::WindowKey> X11Accessibility::windows() {
    std::vector<atk::WindowKey> keys;
    for (const X11Window* window : platform_.windows())
        keys.push_back(window->id());
    return keys;
}

// Null for an id no longer in the platform's list; callers then answer with empty values or do
// nothing.
X11Window* X11Accessibility::find(atk::WindowKey key) const {
    for (X11Window* window : platform_.windows())
        if (window->id() == key)
            return window;
    return nullptr;
}

AccessibleWindow X11Accessibility::describe(atk::WindowKey key) {
    const X11Window* window = find(key);
    return window != nullptr ? window->describe() : AccessibleWindow{};
}

atk::WindowFacts X11Accessibility::facts(atk::WindowKey key) {
    atk::WindowFacts facts;
    if (const X11Window* window = find(key)) {
        facts.title = window->title();
        facts.shown = window->visible();
        facts.minimized = window->state() == WindowState::Minimized;
        facts.active = window->active();
        facts.modal = window->modal();
    }
    return facts;
}

Rect X11Accessibility::screenRect(atk::WindowKey key) {
    const X11Window* window = find(key);
    return window != nullptr ? window->screenRect() : Rect{};
}

void X11Accessibility::act(atk::WindowKey window, std::size_t index) {
    // Only queued, so that the client's handler does not run inside the module's call.
    actions_.emplace_back(window, index);
}

// --- the window's part --------------------------------------------------------

void X11Window::accessibleChanged(AccessibleChange change, std::size_t index) {
    if (X11Accessibility* accessibility = platform_.accessibility())
        accessibility->changed(window_, change, index);
}

AccessibleWindow X11Window::describe() const {
    return client_.describe();
}

void X11Window::accessibleAction(std::size_t index) {
    client_.accessibleAction(index);
}

Rect X11Window::screenRect() const {
    const Point origin = clientOrigin();
    // Right and bottom are exclusive: a 300 by 200 client area at (100, 50) gives {100, 50, 400,
    // 250}.
    return {origin.x, origin.y, origin.x + size_.width, origin.y + size_.height};
}

} // namespace platform::x11
