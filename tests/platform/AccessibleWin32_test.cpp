// What a screen reader reads of a window of the Windows backend, asked as a
// reader asks (AccessibleObjectFromWindow, then IAccessible), in this
// process, under Wine on the end-to-end tests' X server (or on Windows
// itself).  The window's client is a recorder whose description the test
// sets; what the test checks is what the system hands the reader: texts,
// roles, states, places on the screen, the events it hears, and when an
// action reaches the client.
#include "platform/win32/Internal.h"
#include "platform/win32/Win32.h"

#include <algorithm>
#include <chrono>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <oleacc.h>
#include <string>
#include <vector>

#ifndef EVENT_OBJECT_LIVEREGIONCHANGED
#define EVENT_OBJECT_LIVEREGIONCHANGED 0x8019
#endif

namespace {

using platform::AccessibleElement;
using platform::AccessibleRole;
using platform::AccessibleWindow;
using platform::Point;

class Recorder final : public platform::WindowClient {
public:
    void paint(platform::Surface& surface, const platform::Rect& area) override {
        surface.fill(area, 0x336699);
    }
    void mouseDown(platform::Button, Point, platform::Modifiers, bool) override {}
    void mouseUp(platform::Button, Point, platform::Modifiers) override {}
    void mouseMove(Point, platform::Modifiers) override {}
    void wheel(int, Point, platform::Modifiers) override {}
    bool keyDown(platform::Key, platform::Modifiers) override { return false; }
    void typed(char32_t, bool) override {}
    void keyUp(platform::Key, platform::Modifiers) override {}
    void activated(bool) override {}
    void closeRequested() override {}
    void stateChanged(platform::WindowState) override {}
    void moved(Point) override {}
    void resized(platform::Size) override {}
    void captureLost() override {}
    void pressedWhileDisabled() override {}
    void densityChanged(int) override {}
    AccessibleWindow describe() const override { return description; }
    void accessibleAction(std::size_t index) override {
        actions.push_back(index);
        if (onAction)
            onAction();
    }

    AccessibleWindow description;
    std::vector<std::size_t> actions;
    std::function<void()> onAction;
};

AccessibleElement element(AccessibleRole role, std::string name, platform::Rect bounds) {
    AccessibleElement e;
    e.role = role;
    e.name = std::move(name);
    e.bounds = bounds;
    e.actionable = role != AccessibleRole::Label;
    return e;
}

// A die window's face and button, and a dialog's link and default button.
AccessibleWindow sample() {
    AccessibleWindow w;
    w.elements.push_back(element(AccessibleRole::Label, "5", {10, 20, 60, 70}));
    w.elements.back().description = "Hozené číslo";
    w.elements.back().focused = true;
    w.elements.back().live = true;
    w.elements.push_back(element(AccessibleRole::PushButton, "Hoď kostkou!", {70, 20, 150, 60}));
    w.elements.push_back(element(AccessibleRole::Link, "www", {10, 100, 80, 115}));
    w.elements.back().target = "https://example.org/ ";
    w.elements.push_back(element(AccessibleRole::PushButton, "OK", {100, 100, 180, 130}));
    w.elements.back().isDefault = true;
    return w;
}

VARIANT child(LONG id) {
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_I4;
    v.lVal = id;
    return v;
}

// A BSTR's text, and what the call answered.
struct Text {
    HRESULT result;
    std::wstring text;
    friend bool operator==(const Text&, const Text&) = default;
};

std::ostream& operator<<(std::ostream& out, const Text& t) {
    out << std::hex << "0x" << unsigned(t.result) << std::dec << " \"";
    for (wchar_t c : t.text) {
        if (c >= 32 && c < 127)
            out << char(c);
        else
            out << "\\u" << std::hex << unsigned(c) << std::dec;
    }
    return out << "\"";
}

template <class Get> Text text(Get get) {
    BSTR s = nullptr;
    const HRESULT result = get(&s);
    Text t{result, s != nullptr ? std::wstring(s, SysStringLen(s)) : std::wstring()};
    SysFreeString(s);
    return t;
}

LONG longOf(const VARIANT& v) {
    return v.vt == VT_I4 ? v.lVal : -999;
}

// The events a reader hears, recorded by an out-of-context hook of this
// thread, which the system calls from the thread's message loop.
struct Heard {
    DWORD event;
    LONG object;
    LONG child;
    friend bool operator==(const Heard&, const Heard&) = default;
};
std::ostream& operator<<(std::ostream& out, const Heard& h) {
    return out << std::hex << "{0x" << h.event << std::dec << ", " << h.object << ", " << h.child
               << "}";
}
std::vector<Heard>* heardEvents = nullptr;
HWND heardWindow = nullptr;

void CALLBACK hear(HWINEVENTHOOK, DWORD event, HWND hwnd, LONG object, LONG childId, DWORD, DWORD) {
    if (heardEvents != nullptr && hwnd == heardWindow)
        heardEvents->push_back({event, object, childId});
}

class Waker final : public platform::TimerClient {
public:
    void tick() override {}
};

class AccessibleWin32 : public ::testing::Test {
protected:
    void SetUp() override {
        client.description = sample();
        platform::WindowOptions options;
        options.title = "Kostka č. 5";
        options.position = {100, 120};
        options.clientSize = {200, 150};
        options.decorated = false;
        window = system->createWindow(options, client);
        hwnd = dynamic_cast<platform::win32::Win32Window&>(*window).handle();
        window->show();
        // The loop wakes now and then, for the waits below.
        waker = system->startTimer(20, wakes);
    }
    void TearDown() override {
        if (accessible != nullptr)
            accessible->Release();
        system->stopTimer(waker);
        window.reset();
    }

