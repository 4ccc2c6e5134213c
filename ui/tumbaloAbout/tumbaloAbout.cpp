#include "ui/tumbaloAbout/tumbaloAbout.h"

TAboutForm* AboutForm = nullptr;

TAboutForm::TAboutForm(forms::TComponent* Owner) : TForm(Owner, "tumbaloAbout.layout") {}

// The program-wide reference never points at a dialog that is gone.
TAboutForm::~TAboutForm() {
    if (AboutForm == this)
        AboutForm = nullptr;
}

void TAboutForm::declare(forms::Declarations& d) {
    d.field("labelNazevProgramu", labelNazevProgramu);
    d.field("ImageIkonaProgramu", ImageIkonaProgramu);
    d.field("labelVerze", labelVerze);
    d.field("labelVerze1", labelVerze1);
    d.field("labelDokoncenoPriv", labelDokoncenoPriv);
    d.field("labelDokonceno", labelDokonceno);
    d.field("labelMadeInCzechRepPriv", labelMadeInCzechRepPriv);
    d.field("Bevel1", Bevel1);
    d.field("labelEmail", labelEmail);
    d.field("labelEmailPriv", labelEmailPriv);
    d.field("labelWWW", labelWWW);
    d.field("labelWwwPriv", labelWwwPriv);
    d.field("LabelCopyRightPriv", LabelCopyRightPriv);
    d.field("Bevel2", Bevel2);
    d.field("buttonOK", buttonOK);

    d.handler("PrejdiNaEmailNeboWww", this, &TAboutForm::PrejdiNaEmailNeboWww);
}

// The label's text is the target; the e-mail address becomes a new mail.
// The web address goes as it stands, its trailing blank included.  What the
// desktop makes of it is not our business.
void TAboutForm::PrejdiNaEmailNeboWww(forms::TObject* Sender) {
    auto* label = dynamic_cast<forms::TLabel*>(Sender);
    if (label == nullptr)
        return;
    std::string target = label->Caption;
    if (label == labelEmailPriv)
        target = "mailto:" + target;
    forms::Application->platform().openTarget(target, window());
}
