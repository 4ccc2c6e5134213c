// TForm: a top-level window: its lifetime, its settings, its platform
// window and showing, hiding and closing it.
//
// A form keeps its settings in members and makes its platform window at the
// first need (showing, shaping, placing it), from those settings; after that
// each setter passes its change on.  The first time it shows, it is placed
// by the rules of Placement.h.  It owns the list of its controls (creation
// order, which is also the stacking order) and hands what its window tells
// to its collaborators:
//
// - ScrollArea.h: the scroll bars AutoScroll shows, the scroll offset, and
//   the drawing of the controls moved by it (the form paints its background
//   in Color, then the scroll area the controls and the bars);
// - FormInput.h: which of the two, the bars or the router, takes the mouse;
// - Routing.h: where mouse and keys go (hit test, capture, the clicked
//   mark, the pointer shape) and the keyboard focus with the tab order.
//
// Shown modally (ShowModal), it runs the application's modal loop
// (Application.h).  Every handler runs inside the application's guard that
// sends an escaping error to the default error display; the loop then goes
// on.  A handler may close or destroy its own control or form (Routing.h).
#pragma once

#include "forms/Controls.h"
#include "forms/FormInput.h"
#include "forms/Routing.h"
#include "forms/ScrollArea.h"

#include <optional>
#include <string>
#include <vector>

namespace forms {

class Declarations;
class TApplication;

class TForm : public TComponent, private platform::WindowClient {
public:
    // A form built in code, without a layout.
    explicit TForm(TComponent* Owner);
    // A form whose layout is the named resource ("tumbalo1.layout"), loaded
    // by TApplication::CreateForm once the form's class is whole.
    TForm(TComponent* Owner, std::string layoutResource);
    ~TForm() override;

    std::string_view ClassName() const override { return "TForm"; }

    int left() const { return left_; }
    void setLeft(int left);
    int top() const { return top_; }
    void setTop(int top);
    int clientWidth() const { return clientWidth_; }
    void setClientWidth(int width);
    int clientHeight() const { return clientHeight_; }
    void setClientHeight(int height);
    // The outer size: the client area and the frame its border style draws.
    int width() const;
    void setWidth(int width);
    int height() const;
    void setHeight(int height);
    std::string caption() const { return caption_; }
    void setCaption(std::string caption);
    TFormBorderStyle borderStyle() const { return borderStyle_; }
    void setBorderStyle(TFormBorderStyle style);
    TBorderIcons borderIcons() const { return borderIcons_; }
    void setBorderIcons(TBorderIcons icons) { borderIcons_ = icons; }
    TColor color() const { return color_; }
    void setColor(TColor color);
    TImage::PicturePtr icon() const { return icon_; }
    void setIcon(TImage::PicturePtr icon);
    TPosition position() const { return position_; }
    void setPosition(TPosition position) { position_ = position; }
    // On a desktop of several monitors, the monitor a form at its designed
    // place opens on: that of the active form (the default), of the main
    // form, the first one, or wherever it stands (dmDesktop).
    bool autoScroll() const { return autoScroll_; }
    void setAutoScroll(bool autoScroll);
    TDefaultMonitor defaultMonitor() const { return defaultMonitor_; }
    void setDefaultMonitor(TDefaultMonitor monitor) { defaultMonitor_ = monitor; }
    bool visible() const { return visible_; }
    void setVisible(bool visible);
    TWindowState windowState() const { return windowState_; }
    void setWindowState(TWindowState state);
    TModalResult modalResult() const { return modalResult_; }
    void setModalResult(TModalResult result) { modalResult_ = result; }
    // The screen density and the text height of the form's font that the
    // layout was designed at (96 and 13 at the usual density; a text height
    // of 0 when the layout gives none).  Once the layout has loaded, a form
    // designed for another density than the screen's fits itself to the
    // screen's (Scale.h) and holds the screen's figures here.
    int pixelsPerInch() const { return pixelsPerInch_; }
    void setPixelsPerInch(int ppi) { pixelsPerInch_ = ppi; }
    int textHeight() const { return textHeight_; }
    void setTextHeight(int height) { textHeight_ = height; }
    // The font of every control whose ParentFont is set.
    TFont* font() { return &font_; }
    void setFont(TFont* font) { font_.Assign(*font); }
    // The control with the keyboard focus, kept while the form is inactive
    // or hidden; nullptr when none has it.
    TWinControl* activeControl() const { return router_.focused(); }
    void setActiveControl(TWinControl* control);

