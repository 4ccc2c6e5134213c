// What a screen reader finds in a window: an IAccessible of the window's
// client area, made at the first WM_GETOBJECT that asks for it (OBJID_CLIENT)
// and handed out through LresultFromObject, which marshals it to a reader in
// another process.  Until a reader asks, nothing is made and a change costs
// nothing.
//
// The client's description (WindowClient::describe) is read afresh at each
// call: the window is the object itself (CHILDID_SELF), named by its title,
// a client area or a dialog; its elements are simple elements with child ids
// 1..n in reading order.  Places are on the screen.  An action is posted to
// the window and runs from the loop once the reader's call has returned, so
// that what it starts (a modal dialog's loop) never holds the reader.
//
// oleacc (LresultFromObject) and oleaut32 (the BSTRs readers take) are
// loaded with the first asking, not with the program: a program no reader
// reads maps neither.
//
// The object is reference counted and may outlive the window (a reader
// holds it): the window detaches it when it dies, and every call after that
// answers RPC_E_DISCONNECTED; a child id the description no longer has
// answers E_INVALIDARG.  Errors never leave a call: COM's frames are the
// system's.
#include "platform/win32/Accessible.h"

#include <algorithm>
#include <oleacc.h>

namespace platform::win32 {

namespace {

// A live region's new text (Windows 8 on); older headers lack it.
#ifndef EVENT_OBJECT_LIVEREGIONCHANGED
constexpr DWORD EVENT_OBJECT_LIVEREGIONCHANGED = 0x8019;
#endif

// The calls of the two libraries, looked up once; never unloaded, since
// objects outlive their windows.
struct Libraries {
    using LresultFromObjectFn = LRESULT(WINAPI*)(REFIID, WPARAM, LPUNKNOWN);
    using AccessibleObjectFromWindowFn = HRESULT(WINAPI*)(HWND, DWORD, REFIID, void**);
    using SysAllocStringLenFn = BSTR(WINAPI*)(const OLECHAR*, UINT);
    LresultFromObjectFn lresultFromObject = nullptr;
    AccessibleObjectFromWindowFn accessibleObjectFromWindow = nullptr;
    SysAllocStringLenFn sysAllocStringLen = nullptr;
};

template <class Fn> Fn lookUp(HMODULE library, const char* name) {
    return library != nullptr
               ? reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(library, name)))
               : nullptr;
}

const Libraries& libraries() {
    static const Libraries loaded = [] {
        Libraries l;
        HMODULE oleacc = LoadLibraryW(L"oleacc.dll");
        HMODULE oleaut32 = LoadLibraryW(L"oleaut32.dll");
        l.lresultFromObject = lookUp<Libraries::LresultFromObjectFn>(oleacc, "LresultFromObject");
        l.accessibleObjectFromWindow =
            lookUp<Libraries::AccessibleObjectFromWindowFn>(oleacc, "AccessibleObjectFromWindow");
        l.sysAllocStringLen = lookUp<Libraries::SysAllocStringLenFn>(oleaut32, "SysAllocStringLen");
        return l;
    }();
    return loaded;
}

HRESULT giveText(const std::wstring& text, BSTR* out) {
    if (out == nullptr)
        return E_POINTER;
    *out = nullptr;
    if (text.empty())
        return S_FALSE;
    if (libraries().sysAllocStringLen == nullptr)
        return E_OUTOFMEMORY;
    *out = libraries().sysAllocStringLen(text.data(), UINT(text.size()));
    return *out != nullptr ? S_OK : E_OUTOFMEMORY;
}

void setLong(VARIANT* out, LONG value) {
    out->vt = VT_I4;
    out->lVal = value;
}

void setEmpty(VARIANT* out) {
    out->vt = VT_EMPTY;
}

LONG roleOf(AccessibleRole role) {
    switch (role) {
    case AccessibleRole::PushButton:
        return ROLE_SYSTEM_PUSHBUTTON;
    case AccessibleRole::Link:
        return ROLE_SYSTEM_LINK;
    default:
        return ROLE_SYSTEM_STATICTEXT;
    }
}

// The words of an element's one action, as the system's own controls give
// them.
const wchar_t* actionOf(AccessibleRole role) {
    return role == AccessibleRole::Link ? L"Jump" : L"Press";
}

} // namespace