    // Runs the loop until `condition` holds, up to a generous deadline.
    bool pumpUntil(const std::function<bool()>& condition) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!condition()) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            system->handleEvent();
        }
        return true;
    }

    IAccessible* ask() {
        IAccessible* got = nullptr;
        const HRESULT result = AccessibleObjectFromWindow(
            hwnd, DWORD(OBJID_CLIENT), __uuidof(IAccessible), reinterpret_cast<void**>(&got));
        EXPECT_EQ(result, S_OK);
        return got;
    }

    Text name(LONG id) {
        return text([&](BSTR* s) { return accessible->get_accName(child(id), s); });
    }
    LONG role(LONG id) {
        VARIANT v;
        VariantInit(&v);
        EXPECT_EQ(accessible->get_accRole(child(id), &v), S_OK);
        return longOf(v);
    }
    LONG state(LONG id) {
        VARIANT v;
        VariantInit(&v);
        EXPECT_EQ(accessible->get_accState(child(id), &v), S_OK);
        return longOf(v);
    }
    RECT location(LONG id) {
        LONG x = 0, y = 0, w = 0, h = 0;
        EXPECT_EQ(accessible->accLocation(&x, &y, &w, &h, child(id)), S_OK);
        return {x, y, x + w, y + h};
    }
    // The client area's upper-left corner on the screen, as the system
    // keeps the window: a frameless window's is its outer rectangle's.
    POINT clientOrigin() {
        RECT r{};
        GetWindowRect(hwnd, &r);
        return {r.left, r.top};
    }

    std::unique_ptr<platform::Platform> system = platform::win32::createPlatform();
    Recorder client;
    std::unique_ptr<platform::Window> window;
    HWND hwnd = nullptr;
    IAccessible* accessible = nullptr;
    Waker wakes;
    platform::TimerId waker = 0;
};

