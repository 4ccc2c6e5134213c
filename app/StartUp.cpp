// The order of start-up is the program's own: nothing is shown until the
// loop runs, so a fatal error leaves no window behind but its report.

#include "app/StartUp.h"

#include "forms/Forms.h"
#include "ui/tumbalo1/tumbalo1.h"
#include "ui/tumbaloAbout/tumbaloAbout.h"

#include <exception>

int runTumbalo(platform::Platform& system) {
    forms::TApplication application(system);
    try {
        forms::Application->Initialize();
        forms::Application->Title = "Tumbalo";
        forms::Application->CreateForm(MainForm);
        forms::Application->CreateForm(AboutForm);
    } catch (const std::exception& error) {
        forms::showFatalError(system, error);
        return 1;
    }
    forms::Application->Run();
    return 0;
}