bool WindowAccessible::available() {
    const Libraries& l = libraries();
    return l.lresultFromObject != nullptr && l.sysAllocStringLen != nullptr;
}

WindowAccessible::WindowAccessible(Win32Window& window) : window_(&window) {}

LRESULT WindowAccessible::handOut(WPARAM wParam) {
    return libraries().lresultFromObject(__uuidof(IAccessible), wParam,
                                         static_cast<IAccessible*>(this));
}

void WindowAccessible::detach() {
    window_ = nullptr;
    // Readers in other processes hold proxies: they are cut off now, and the
    // references their stubs hold are let go.
    CoDisconnectObject(static_cast<IAccessible*>(this), 0);
}

void WindowAccessible::nameChanged(std::size_t index) {
    if (window_ == nullptr || window_->handle() == nullptr)
        return;
    const LONG child = LONG(index + 1);
    NotifyWinEvent(EVENT_OBJECT_NAMECHANGE, window_->handle(), OBJID_CLIENT, child);
    bool live = false;
    try {
        const AccessibleWindow described = window_->accessibleDescription();
        live = index < described.elements.size() && described.elements[index].live;
    } catch (...) {
        // The name change is told; the live region's word is left out.
    }
    if (live)
        NotifyWinEvent(EVENT_OBJECT_LIVEREGIONCHANGED, window_->handle(), OBJID_CLIENT, child);
}

void WindowAccessible::focusMoved(std::size_t index) {
    if (window_ == nullptr || window_->handle() == nullptr || GetFocus() != window_->handle())
        return;
    NotifyWinEvent(EVENT_OBJECT_FOCUS, window_->handle(), OBJID_CLIENT, LONG(index + 1));
}

void WindowAccessible::elementsChanged() {
    if (window_ == nullptr || window_->handle() == nullptr)
        return;
    NotifyWinEvent(EVENT_OBJECT_REORDER, window_->handle(), OBJID_CLIENT, CHILDID_SELF);
}

// IUnknown

HRESULT STDMETHODCALLTYPE WindowAccessible::QueryInterface(REFIID id, void** out) {
    if (out == nullptr)
        return E_POINTER;
    if (IsEqualIID(id, IID_IUnknown) || IsEqualIID(id, IID_IDispatch) ||
        IsEqualIID(id, __uuidof(IAccessible))) {
        *out = static_cast<IAccessible*>(this);
        AddRef();
        return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
}

ULONG STDMETHODCALLTYPE WindowAccessible::AddRef() {
    return ULONG(InterlockedIncrement(&references_));
}

ULONG STDMETHODCALLTYPE WindowAccessible::Release() {
    const LONG left = InterlockedDecrement(&references_);
    if (left == 0)
        delete this;
    return ULONG(left);
}

// IDispatch: readers call IAccessible directly.

HRESULT STDMETHODCALLTYPE WindowAccessible::GetTypeInfoCount(UINT* count) {
    if (count == nullptr)
        return E_POINTER;
    *count = 0;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE WindowAccessible::GetTypeInfo(UINT, LCID, ITypeInfo** info) {
    if (info != nullptr)
        *info = nullptr;
    return E_NOTIMPL;
}

HRESULT STDMETHODCALLTYPE WindowAccessible::GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) {
    return E_NOTIMPL;
}

HRESULT STDMETHODCALLTYPE WindowAccessible::Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*,
                                                   VARIANT*, EXCEPINFO*, UINT*) {
    return E_NOTIMPL;
}

// What a call is about: the window, and the element it names (none for the
// window itself).  The result is S_OK, or what the call answers at once.
struct WindowAccessible::Target {
    HRESULT result = S_OK;
    HWND hwnd = nullptr;
    AccessibleWindow described;
    const AccessibleElement* element = nullptr;
    LONG child = CHILDID_SELF;
};

