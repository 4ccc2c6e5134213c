// Handing a target to the desktop shell: ShellExecuteW with the verb
// "open", the link's window as the owner of whatever the shell shows, no
// parameters and no working directory, shown normally; the
// shell starts the mail program for a mailto: target and the browser for a
// web address.  The caller hears of no failure and the dialog goes on as if
// the target had opened; but a user who clicks a link and sees nothing
// happen is owed a reason, so a failure is told on standard error with the
// target and the shell's own reason.
#include "platform/win32/Internal.h"

#include <cstdio>
#include <shellapi.h>

namespace platform::win32 {

namespace {

const char* shellFailure(INT_PTR code) {
    switch (code) {
    case 0:
    case SE_ERR_OOM:
        return "out of memory";
    case ERROR_FILE_NOT_FOUND:
        return "the file does not exist";
    case ERROR_PATH_NOT_FOUND:
        return "the path does not exist";
    case SE_ERR_ACCESSDENIED:
        return "access denied";
    case SE_ERR_ASSOCINCOMPLETE:
    case SE_ERR_NOASSOC:
        return "no program to open it with";
    case SE_ERR_DDEBUSY:
    case SE_ERR_DDEFAIL:
    case SE_ERR_DDETIMEOUT:
        return "the program to open it with did not answer";
    default:
        return "failed";
    }
}

} // namespace

void Win32Platform::openTarget(std::string_view target, platform::Window* owner) {
    const std::wstring file = wide(target);
    auto* ownerWindow = dynamic_cast<Win32Window*>(owner);
    HWND parent = ownerWindow != nullptr ? ownerWindow->handle() : nullptr;
    const auto result = reinterpret_cast<INT_PTR>(
        ShellExecuteW(parent, L"open", file.c_str(), L"", L"", SW_SHOWNORMAL));
    if (result <= 32) {
        std::fprintf(stderr, "tumbalo: cannot open \"%.*s\": the shell: %s (%d)\n",
                     int(target.size()), target.data(), shellFailure(result), int(result));
    }
}

} // namespace platform::win32
