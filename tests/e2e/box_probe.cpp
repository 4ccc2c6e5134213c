// The program's message boxes on the X11 backend alone, for their end-to-end
// tests: without an argument the report of an error that stops the program
// at start-up ("Application Error"), as the program shows it; with a title,
// a small main window and, over it and owned by it, the default error
// display's box, titled with that as the application's title.  Ends with
// exit code 0 once the box is dismissed.
#include "forms/Forms.h"
#include "platform/x11/X11.h"

#include <stdexcept>

int main(int argc, char** argv) {
    const std::unique_ptr<platform::Platform> system = platform::x11::createPlatform();
    const std::runtime_error error("Out of memory");
    if (argc < 2) {
        forms::showFatalError(*system, error);
        return 0;
    }
    forms::TApplication application(*system);
    application.Title = argv[1];
    forms::TForm* form = nullptr;
    application.CreateForm(form);
    form->Left = 100;
    form->Top = 100;
    form->ClientWidth = 300;
    form->ClientHeight = 200;
    form->Show();
    application.ShowException(error);
    return 0;
}