WindowAccessible::Target WindowAccessible::target(const VARIANT& child) const {
    Target t;
    if (window_ == nullptr || window_->handle() == nullptr) {
        t.result = RPC_E_DISCONNECTED;
        return t;
    }
    if (child.vt != VT_I4) {
        t.result = E_INVALIDARG;
        return t;
    }
    t.hwnd = window_->handle();
    try {
        t.described = window_->accessibleDescription();
    } catch (...) {
        t.result = E_OUTOFMEMORY;
        return t;
    }
    t.child = child.lVal;
    if (t.child == CHILDID_SELF)
        return t;
    if (t.child < 1 || std::size_t(t.child) > t.described.elements.size()) {
        t.result = E_INVALIDARG;
        return t;
    }
    t.element = &t.described.elements[std::size_t(t.child - 1)];
    return t;
}

WindowAccessible::Target WindowAccessible::windowTarget() const {
    VARIANT self;
    setLong(&self, CHILDID_SELF);
    return target(self);
}

// IAccessible

HRESULT STDMETHODCALLTYPE WindowAccessible::get_accParent(IDispatch** parent) {
    if (parent == nullptr)
        return E_POINTER;
    *parent = nullptr;
    if (window_ == nullptr || window_->handle() == nullptr)
        return RPC_E_DISCONNECTED;
    // The client area's parent is the window with its frame, the system's.
    if (libraries().accessibleObjectFromWindow == nullptr)
        return E_FAIL;
    return libraries().accessibleObjectFromWindow(window_->handle(), DWORD(OBJID_WINDOW),
                                                  IID_IDispatch, reinterpret_cast<void**>(parent));
}

HRESULT STDMETHODCALLTYPE WindowAccessible::get_accChildCount(LONG* count) {
    if (count == nullptr)
        return E_POINTER;
    *count = 0;
    const Target t = windowTarget();
    if (FAILED(t.result))
        return t.result;
    *count = LONG(t.described.elements.size());
    return S_OK;
}

HRESULT STDMETHODCALLTYPE WindowAccessible::get_accChild(VARIANT child, IDispatch** out) {
    if (out == nullptr)
        return E_POINTER;
    *out = nullptr;
    const Target t = target(child);
    if (FAILED(t.result))
        return t.result;
    if (t.element != nullptr)
        return S_FALSE; // a simple element: the parent answers for it
    *out = static_cast<IAccessible*>(this);
    AddRef();
    return S_OK;
}

HRESULT STDMETHODCALLTYPE WindowAccessible::get_accName(VARIANT child, BSTR* name) {
    if (name == nullptr)
        return E_POINTER;
    *name = nullptr;
    const Target t = target(child);
    if (FAILED(t.result))
        return t.result;
    if (t.element != nullptr)
        return giveText(wide(t.element->name), name);
    const int length = GetWindowTextLengthW(t.hwnd);
    std::wstring title(std::size_t(std::max(0, length)) + 1, L'\0');
    title.resize(std::size_t(GetWindowTextW(t.hwnd, title.data(), int(title.size()))));
    return giveText(title, name);
}

HRESULT STDMETHODCALLTYPE WindowAccessible::get_accValue(VARIANT child, BSTR* value) {
    if (value == nullptr)
        return E_POINTER;
    *value = nullptr;
    const Target t = target(child);
    if (FAILED(t.result))
        return t.result;
    if (t.element == nullptr || t.element->role != AccessibleRole::Link)
        return DISP_E_MEMBERNOTFOUND;
    return giveText(wide(t.element->target), value);
}

HRESULT STDMETHODCALLTYPE WindowAccessible::get_accDescription(VARIANT child, BSTR* description) {
    if (description == nullptr)
        return E_POINTER;
    *description = nullptr;
    const Target t = target(child);
    if (FAILED(t.result))
        return t.result;
    return t.element != nullptr ? giveText(wide(t.element->description), description) : S_FALSE;
}

HRESULT STDMETHODCALLTYPE WindowAccessible::get_accRole(VARIANT child, VARIANT* role) {
    if (role == nullptr)
        return E_POINTER;
    setEmpty(role);
    const Target t = target(child);
    if (FAILED(t.result))
        return t.result;
    if (t.element != nullptr)
        setLong(role, roleOf(t.element->role));
    else
        setLong(role, t.described.dialog ? ROLE_SYSTEM_DIALOG : ROLE_SYSTEM_CLIENT);
    return S_OK;
}

