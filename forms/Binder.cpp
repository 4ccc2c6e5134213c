#include "forms/Binder.h"

#include "forms/Bevel.h"
#include "forms/BitBtn.h"
#include "forms/CoolForm.h"
#include "forms/Form.h"
#include "forms/Label.h"
#include "forms/Layout.h"
#include "forms/Resources.h"
#include "forms/Timer.h"

#include <limits>
#include <map>
#include <memory>
#include <span>

namespace forms {

// Reads one layout into one form; the tables below say what each class of
// object is made of.
class Binder {
public:
    // Only references are kept, so the form, the declarations and the file name must outlive the
    // Binder.
    Binder(TForm& form, Declarations& declarations, const std::string& file)
        : form_(form), declarations_(declarations), file_(file) {}

    void bind(const LayoutObject& root);

    // Being noreturn, it lets the functions that return a value end in a call to it without a
    // return statement of their own.
    [[noreturn]] void fail(int line, const std::string& message) const {
        throw LayoutError(file_, line, message);
    }

    int integer(const LayoutProperty& property) const {
        const std::int64_t value = integerValue(property, file_);
        // The layout's numbers are 64 bits wide, so the range is checked before the cast:
        // 2147483648 is reported at its line and not narrowed to some other number.
        if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
            fail(property.line, property.name + " is out of range");
        return static_cast<int>(value);
    }
    bool boolean(const LayoutProperty& property) const { return booleanValue(property, file_); }
    const std::string& string(const LayoutProperty& property) const {
        return stringValue(property, file_);
    }

    // One spelling in the layout and the value it stands for. It is public because the tables
    // outside the class are built of it.
    template <class E> struct Named {
        std::string_view name;
        E value;
    };

    template <class E>
    E enumeration(const LayoutProperty& property, std::span<const Named<E>> names) const {
        return lookUp(identifierValue(property, file_), property, names);
    }

    // Combines the names of a set with OR, so an empty set gives 0 and a name given twice changes
    // nothing. The table used must therefore give each name bits of its own.
    template <class E>
    unsigned bits(const LayoutProperty& property, std::span<const Named<E>> names) const {
        unsigned set = 0;
        for (const std::string& name : setValue(property, file_))
            set |= lookUp(name, property, names);
        return set;
    }

    // Finds the form's handler by name, then asks the variant for exactly the type Event. The
    // first declaration with that name decides: when it holds another type, such as a TNotifyEvent
    // where OnMouseDown wants a TMouseEvent, the binding fails without looking further.
    template <class Event> Event handler(const LayoutProperty& property) const {
        const std::string& name = identifierValue(property, file_);
        for (const auto& [declared, handler] : declarations_.handlers_) {
            if (declared != name)
                continue;
            if (const Event* event = std::get_if<Event>(&handler))
                return *event;
            fail(property.line,
                 "the handler " + name + " does not take the arguments of " + property.name);
        }
        fail(property.line, "the form has no handler named " + name);
    }

    std::span<const std::uint8_t> bytes(const LayoutProperty& property) const {
        return resource(resourceValue(property, file_));
    }

    // Pictures are loaded once per layout, however many controls show them.
    TImage::PicturePtr picture(const LayoutProperty& property) {
        const std::string& name = resourceValue(property, file_);
        // The index makes an empty entry for a new name, and the reference lets the load below
        // fill the map in place. When the load throws, the entry stays null, so it can never pass
        // for a loaded picture.
        TImage::PicturePtr& picture = pictures_[name];
        if (!picture)
            picture = std::make_shared<const Picture>(resourcePicture(name));
        return picture;
    }

private:
    // Compares the spelling exactly, case included, and reports a name outside the table together
    // with the property it was meant for.
    template <class E>
    E lookUp(const std::string& name, const LayoutProperty& property,
             std::span<const Named<E>> names) const {
        for (const Named<E>& named : names)
            if (named.name == name)
                return named.value;
        fail(property.line, name + " is not a value of " + property.name);
    }

    void setProperties(TComponent& object, std::string_view className, const LayoutObject& layout);
    void assignField(TComponent& object, const LayoutObject& layout);

