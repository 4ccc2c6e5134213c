// The About dialog: which program this is, who made it, and two links.
//
// Created hidden at start-up and shown modally by the die window's
// information button; everything it shows comes from its layout,
// tumbaloAbout.layout, which the build makes from tumbaloAbout.layout.in and
// the maker's settings.  Its one handler opens the e-mail or the web link.
#pragma once

#include "forms/Forms.h"

class TAboutForm : public forms::TForm {
public:
    explicit TAboutForm(forms::TComponent* Owner);
    ~TAboutForm() override;
    std::string_view ClassName() const override { return "TAboutForm"; }

    forms::TLabel* labelNazevProgramu = nullptr;
    forms::TImage* ImageIkonaProgramu = nullptr;
    forms::TLabel* labelVerze = nullptr;
    forms::TLabel* labelVerze1 = nullptr;
    forms::TLabel* labelDokoncenoPriv = nullptr;
    forms::TLabel* labelDokonceno = nullptr;
    forms::TLabel* labelMadeInCzechRepPriv = nullptr;
    forms::TBevel* Bevel1 = nullptr;
    forms::TLabel* labelEmail = nullptr;
    forms::TLabel* labelEmailPriv = nullptr;
    forms::TLabel* labelWWW = nullptr;
    forms::TLabel* labelWwwPriv = nullptr;
    forms::TLabel* LabelCopyRightPriv = nullptr;
    forms::TBevel* Bevel2 = nullptr;
    forms::TBitBtn* buttonOK = nullptr;

    void PrejdiNaEmailNeboWww(forms::TObject* Sender);

protected:
    void declare(forms::Declarations& d) override;
    void loaded() override;

private:
    std::string targetOf(const forms::TLabel& label) const;
};

// The one About dialog, created at start-up; null once it is destroyed.
extern TAboutForm* AboutForm;
