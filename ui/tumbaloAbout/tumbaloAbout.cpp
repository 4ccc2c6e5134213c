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

// A reader is told each link's target, the one its click opens.
void TAboutForm::loaded() {
    labelEmailPriv->AccessibleTarget = targetOf(*labelEmailPriv);
    labelWwwPriv->AccessibleTarget = targetOf(*labelWwwPriv);
}

// The label's text is the target; the e-mail address becomes a new mail.
// The web address goes as it stands, its trailing blank included.  What the
// desktop makes of it is not our business.
std::string TAboutForm::targetOf(const forms::TLabel& label) const {
    const std::string text = label.Caption;
    return &label == labelEmailPriv ? "mailto:" + text : text;
}

void TAboutForm::PrejdiNaEmailNeboWww(forms::TObject* Sender) {
    if (const auto* label = dynamic_cast<forms::TLabel*>(Sender))
        forms::Application->platform().openTarget(targetOf(*label), window());
}