    Property<TForm, int, &TForm::left, &TForm::setLeft> Left{this};
    Property<TForm, int, &TForm::top, &TForm::setTop> Top{this};
    Property<TForm, int, &TForm::clientWidth, &TForm::setClientWidth> ClientWidth{this};
    Property<TForm, int, &TForm::clientHeight, &TForm::setClientHeight> ClientHeight{this};
    Property<TForm, int, &TForm::width, &TForm::setWidth> Width{this};
    Property<TForm, int, &TForm::height, &TForm::setHeight> Height{this};
    Property<TForm, std::string, &TForm::caption, &TForm::setCaption> Caption{this};
    Property<TForm, TFormBorderStyle, &TForm::borderStyle, &TForm::setBorderStyle> BorderStyle{
        this};
    Property<TForm, TBorderIcons, &TForm::borderIcons, &TForm::setBorderIcons> BorderIcons{this};
    Property<TForm, TColor, &TForm::color, &TForm::setColor> Color{this};
    Property<TForm, TImage::PicturePtr, &TForm::icon, &TForm::setIcon> Icon{this};
    Property<TForm, TPosition, &TForm::position, &TForm::setPosition> Position{this};
    Property<TForm, bool, &TForm::autoScroll, &TForm::setAutoScroll> AutoScroll{this};
    Property<TForm, TDefaultMonitor, &TForm::defaultMonitor, &TForm::setDefaultMonitor>
        DefaultMonitor{this};
    Property<TForm, bool, &TForm::visible, &TForm::setVisible> Visible{this};
    Property<TForm, TWindowState, &TForm::windowState, &TForm::setWindowState> WindowState{this};
    Property<TForm, TModalResult, &TForm::modalResult, &TForm::setModalResult> ModalResult{this};
    Property<TForm, int, &TForm::pixelsPerInch, &TForm::setPixelsPerInch> PixelsPerInch{this};
    Property<TForm, int, &TForm::textHeight, &TForm::setTextHeight> TextHeight{this};
    Property<TForm, TFont*, &TForm::font, &TForm::setFont> Font{this};
    Property<TForm, TWinControl*, &TForm::activeControl, &TForm::setActiveControl> ActiveControl{
        this};

    TNotifyEvent OnCreate;
    TKeyPressEvent OnKeyPress;

    void Show();
    void Hide();
    // The main form's close ends the program, a modal form's sets
    // ModalResult to mrCancel, any other form's hides it.
    void Close();
    // Disables the application's other windows, shows the form and handles
    // events until ModalResult is set or the application terminates; then
    // hides the form, enables the others again and gives the activation back.
    TModalResult ShowModal();
    void Invalidate();

    // The scroll bars AutoScroll shows; their positions are the scroll offset.
    const ScrollBar& horzScrollBar() const { return scroll_.horzScrollBar(); }
    const ScrollBar& vertScrollBar() const { return scroll_.vertScrollBar(); }

    // Whether the form's window is the window system's active one.
    bool active() const { return active_; }
    // A control's place in the tab order, from 0 (-1 for none of the
    // form's), and moving it there; what TWinControl::TabOrder reads and
    // writes.
    int tabOrderOf(const TWinControl& control) const;
    void moveInTabOrder(TWinControl& control, int order);

    // The window, once made; nullptr before.
    platform::Window* window() const { return window_.get(); }
    // The controls in stacking order, the first at the back.
    std::span<TControl* const> controls() const { return controls_; }
    // The hit rule without the capture: the topmost visible, enabled control
    // whose rectangle holds the point (a client point plus the scroll offset).
    TControl* controlAt(platform::Point at) const;

    // Gives up the mouse capture and any clicked mark; the press in progress
    // ends without a click.
    void ReleaseCapture();
    // Hands the left button's press to the window system's interactive move,
    // from the client point `at`; the release ends the move there.
    void beginMove(platform::Point at);
    // Shapes the window (made now if need be); no value makes it rectangular.
    void setShape(std::optional<std::vector<platform::Rect>> banded);