    TForm& form_;
    Declarations& declarations_;
    const std::string& file_;
    std::map<std::string, TImage::PicturePtr> pictures_;
    // Runs parallel to declarations_.fields_: entry i becomes true once an object of the layout
    // has been stored in field i.
    std::vector<bool> fieldBound_;
};

namespace {

using Setter = void (*)(TComponent&, const LayoutProperty&, Binder&);

// The name is the whole left side of a layout line, dots included, so "Font.Name" is a single key
// and no nested lookup takes place.
struct PropertyEntry {
    std::string_view name;
    Setter set;
};

// One class as the layout sees it: its own properties plus a link to the entry whose properties it
// shares. The chain is followed by propertyOf; the name matters only to classNamed.
struct ClassEntry {
    std::string_view name;
    const ClassEntry* base;
    TComponent* (*create)(TForm& owner); // nullptr: the layout cannot make one
    std::span<const PropertyEntry> properties;
};

// The cast is unchecked. It holds because setProperties takes the setter from the chain of the
// object's own class, so every T named in a table must be that class or a base of it.
template <class T> T& as(TComponent& object) {
    return static_cast<T&>(object);
}

template <class E> using Named = Binder::Named<E>;

constexpr Named<TCursor> Cursors[] = {
    {"crDefault", crDefault}, {"crArrow", crArrow}, {"crHandPoint", crHandPoint}};
constexpr Named<TAccessibleRole> AccessibleRoles[] = {
    {"arNone", arNone}, {"arLabel", arLabel}, {"arPushButton", arPushButton}, {"arLink", arLink}};
constexpr Named<TAlign> Aligns[] = {{"alNone", alNone}, {"alClient", alClient}};
constexpr Named<TFormBorderStyle> BorderStyles[] = {
    {"bsNone", bsNone},     {"bsSingle", bsSingle},         {"bsSizeable", bsSizeable},
    {"bsDialog", bsDialog}, {"bsToolWindow", bsToolWindow}, {"bsSizeToolWin", bsSizeToolWin}};
constexpr Named<TBorderIcon> BorderIconNames[] = {{"biSystemMenu", biSystemMenu},
                                                  {"biMinimize", biMinimize},
                                                  {"biMaximize", biMaximize},
                                                  {"biHelp", biHelp}};
constexpr Named<TPosition> Positions[] = {{"poDesigned", poDesigned},
                                          {"poScreenCenter", poScreenCenter}};
constexpr Named<TDefaultMonitor> DefaultMonitors[] = {{"dmDesktop", dmDesktop},
                                                      {"dmPrimary", dmPrimary},
                                                      {"dmMainForm", dmMainForm},
                                                      {"dmActiveForm", dmActiveForm}};
constexpr Named<TWindowState> WindowStates[] = {
    {"wsNormal", wsNormal}, {"wsMinimized", wsMinimized}, {"wsMaximized", wsMaximized}};
constexpr Named<TColor> Colors[] = {{"clBlack", clBlack},
                                    {"clWhite", clWhite},
                                    {"clRed", clRed},
                                    {"clNavy", clNavy},
                                    {"clBlue", clBlue},
                                    {"clBtnFace", clBtnFace},
                                    {"clBtnHighlight", clBtnHighlight},
                                    {"clBtnShadow", clBtnShadow},
                                    {"clWindow", clWindow},
                                    {"clWindowText", clWindowText},
                                    {"clWindowFrame", clWindowFrame}};
constexpr Named<TFontStyle> FontStyles[] = {{"fsBold", fsBold},
                                            {"fsItalic", fsItalic},
                                            {"fsUnderline", fsUnderline},
                                            {"fsStrikeOut", fsStrikeOut}};
constexpr Named<TFontCharset> Charsets[] = {{"ANSI_CHARSET", ANSI_CHARSET},
                                            {"DEFAULT_CHARSET", DEFAULT_CHARSET},
                                            {"SYMBOL_CHARSET", SYMBOL_CHARSET},
                                            {"EASTEUROPE_CHARSET", EASTEUROPE_CHARSET}};
constexpr Named<TBevelShape> BevelShapes[] = {
    {"bsBox", bsBox},           {"bsFrame", bsFrame},
    {"bsTopLine", bsTopLine},   {"bsBottomLine", bsBottomLine},
    {"bsLeftLine", bsLeftLine}, {"bsRightLine", bsRightLine},
    {"bsSpacer", bsSpacer}};
constexpr Named<TBevelStyle> BevelStyles[] = {{"bsLowered", bsLowered}, {"bsRaised", bsRaised}};
constexpr Named<TBitBtnKind> Kinds[] = {{"bkCustom", bkCustom}, {"bkOK", bkOK}};
constexpr Named<TButtonLayout> ButtonLayouts[] = {{"blGlyphLeft", blGlyphLeft},
                                                  {"blGlyphRight", blGlyphRight},
                                                  {"blGlyphTop", blGlyphTop},
                                                  {"blGlyphBottom", blGlyphBottom}};

// Setters by kind of value: `Left = 3` is setFrom<TControl, &TControl::Left,
// &Binder::integer>, and so on.
template <class T, auto Member, auto Read>
void setFrom(TComponent& object, const LayoutProperty& property, Binder& binder) {
    // Member and Read are fixed at compile time, so each use in a table becomes a plain function
    // of the Setter type, with nothing to capture or store.
    as<T>(object).*Member = (binder.*Read)(property);
}

template <class T, auto Member, const auto& Names>
void setEnumeration(TComponent& object, const LayoutProperty& property, Binder& binder) {
    using E = decltype(Names[0].value);
    // decltype of the member gives its declared type without the table's const, so BevelShapes
    // yields TBevelShape. E must be spelled out in the call, since it cannot be deduced while an
    // array is converted to a span.
    as<T>(object).*Member = binder.enumeration<E>(property, Names);
}

template <class T, auto Member, const auto& Names>
void setBits(TComponent& object, const LayoutProperty& property, Binder& binder) {
    using E = decltype(Names[0].value);
    as<T>(object).*Member = binder.bits<E>(property, Names);
}

// Font.Name and the other parts of a font: the same, on the object's font.
template <class T, auto Member, auto Read>
void setFontFrom(TComponent& object, const LayoutProperty& property, Binder& binder) {
    // The value goes into the font that the object already has; the font itself is not replaced.
    as<T>(object).font()->*Member = (binder.*Read)(property);
}

template <class T, auto Member, const auto& Names>
void setFontEnumeration(TComponent& object, const LayoutProperty& property, Binder& binder) {
    using E = decltype(Names[0].value);
    as<T>(object).font()->*Member = binder.enumeration<E>(property, Names);
}

template <class T, auto Member, const auto& Names>
void setFontBits(TComponent& object, const LayoutProperty& property, Binder& binder) {
    using E = decltype(Names[0].value);
    as<T>(object).font()->*Member = binder.bits<E>(property, Names);
}

// The rows are the same for controls and forms; T decides through which class's font() they reach
// the font.
template <class T>
const PropertyEntry FontProperties[] = {
    {"Font.Name", setFontFrom<T, &TFont::Name, &Binder::string>},
    {"Font.Height", setFontFrom<T, &TFont::Height, &Binder::integer>},
    {"Font.Style", setFontBits<T, &TFont::Style, FontStyles>},
    {"Font.Color", setFontEnumeration<T, &TFont::Color, Colors>},
    {"Font.Charset", setFontEnumeration<T, &TFont::Charset, Charsets>},
};

// Event has to be named in the table, because it selects the signature that the form's handler
// must have been declared with.
template <class T, auto Member, class Event>
void setHandler(TComponent& object, const LayoutProperty& property, Binder& binder) {
    as<T>(object).*Member = binder.handler<Event>(property);
}

const PropertyEntry ControlProperties[] = {
    {"Left", setFrom<TControl, &TControl::Left, &Binder::integer>},
    {"Top", setFrom<TControl, &TControl::Top, &Binder::integer>},
    {"Width", setFrom<TControl, &TControl::Width, &Binder::integer>},
    {"Height", setFrom<TControl, &TControl::Height, &Binder::integer>},
    {"Visible", setFrom<TControl, &TControl::Visible, &Binder::boolean>},
    {"Enabled", setFrom<TControl, &TControl::Enabled, &Binder::boolean>},
    {"Cursor", setEnumeration<TControl, &TControl::Cursor, Cursors>},
    {"Align", setEnumeration<TControl, &TControl::Align, Aligns>},
    {"OnClick", setHandler<TControl, &TControl::OnClick, TNotifyEvent>},
    {"OnDblClick", setHandler<TControl, &TControl::OnDblClick, TNotifyEvent>},
    {"OnMouseDown", setHandler<TControl, &TControl::OnMouseDown, TMouseEvent>},
    {"OnMouseUp", setHandler<TControl, &TControl::OnMouseUp, TMouseEvent>},
    {"OnMouseMove", setHandler<TControl, &TControl::OnMouseMove, TMouseMoveEvent>},
    {"AccessibleRole", setEnumeration<TControl, &TControl::AccessibleRole, AccessibleRoles>},
    {"AccessibleName", setFrom<TControl, &TControl::AccessibleName, &Binder::string>},
    {"AccessibleDescription", setFrom<TControl, &TControl::AccessibleDescription, &Binder::string>},
    {"AccessibleLive", setFrom<TControl, &TControl::AccessibleLive, &Binder::boolean>},
};

const PropertyEntry ImageProperties[] = {
    {"Picture", setFrom<TImage, &TImage::Picture, &Binder::picture>},
    {"AutoSize", setFrom<TImage, &TImage::AutoSize, &Binder::boolean>},
    {"Transparent", setFrom<TImage, &TImage::Transparent, &Binder::boolean>},
};

// Mask2 is handed over as raw resource bytes through a method call, so the setter templates, which
// assign to a member, do not fit it.
void setMask2(TComponent& object, const LayoutProperty& property, Binder& binder) {
    as<TCoolForm>(object).applyMask2(binder.bytes(property));
}

// These are members of TControl, yet they stand apart from ControlProperties so that only classes
// chained through "text" accept them. A Caption line on a TImage or a TBevel is refused as an
// unknown property.
const PropertyEntry TextProperties[] = {
    {"Caption", setFrom<TControl, &TControl::Caption, &Binder::string>},
    {"ParentFont", setFrom<TControl, &TControl::ParentFont, &Binder::boolean>},
};

const PropertyEntry LabelProperties[] = {
    {"AutoSize", setFrom<TLabel, &TLabel::AutoSize, &Binder::boolean>},
    {"ShowAccelChar", setFrom<TLabel, &TLabel::ShowAccelChar, &Binder::boolean>},
};

const PropertyEntry BevelProperties[] = {
    {"Shape", setEnumeration<TBevel, &TBevel::Shape, BevelShapes>},
    {"Style", setEnumeration<TBevel, &TBevel::Style, BevelStyles>},
};

const PropertyEntry WinControlProperties[] = {
    {"TabOrder", setFrom<TWinControl, &TWinControl::TabOrder, &Binder::integer>},
    {"TabStop", setFrom<TWinControl, &TWinControl::TabStop, &Binder::boolean>},
};

const PropertyEntry BitBtnProperties[] = {
    {"Kind", setEnumeration<TBitBtn, &TBitBtn::Kind, Kinds>}, // brings its stock picture
    {"Glyph", setFrom<TBitBtn, &TBitBtn::Glyph, &Binder::picture>},
    {"NumGlyphs", setFrom<TBitBtn, &TBitBtn::NumGlyphs, &Binder::integer>},
    {"Layout", setEnumeration<TBitBtn, &TBitBtn::Layout, ButtonLayouts>},
    {"Spacing", setFrom<TBitBtn, &TBitBtn::Spacing, &Binder::integer>},
    {"Margin", setFrom<TBitBtn, &TBitBtn::Margin, &Binder::integer>},
    {"Default", setFrom<TBitBtn, &TBitBtn::Default, &Binder::boolean>},
    {"Cancel", setFrom<TBitBtn, &TBitBtn::Cancel, &Binder::boolean>},
    {"ModalResult", setFrom<TBitBtn, &TBitBtn::ModalResult, &Binder::integer>},
};

const PropertyEntry CoolFormProperties[] = {
    {"Mask2", setMask2},
};

const PropertyEntry TimerProperties[] = {
    {"Enabled", setFrom<TTimer, &TTimer::Enabled, &Binder::boolean>},
    {"Interval", setFrom<TTimer, &TTimer::Interval, &Binder::integer>},
    {"OnTimer", setHandler<TTimer, &TTimer::OnTimer, TNotifyEvent>},
};

// The form's chain does not pass through ControlProperties, so the position, size, Caption and
// Visible are listed again for TForm. What is not listed here or among the font rows, such as
// OnClick or Cursor, is refused on a form.
const PropertyEntry FormProperties[] = {
    {"Left", setFrom<TForm, &TForm::Left, &Binder::integer>},
    {"Top", setFrom<TForm, &TForm::Top, &Binder::integer>},
    {"Width", setFrom<TForm, &TForm::Width, &Binder::integer>},
    {"Height", setFrom<TForm, &TForm::Height, &Binder::integer>},
    {"ClientWidth", setFrom<TForm, &TForm::ClientWidth, &Binder::integer>},
    {"ClientHeight", setFrom<TForm, &TForm::ClientHeight, &Binder::integer>},
    {"Caption", setFrom<TForm, &TForm::Caption, &Binder::string>},
    {"BorderStyle", setEnumeration<TForm, &TForm::BorderStyle, BorderStyles>},
    {"BorderIcons", setBits<TForm, &TForm::BorderIcons, BorderIconNames>},
    {"Color", setEnumeration<TForm, &TForm::Color, Colors>},
    {"Icon", setFrom<TForm, &TForm::Icon, &Binder::picture>},
    {"Position", setEnumeration<TForm, &TForm::Position, Positions>},
    {"DefaultMonitor", setEnumeration<TForm, &TForm::DefaultMonitor, DefaultMonitors>},
    {"AutoScroll", setFrom<TForm, &TForm::AutoScroll, &Binder::boolean>},
    {"Visible", setFrom<TForm, &TForm::Visible, &Binder::boolean>},
    {"WindowState", setEnumeration<TForm, &TForm::WindowState, WindowStates>},
    {"PixelsPerInch", setFrom<TForm, &TForm::PixelsPerInch, &Binder::integer>},
    {"TextHeight", setFrom<TForm, &TForm::TextHeight, &Binder::integer>},
    {"OnCreate", setHandler<TForm, &TForm::OnCreate, TNotifyEvent>},
    {"OnKeyPress", setHandler<TForm, &TForm::OnKeyPress, TKeyPressEvent>},
};

// The form passed to the constructor becomes the owner; nothing in the Binder deletes the object,
// even when a later step fails.
template <class T> TComponent* make(TForm& owner) {
    return new T(&owner);
}

// Classes the layout cannot make stand in for parts that several share.
const ClassEntry ControlClass{"TControl", nullptr, nullptr, ControlProperties};
const ClassEntry FontControlClass{"font", &ControlClass, nullptr, FontProperties<TControl>};
const ClassEntry TextControlClass{"text", &FontControlClass, nullptr, TextProperties};
const ClassEntry WinControlClass{"TWinControl", &TextControlClass, nullptr, WinControlProperties};
const ClassEntry ImageClass{"TImage", &ControlClass, make<TImage>, ImageProperties};
// The chain has to mirror real inheritance: through this base a TCoolForm takes Picture and
// AutoSize, whose setters cast the object to TImage.
const ClassEntry CoolFormClass{"TCoolForm", &ImageClass, make<TCoolForm>, CoolFormProperties};
const ClassEntry LabelClass{"TLabel", &TextControlClass, make<TLabel>, LabelProperties};
const ClassEntry BevelClass{"TBevel", &ControlClass, make<TBevel>, BevelProperties};
const ClassEntry BitBtnClass{"TBitBtn", &WinControlClass, make<TBitBtn>, BitBtnProperties};
// A timer is no TControl, so it has no base entry. A Left line on a timer thus ends in an error
// instead of reaching a setter that would cast it to TControl.
const ClassEntry TimerClass{"TTimer", nullptr, make<TTimer>, TimerProperties};
const ClassEntry FormFontClass{"font", nullptr, nullptr, FontProperties<TForm>};
const ClassEntry FormClass{"TForm", &FormFontClass, nullptr, FormProperties};

// A new class needs an entry here as well as its tables, or bind reports it as unknown.
const ClassEntry* const Classes[] = {&ImageClass, &CoolFormClass, &LabelClass,
                                     &BevelClass, &BitBtnClass,   &TimerClass};

const ClassEntry* classNamed(std::string_view name) {
    for (const ClassEntry* entry : Classes)
        if (entry->name == name && entry->create != nullptr)
            return entry;
    return nullptr;
}

// Searches from the class towards its bases, so the nearest table wins if a name occurs twice.
// Width on a TBitBtn passes the button, TWinControl, text and font tables and is found in the
// fifth, ControlProperties. Null means that no table in the chain has the name.
const PropertyEntry* propertyOf(const ClassEntry* entry, std::string_view name) {
    for (; entry != nullptr; entry = entry->base) {
        for (const PropertyEntry& property : entry->properties)
            if (property.name == name)
                return &property;
    }
    return nullptr;
}

} // namespace

void Binder::setProperties(TComponent& object, std::string_view className,
                           const LayoutObject& layout) {
    // TForm is absent from Classes, so it is reachable only through this test, which bind uses for
    // the root; a child of class TForm is turned away as unknown.
    const ClassEntry* entry = className == "TForm" ? &FormClass : classNamed(className);
    for (const LayoutProperty& property : layout.properties) {
        const PropertyEntry* setter = propertyOf(entry, property.name);
        if (setter == nullptr)
            fail(property.line, std::string(className) + " has no property " + property.name);
        // A LayoutError already names its place and passes through unchanged, while a LoadError is
        // turned into a LayoutError at the property's line with the same text.
        try {
            setter->set(object, property, *this);
        } catch (const LayoutError&) {
            throw;
        } catch (const LoadError& error) {
            // What the property loads (a resource, a picture, a stored shape,
            // a button kind's stock picture) is missing or unusable.
            fail(property.line, error.what());
        }
    }
}

// Stores the object in the form's field of the same name. The loop does not stop at a match, so
// each field declared under that name is filled, and an object without a field is no error.
void Binder::assignField(TComponent& object, const LayoutObject& layout) {
    for (std::size_t i = 0; i < declarations_.fields_.size(); ++i) {
        const Declarations::Field& field = declarations_.fields_[i];
        if (field.name != layout.name)
            continue;
        // assign returns false when the object is not of the field's type; the error then points
        // at the object's line in the layout.
        if (!field.assign(&object))
            fail(layout.line,
                 "the form's field " + field.name + " cannot hold a " + layout.className);
        fieldBound_[i] = true;
    }
}

void Binder::bind(const LayoutObject& root) {
    fieldBound_.assign(declarations_.fields_.size(), false);
    form_.Name = root.name;
    // The form's own properties come before any child exists, so the children join a form that
    // already has the size and font its layout gives it.
    setProperties(form_, "TForm", root);
    std::vector<TComponent*> made;
    for (const LayoutObject& child : root.children) {
        const ClassEntry* entry = classNamed(child.className);
        if (entry == nullptr)
            fail(child.line, "unknown class " + child.className);
        // Layouts are one level deep, the form being the only container. The line reported is that
        // of the first nested object, not of its parent.
        if (!child.children.empty())
            fail(child.children.front().line, child.className + " cannot hold other objects");
        TComponent* object = entry->create(form_);
        object->Name = child.name;
        // Components that are not controls, such as a TTimer, get an owner but no parent. For a
        // control the parent is in place before its properties are set.
        if (auto* control = dynamic_cast<TControl*>(object))
            control->Parent = &form_;
        // The field is filled before the properties, so code that a setter runs can already use
        // it.
        assignField(*object, child);
        // The flag is up just while the layout's values arrive, so the object can tell them from
        // later changes.
        object->loading_ = true;
        setProperties(*object, child.className, child);
        object->loading_ = false;
        made.push_back(object);
    }
    // A second pass, in creation order, so that when loaded() runs on one child all its siblings
    // exist with their properties set. An error in the first pass means that no child gets the
    // call.
    for (TComponent* object : made)
        object->loaded();
    // The opposite check to assignField: a field that no object of the layout matched would be
    // left unassigned, so binding fails here, at the form's line, naming the first such field.
    for (std::size_t i = 0; i < fieldBound_.size(); ++i) {
        if (!fieldBound_[i])
            fail(root.line, "the form declares " + declarations_.fields_[i].name +
                                ", which the layout does not create");
    }
}

void bindLayout(TForm& form, std::string_view text, const std::string& file) {
    Declarations declarations;
    form.declareTo(declarations);
    // The Binder and the parsed layout both last until bind returns, so references into the layout
    // stay valid throughout. The picture cache then goes with the Binder, while controls that hold
    // a shared pointer keep their pictures.
    Binder(form, declarations, file).bind(readLayout(text, file));
}

} // namespace forms
