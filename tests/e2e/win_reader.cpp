// A small screen reader for Windows, built with the cross compiler and run
// under Wine beside the program, for the end-to-end tests: it reads what a
// reader reads, through the system's accessibility calls, from another
// process, and prints it as lines (UTF-8).
//
//     win_reader tree            every visible window of the program, and
//                                its elements
//     win_reader act ROLE NAME   the default action of the element of that
//                                role and name; prints "returned HRESULT"
//     win_reader listen SECONDS  hears the program's events for that long
//                                (out of context, as readers hear them),
//                                having read its windows as a reader does
//                                when it starts; prints "listening" once
//                                hooked, then one line per event with the
//                                element's name
//
// A window line: "window ROLE "NAME" state=STATES at=X,Y,W,H"; an element
// line: "  ID ROLE "NAME" description="..." value="..." action="..."
// state=STATES at=X,Y,W,H".  An error is a line "error WHAT HRESULT" and
// exit code 1.
#define WIN32_LEAN_AND_MEAN
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <io.h>
#include <oleacc.h>
#include <shellapi.h>
#include <string>
#include <vector>
#include <windows.h>

#ifndef EVENT_OBJECT_LIVEREGIONCHANGED
#define EVENT_OBJECT_LIVEREGIONCHANGED 0x8019
#endif

namespace {

// The program's windows, by their classes: each named after its form's
// class, and the backend's own for a window of no form (an error box).
bool isProgramClass(const wchar_t* name) {
    for (const wchar_t* ours : {L"TMainForm", L"TAboutForm", L"TumbaloWindow"}) {
        if (std::wstring(name) == ours)
            return true;
    }
    return false;
}

std::string utf8(const wchar_t* text, int length) {
    if (text == nullptr || length == 0)
        return {};
    const int size = WideCharToMultiByte(CP_UTF8, 0, text, length, nullptr, 0, nullptr, nullptr);
    std::string out(std::size_t(size > 0 ? size : 0), '\0');
    if (size > 0)
        WideCharToMultiByte(CP_UTF8, 0, text, length, out.data(), size, nullptr, nullptr);
    return out;
}

void say(const std::string& line) {
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

std::string hex(HRESULT result) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "0x%08lx", static_cast<unsigned long>(result));
    return buffer;
}

VARIANT childId(LONG id) {
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_I4;
    v.lVal = id;
    return v;
}

template <class Get> std::string text(Get get) {
    BSTR s = nullptr;
    get(&s);
    std::string out = s != nullptr ? utf8(s, int(SysStringLen(s))) : std::string();
    SysFreeString(s);
    return out;
}

std::string roleName(LONG role) {
    switch (role) {
    case ROLE_SYSTEM_CLIENT:
        return "client";
    case ROLE_SYSTEM_WINDOW:
        return "window";
    case ROLE_SYSTEM_DIALOG:
        return "dialog";
    case ROLE_SYSTEM_STATICTEXT:
        return "statictext";
    case ROLE_SYSTEM_PUSHBUTTON:
        return "pushbutton";
    case ROLE_SYSTEM_LINK:
        return "link";
    default:
        return "role" + std::to_string(role);
    }
}

std::string stateNames(LONG state) {
    static const struct {
        LONG bit;
        const char* name;
    } names[] = {{STATE_SYSTEM_UNAVAILABLE, "unavailable"},
                 {STATE_SYSTEM_FOCUSED, "focused"},
                 {STATE_SYSTEM_DEFAULT, "default"},
                 {STATE_SYSTEM_READONLY, "readonly"},
                 {STATE_SYSTEM_INVISIBLE, "invisible"},
                 {STATE_SYSTEM_FOCUSABLE, "focusable"},
                 {STATE_SYSTEM_LINKED, "linked"}};
    std::string out;
    for (const auto& n : names)
        if (state & n.bit)
            out += (out.empty() ? "" : ",") + std::string(n.name);
    return out.empty() ? "none" : out;
}

struct Element {
    LONG id;
    std::string role, name, description, value, action, state, at;
};

Element read(IAccessible* object, LONG id) {
    Element e;
    e.id = id;
    const VARIANT child = childId(id);
    VARIANT v;
    VariantInit(&v);
    object->get_accRole(child, &v);
    e.role = v.vt == VT_I4 ? roleName(v.lVal) : "none";
    VariantInit(&v);
    object->get_accState(child, &v);
    e.state = v.vt == VT_I4 ? stateNames(v.lVal) : "none";
    e.name = text([&](BSTR* s) { return object->get_accName(child, s); });
    e.description = text([&](BSTR* s) { return object->get_accDescription(child, s); });
    e.value = text([&](BSTR* s) { return object->get_accValue(child, s); });
    e.action = text([&](BSTR* s) { return object->get_accDefaultAction(child, s); });
    LONG x = 0, y = 0, w = 0, h = 0;
    object->accLocation(&x, &y, &w, &h, child);
    e.at = std::to_string(x) + "," + std::to_string(y) + "," + std::to_string(w) + "," +
           std::to_string(h);
    return e;
}

BOOL CALLBACK collect(HWND window, LPARAM data) {
    wchar_t name[64] = {};
    GetClassNameW(window, name, 64);
    if (IsWindowVisible(window) && isProgramClass(name))
        reinterpret_cast<std::vector<HWND>*>(data)->push_back(window);
    return TRUE;
}

std::vector<HWND> programWindows() {
    std::vector<HWND> windows;
    EnumWindows(collect, reinterpret_cast<LPARAM>(&windows));
    return windows;
}