    // What a control tells the form it stands on (TControl calls these):
    // it joins or leaves the control list (its Parent is the form, from just
    // before it joins to just after it leaves), a rectangle of it needs
    // painting, it was hidden or disabled, or its Align changed.
    void addControl(TControl& control);
    void removeControl(TControl& control);
    void invalidateRect(const platform::Rect& area);
    void controlStateChanged(TControl& control);
    void realign();

    // Loads the layout and runs OnCreate; TApplication::CreateForm calls it
    // once the form's class is whole.
    void load();
    // The fields and handlers the form's class names for its layout, which
    // the binder reads (Binder.h).
    void declareTo(Declarations& declarations) { declare(declarations); }

    // Whether the window takes input: a modal window disables the others
    // for as long as it is up (TApplication::ModalScope).
    bool windowEnabled() const { return enabled_; }
    void setWindowEnabled(bool enabled);

protected:
    // A form class names its fields and handlers here for its layout.
    virtual void declare(Declarations& declarations);

private:
    friend class TApplication; // its showModal() runs the modal protocol

    platform::Window& ensureWindow();
    platform::Edges designedFrame() const;
    platform::Rect outerRect() const;
    void placeFirst();
    void placeOnMonitor();
    void updateScrollBars();
    void scaleTo(int pixelsPerInch);

    // platform::WindowClient
    void paint(platform::Surface& surface, const platform::Rect& area) override;
    void mouseMove(platform::Point at, platform::Modifiers modifiers) override;
    void mouseDown(platform::Button button, platform::Point at, platform::Modifiers modifiers,
                   bool twice) override;
    void mouseUp(platform::Button button, platform::Point at,
                 platform::Modifiers modifiers) override;
    void wheel(int clicks, platform::Point at, platform::Modifiers modifiers) override;
    bool keyDown(platform::Key key, platform::Modifiers modifiers) override;
    void typed(char32_t character, bool system) override;
    void keyUp(platform::Key key, platform::Modifiers modifiers) override;
    void activated(bool active) override;
    void closeRequested() override;
    void stateChanged(platform::WindowState state) override;
    void moved(platform::Point screenPosition) override;
    void resized(platform::Size clientSize) override;
    void captureLost() override;
    void pressedWhileDisabled() override;
    void densityChanged(int pixelsPerInch) override;
    // What a reader is told, and its actions (Accessibility.cpp).
    platform::AccessibleWindow describe() const override;
    void accessibleAction(std::size_t index) override;

    TApplication& application_; // the one the form was made in
    std::string layoutResource_;
    std::unique_ptr<platform::Window> window_;
    std::vector<TControl*> controls_;
    std::optional<std::vector<platform::Rect>> shape_;
    ScrollArea scroll_{[this] {
        Invalidate();
    }};
    InputRouter router_{*this};
    FormInput input_{*this, scroll_, router_};
    bool autoScroll_ = true;

    int left_ = 0;
    int top_ = 0;
    int clientWidth_ = 0;
    int clientHeight_ = 0;
    std::string caption_;
    TFormBorderStyle borderStyle_ = bsSizeable;
    TBorderIcons borderIcons_ = biSystemMenu | biMinimize | biMaximize;
    TColor color_ = clBtnFace;
    TImage::PicturePtr icon_;
    TPosition position_ = poDesigned;
    TDefaultMonitor defaultMonitor_ = dmActiveForm;
    bool visible_ = false;
    bool placed_ = false; // shown once: placed by the program
    bool enabled_ = true;
    bool modal_ = false;
    bool active_ = false; // the window system's active window
    TWindowState windowState_ = wsNormal;
    TModalResult modalResult_ = mrNone;
    int pixelsPerInch_ = 96;
    int textHeight_ = 0;
    TFont font_;
    // The layout as it loaded, what every fit to a density starts from.
    struct Design {
        int pixelsPerInch, textHeight, clientWidth, clientHeight, fontHeight;
        std::optional<std::vector<platform::Rect>> shape;
    };
    std::optional<Design> design_;
};

} // namespace forms