HRESULT STDMETHODCALLTYPE WindowAccessible::get_accState(VARIANT child, VARIANT* state) {
    if (state == nullptr)
        return E_POINTER;
    setEmpty(state);
    const Target t = target(child);
    if (FAILED(t.result))
        return t.result;
    const bool shown = IsWindowVisible(t.hwnd) && !IsIconic(t.hwnd);
    const bool enabled = IsWindowEnabled(t.hwnd);
    const bool focused = GetFocus() == t.hwnd;
    LONG bits = 0;
    if (t.element == nullptr) {
        bits = STATE_SYSTEM_FOCUSABLE;
        if (focused)
            bits |= STATE_SYSTEM_FOCUSED;
        if (!IsWindowVisible(t.hwnd))
            bits |= STATE_SYSTEM_INVISIBLE;
        if (!enabled)
            bits |= STATE_SYSTEM_UNAVAILABLE;
    } else {
        const AccessibleElement& e = *t.element;
        if (e.role == AccessibleRole::Label)
            bits |= STATE_SYSTEM_READONLY;
        if (e.role == AccessibleRole::Link)
            bits |= STATE_SYSTEM_LINKED;
        if (e.focused) {
            bits |= STATE_SYSTEM_FOCUSABLE;
            if (focused)
                bits |= STATE_SYSTEM_FOCUSED;
        }
        if (e.isDefault)
            bits |= STATE_SYSTEM_DEFAULT;
        if (!shown)
            bits |= STATE_SYSTEM_INVISIBLE;
        // While a modal dialog disables the window, its buttons do nothing
        // but bring the dialog forward.
        if (e.actionable && !enabled)
            bits |= STATE_SYSTEM_UNAVAILABLE;
    }
    setLong(state, bits);
    return S_OK;
}

HRESULT STDMETHODCALLTYPE WindowAccessible::get_accHelp(VARIANT, BSTR* help) {
    if (help != nullptr)
        *help = nullptr;
    return window_ != nullptr ? DISP_E_MEMBERNOTFOUND : RPC_E_DISCONNECTED;
}

HRESULT STDMETHODCALLTYPE WindowAccessible::get_accHelpTopic(BSTR* file, VARIANT, LONG* topic) {
    if (file != nullptr)
        *file = nullptr;
    if (topic != nullptr)
        *topic = 0;
    return window_ != nullptr ? DISP_E_MEMBERNOTFOUND : RPC_E_DISCONNECTED;
}

HRESULT STDMETHODCALLTYPE WindowAccessible::get_accKeyboardShortcut(VARIANT, BSTR* shortcut) {
    if (shortcut != nullptr)
        *shortcut = nullptr;
    return window_ != nullptr ? DISP_E_MEMBERNOTFOUND : RPC_E_DISCONNECTED;
}

HRESULT STDMETHODCALLTYPE WindowAccessible::get_accFocus(VARIANT* focus) {
    if (focus == nullptr)
        return E_POINTER;
    setEmpty(focus);
    const Target t = windowTarget();
    if (FAILED(t.result))
        return t.result;
    if (GetFocus() != t.hwnd)
        return S_FALSE;
    const auto& elements = t.described.elements;
    const auto it = std::find_if(elements.begin(), elements.end(),
                                 [](const AccessibleElement& e) { return e.focused; });
    setLong(focus, it != elements.end() ? LONG(it - elements.begin() + 1) : CHILDID_SELF);
    return S_OK;
}

HRESULT STDMETHODCALLTYPE WindowAccessible::get_accSelection(VARIANT* selection) {
    if (selection != nullptr)
        setEmpty(selection);
    return window_ != nullptr ? DISP_E_MEMBERNOTFOUND : RPC_E_DISCONNECTED;
}

HRESULT STDMETHODCALLTYPE WindowAccessible::get_accDefaultAction(VARIANT child, BSTR* action) {
    if (action == nullptr)
        return E_POINTER;
    *action = nullptr;
    const Target t = target(child);
    if (FAILED(t.result))
        return t.result;
    if (t.element == nullptr || !t.element->actionable)
        return DISP_E_MEMBERNOTFOUND;
    return giveText(actionOf(t.element->role), action);
}

