/*
 * Holds the state and client pixels of a simulated window, whose changes take effect at once while
 * the client mostly hears of them later through the platform's queue. Invalidated areas merge into
 * one dirty rectangle, which the platform's loop hands to paintNow when nothing more urgent waits.
 * Pixels and shape flags are row-major arrays over the client area, so both must be rebuilt when
 * the size changes. Activation, capture and moving live in the platform, as one window at most
 * holds each.
 */
#include "platform/null/Surface.h"

#include <algorithm>

namespace platform::null {

NullWindow::NullWindow(NullPlatform& platform, int id, const WindowOptions& options,
                       WindowClient& client)
    : platform_(platform), id_(id), options_(options), client_(client), title_(options.title),
      position_(options.position), size_(options.clientSize),
      pixels_(std::size_t(std::max(0, size_.width)) * std::size_t(std::max(0, size_.height))) {
    // The platform keeps bare pointers, which forget removes on destruction.
    platform_.windows_.push_back(this);
    platform_.stacking_.push_back(this);
}

NullWindow::~NullWindow() {
    platform_.forget(*this);
}

void NullWindow::show() {
    visible_ = true;
    framed_ = true;
    if (state_ == WindowState::Minimized) {
        state_ = WindowState::Normal;
        platform_.queue({.kind = NullPlatform::Kind::State, .window = id_, .state = state_});
    }
    // The whole area is needed because hide discards whatever was dirty.
    invalidate({0, 0, size_.width, size_.height});
}

void NullWindow::hide() {
    visible_ = false;
    dirty_.reset();
    if (platform_.capture_ == this)
        platform_.capture_ = nullptr;
    // Clearing moving_ also ends beginMove's nested loop. No other window is activated in this
    // one's place.
    if (platform_.moving_ == this)
        platform_.moving_ = nullptr;
    if (platform_.active_ == this)
        platform_.setActive(nullptr);
}

void NullWindow::minimize() {
    if (state_ == WindowState::Minimized)
        return;
    // dirty_ is kept, unlike in hide: dispatchOne passes over a minimized window, and the pending
    // paint happens once it is restored.
    state_ = WindowState::Minimized;
    platform_.queue({.kind = NullPlatform::Kind::State, .window = id_, .state = state_});
    if (platform_.capture_ == this)
        platform_.capture_ = nullptr;
    if (platform_.active_ == this)
        platform_.setActive(nullptr);
}

void NullWindow::accessibleChanged(AccessibleChange change, std::size_t index) {
    if (platform_.readerListening_)
        accessibleChanges_.push_back({change, index});
}

void NullWindow::raise() {
    // The end of the list is the top. Raising neither activates nor repaints.
    std::erase(platform_.stacking_, this);
    platform_.stacking_.push_back(this);
}

void NullWindow::activate() {
    platform_.setActive(this);
}

void NullWindow::setPosition(Point screenPosition) {
    position_ = screenPosition;
    platform_.queue({.kind = NullPlatform::Kind::Moved, .window = id_, .at = position_});
}

void NullWindow::setClientSize(Size size) {
    if (size == size_)
        return;
    size_ = size;
    // Old contents are cleared, not carried over. The shape map comes after this because it takes
    // its length from pixels_ and its row width from size_.
    pixels_.assign(std::size_t(std::max(0, size.width)) * std::size_t(std::max(0, size.height)), 0);
    updateShapeMap();
    invalidate({0, 0, size_.width, size_.height});
    platform_.queue({.kind = NullPlatform::Kind::Resized, .window = id_, .size = size_});
}

// The frame the window manager draws around a decorated window (setFrame),
// known from the window's first showing on.
std::optional<Edges> NullWindow::frameExtents() const {
    if (!options_.decorated)
        return Edges{};
    // No value means not yet known, as opposed to the zero edges of an undecorated window.
    if (!framed_)
        return std::nullopt;
    return platform_.frame_;
}

Point NullWindow::clientOrigin() const {
    // An unknown frame counts as zero, so the origin can shift at first showing: at (100,50) with
    // a frame of 4 left and 20 top, it goes from (100,50) to (104,70).
    const Edges frame = frameExtents().value_or(Edges{});
    return {position_.x + frame.left, position_.y + frame.top};
}

void NullWindow::setShape(std::optional<std::span<const Rect>> banded) {
    // The bands are copied. An empty span is still a shape, one that holds no pixel, whereas no
    // value removes the shape.
    if (banded)
        shape_.emplace(banded->begin(), banded->end());
    else
        shape_.reset();
    updateShapeMap();
    invalidate({0, 0, size_.width, size_.height});
}

void NullWindow::beginMove(Button, Point at) {
    ++moveStarts_;
    NullPlatform& platform = platform_;
    // A move replaces any capture; deliverMouse then steers this window from the grab point, kept
    // in screen coordinates.
    platform.capture_ = nullptr;
    platform.moving_ = this;
    const Point origin = clientOrigin();
    platform.moveGrab_ = {origin.x + at.x, origin.y + at.y};
    if (!platform.nestedMove_)
        return;
    // The window system's own loop: everything goes on until the release
    // ends the move, which may also destroy this window (so only the
    // platform is touched here).  Nothing left to wait for ends it too.
    const NullWindow* const self = this;
    // self is only compared, never dereferenced, as the window may be gone. quit_ is left set so
    // that the outer loop sees it too.
    while (platform.moving_ == self && !platform.quit_) {
        if (platform.dispatchOne())
            continue;
        const std::optional<std::int64_t> next = platform.nextTime();
        if (!next)
            break;
        platform.now_ = std::max(platform.now_, *next);
    }
}

void NullWindow::invalidate(const Rect& area) {
    // Clipped first, so an area wholly outside causes no paint. Separate areas join into one
    // rectangle that covers both, including the gap between them.
    const Rect r = area.intersection({0, 0, size_.width, size_.height});
    if (r.empty())
        return;
    dirty_ = dirty_ ? dirty_->united(r) : r;
}

void NullWindow::captureMouse() {
    platform_.capture_ = this;
}

void NullWindow::releaseMouse() {
    if (platform_.capture_ == this)
        platform_.capture_ = nullptr;
}

bool NullWindow::holdsCapture() const {
    return platform_.capture_ == this;
}

bool NullWindow::active() const {
    return platform_.active_ == this;
}

Colour NullWindow::pixel(int x, int y) const {
    return pixels_.at(std::size_t(y) * std::size_t(size_.width) + std::size_t(x));
}

bool NullWindow::holds(Point at) const {
    // The bounds test must come first, since it keeps the index below inside the map.
    if (!Rect{0, 0, size_.width, size_.height}.contains(at))
        return false;
    return !shape_ || inShape_[std::size_t(at.y) * std::size_t(size_.width) + std::size_t(at.x)];
}

// One flag per client pixel, so that painting asks the shape in one step.
void NullWindow::updateShapeMap() {
    // Without a shape the map stays empty, and readers check shape_ before using it.
    inShape_.assign(shape_ ? pixels_.size() : 0, 0);
    if (!shape_)
        return;
    for (const Rect& band : *shape_) {
        // Clipping keeps the writes inside the map; overlapping bands merely set a flag twice.
        const Rect r = band.intersection({0, 0, size_.width, size_.height});
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x)
                inShape_[std::size_t(y) * std::size_t(size_.width) + std::size_t(x)] = 1;
    }
}

void NullWindow::paintNow() {
    // Needs dirty_ to be set, as dispatchOne checks. It is clipped again because the window may
    // have shrunk since: a dirty width of 100 in a window now 50 wide paints 50.
    const Rect area = dirty_->intersection({0, 0, size_.width, size_.height});
    // Reset before painting, so that an invalidate from within paint asks for another one instead
    // of being lost.
    dirty_.reset();
    if (area.empty())
        return;
    ++paintCount_;
    lastPaintImages_.clear();
    // The surface lives only for this call, so the client must not keep it.
    NullSurface surface(*this, area);
    client_.paint(surface, area);
}

} // namespace platform::null
