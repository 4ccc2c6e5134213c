// The die window: a frameless ball whose seven pips show one face of the die.
//
// Everything it shows comes from tumbalo1.layout; this class only names the
// controls and holds the handlers.  A roll (CoolForm1Click) blanks the die
// and enables the timer; the tick (ZobrazTecky) reveals a face.  Both phases
// are die::blank() and die::reveal(), which reach the pips and the timer
// through the die::DieView this window is.
#pragma once

#include "die/Die.h"
#include "forms/Forms.h"

class TMainForm : public forms::TForm, private die::DieView {
public:
    explicit TMainForm(forms::TComponent* Owner);
    ~TMainForm() override;
    std::string_view ClassName() const override { return "TMainForm"; }

    forms::TCoolForm* CoolForm1 = nullptr;
    forms::TImage* Image1 = nullptr;
    forms::TImage* Image2 = nullptr;
    forms::TImage* Image4 = nullptr;
    forms::TImage* Image3 = nullptr;
    forms::TImage* Image5 = nullptr;
    forms::TImage* Image6 = nullptr;
    forms::TImage* Image7 = nullptr;
    forms::TImage* imageHoditTumbalo = nullptr;
    forms::TTimer* timer = nullptr;
    forms::TImage* imageKonec = nullptr;
    forms::TImage* imageMinimize = nullptr;
    forms::TImage* imageInfo = nullptr;

    void Spusteni(forms::TObject* Sender);
    void CoolForm1Click(forms::TObject* Sender);
    void ZobrazTecky(forms::TObject* Sender);
    void CoolForm1MouseDown(forms::TObject* Sender, forms::TMouseButton Button,
                            forms::TShiftState Shift, int X, int Y);
    void Tlacitko(forms::TObject* Sender, char32_t& Key);
    void Konec(forms::TObject* Sender);
    void Minimalizovat(forms::TObject* Sender);
    void Informace(forms::TObject* Sender);

protected:
    void declare(forms::Declarations& d) override;
    void loaded() override;

private:
    forms::TImage* pip(int slot) const;
    void setPipVisible(int slot, bool visible) override;
    void setTimerEnabled(bool enabled) override;
};

// The die window, the application's main window; null once it is destroyed.
extern TMainForm* MainForm;
