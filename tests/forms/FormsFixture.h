// What the form layer's tests share: a headless platform, an application on
// it, and a probe form that records every event its handlers receive.
#pragma once

#include "forms/Forms.h"
#include "platform/null/NullPlatform.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace formstest {

using platform::null::NullPlatform;
using platform::null::NullWindow;

// Gives tests a form whose handlers turn events into lines of text, so a whole sequence can be
// compared at once. The probe form registers its handlers by name, a test's layout text refers to
// those names, and probe() joins the two by making the form and then binding the layout. The
// lookups for controls and windows work on that form, so probe() has to run before them. Names in
// the log come from the sending component, or "?" for an object that is not one.
inline std::string nameOf(forms::TObject* object) {
    auto* component = dynamic_cast<forms::TComponent*>(object);
    return component != nullptr ? component->name() : "?";
}

inline std::string buttonName(forms::TMouseButton button) {
    // Whatever is neither left nor right is logged as M.
    return button == forms::mbLeft ? "L" : button == forms::mbRight ? "R" : "M";
}

// Handlers by name for layouts; each appends one line to `log`.
class TProbeForm : public forms::TForm {
public:
    explicit TProbeForm(forms::TComponent* Owner) : TForm(Owner) {}

    std::vector<std::string> log;

    void Clicked(forms::TObject* Sender) { log.push_back("click " + nameOf(Sender)); }
    void DblClicked(forms::TObject* Sender) { log.push_back("dblclick " + nameOf(Sender)); }
    void Down(forms::TObject* Sender, forms::TMouseButton Button, forms::TShiftState Shift, int X,
              int Y) {
        log.push_back(mouseLine("down", Sender, Button, Shift, X, Y));
    }
    void Up(forms::TObject* Sender, forms::TMouseButton Button, forms::TShiftState Shift, int X,
            int Y) {
        log.push_back(mouseLine("up", Sender, Button, Shift, X, Y));
    }
    // The key is passed by reference but left as it came; it is logged as a decimal number, so
    // Enter's 13 gives "key 13".
    void Key(forms::TObject*, char32_t& Key) { log.push_back("key " + std::to_string(Key)); }
    void Tick(forms::TObject* Sender) { log.push_back("tick " + nameOf(Sender)); }

protected:
    // The strings are what layouts write, as in OnClick = Clicked; a new handler needs an entry
    // here before a layout can name it.
    void declare(forms::Declarations& d) override {
        d.handler("Clicked", this, &TProbeForm::Clicked);
        d.handler("DblClicked", this, &TProbeForm::DblClicked);
        d.handler("Down", this, &TProbeForm::Down);
        d.handler("Up", this, &TProbeForm::Up);
        d.handler("Key", this, &TProbeForm::Key);
        d.handler("Tick", this, &TProbeForm::Tick);
    }

private:
    static std::string mouseLine(const char* what, forms::TObject* sender,
                                 forms::TMouseButton button, forms::TShiftState shift, int x,
                                 int y) {
        // Gives for example "down Skin L 3,4 double"; the other shift flags are not logged.
        return std::string(what) + " " + nameOf(sender) + " " + buttonName(button) + " " +
               std::to_string(x) + "," + std::to_string(y) +
               ((shift & forms::ssDouble) ? " double" : "");
    }
};

class FormsTest : public ::testing::Test {
protected:
    // The probe form made by the application, its layout bound from text.
    TProbeForm& probe(std::string_view layout) {
        app.CreateForm(form);
        forms::bindLayout(*form, layout, "probe.layout");
        return *form;
    }
    // The form must already have a window, which a form that was only created may lack.
    NullWindow& windowOf(const forms::TForm& f) { return null.window(f.window()); }
    forms::TControl& control(const std::string& name) {
        for (forms::TControl* c : form->controls()) {
            if (c->name() == name)
                return *c;
        }
        // Throwing ends the test at a misspelt name instead of handing back a null control.
        throw std::logic_error("no control " + name);
    }
    // The newest window that belongs to no form: a message box.
    NullWindow* boxWindow() {
        for (NullWindow* w : null.windows()) {
            bool ofForm = false;
            // Only forms among the application's own components are compared; the first window
            // that none of them holds is returned.
            for (forms::TComponent* c : app.components()) {
                if (auto* f = dynamic_cast<forms::TForm*>(c); f != nullptr && f->window() == w)
                    ofForm = true;
            }
            if (!ofForm)
                return w;
        }
        return nullptr;
    }

    // Declared before the application that refers to it, so it is built first and destroyed last.
    NullPlatform null;
    forms::TApplication app{null};
    // Null until probe() runs; the fixture itself does not delete it.
    TProbeForm* form = nullptr;
};

} // namespace formstest
