// A Windows program beside tumbalo.exe, run under Wine in the same prefix
// as the program under test, that looks at the program's windows as another
// program (a script, an automation tool, the taskbar) does:
//
//     win32_probe find CLASS    prints the top-level window of that window
//                               class: "x y width height" of its client
//                               area on the screen, then "dblclks" when the
//                               class has CS_DBLCLKS; exit code 1 when
//                               there is none
//     win32_probe close CLASS   asks that window to close as the taskbar's
//                               Close does (WM_SYSCOMMAND SC_CLOSE, posted)
#include <cstdio>
#include <cstring>
#include <windows.h>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: win32_probe find|close CLASS\n");
        return 2;
    }
    HWND window = FindWindowA(argv[2], nullptr);
    if (window == nullptr) {
        std::printf("none\n");
        return 1;
    }
    if (std::strcmp(argv[1], "close") == 0)
        return PostMessageW(window, WM_SYSCOMMAND, SC_CLOSE, 0) ? 0 : 1;
    RECT client{};
    GetClientRect(window, &client);
    POINT origin{0, 0};
    ClientToScreen(window, &origin);
    const bool doubleClicks = (GetClassLongW(window, GCL_STYLE) & CS_DBLCLKS) != 0;
    std::printf("%ld %ld %ld %ld%s\n", origin.x, origin.y, client.right, client.bottom,
                doubleClicks ? " dblclks" : "");
    return 0;
}
