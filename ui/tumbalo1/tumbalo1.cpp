#include "ui/tumbalo1/tumbalo1.h"

#include "ui/tumbaloAbout/tumbaloAbout.h"

#include <string>

TMainForm* MainForm = nullptr;

TMainForm::TMainForm(forms::TComponent* Owner) : TForm(Owner, "tumbalo1.layout") {}

// The pointer on the About button: the dialog's fonts get ready while it
// rests there, before the click that opens it.  After any handler the
// layout binds to the button's moves.
void TMainForm::loaded() {
    imageInfo->OnMouseMove =
        forms::chained(imageInfo->OnMouseMove, [](forms::TObject*, forms::TShiftState, int, int) {
            forms::Application->platform().prepareText();
        });
}

// The program-wide reference never points at a window that is gone.
TMainForm::~TMainForm() {
    // Destroying a second instance must not clear a reference that belongs to another window.
    if (MainForm == this)
        MainForm = nullptr;
}

void TMainForm::declare(forms::Declarations& d) {
    d.field("CoolForm1", CoolForm1);
    d.field("Image1", Image1);
    d.field("Image2", Image2);
    d.field("Image4", Image4);
    d.field("Image3", Image3);
    d.field("Image5", Image5);
    d.field("Image6", Image6);
    d.field("Image7", Image7);
    d.field("imageHoditTumbalo", imageHoditTumbalo);
    d.field("timer", timer);
    d.field("imageKonec", imageKonec);
    d.field("imageMinimize", imageMinimize);
    d.field("imageInfo", imageInfo);

    d.handler("Spusteni", this, &TMainForm::Spusteni);
    d.handler("CoolForm1Click", this, &TMainForm::CoolForm1Click);
    d.handler("ZobrazTecky", this, &TMainForm::ZobrazTecky);
    d.handler("CoolForm1MouseDown", this, &TMainForm::CoolForm1MouseDown);
    d.handler("Tlacitko", this, &TMainForm::Tlacitko);
    d.handler("Konec", this, &TMainForm::Konec);
    d.handler("Minimalizovat", this, &TMainForm::Minimalizovat);
    d.handler("Informace", this, &TMainForm::Informace);
}

void TMainForm::Spusteni(forms::TObject*) {
    // Seeding comes before the first roll, so that its reveal already uses the clock's seed.
    die::RandomSource.SeedFromClock();
    CoolForm1Click(this);
}

// A reader hears the face as its digit; while the die rolls it has none.
void TMainForm::CoolForm1Click(forms::TObject*) {
    CoolForm1->AccessibleName = std::string();
    die::blank(*this);
}

void TMainForm::ZobrazTecky(forms::TObject*) {
    CoolForm1->AccessibleName = std::to_string(die::reveal(*this, die::RandomSource));
}

void TMainForm::CoolForm1MouseDown(forms::TObject*, forms::TMouseButton, forms::TShiftState, int,
                                   int) {
    CoolForm1Click(this);
}

void TMainForm::Tlacitko(forms::TObject*, char32_t& Key) {
    // 13 is the Enter key's character; other characters leave the die as it is.
    if (Key == 13)
        CoolForm1Click(this);
}

void TMainForm::Konec(forms::TObject*) {
    Close();
}

void TMainForm::Minimalizovat(forms::TObject*) {
    WindowState = forms::wsMinimized;
}

void TMainForm::Informace(forms::TObject*) {
    AboutForm->ShowModal();
}

forms::TImage* TMainForm::pip(int slot) const {
    // Slots count from 1 to 7, so slot 3 reads slots[2], which is Image3; nothing checks the
    // range.
    forms::TImage* const slots[] = {Image1, Image2, Image3, Image4, Image5, Image6, Image7};
    return slots[slot - 1];
}

void TMainForm::setPipVisible(int slot, bool visible) {
    pip(slot)->Visible = visible;
}

void TMainForm::setTimerEnabled(bool enabled) {
    timer->Enabled = enabled;
}