IAccessible* objectOf(HWND window) {
    IAccessible* object = nullptr;
    const HRESULT result = AccessibleObjectFromWindow(
        window, DWORD(OBJID_CLIENT), __uuidof(IAccessible), reinterpret_cast<void**>(&object));
    if (FAILED(result) || object == nullptr) {
        say("error AccessibleObjectFromWindow " + hex(result));
        return nullptr;
    }
    return object;
}

int tree() {
    const std::vector<HWND> windows = programWindows();
    if (windows.empty()) {
        say("error no window");
        return 1;
    }
    for (HWND window : windows) {
        IAccessible* object = objectOf(window);
        if (object == nullptr)
            return 1;
        const Element self = read(object, CHILDID_SELF);
        say("window " + self.role + " \"" + self.name + "\" state=" + self.state +
            " at=" + self.at);
        LONG count = 0;
        const HRESULT counted = object->get_accChildCount(&count);
        if (FAILED(counted)) {
            say("error get_accChildCount " + hex(counted));
            object->Release();
            return 1;
        }
        for (LONG id = 1; id <= count; ++id) {
            const Element e = read(object, id);
            say("  " + std::to_string(id) + " " + e.role + " \"" + e.name + "\" description=\"" +
                e.description + "\" value=\"" + e.value + "\" action=\"" + e.action +
                "\" state=" + e.state + " at=" + e.at);
        }
        object->Release();
    }
    return 0;
}

int act(const std::string& role, const std::string& name) {
    for (HWND window : programWindows()) {
        IAccessible* object = objectOf(window);
        if (object == nullptr)
            return 1;
        LONG count = 0;
        object->get_accChildCount(&count);
        for (LONG id = 1; id <= count; ++id) {
            const Element e = read(object, id);
            if (e.role == role && e.name == name) {
                const HRESULT result = object->accDoDefaultAction(childId(id));
                say("returned " + hex(result));
                object->Release();
                return SUCCEEDED(result) ? 0 : 1;
            }
        }
        object->Release();
    }
    say("error no " + role + " \"" + name + "\"");
    return 1;
}

std::string eventName(DWORD event) {
    switch (event) {
    case EVENT_OBJECT_CREATE:
        return "create";
    case EVENT_OBJECT_NAMECHANGE:
        return "namechange";
    case EVENT_OBJECT_FOCUS:
        return "focus";
    case EVENT_OBJECT_SHOW:
        return "show";
    case EVENT_SYSTEM_DIALOGSTART:
        return "dialogstart";
    case EVENT_OBJECT_LIVEREGIONCHANGED:
        return "liveregionchanged";
    default:
        return "event" + std::to_string(event);
    }
}

void CALLBACK heard(HWINEVENTHOOK, DWORD event, HWND window, LONG object, LONG child, DWORD,
                    DWORD) {
    wchar_t name[64] = {};
    if (window == nullptr || !GetClassNameW(window, name, 64) || !isProgramClass(name))
        return;
    IAccessible* found = nullptr;
    VARIANT which;
    VariantInit(&which);
    const HRESULT result =
        AccessibleObjectFromEvent(window, DWORD(object), DWORD(child), &found, &which);
    std::string line =
        eventName(event) + " object=" + std::to_string(object) + " child=" + std::to_string(child);
    if (SUCCEEDED(result) && found != nullptr) {
        line += " name=\"" + text([&](BSTR* s) { return found->get_accName(which, s); }) + "\"";
        VARIANT role;
        VariantInit(&role);
        found->get_accRole(which, &role);
        line += " role=" + (role.vt == VT_I4 ? roleName(role.lVal) : std::string("none"));
        found->Release();
    } else {
        line += " error=" + hex(result);
    }
    VariantClear(&which);
    say(line);
}

int listen(int seconds) {
    HWINEVENTHOOK hook = SetWinEventHook(EVENT_MIN, EVENT_MAX, nullptr, heard, 0, 0,
                                         WINEVENT_OUTOFCONTEXT | WINEVENT_SKIPOWNPROCESS);
    if (hook == nullptr) {
        say("error SetWinEventHook " + std::to_string(GetLastError()));
        return 1;
    }
    // A reader starting up reads what has the focus; the program tells of
    // changes to what a reader has asked for.
    for (HWND window : programWindows()) {
        if (IAccessible* object = objectOf(window)) {
            LONG count = 0;
            object->get_accChildCount(&count);
            object->Release();
        }
    }
    say("listening");
    // Out-of-context events come through this thread's message loop.
    const DWORD end = GetTickCount() + DWORD(seconds) * 1000;
    while (LONG(end - GetTickCount()) > 0) {
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 100, QS_ALLINPUT);
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
    }
    UnhookWinEvent(hook);
    return 0;
}

} // namespace

int main() {
    _setmode(_fileno(stdout), _O_BINARY); // lines end in "\n" alone
    if (FAILED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) {
        say("error CoInitializeEx");
        return 1;
    }
    // The arguments as typed, in UTF-8: the names are Czech.
    int argc = 0;
    wchar_t** wideArguments = CommandLineToArgvW(GetCommandLineW(), &argc);
    std::vector<std::string> argv;
    for (int i = 0; i < argc; ++i)
        argv.push_back(utf8(wideArguments[i], int(wcslen(wideArguments[i]))));
    LocalFree(wideArguments);
    const std::string command = argc > 1 ? argv[1] : "";
    int code = 2;
    if (command == "tree" && argc == 2)
        code = tree();
    else if (command == "act" && argc == 4)
        code = act(argv[2], argv[3]);
    else if (command == "listen" && argc == 3)
        code = listen(std::atoi(argv[2].c_str()));
    else
        say("usage: win_reader tree | act ROLE NAME | listen SECONDS");
    CoUninitialize();
    return code;
}
