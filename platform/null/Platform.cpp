/*
 * Simulates a window system in memory, on a clock in milliseconds that the code itself moves.
 * Synthetic input and window changes become events in one queue, and dispatchOne performs one
 * piece of work per call: a queued event, else a due action, else a paint, else a due timer.
 * handleEvent, runUntilIdle and advance repeat that call and differ in what they do once nothing
 * is ready. Window events carry an id that is looked up on delivery, so an event for a destroyed
 * window is dropped. Clients may queue more work or destroy windows from inside a callback.
 */
#include "platform/null/Surface.h"

#include <algorithm>
#include <cassert>
#include <stdexcept>

namespace platform::null {

namespace {

// A loop that keeps asking with nothing queued, no timer and nothing
// scheduled would wait for ever on a real system; in a test that is a hang,
// so it becomes an error instead.
constexpr int IdleLimit = 1000;

// Puts the integer clock on the timer queue's scale, with 0 at its epoch; nextTime converts back
// the same way.
TimerQueue::Time timeAt(std::int64_t milliseconds) {
    return TimerQueue::Time{} + std::chrono::milliseconds(milliseconds);
}

} // namespace

NullPlatform::NullPlatform() = default;

NullPlatform::~NullPlatform() {
    assert(windows_.empty() && "windows outlive their platform");
    // Images may outlive the platform. Clearing their back pointer keeps ~NullImage from touching
    // a dead list and makes owner() return null, which drawImage rejects.
    for (NullImage* image : images_)
        image->platform_ = nullptr;
}

NullImage::NullImage(NullPlatform& platform, const ImageView& pixels, std::optional<Colour> key)
    : platform_(&platform), size_{std::max(0, pixels.width), std::max(0, pixels.height)},
      key_(key ? std::optional<Colour>(*key & 0xFFFFFFu) : std::nullopt) {
    // The pixels are copied as width times height values with no gap between rows. A null pointer
    // gives an empty image whatever size was asked for.
    if (pixels.pixels != nullptr)
        pixels_.assign(pixels.pixels,
                       pixels.pixels + std::size_t(size_.width) * std::size_t(size_.height));
    else
        size_ = {};
    // The platform keeps a bare pointer, which the image's destructor removes. imagesMade_ is not
    // lowered there, so it counts creations and not live images.
    platform.images_.push_back(this);
    ++platform.imagesMade_;
}

NullImage::~NullImage() {
    if (platform_ != nullptr)
        std::erase(platform_->images_, this);
}

const Platform* NullImage::owner() const {
    return platform_;
}

std::unique_ptr<Image> NullPlatform::createImage(const ImageView& pixels,
                                                 std::optional<Colour> key) {
    return std::make_unique<NullImage>(*this, pixels, key);
}

// Only the title is kept; the picture is ignored.
void NullPlatform::setApplication(std::string_view title, const ImageView&) {
    appTitle_ = title;
}

std::unique_ptr<Window> NullPlatform::createWindow(const WindowOptions& options,
                                                   WindowClient& client) {
    // Ids are handed out in rising order and not reused, so an event still queued for a destroyed
    // window cannot reach a later one.
    return std::make_unique<NullWindow>(*this, nextWindowId_++, options, client);
}

NullWindow& NullPlatform::window(const Window* window) const {
    // Only addresses are compared, so the argument is not dereferenced before it is known to be
    // live. Null is not in the list and throws too.
    const auto it = std::find(windows_.begin(), windows_.end(), window);
    if (it == windows_.end())
        throw std::logic_error("not a live window of this platform");
    return **it;
}

NullWindow* NullPlatform::find(int id) const {
    for (NullWindow* window : windows_)
        if (window->id_ == id)
            return window;
    return nullptr;
}

// Runs from the window's destructor. active_ is cleared directly, without setActive, since there
// is no client left to tell. Clearing moving_ also ends a nested loop in beginMove.
void NullPlatform::forget(NullWindow& window) {
    std::erase(windows_, &window);
    std::erase(stacking_, &window);
    if (active_ == &window)
        active_ = nullptr;
    if (capture_ == &window)
        capture_ = nullptr;
    if (moving_ == &window)
        moving_ = nullptr;
}

// active_ changes at once but the clients hear of it later, through the queue, the loser before
// the winner. Null leaves no window active.
void NullPlatform::setActive(NullWindow* window) {
    if (window == active_)
        return;
    if (active_ != nullptr)
        queue({.kind = Kind::Activated, .window = active_->id_, .flag = false});
    active_ = window;
    if (active_ != nullptr)
        queue({.kind = Kind::Activated, .window = active_->id_, .flag = true});
}

// --- the loop ---------------------------------------------------------------

bool NullPlatform::handleEvent() {
    for (;;) {
        // The quit request is used up here: one call returns false and the next one runs normally
        // again.
        if (quit_) {
            quit_ = false;
            idleCalls_ = 0;
            return false;
        }
        if (dispatchOne()) {
            idleCalls_ = 0;
            return true;
        }
        const std::optional<std::int64_t> next = nextTime();
        if (!next) {
            // Counts calls in a row that found nothing; any dispatched work resets the count. The
            // 1001st such call throws.
            if (++idleCalls_ > IdleLimit)
                throw std::logic_error("null platform: the loop waits with nothing to wait for");
            return true;
        }
        // Nothing is ready, so the clock jumps to the next due time and the loop tries again. The
        // max keeps an overdue time from turning the clock back.
        now_ = std::max(now_, *next);
    }
}

// Runs what is ready now, including work that callbacks add, without moving the clock. quit_ stays
// set for handleEvent to consume.
bool NullPlatform::runUntilIdle() {
    while (!quit_ && dispatchOne()) {
    }
    return !quit_;
}

bool NullPlatform::advance(std::int64_t milliseconds) {
    const std::int64_t target = now_ + milliseconds;
    for (;;) {
        if (quit_)
            return false;
        if (dispatchOne())
            continue;
        // The clock stops at each due time on the way, so a callback sees its own time and not the
        // target. From 100, advance(50) with actions at 120 and 151 runs the first at 120, ends at
        // 150 and leaves the second waiting.
        const std::optional<std::int64_t> next = nextTime();
        if (next && *next <= target) {
            now_ = std::max(now_, *next);
            continue;
        }
        now_ = target;
        return true;
    }
}

// The earliest timer or scheduled action, possibly already past, or nothing. Queued input and
// dirty windows are not considered, so callers ask only after dispatchOne has returned false.
std::optional<std::int64_t> NullPlatform::nextTime() const {
    std::optional<std::int64_t> next;
    if (const std::optional<TimerQueue::Time> due = timers_.nextDue())
        next = std::chrono::duration_cast<std::chrono::milliseconds>(*due - TimerQueue::Time{})
                   .count();
    for (const Scheduled& scheduled : scheduled_)
        next = next ? std::min(*next, scheduled.time) : scheduled.time;
    return next;
}

bool NullPlatform::dispatchOne() {
    if (!input_.empty()) {
        // Copied and removed before delivery, because a client may start a nested move loop that
        // takes further events from this queue.
        const Event event = input_.front();
        input_.pop_front();
        deliver(event);
        return true;
    }
    // The earliest time wins and order breaks ties: actions added for 20, 10 and 10 run as second,
    // third, first.
    const auto action = std::min_element(
        scheduled_.begin(), scheduled_.end(), [](const Scheduled& a, const Scheduled& b) {
            return a.time != b.time ? a.time < b.time : a.order < b.order;
        });
    if (action != scheduled_.end() && action->time <= now_) {
        // Taken out of the list before it runs: the action may call at(), which can invalidate the
        // iterator, and a nested loop must not find it again.
        const std::function<void()> run = std::move(action->action);
        scheduled_.erase(action);
        run();
        return true;
    }
    // One paint per call. Returning straight after it also means the loop does not go on over
    // windows_ once the client has had a chance to change it.
    for (NullWindow* window : windows_) {
        if (window->visible_ && window->state_ != WindowState::Minimized && window->dirty_) {
            window->paintNow();
            return true;
        }
    }
    if (TimerClient* due = timers_.takeDue(timeAt(now_))) {
        due->tick();
        return true;
    }
    return false;
}

void NullPlatform::deliver(const Event& event) {
    switch (event.kind) {
    case Kind::Move:
    case Kind::Down:
    case Kind::Up:
    case Kind::Wheel:
        deliverMouse(event);
        return;
    case Kind::KeyDown:
    case Kind::KeyUp:
        // Keys carry no window. They go to whichever is active at delivery, not when they were
        // queued, and are dropped if it cannot take input.
        if (active_ == nullptr || !active_->visible_ || !active_->enabled_ ||
            active_->state_ == WindowState::Minimized)
            return;
        if (event.kind == Kind::KeyUp) {
            active_->client_.keyUp(event.key, event.modifiers);
            return;
        }
        {
            // The key, then its character to the same window if the key was
            // not used up and the window still lives.
            const int id = active_->id_;
            const bool usedUp = active_->client_.keyDown(event.key, event.modifiers);
            NullWindow* window = find(id);
            if (usedUp || event.character == 0 || window == nullptr)
                return;
            // Alt together with Control does not count as a system character, since that pair is
            // how AltGr appears on Windows.
            const bool system = (event.modifiers & Alt) != 0 && (event.modifiers & Control) == 0;
            window->client_.typed(event.character, system);
        }
        return;
    default:
        break;
    }
    NullWindow* window = find(event.window);
    if (window == nullptr)
        return;
    // The values are those stored when the event was queued. After two quick setPosition calls the
    // client first hears the older position, though the window already stands at the newer one.
    switch (event.kind) {
    case Kind::Close:
        window->client_.closeRequested();
        return;
    case Kind::Activated:
        window->client_.activated(event.flag);
        return;
    case Kind::State:
        window->client_.stateChanged(event.state);
        return;
    case Kind::Moved:
        window->client_.moved(event.at);
        return;
    case Kind::Resized:
        window->client_.resized(event.size);
        return;
    case Kind::Density:
        window->client_.densityChanged(event.pixelsPerInch);
        return;
    case Kind::AccessibleAction:
        window->client_.accessibleAction(event.element);
        return;
    default:
        return;
    }
}

void NullPlatform::deliverMouse(const Event& event) {
    NullWindow* window = find(event.window);
    if (window == nullptr)
        return;
    // Event points are relative to the window they name. Screen coordinates let them be measured
    // against a moving or capturing window instead.
    const Point origin = window->clientOrigin();
    const Point screen{origin.x + event.at.x, origin.y + event.at.y};
    if (moving_ != nullptr) {
        // The window system holds the pointer while it moves a window.
        if (event.kind == Kind::Move) {
            // Moves by the distance since the last grab point. An undecorated window at (100,50)
            // grabbed at (10,10) has its grab at (110,60); a move to (15,13) is screen (115,63),
            // so the window goes to (105,53). The client is told directly, not through the queue.
            moving_->position_.x += screen.x - moveGrab_.x;
            moving_->position_.y += screen.y - moveGrab_.y;
            moveGrab_ = screen;
            moving_->client_.moved(moving_->position_);
            return;
        }
        // Until the left button is released, other mouse events are swallowed.
        if (event.kind != Kind::Up || event.button != Button::Left)
            return;
        NullWindow* moved = moving_;
        moving_ = nullptr;
        if (!moveReleaseReaches_)
            return;
        // The release, in the moved window's pixels, as it now stands.
        const Point movedOrigin = moved->clientOrigin();
        moved->client_.mouseUp(event.button, {screen.x - movedOrigin.x, screen.y - movedOrigin.y},
                               event.modifiers);
        return;
    }
    NullWindow* target = window;
    Point at = event.at;
    if (capture_ != nullptr) {
        target = capture_;
        const Point targetOrigin = target->clientOrigin();
        // A capturing window gets the event wherever the pointer is, so the point may lie outside
        // it. With origins (100,100) and (300,100), a point (5,5) becomes (-195,5).
        at = {screen.x - targetOrigin.x, screen.y - targetOrigin.y};
    } else if (!window->visible_ || window->state_ == WindowState::Minimized ||
               !window->holds(at)) {
        // Only the named window is tested; no window beneath it is tried, and the miss is just
        // counted.
        ++fellThrough_;
        return;
    }
    if (!target->enabled_) {
        if (event.kind == Kind::Down)
            target->client_.pressedWhileDisabled();
        return;
    }
    WindowClient& client = target->client_;
    switch (event.kind) {
    case Kind::Move:
        client.mouseMove(at, event.modifiers);
        return;
    case Kind::Down:
        // The window is already active inside mouseDown, but its activated call is queued and
        // comes afterwards.
        setActive(target);
        client.mouseDown(event.button, at, event.modifiers, event.flag);
        return;
    case Kind::Up:
        client.mouseUp(event.button, at, event.modifiers);
        return;
    default:
        client.wheel(event.clicks, at, event.modifiers);
        return;
    }
}

// --- timers and the rest ----------------------------------------------------

TimerId NullPlatform::startTimer(int milliseconds, TimerClient& client) {
    // Zero tells the caller that no timer was started.
    if (refuseTimers_)
        return 0;
    return timers_.start(std::chrono::milliseconds(milliseconds), client, timeAt(now_));
}

void NullPlatform::stopTimer(TimerId id) {
    timers_.stop(id);
}

// Deterministic metrics: a cell of the font's height (internal leading added
// to a negative height), each character half as wide.
Size NullPlatform::textExtent(std::string_view text, const Font& font) const {
    // Records the request for tests. Drawing calls extent directly, so it leaves no entry here.
    measured_.emplace_back(text, font);
    return extent(text, font);
}

Size NullPlatform::extent(std::string_view text, const Font& font) {
    // A height of 16 gives a cell of 16; -12 gives 12 + 15 / 4 = 15, and then characters 7 wide.
    const int cell =
        font.pixelHeight > 0 ? font.pixelHeight : -font.pixelHeight + (-font.pixelHeight + 3) / 4;
    // Skips UTF-8 continuation bytes, so a two-byte letter counts once.
    const auto characters =
        std::count_if(text.begin(), text.end(), [](char c) { return (c & 0xC0) != 0x80; });
    return {int(characters) * std::max(1, cell / 2), cell};
}

// --- synthetic input --------------------------------------------------------

void NullPlatform::moveMouse(NullWindow& window, Point at, Modifiers modifiers) {
    queue({.kind = Kind::Move, .window = window.id_, .at = at, .modifiers = modifiers});
}

void NullPlatform::press(NullWindow& window, Button button, Point at, Modifiers modifiers,
                         bool twice) {
    queue({.kind = Kind::Down,
           .window = window.id_,
           .button = button,
           .at = at,
           .modifiers = modifiers,
           .flag = twice});
}

void NullPlatform::release(NullWindow& window, Button button, Point at, Modifiers modifiers) {
    queue({.kind = Kind::Up,
           .window = window.id_,
           .button = button,
           .at = at,
           .modifiers = modifiers});
}

void NullPlatform::click(NullWindow& window, Point at, Button button) {
    press(window, button, at);
    release(window, button, at);
}

// Queues four events; only the second press carries the double-click flag.
void NullPlatform::doubleClick(NullWindow& window, Point at, Button button) {
    click(window, at, button);
    press(window, button, at, 0, true);
    release(window, button, at);
}

void NullPlatform::wheel(NullWindow& window, int clicks, Point at) {
    queue({.kind = Kind::Wheel, .window = window.id_, .at = at, .clicks = clicks});
}

// Acts like a held key: three repeats give three presses and one release. Zero repeats still queue
// the release.
void NullPlatform::type(Key key, char32_t character, Modifiers modifiers, int repeats) {
    for (int i = 0; i < repeats; ++i)
        pressKey(key, character, modifiers);
    releaseKey(key, modifiers);
}

void NullPlatform::pressKey(Key key, char32_t character, Modifiers modifiers) {
    queue({.kind = Kind::KeyDown, .modifiers = modifiers, .key = key, .character = character});
}

void NullPlatform::releaseKey(Key key, Modifiers modifiers) {
    queue({.kind = Kind::KeyUp, .modifiers = modifiers, .key = key});
}

void NullPlatform::requestClose(NullWindow& window) {
    queue({.kind = Kind::Close, .window = window.id_});
}

void NullPlatform::invokeAccessibleAction(NullWindow& window, std::size_t index) {
    queue({.kind = Kind::AccessibleAction, .window = window.id_, .element = index});
}

void NullPlatform::changeDensity(NullWindow& window, int pixelsPerInch) {
    queue({.kind = Kind::Density, .window = window.id_, .pixelsPerInch = pixelsPerInch});
}

// The state changes at once, and its event is queued ahead of the activation.
void NullPlatform::restore(NullWindow& window) {
    if (window.state_ != WindowState::Minimized)
        return;
    window.state_ = WindowState::Normal;
    queue({.kind = Kind::State, .window = window.id_, .state = window.state_});
    window.invalidate({0, 0, window.size_.width, window.size_.height});
    setActive(&window);
}

// The time is absolute on the platform's clock, not a delay; a past time is due immediately.
void NullPlatform::at(std::int64_t time, std::function<void()> action) {
    scheduled_.push_back({time, nextOrder_++, std::move(action)});
}

} // namespace platform::null
