// The About dialog's links on the Windows backend, in this process, under
// Wine on the end-to-end tests' X server (or on Windows itself): what the
// shell is handed, read at the call itself.  This executable's own import
// of ShellExecuteW is pointed at a recorder, so no link is followed.
#include "platform/win32/Win32.h"
#include "ui/tumbalo1/tumbalo1.h"
#include "ui/tumbaloAbout/tumbaloAbout.h"

#include <cstdint>
#include <cstring>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <windows.h>

namespace {

// The executable's import slot of `function` from `dll`, pointed at
// `replacement`; false if the executable imports no such function.
bool replaceImport(const char* dll, const char* function, void* replacement) {
    auto* base = reinterpret_cast<std::uint8_t*>(GetModuleHandleW(nullptr));
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
    const IMAGE_DATA_DIRECTORY& imports =
        nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    for (auto* library = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR*>(base + imports.VirtualAddress);
         library->Name != 0; ++library) {
        if (_stricmp(reinterpret_cast<const char*>(base + library->Name), dll) != 0)
            continue;
        auto* names = reinterpret_cast<IMAGE_THUNK_DATA*>(base + library->OriginalFirstThunk);
        auto* slots = reinterpret_cast<IMAGE_THUNK_DATA*>(base + library->FirstThunk);
        for (; names->u1.AddressOfData != 0; ++names, ++slots) {
            if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal))
                continue;
            const auto* named =
                reinterpret_cast<const IMAGE_IMPORT_BY_NAME*>(base + names->u1.AddressOfData);
            if (std::strcmp(reinterpret_cast<const char*>(named->Name), function) != 0)
                continue;
            DWORD was = 0;
            if (!VirtualProtect(&slots->u1.Function, sizeof slots->u1.Function, PAGE_READWRITE,
                                &was))
                return false;
            slots->u1.Function = reinterpret_cast<ULONG_PTR>(replacement);
            VirtualProtect(&slots->u1.Function, sizeof slots->u1.Function, was, &was);
            return true;
        }
    }
    return false;
}

struct ShellCall {
    int calls = 0;
    HWND owner = nullptr;
    std::wstring verb, file;
};
ShellCall shell;

HINSTANCE WINAPI recordShell(HWND owner, LPCWSTR verb, LPCWSTR file, LPCWSTR, LPCWSTR, INT) {
    ++shell.calls;
    shell.owner = owner;
    shell.verb = verb != nullptr ? verb : L"";
    shell.file = file != nullptr ? file : L"";
    return reinterpret_cast<HINSTANCE>(INT_PTR(42)); // above 32: done
}

// A link goes to the shell with the dialog's own window as the owner of
// whatever the shell shows for it.
TEST(TheAboutDialogsLinks, GoToTheShellWithTheDialogsWindowAsOwner) {
    ASSERT_TRUE(
        replaceImport("shell32.dll", "ShellExecuteW", reinterpret_cast<void*>(&recordShell)))
        << "the executable imports no ShellExecuteW";
    const std::unique_ptr<platform::Platform> system = platform::win32::createPlatform();
    const auto application = std::make_unique<forms::TApplication>(*system);
    application->Initialize();
    application->CreateForm(MainForm);
    application->CreateForm(AboutForm);
    MainForm->Show();
    AboutForm->Show();
    HWND dialog = FindWindowW(L"TAboutForm", nullptr);
    ASSERT_NE(dialog, nullptr);
    for (forms::TLabel* link : {AboutForm->labelEmailPriv, AboutForm->labelWwwPriv}) {
        SCOPED_TRACE(std::string(link->Caption));
        const int before = shell.calls;
        AboutForm->PrejdiNaEmailNeboWww(link);
        EXPECT_EQ(shell.calls, before + 1);
        EXPECT_EQ(shell.owner, dialog);
        EXPECT_EQ(shell.verb, L"open");
    }
}

} // namespace