bool sameRect(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// The window and each element: the texts in UTF-16, the roles, the states,
// the places on the screen, and the default actions.
TEST_F(AccessibleWin32, AReaderReadsTheWindowAndEachElement) {
    accessible = ask();
    ASSERT_NE(accessible, nullptr);
    LONG count = 0;
    EXPECT_EQ(accessible->get_accChildCount(&count), S_OK);
    EXPECT_EQ(count, 4);

    EXPECT_EQ(name(CHILDID_SELF), (Text{S_OK, L"Kostka \u010d. 5"}));
    EXPECT_EQ(role(CHILDID_SELF), ROLE_SYSTEM_CLIENT);

    struct Case {
        LONG id;
        Text name;
        LONG role;
        LONG state;
        Text description;
        Text value;
        Text action;
    };
    const Text none{S_FALSE, L""};
    const Text absent{DISP_E_MEMBERNOTFOUND, L""};
    const LONG focused = GetFocus() == hwnd ? STATE_SYSTEM_FOCUSED : 0;
    const Case cases[] = {
        {1,
         {S_OK, L"5"},
         ROLE_SYSTEM_STATICTEXT,
         STATE_SYSTEM_READONLY | STATE_SYSTEM_FOCUSABLE | focused,
         {S_OK, L"Hozen\u00e9 \u010d\u00edslo"},
         absent,
         absent},
        {2,
         {S_OK, L"Ho\u010f kostkou!"},
         ROLE_SYSTEM_PUSHBUTTON,
         0,
         none,
         absent,
         {S_OK, L"Press"}},
        {3,
         {S_OK, L"www"},
         ROLE_SYSTEM_LINK,
         STATE_SYSTEM_LINKED,
         none,
         {S_OK, L"https://example.org/ "},
         {S_OK, L"Jump"}},
        {4,
         {S_OK, L"OK"},
         ROLE_SYSTEM_PUSHBUTTON,
         STATE_SYSTEM_DEFAULT,
         none,
         absent,
         {S_OK, L"Press"}},
    };
    const POINT origin = clientOrigin();
    for (const Case& c : cases) {
        SCOPED_TRACE("child " + std::to_string(c.id));
        EXPECT_EQ(name(c.id), c.name);
        EXPECT_EQ(role(c.id), c.role);
        EXPECT_EQ(state(c.id), c.state);
        EXPECT_EQ(text([&](BSTR* s) { return accessible->get_accDescription(child(c.id), s); }),
                  c.description);
        EXPECT_EQ(text([&](BSTR* s) { return accessible->get_accValue(child(c.id), s); }), c.value);
        EXPECT_EQ(text([&](BSTR* s) { return accessible->get_accDefaultAction(child(c.id), s); }),
                  c.action);
        const platform::Rect& b = client.description.elements[std::size_t(c.id - 1)].bounds;
        const RECT want{origin.x + b.left, origin.y + b.top, origin.x + b.right,
                        origin.y + b.bottom};
        const RECT got = location(c.id);
        EXPECT_TRUE(sameRect(got, want))
            << got.left << "," << got.top << " " << got.right << "," << got.bottom;
    }
    const RECT whole = location(CHILDID_SELF);
    EXPECT_TRUE(sameRect(whole, {origin.x, origin.y, origin.x + 200, origin.y + 150}));

    // What lies under a point of the screen: the element, the window where
    // none is, nothing outside it.
    VARIANT at;
    VariantInit(&at);
    EXPECT_EQ(accessible->accHitTest(origin.x + 100, origin.y + 30, &at), S_OK);
    EXPECT_EQ(longOf(at), 2);
    EXPECT_EQ(accessible->accHitTest(origin.x + 190, origin.y + 5, &at), S_OK);
    EXPECT_EQ(longOf(at), CHILDID_SELF);
    EXPECT_EQ(accessible->accHitTest(origin.x + 300, origin.y + 5, &at), S_FALSE);
    EXPECT_EQ(at.vt, VT_EMPTY);

    // Reading order, as a reader walks it.
    VARIANT next;
    VariantInit(&next);
    EXPECT_EQ(accessible->accNavigate(NAVDIR_FIRSTCHILD, child(CHILDID_SELF), &next), S_OK);
    EXPECT_EQ(longOf(next), 1);
    EXPECT_EQ(accessible->accNavigate(NAVDIR_NEXT, child(1), &next), S_OK);
    EXPECT_EQ(longOf(next), 2);
    EXPECT_EQ(accessible->accNavigate(NAVDIR_LASTCHILD, child(CHILDID_SELF), &next), S_OK);
    EXPECT_EQ(longOf(next), 4);
    EXPECT_EQ(accessible->accNavigate(NAVDIR_NEXT, child(4), &next), S_FALSE);

    // A simple element is no object of its own.
    IDispatch* element = nullptr;
    EXPECT_EQ(accessible->get_accChild(child(2), &element), S_FALSE);
    EXPECT_EQ(element, nullptr);
}

// The face is the focus once the window has it; a dialog is a dialog; a
// hidden window's elements are invisible, a disabled one's buttons
// unavailable.
TEST_F(AccessibleWin32, StatesFollowTheWindow) {
    accessible = ask();
    ASSERT_NE(accessible, nullptr);
    window->activate();
    SetFocus(hwnd);
    ASSERT_TRUE(pumpUntil([&] { return GetFocus() == hwnd; })) << "the window never got the focus";
    EXPECT_EQ(state(CHILDID_SELF), STATE_SYSTEM_FOCUSABLE | STATE_SYSTEM_FOCUSED);
    EXPECT_EQ(state(1), STATE_SYSTEM_READONLY | STATE_SYSTEM_FOCUSABLE | STATE_SYSTEM_FOCUSED);
    VARIANT focus;
    VariantInit(&focus);
    EXPECT_EQ(accessible->get_accFocus(&focus), S_OK);
    EXPECT_EQ(longOf(focus), 1);

    client.description.dialog = true;
    EXPECT_EQ(role(CHILDID_SELF), ROLE_SYSTEM_DIALOG);

    window->setEnabled(false);
    EXPECT_EQ(state(2), STATE_SYSTEM_UNAVAILABLE);
    EXPECT_EQ(state(1) & STATE_SYSTEM_UNAVAILABLE, 0) << "a label has nothing to do";
    window->setEnabled(true);
    EXPECT_EQ(state(2), 0);

    window->hide();
    EXPECT_NE(state(CHILDID_SELF) & STATE_SYSTEM_INVISIBLE, 0);
    for (LONG id = 1; id <= 4; ++id)
        EXPECT_NE(state(id) & STATE_SYSTEM_INVISIBLE, 0) << "child " << id;
}

// The reader's call returns first; the client runs the action from the
// loop.  Only an element that acts acts.
TEST_F(AccessibleWin32, AnActionReachesTheClientFromTheLoopAfterTheCallReturned) {
    accessible = ask();
    ASSERT_NE(accessible, nullptr);
    EXPECT_EQ(accessible->accDoDefaultAction(child(1)), DISP_E_MEMBERNOTFOUND);
    EXPECT_EQ(accessible->accDoDefaultAction(child(CHILDID_SELF)), DISP_E_MEMBERNOTFOUND);
    EXPECT_EQ(accessible->accDoDefaultAction(child(5)), E_INVALIDARG);
    EXPECT_EQ(accessible->accDoDefaultAction(child(2)), S_OK);
    EXPECT_TRUE(client.actions.empty()) << "the action ran inside the reader's call";
    ASSERT_TRUE(pumpUntil([&] { return !client.actions.empty(); })) << "no action came";
    EXPECT_EQ(client.actions, (std::vector<std::size_t>{1}));
}

// The object outlives the window and its list: a reader holding it hears
// that the window is gone, or that the element is, and nothing breaks.
TEST_F(AccessibleWin32, AReaderHoldingTheObjectLearnsWhatIsGone) {
    accessible = ask();
    ASSERT_NE(accessible, nullptr);
    client.description.elements.resize(2);
    EXPECT_EQ(name(3).result, E_INVALIDARG);
    EXPECT_EQ(accessible->accDoDefaultAction(child(3)), E_INVALIDARG);
    EXPECT_EQ(name(2), (Text{S_OK, L"Ho\u010f kostkou!"}));

    window.reset();
    EXPECT_EQ(name(CHILDID_SELF).result, RPC_E_DISCONNECTED);
    EXPECT_EQ(name(1).result, RPC_E_DISCONNECTED);
    LONG count = -1;
    EXPECT_EQ(accessible->get_accChildCount(&count), RPC_E_DISCONNECTED);
    EXPECT_EQ(accessible->accDoDefaultAction(child(2)), RPC_E_DISCONNECTED);
    LONG x, y, w, h;
    EXPECT_EQ(accessible->accLocation(&x, &y, &w, &h, child(CHILDID_SELF)), RPC_E_DISCONNECTED);
    EXPECT_TRUE(client.actions.empty());
}

// What the window tells a listening reader: a name change, and for the live
// element its live region's as well; a reorder; a focus move.  Before any
// reader has asked for the window, nothing is told.
TEST_F(AccessibleWin32, AReaderHearsTheChangesOnceItHasAskedForTheWindow) {
    std::vector<Heard> heard;
    heardEvents = &heard;
    heardWindow = hwnd;
    HWINEVENTHOOK hook = SetWinEventHook(EVENT_MIN, EVENT_MAX, nullptr, hear, GetCurrentProcessId(),
                                         0, WINEVENT_OUTOFCONTEXT);
    ASSERT_NE(hook, nullptr);
    const auto told = [&](Heard h) {
        return std::find(heard.begin(), heard.end(), h) != heard.end();
    };

    window->accessibleChanged(platform::AccessibleChange::Name, 1);
    accessible = ask();
    ASSERT_NE(accessible, nullptr);
    window->accessibleChanged(platform::AccessibleChange::Name, 0);
    const Heard faceName{EVENT_OBJECT_NAMECHANGE, OBJID_CLIENT, 1};
    const Heard faceLive{EVENT_OBJECT_LIVEREGIONCHANGED, OBJID_CLIENT, 1};
    EXPECT_TRUE(pumpUntil([&] { return told(faceName) && told(faceLive); }))
        << ::testing::PrintToString(heard);
    EXPECT_FALSE(told(Heard{EVENT_OBJECT_NAMECHANGE, OBJID_CLIENT, 2}))
        << "told before a reader asked";

    window->accessibleChanged(platform::AccessibleChange::Name, 1);
    window->accessibleChanged(platform::AccessibleChange::Elements, 0);
    EXPECT_TRUE(pumpUntil([&] {
        return told(Heard{EVENT_OBJECT_NAMECHANGE, OBJID_CLIENT, 2}) &&
               told(Heard{EVENT_OBJECT_REORDER, OBJID_CLIENT, CHILDID_SELF});
    })) << ::testing::PrintToString(heard);
    EXPECT_FALSE(told(Heard{EVENT_OBJECT_LIVEREGIONCHANGED, OBJID_CLIENT, 2}))
        << "not a live region";

    window->activate();
    SetFocus(hwnd);
    ASSERT_TRUE(pumpUntil([&] { return GetFocus() == hwnd; }));
    window->accessibleChanged(platform::AccessibleChange::Focus, 3);
    EXPECT_TRUE(pumpUntil([&] {
        return told(Heard{EVENT_OBJECT_FOCUS, OBJID_CLIENT, 4});
    })) << ::testing::PrintToString(heard);

    UnhookWinEvent(hook);
    heardEvents = nullptr;
}

} // namespace
