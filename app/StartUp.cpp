// The order of start-up is the program's own: nothing is shown until the
// loop runs, so a fatal error leaves no window behind but its report.
// Without any font the die window still runs (it shows no text); what would
// need text then (the About dialog, an error box) cannot be shown, so the
// program says so on standard error and ends with exit code 1.

#include "app/StartUp.h"

#include "forms/Forms.h"
#include "ui/tumbalo1/tumbalo1.h"
#include "ui/tumbaloAbout/tumbaloAbout.h"

#include <cstdio>
#include <exception>
#include <string_view>

namespace {

// Each line of the message on its own line of standard error.
void reportNoFont(const platform::NoFontError& error) {
    std::string_view text = error.what();
    for (;;) {
        const std::size_t end = text.find('\n');
        std::fprintf(stderr, "tumbalo: %.*s\n", int(text.substr(0, end).size()), text.data());
        if (end == std::string_view::npos)
            break;
        text.remove_prefix(end + 1);
    }
    std::fflush(stderr);
}

} // namespace

int runTumbalo(platform::Platform& system) {
    try {
        forms::TApplication application(system);
        try {
            forms::Application->Initialize();
            forms::Application->Title = "Tumbalo";
            forms::Application->CreateForm(MainForm);
            forms::Application->CreateForm(AboutForm);
        } catch (const platform::NoFontError&) {
            throw;
        } catch (const std::exception& error) {
            forms::showFatalError(system, error);
            return 1;
        }
        forms::Application->Run();
        return 0;
    } catch (const platform::NoFontError& error) {
        reportNoFont(error);
        return 1;
    }
}
