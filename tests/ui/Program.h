// The program as app/ starts it, on the headless backend, for the tests of
// its windows: the application with its title, the die window and the hidden
// About dialog.  Run() is the test's to call.
#pragma once

#include "platform/null/NullPlatform.h"
#include "ui/tumbalo1/tumbalo1.h"
#include "ui/tumbaloAbout/tumbaloAbout.h"

#include <array>
#include <gtest/gtest.h>
#include <memory>

namespace uitest {

using platform::Key;
using platform::null::NullPlatform;
using platform::null::NullWindow;

struct Program {
    NullPlatform system;
    std::unique_ptr<forms::TApplication> application =
        std::make_unique<forms::TApplication>(system);

    // `pixelsPerInch`: the screen density the desktop asks for; `monitors`,
    // when given, the screen's monitors (and their work areas).
    explicit Program(int pixelsPerInch = 96, std::vector<platform::Rect> monitors = {},
                     std::vector<platform::Rect> workAreas = {}) {
        system.setPixelsPerInch(pixelsPerInch);
        if (!monitors.empty())
            system.setMonitors(std::move(monitors));
        if (!workAreas.empty())
            system.setWorkAreas(std::move(workAreas));
        application->Initialize();
        application->Title = "Tumbalo";
        application->CreateForm(MainForm);
        application->CreateForm(AboutForm);
    }
    ~Program() { shutDown(); }
    // The application destroys both windows, which clears their references.
    void shutDown() { application.reset(); }

    NullWindow& dieWindow() { return system.window(MainForm->window()); }

    // The pips' Visible flags, slot 1 first.
    std::array<bool, 7> pips() const {
        const forms::TImage* slots[] = {MainForm->Image1, MainForm->Image2, MainForm->Image3,
                                        MainForm->Image4, MainForm->Image5, MainForm->Image6,
                                        MainForm->Image7};
        std::array<bool, 7> shown{};
        for (int s = 0; s < 7; ++s)
            shown[s] = slots[s]->Visible;
        return shown;
    }
    bool blank() const { return pips() == std::array<bool, 7>{}; }

    // Shows the die window and lets the first reveal happen.
    void showFirstFace() {
        MainForm->Show();
        system.advance(100);
        ASSERT_FALSE(blank());
    }
    void pressEnter() { system.type(Key::Enter, 13); }
};

// Face f's row of the face table, slot 1 first.
inline std::array<bool, 7> faceRow(int face) {
    std::array<bool, 7> row{};
    std::copy(die::FacePips[std::size_t(face - 1)].begin(),
              die::FacePips[std::size_t(face - 1)].end(), row.begin());
    return row;
}

// The face the next draw will give, without drawing it.
inline int nextFace() {
    die::TRandomSource copy = die::RandomSource;
    return int(copy.Draw(6)) + 1;
}

} // namespace uitest