HRESULT STDMETHODCALLTYPE WindowAccessible::accSelect(LONG, VARIANT child) {
    const Target t = target(child);
    return FAILED(t.result) ? t.result : DISP_E_MEMBERNOTFOUND;
}

HRESULT STDMETHODCALLTYPE WindowAccessible::accLocation(LONG* left, LONG* top, LONG* width,
                                                        LONG* height, VARIANT child) {
    if (left == nullptr || top == nullptr || width == nullptr || height == nullptr)
        return E_POINTER;
    *left = *top = *width = *height = 0;
    const Target t = target(child);
    if (FAILED(t.result))
        return t.result;
    RECT area{};
    if (t.element != nullptr) {
        const Rect& b = t.element->bounds;
        area = {b.left, b.top, b.right, b.bottom};
    } else {
        GetClientRect(t.hwnd, &area);
    }
    POINT origin{0, 0};
    ClientToScreen(t.hwnd, &origin);
    *left = area.left + origin.x;
    *top = area.top + origin.y;
    *width = area.right - area.left;
    *height = area.bottom - area.top;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE WindowAccessible::accNavigate(LONG direction, VARIANT start,
                                                        VARIANT* end) {
    if (end == nullptr)
        return E_POINTER;
    setEmpty(end);
    const Target t = target(start);
    if (FAILED(t.result))
        return t.result;
    const LONG count = LONG(t.described.elements.size());
    LONG next = 0;
    if (t.element == nullptr) {
        if (direction == NAVDIR_FIRSTCHILD)
            next = 1;
        else if (direction == NAVDIR_LASTCHILD)
            next = count;
        else
            return S_FALSE; // the window's siblings are the system's to tell
    } else if (direction == NAVDIR_NEXT || direction == NAVDIR_DOWN || direction == NAVDIR_RIGHT) {
        next = t.child + 1;
    } else if (direction == NAVDIR_PREVIOUS || direction == NAVDIR_UP || direction == NAVDIR_LEFT) {
        next = t.child - 1;
    } else if (direction == NAVDIR_FIRSTCHILD || direction == NAVDIR_LASTCHILD) {
        return S_FALSE; // a simple element has no children
    } else {
        return E_INVALIDARG;
    }
    if (next < 1 || next > count)
        return S_FALSE;
    setLong(end, next);
    return S_OK;
}

HRESULT STDMETHODCALLTYPE WindowAccessible::accHitTest(LONG x, LONG y, VARIANT* at) {
    if (at == nullptr)
        return E_POINTER;
    setEmpty(at);
    const Target t = windowTarget();
    if (FAILED(t.result))
        return t.result;
    POINT point{x, y};
    ScreenToClient(t.hwnd, &point);
    RECT client{};
    GetClientRect(t.hwnd, &client);
    if (!PtInRect(&client, point))
        return S_FALSE;
    // The smallest element there: a picture that a smaller one lies on
    // answers only for the rest of its area.
    LONG found = CHILDID_SELF;
    long long smallest = 0;
    for (std::size_t i = 0; i < t.described.elements.size(); ++i) {
        const Rect& b = t.described.elements[i].bounds;
        if (!b.contains({point.x, point.y}))
            continue;
        const long long area = (long long)b.width() * b.height();
        if (found == CHILDID_SELF || area < smallest) {
            found = LONG(i + 1);
            smallest = area;
        }
    }
    setLong(at, found);
    return S_OK;
}

HRESULT STDMETHODCALLTYPE WindowAccessible::accDoDefaultAction(VARIANT child) {
    const Target t = target(child);
    if (FAILED(t.result))
        return t.result;
    if (t.element == nullptr || !t.element->actionable)
        return DISP_E_MEMBERNOTFOUND;
    // Runs from the loop, after this call has returned to the reader.
    return PostMessageW(t.hwnd, AccessibleActionMessage, WPARAM(t.child - 1), 0) ? S_OK : E_FAIL;
}

HRESULT STDMETHODCALLTYPE WindowAccessible::put_accName(VARIANT, BSTR) {
    return E_NOTIMPL;
}

HRESULT STDMETHODCALLTYPE WindowAccessible::put_accValue(VARIANT, BSTR) {
    return E_NOTIMPL;
}

} // namespace platform::win32
