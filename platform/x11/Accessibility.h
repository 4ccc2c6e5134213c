// The X11 backend's side of accessibility: it watches for an accessibility
// bus and, once one runs, loads the module that speaks to screen readers.
//
// An accessibility bus announces itself on the root window: the bus
// launcher sets AT_SPI_BUS to the bus's address when it starts and deletes
// it when it ends.  The backend reads it once its first windows are painted
// and is told of each change (PropertyNotify on the root), so a reader
// started after the program finds it as soon as the launcher runs.  (The
// session bus's org.a11y.Status IsEnabled would also say whether a reader
// asked, but watching it needs a D-Bus connection in every run.)  Until a
// bus is announced nothing of ATK, GLib or D-Bus is mapped.  Then the
// module (atk/Module.h, tumbalo-atk.so beside the executable or in the
// library folder of its installation) is loaded once and kept for the
// process's life; a module that cannot be loaded is said once on standard
// error, and the program goes on without it.  A bridge that cannot register
// (an announcement a dead launcher left) is tried again at the next one.  A
// bus that ends leaves the program as it is; a launcher started anew is
// atk-bridge's to find (it follows the launcher's name on the session bus).
//
// This class is the module's Host: it answers with the windows'
// descriptions, titles and places, and queues a reader's actions, which the
// loop hands to their windows one per turn (deliverAction()), as input.
#pragma once

#include "platform/x11/atk/Module.h"

#include <X11/Xlib.h>
#include <deque>
#include <utility>

namespace platform::x11 {

class X11Platform;
class X11Window;

class X11Accessibility final : public atk::Host {
public:
    // Starts the watch and reads the property once.
    explicit X11Accessibility(X11Platform& platform);
    ~X11Accessibility() override;

    // What the loop and the windows tell (Loop.cpp, Platform.cpp).
    void rootPropertyChanged(const XPropertyEvent& event);
    void windowAdded(::Window window);
    void windowRemoved(::Window window);
    void changed(::Window window, AccessibleChange change, std::size_t index);
    // Around the loop's poll(), while the module is loaded.
    void beforePoll(std::vector<pollfd>& fds, int& timeout);
    void afterPoll(const std::vector<pollfd>& fds);
    // Hands one queued action to its window; false when none waits.
    bool deliverAction();

    // atk::Host
    std::string applicationName() override;
    std::vector<atk::WindowKey> windows() override;
    AccessibleWindow describe(atk::WindowKey window) override;
    atk::WindowFacts facts(atk::WindowKey window) override;
    Rect screenRect(atk::WindowKey window) override;
    void act(atk::WindowKey window, std::size_t index) override;

private:
    void busAnnounced();
    X11Window* find(atk::WindowKey window) const;

    X11Platform& platform_;
    using Create = decltype(&tumbalo_atk_create);
    Create create_ = nullptr;       // the module's entry, once loaded
    atk::Module* module_ = nullptr; // its bridge, once registered
    bool loadFailed_ = false;       // the module cannot be loaded
    std::size_t pollFrom_ = 0;
    std::deque<std::pair<atk::WindowKey, std::size_t>> actions_;
};

} // namespace platform::x11
