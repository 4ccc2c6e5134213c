#include "forms/ErrorDisplay.h"

#include "forms/Application.h"
#include "forms/MessageBox.h"

namespace forms {

void showError(TApplication& application, const std::exception& error) {
    if (const auto* noFont = dynamic_cast<const platform::NoFontError*>(&error))
        throw *noFont;
    const TForm* owner =
        application.activeForm() != nullptr ? application.activeForm() : application.mainForm();
    platform::Window* ownerWindow =
        owner != nullptr && owner->visible() ? owner->window() : nullptr;
    const std::string text = withFullStop(error.what());
    const std::string title = application.title();
    platform::Platform& platform = application.platform();
    TApplication::ModalScope scope(application, nullptr);
    // The window system's own box, where it has one, runs its own modal loop.
    if (platform.showErrorBox(title, text, ownerWindow))
        return;
    StopBox box(platform, title, text, ownerWindow);
    box.show();
    application.runModal(box.window(), [&] { return box.dismissed(); });
}

void showFatalError(platform::Platform& platform, const std::exception& error) {
    const std::string text = withFullStop(error.what());
    if (platform.showErrorBox("Application Error", text, nullptr))
        return;
    try {
        StopBox box(platform, "Application Error", text, nullptr);
        box.show();
        handleEventsUntil(platform, [&] { return box.dismissed(); });
    } catch (const platform::NoFontError& noFont) {
        // No box can show it: the error goes on with the report in it.
        throw platform::NoFontError("Application Error: " + text + "\n" + noFont.what());
    }
}

} // namespace forms
