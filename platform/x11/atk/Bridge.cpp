// The accessibility module: the program's windows as ATK objects, which
// atk-bridge serves to screen readers over AT-SPI.
//
// The tree: the application (atk_get_root(), named by the application's
// title), its shown windows in creation order (frames, or dialogs as the
// description says), and each window's elements in its description's
// order: a label, a push button or a link, one GObject type per kind.
// Buttons and links act (AtkAction, one action, "click"); links also give
// their target (AtkHyperlinkImpl); every element and window has its extents
// on the screen (AtkComponent); windows tell of being shown, activated,
// minimised and closed (AtkWindow's signals and the state changes).
//
// Nothing is copied from the description: each question a reader asks
// (name, state, extents) asks the backend (Host) at that moment, so a reader
// reads what the window would paint now.  Objects are kept per window and
// made anew only when the kinds of elements change.  Changes come from the
// backend: a name change (the live face's) becomes the accessible-name
// property change, a focus move the focused state, and sync() compares the
// windows' facts with the last ones to emit the window events.
//
// A reader's action never runs here: do_action hands it to Host::act, which
// queues it, and returns, so the reader's call is answered before a modal
// dialog that the action opens runs its loop.
//
// GLib's default main context is the backend's: prepare() and dispatch()
// are g_main_context_prepare/query and check/dispatch around its poll().
#include "platform/x11/atk/Module.h"

#include <algorithm>
#include <atk-bridge.h>
#include <atk/atk.h>
#include <memory>
#include <optional>

namespace {

using platform::AccessibleChange;
using platform::AccessibleElement;
using platform::AccessibleRole;
using platform::AccessibleWindow;
using platform::x11::atk::Host;
using platform::x11::atk::WindowFacts;
using platform::x11::atk::WindowKey;

class Bridge;

// --- the GObject types ---------------------------------------------------------

struct AppObject {
    // The parent instance has to come first: GObject sees an AtkObject at the object's address,
    // and the casts in this file rely on that. g_object_new() zeroes the memory and runs no C++
    // constructor, so the fields must be plain ones; the name starts out null.
    AtkObject parent;
    Bridge* bridge;
    gchar* name;
};

struct WindowObject {
    AtkObject parent;
    // Null once the bridge has let the window go. A reader may hold the object for longer than
    // that, so the window functions below test this before they ask the host.
    Bridge* bridge;
    WindowKey key;
    gchar* name;
};

struct ElementObject {
    AtkObject parent;
    Bridge* bridge;
    WindowKey key;
    // The position in the window's description, fixed for the object's life: refresh() makes new
    // objects rather than renumber these.
    std::size_t index;
    // Name and description have a slot each, so asking for one leaves the string given out for the
    // other valid.
    gchar* name;
    gchar* description;
};

struct LinkObject {
    AtkHyperlink parent;
    // The reference is taken in elementHyperlink() and given back in linkFinalize(), so a link can
    // still ask after its element when the window has dropped it.
    ElementObject* element; // held
};

struct AppClass {
    AtkObjectClass parent;
};
struct WindowClass {
    AtkObjectClass parent;
};
// Labels, buttons and links share this structure, as they add no class members of their own. Like
// the other class structures it must begin with the parent's.
struct ElementClass {
    AtkObjectClass parent;
};
struct LinkClass {
    AtkHyperlinkClass parent;
};

// Each registers its type on the first call and returns the same GType afterwards. They are
// declared ahead because the finalizers and elementHyperlink() need them before their definitions.
GType appType();
GType windowType();
GType elementType();
GType labelType();
GType buttonType();
GType linkElementType();
GType hyperlinkType();

// Finalizing chains up to the parent of the type that defines the
// finalizer, whatever subclass the object is of.
void chainFinalize(GType definer, GObject* object) {
    // Going by the object's own class would loop: a label's class has the element type as its
    // parent, whose finalizer is elementFinalize() again. Starting from the definer,
    // elementType(), leads on to AtkObject's finalizer.
    G_OBJECT_CLASS(g_type_class_peek_parent(g_type_class_peek(definer)))->finalize(object);
}

// A string the object keeps until the next question, as ATK's getters give
// theirs.
const gchar* keep(gchar*& slot, const std::string& text) {
    // g_free() accepts null, so the first question needs no special case. The pointer given out
    // for the previous question is dead after this line.
    g_free(slot);
    slot = g_strdup(text.c_str());
    return slot;
}

// Holds one reference to the root, to each window's object and to each element. Shown windows are
// counted and indexed by the facts of the last sync(), not by the host's present ones, so the
// numbers readers get agree with the children-changed signals they have had.
class Bridge final : public platform::x11::atk::Module {
public:
    explicit Bridge(Host& host);
    ~Bridge() override;
    bool start(std::string& error);

    // platform::x11::atk::Module
    void windowAdded(WindowKey window) override;
    void windowRemoved(WindowKey window) override;
    void changed(WindowKey window, AccessibleChange change, std::size_t index) override;
    void sync() override;
    void prepare(std::vector<pollfd>& fds, int& timeout) override;
    void dispatch(const std::vector<pollfd>& fds) override;

    // What the objects ask.
    Host& host() { return host_; }
    AtkObject* root() const { return root_; }
    int shownCount() const;
    AtkObject* shownWindow(int index) const;
    int indexAmongShown(WindowKey key) const;
    // The call may rebuild the list and emit signals on the way. The reference points into
    // windows_, so it must not be kept across the adding or removing of a window.
    const std::vector<AtkObject*>& elements(WindowKey key);

    static Bridge* current; // atk_get_root() asks without a context

private:
    struct Window {
        WindowKey key;
        AtkObject* object;
        // elements[i], roles[i] and the i-th described element belong together; the index stored
        // in the object is the same i.
        std::vector<AtkObject*> elements;
        std::vector<AccessibleRole> roles;
        WindowFacts last; // as the last sync() saw it
    };
    // Null for an unknown key. The pointer is into a vector and lasts only until windows_ grows or
    // shrinks.
    Window* find(WindowKey key);
    // Makes the element objects anew if the kinds of elements changed.
    void refresh(Window& window);
    void dropElements(Window& window, bool tell);
    void setFocused(Window& window, bool focused);

    Host& host_;
    AtkObject* root_ = nullptr;
    std::vector<Window> windows_;
    // Set only when atk-bridge came up, so that a bridge whose start() failed is destroyed without
    // shutting down what never started.
    bool started_ = false;
    GMainContext* context_ = nullptr;
    bool acquired_ = false;
    gint priority_ = 0;
    std::vector<GPollFD> glibFds_;
    // Where GLib's descriptors begin in the list that the last prepare() extended.
    std::size_t pollFrom_ = 0;
    bool prepared_ = false;
};

Bridge* Bridge::current = nullptr;

ElementObject* asElement(gpointer object) {
    // In GObject an interface pointer such as AtkComponent* or AtkAction* is the address of the
    // instance itself, so one cast serves these as well as AtkObject*.
    return reinterpret_cast<ElementObject*>(object);
}
WindowObject* asWindow(gpointer object) {
    return reinterpret_cast<WindowObject*>(object);
}

// The element as the window describes it now; none once it is gone.
std::optional<AccessibleElement> describedElement(ElementObject* element, bool* dialog = nullptr) {
    // A result therefore proves that the bridge is not null, and callers go on to use
    // element->bridge without testing it again.
    if (element->bridge == nullptr)
        return std::nullopt;
    AccessibleWindow window = element->bridge->host().describe(element->key);
    if (dialog != nullptr)
        *dialog = window.dialog;
    if (element->index >= window.elements.size())
        return std::nullopt;
    // The description is a local, so its element can be moved out; the move has to be spelled out
    // because an indexed element is an lvalue.
    return std::move(window.elements[element->index]);
}

// --- the application -------------------------------------------------------------

const gchar* appName(AtkObject* object) {
    auto* app = reinterpret_cast<AppObject*>(object);
    return keep(app->name, app->bridge->host().applicationName());
}

gint appChildren(AtkObject* object) {
    return reinterpret_cast<AppObject*>(object)->bridge->shownCount();
}

AtkObject* appChild(AtkObject* object, gint index) {
    AtkObject* child = reinterpret_cast<AppObject*>(object)->bridge->shownWindow(index);
    // ref_child hands the caller a reference of its own to drop, apart from the one the bridge
    // keeps.
    return child != nullptr ? ATK_OBJECT(g_object_ref(child)) : nullptr;
}

void appFinalize(GObject* object) {
    g_free(reinterpret_cast<AppObject*>(object)->name);
    chainFinalize(appType(), object);
}

void appClassInit(gpointer klass, gpointer) {
    auto* atk = ATK_OBJECT_CLASS(klass);
    atk->get_name = appName;
    atk->get_n_children = appChildren;
    atk->ref_child = appChild;
    G_OBJECT_CLASS(klass)->finalize = appFinalize;
}

GType appType() {
    static const GType type =
        g_type_register_static_simple(ATK_TYPE_OBJECT, "TumbaloApplication", sizeof(AppClass),
                                      appClassInit, sizeof(AppObject), nullptr, GTypeFlags(0));
    return type;
}

// --- the windows -------------------------------------------------------------------

WindowFacts windowFacts(WindowObject* window) {
    return window->bridge != nullptr ? window->bridge->host().facts(window->key) : WindowFacts{};
}

const gchar* windowName(AtkObject* object) {
    WindowObject* window = asWindow(object);
    return keep(window->name, windowFacts(window).title);
}

AtkRole windowRole(AtkObject* object) {
    WindowObject* window = asWindow(object);
    if (window->bridge == nullptr)
        return ATK_ROLE_FRAME;
    return window->bridge->host().describe(window->key).dialog ? ATK_ROLE_DIALOG : ATK_ROLE_FRAME;
}

gint windowIndex(AtkObject* object) {
    WindowObject* window = asWindow(object);
    return window->bridge != nullptr ? window->bridge->indexAmongShown(window->key) : -1;
}

gint windowChildren(AtkObject* object) {
    WindowObject* window = asWindow(object);
    // Even this count goes through refresh(), so it can replace the element objects when the
    // window's description has changed in kind.
    return window->bridge != nullptr ? gint(window->bridge->elements(window->key).size()) : 0;
}

AtkObject* windowChild(AtkObject* object, gint index) {
    WindowObject* window = asWindow(object);
    if (window->bridge == nullptr || index < 0)
        return nullptr;
    const std::vector<AtkObject*>& elements = window->bridge->elements(window->key);
    // The list may have been rebuilt since the reader asked for the count, so the index is checked
    // against the present one.
    if (std::size_t(index) >= elements.size())
        return nullptr;
    return ATK_OBJECT(g_object_ref(elements[std::size_t(index)]));
}

AtkStateSet* windowStates(AtkObject* object) {
    WindowObject* window = asWindow(object);
    AtkStateSet* states = atk_state_set_new();
    if (window->bridge == nullptr) {
        atk_state_set_add_state(states, ATK_STATE_DEFUNCT);
        return states;
    }
    const WindowFacts facts = windowFacts(window);
    atk_state_set_add_state(states, ATK_STATE_ENABLED);
    atk_state_set_add_state(states, ATK_STATE_SENSITIVE);
    // A shown window that is minimised gets ICONIFIED, but neither VISIBLE nor SHOWING.
    if (facts.shown && !facts.minimized) {
        atk_state_set_add_state(states, ATK_STATE_VISIBLE);
        atk_state_set_add_state(states, ATK_STATE_SHOWING);
    }
    if (facts.minimized)
        atk_state_set_add_state(states, ATK_STATE_ICONIFIED);
    if (facts.active)
        atk_state_set_add_state(states, ATK_STATE_ACTIVE);
    if (facts.modal)
        atk_state_set_add_state(states, ATK_STATE_MODAL);
    return states;
}

void windowExtents(AtkComponent* component, gint* x, gint* y, gint* width, gint* height,
                   AtkCoordType coordinates) {
    WindowObject* window = asWindow(component);
    const platform::Rect client = window->bridge != nullptr
                                      ? window->bridge->host().screenRect(window->key)
                                      : platform::Rect{};
    // In other than screen coordinates the window is its own origin. A client area of 400 by 300
    // at (200, 100) is given as (200, 100) on the screen and as (0, 0) otherwise, with the same
    // size.
    const bool onScreen = coordinates == ATK_XY_SCREEN;
    *x = onScreen ? client.left : 0;
    *y = onScreen ? client.top : 0;
    *width = client.width();
    *height = client.height();
}

// The topmost element there: the last in reading order whose extents hold it.
AtkObject* windowElementAt(AtkComponent* component, gint x, gint y, AtkCoordType coordinates) {
    WindowObject* window = asWindow(component);
    if (window->bridge == nullptr)
        return nullptr;
    const std::vector<AtkObject*>& elements = window->bridge->elements(window->key);
    // Searched from the end: where elements 0 and 2 overlap at the point, 2 is returned. The point
    // is passed on in the caller's coordinates, since elementExtents() answers in the same kind.
    for (auto it = elements.rbegin(); it != elements.rend(); ++it)
        if (atk_component_contains(ATK_COMPONENT(*it), x, y, coordinates))
            return ATK_OBJECT(g_object_ref(*it));
    return nullptr;
}

void windowComponentInit(gpointer iface, gpointer) {
    auto* component = static_cast<AtkComponentIface*>(iface);
    component->get_extents = windowExtents;
    component->ref_accessible_at_point = windowElementAt;
}

void windowFinalize(GObject* object) {
    g_free(asWindow(object)->name);
    chainFinalize(windowType(), object);
}

void windowClassInit(gpointer klass, gpointer) {
    auto* atk = ATK_OBJECT_CLASS(klass);
    atk->get_name = windowName;
    atk->get_role = windowRole;
    atk->get_index_in_parent = windowIndex;
    atk->get_n_children = windowChildren;
    atk->ref_child = windowChild;
    atk->ref_state_set = windowStates;
    G_OBJECT_CLASS(klass)->finalize = windowFinalize;
}

GType windowType() {
    // The initialiser of a local static runs once, which matters because a type name can be
    // registered only once. The interfaces are added in here, before an object of the type can
    // exist.
    static const GType type = [] {
        const GType made = g_type_register_static_simple(
            ATK_TYPE_OBJECT, "TumbaloWindow", sizeof(WindowClass), windowClassInit,
            sizeof(WindowObject), nullptr, GTypeFlags(0));
        const GInterfaceInfo component{windowComponentInit, nullptr, nullptr};
        g_type_add_interface_static(made, ATK_TYPE_COMPONENT, &component);
        // No function is filled in. The interface is added for its signals, which sync() and
        // windowRemoved() emit by name; without it "activate", "destroy" and the rest would be
        // unknown to the type.
        const GInterfaceInfo window{nullptr, nullptr, nullptr};
        g_type_add_interface_static(made, ATK_TYPE_WINDOW, &window);
        return made;
    }();
    return type;
}

// --- the elements -------------------------------------------------------------------

const gchar* elementName(AtkObject* object) {
    ElementObject* element = asElement(object);
    const std::optional<AccessibleElement> described = describedElement(element);
    return keep(element->name, described ? described->name : std::string());
}

const gchar* elementDescription(AtkObject* object) {
    ElementObject* element = asElement(object);
    const std::optional<AccessibleElement> described = describedElement(element);
    return keep(element->description, described ? described->description : std::string());
}

// Asks nothing of the host, so the answer stays the same after the window has dropped the element.
gint elementIndex(AtkObject* object) {
    return gint(asElement(object)->index);
}

AtkStateSet* elementStates(AtkObject* object) {
    ElementObject* element = asElement(object);
    AtkStateSet* states = atk_state_set_new();
    const std::optional<AccessibleElement> described = describedElement(element);
    if (!described) {
        atk_state_set_add_state(states, ATK_STATE_DEFUNCT);
        return states;
    }
    const WindowFacts facts = element->bridge->host().facts(element->key);
    atk_state_set_add_state(states, ATK_STATE_ENABLED);
    atk_state_set_add_state(states, ATK_STATE_SENSITIVE);
    atk_state_set_add_state(states, ATK_STATE_VISIBLE);
    // Elements are VISIBLE as long as they are described, but SHOWING only while their window is
    // on view.
    if (facts.shown && !facts.minimized)
        atk_state_set_add_state(states, ATK_STATE_SHOWING);
    // A focused element counts as focusable even if it is not actionable, so the two states cannot
    // contradict each other.
    if (described->actionable || described->focused)
        atk_state_set_add_state(states, ATK_STATE_FOCUSABLE);
    // The description may mark an element as focused while its window is inactive; that is not
    // reported as focus until the window is active. setFocused() tells of the change at that
    // moment.
    if (described->focused && facts.active)
        atk_state_set_add_state(states, ATK_STATE_FOCUSED);
    if (described->isDefault)
        atk_state_set_add_state(states, ATK_STATE_DEFAULT);
    return states;
}

AtkAttributeSet* addAttribute(AtkAttributeSet* set, const char* name, const char* value) {
    // Whoever asked frees the set with atk_attribute_set_free(), which uses g_free() on the
    // structure and both strings, so all three must come from GLib's allocator.
    auto* attribute = static_cast<AtkAttribute*>(g_malloc(sizeof(AtkAttribute)));
    attribute->name = g_strdup(name);
    attribute->value = g_strdup(value);
    // The head of the list changes when the set was empty, so callers must go on with the returned
    // pointer.
    return g_slist_append(set, attribute);
}

// A live element says so as web pages' live regions do, which readers know.
AtkAttributeSet* elementAttributes(AtkObject* object) {
    const std::optional<AccessibleElement> described = describedElement(asElement(object));
    // A null list is GLib's empty one, and is the answer for elements that are not live or are
    // gone.
    AtkAttributeSet* set = nullptr;
    if (described && described->live) {
        set = addAttribute(set, "live", "polite");
        set = addAttribute(set, "container-live", "polite");
        set = addAttribute(set, "atomic", "true");
    }
    return set;
}

void elementExtents(AtkComponent* component, gint* x, gint* y, gint* width, gint* height,
                    AtkCoordType coordinates) {
    ElementObject* element = asElement(component);
    *x = *y = *width = *height = 0;
    const std::optional<AccessibleElement> described = describedElement(element);
    // The zeros stored above are then the answer, since the caller reads all four values in either
    // case.
    if (!described)
        return;
    const platform::Rect bounds = described->bounds;
    // An element's bounds count from the window's client area. With the client area at 200 on the
    // screen, a left edge of 15 becomes 215 in screen coordinates.
    platform::Rect client;
    if (coordinates == ATK_XY_SCREEN)
        client = element->bridge->host().screenRect(element->key);
    *x = client.left + bounds.left;
    *y = client.top + bounds.top;
    *width = bounds.width();
    *height = bounds.height();
}

void elementComponentInit(gpointer iface, gpointer) {
    static_cast<AtkComponentIface*>(iface)->get_extents = elementExtents;
}

void elementFinalize(GObject* object) {
    g_free(asElement(object)->name);
    g_free(asElement(object)->description);
    chainFinalize(elementType(), object);
}

void elementClassInit(gpointer klass, gpointer) {
    auto* atk = ATK_OBJECT_CLASS(klass);
    atk->get_name = elementName;
    atk->get_description = elementDescription;
    atk->get_index_in_parent = elementIndex;
    atk->ref_state_set = elementStates;
    atk->get_attributes = elementAttributes;
    G_OBJECT_CLASS(klass)->finalize = elementFinalize;
}

GType elementType() {
    static const GType type = [] {
        // Abstract, so g_object_new() works only on the three kinds derived from it. They inherit
        // the component interface added below.
        const GType made = g_type_register_static_simple(
            ATK_TYPE_OBJECT, "TumbaloElement", sizeof(ElementClass), elementClassInit,
            sizeof(ElementObject), nullptr, G_TYPE_FLAG_ABSTRACT);
        const GInterfaceInfo component{elementComponentInit, nullptr, nullptr};
        g_type_add_interface_static(made, ATK_TYPE_COMPONENT, &component);
        return made;
    }();
    return type;
}

// Buttons and links: one action, the click, handed to the backend's queue.
gint actionCount(AtkAction* action) {
    const std::optional<AccessibleElement> described = describedElement(asElement(action));
    // Zero for a button or link that cannot be used at present, although its type implements
    // AtkAction.
    return described && described->actionable ? 1 : 0;
}

const gchar* actionName(AtkAction*, gint index) {
    return index == 0 ? "click" : nullptr;
}

gboolean actionDo(AtkAction* action, gint index) {
    ElementObject* element = asElement(action);
    // The count is taken afresh, because the element may have gone or stopped being actionable
    // since the reader looked. A count of 1 also means that the bridge used below is not null.
    if (index != 0 || actionCount(action) == 0)
        return FALSE;
    element->bridge->host().act(element->key, element->index);
    return TRUE;
}

void actionInit(gpointer iface, gpointer) {
    auto* action = static_cast<AtkActionIface*>(iface);
    action->get_n_actions = actionCount;
    action->get_name = actionName;
    action->do_action = actionDo;
}

AtkHyperlink* elementHyperlink(AtkHyperlinkImpl* impl) {
    // A new link object is made for each question, and the caller owns it. It keeps the element
    // alive for as long as it exists itself.
    auto* link = reinterpret_cast<LinkObject*>(g_object_new(hyperlinkType(), nullptr));
    link->element = asElement(g_object_ref(impl));
    return ATK_HYPERLINK(link);
}

void hyperlinkImplInit(gpointer iface, gpointer) {
    static_cast<AtkHyperlinkImplIface*>(iface)->get_hyperlink = elementHyperlink;
}

void roleLabel(GTypeInstance* object, gpointer) {
    // Instance initialisers run from the base type down, so this comes after AtkObject's own and
    // its value stays. ATK's default get_role reads this field.
    ATK_OBJECT(object)->role = ATK_ROLE_LABEL;
}
void roleButton(GTypeInstance* object, gpointer) {
    ATK_OBJECT(object)->role = ATK_ROLE_PUSH_BUTTON;
}
void roleLink(GTypeInstance* object, gpointer) {
    ATK_OBJECT(object)->role = ATK_ROLE_LINK;
}

GType kindType(const char* name, GInstanceInitFunc init, bool acts, bool links) {
    // No class initialiser is passed: GObject copies the parent's class structure into the new
    // class, so the getters and the finalizer set in elementClassInit() apply to each kind.
    const GType made =
        g_type_register_static_simple(elementType(), name, sizeof(ElementClass), nullptr,
                                      sizeof(ElementObject), init, GTypeFlags(0));
    // A label gets no AtkAction at all, so readers find nothing to press on it, as opposed to a
    // button that offers zero actions for now.
    if (acts) {
        const GInterfaceInfo action{actionInit, nullptr, nullptr};
        g_type_add_interface_static(made, ATK_TYPE_ACTION, &action);
    }
    if (links) {
        const GInterfaceInfo hyperlink{hyperlinkImplInit, nullptr, nullptr};
        g_type_add_interface_static(made, ATK_TYPE_HYPERLINK_IMPL, &hyperlink);
    }
    return made;
}

GType labelType() {
    static const GType type = kindType("TumbaloLabel", roleLabel, false, false);
    return type;
}
GType buttonType() {
    static const GType type = kindType("TumbaloButton", roleButton, true, false);
    return type;
}
GType linkElementType() {
    static const GType type = kindType("TumbaloLink", roleLink, true, true);
    return type;
}

// --- a link's target ---------------------------------------------------------------

LinkObject* asLink(AtkHyperlink* link) {
    return reinterpret_cast<LinkObject*>(link);
}

gchar* linkUri(AtkHyperlink* link, gint index) {
    const std::optional<AccessibleElement> described = describedElement(asLink(link)->element);
    // The caller frees the string, hence the copy. A link has a single anchor, so an index other
    // than 0 has no target.
    return index == 0 && described ? g_strdup(described->target.c_str()) : nullptr;
}

AtkObject* linkObject(AtkHyperlink* link, gint index) {
    // Lent without a new reference, as get_object requires; the link's own reference keeps the
    // element alive meanwhile.
    return index == 0 ? ATK_OBJECT(asLink(link)->element) : nullptr;
}

gint linkAnchors(AtkHyperlink*) {
    return 1;
}

gboolean linkValid(AtkHyperlink* link) {
    return describedElement(asLink(link)->element).has_value();
}

gint linkNoIndex(AtkHyperlink*) {
    // The link is an element of its own and not a stretch of some text, so it has no character
    // offsets to give.
    return -1;
}

void linkFinalize(GObject* object) {
    g_object_unref(reinterpret_cast<LinkObject*>(object)->element);
    chainFinalize(hyperlinkType(), object);
}

void linkClassInit(gpointer klass, gpointer) {
    auto* link = ATK_HYPERLINK_CLASS(klass);
    link->get_uri = linkUri;
    link->get_object = linkObject;
    link->get_n_anchors = linkAnchors;
    link->is_valid = linkValid;
    link->get_start_index = linkNoIndex;
    link->get_end_index = linkNoIndex;
    G_OBJECT_CLASS(klass)->finalize = linkFinalize;
}

GType hyperlinkType() {
    static const GType type =
        g_type_register_static_simple(ATK_TYPE_HYPERLINK, "TumbaloHyperlink", sizeof(LinkClass),
                                      linkClassInit, sizeof(LinkObject), nullptr, GTypeFlags(0));
    return type;
}

// --- the bridge ----------------------------------------------------------------------

AtkObject* rootOfApplication() {
    // Null before the bridge is made and after it is gone.
    return Bridge::current != nullptr ? Bridge::current->root() : nullptr;
}

const gchar* toolkitName() {
    return "Tumbalo";
}

const gchar* toolkitVersion() {
    return "1";
}

Bridge::Bridge(Host& host) : host_(host) {
    // Set together with root_ before start() runs, because atk-bridge asks atk_get_root() while it
    // starts.
    current = this;
    auto* app = reinterpret_cast<AppObject*>(g_object_new(appType(), nullptr));
    app->bridge = this;
    root_ = ATK_OBJECT(app);
    root_->role = ATK_ROLE_APPLICATION;
    // ATK asks its utility class for the root and the toolkit.
    auto* util = ATK_UTIL_CLASS(g_type_class_ref(ATK_TYPE_UTIL));
    util->get_root = rootOfApplication;
    util->get_toolkit_name = toolkitName;
    util->get_toolkit_version = toolkitVersion;
    // Takes in the windows that were there before the module; later ones come through the
    // backend's own calls of windowAdded().
    for (const WindowKey key : host_.windows())
        windowAdded(key);
}

Bridge::~Bridge() {
    // atk-bridge is shut down first, while the objects it serves still exist.
    if (started_)
        atk_bridge_adaptor_cleanup();
    // windowRemoved() erases the entry it is given, so each round shortens the list; taking the
    // last one leaves nothing to move up.
    while (!windows_.empty())
        windowRemoved(windows_.back().key);
    reinterpret_cast<AppObject*>(root_)->bridge = nullptr;
    g_object_unref(root_);
    if (acquired_)
        g_main_context_release(context_);
    current = nullptr;
}

bool Bridge::start(std::string& error) {
    context_ = g_main_context_default();
    // On failure started_ stays false and the caller gets the reason in the error string;
    // tumbalo_atk_create() then destroys the bridge.
    if (atk_bridge_adaptor_init(nullptr, nullptr) != 0) {
        error = "atk-bridge found no accessibility bus to register on";
        return false;
    }
    started_ = true;
    return true;
}

Bridge::Window* Bridge::find(WindowKey key) {
    for (Window& window : windows_)
        if (window.key == key)
            return &window;
    return nullptr;
}

int Bridge::shownCount() const {
    return int(std::count_if(windows_.begin(), windows_.end(),
                             [](const Window& window) { return window.last.shown; }));
}

AtkObject* Bridge::shownWindow(int index) const {
    // Hidden windows do not use up the index, because && stops before the decrement. With A hidden
    // and B and C shown, index 1 drops to 0 at B and matches C. A negative index never reaches 0,
    // so it gives null.
    for (const Window& window : windows_)
        if (window.last.shown && index-- == 0)
            return window.object;
    return nullptr;
}

int Bridge::indexAmongShown(WindowKey key) const {
    int index = 0;
    // With A shown, B hidden and C shown, C gets 1 and B gets -1. This is the inverse of
    // shownWindow() and must count by the same facts.
    for (const Window& window : windows_) {
        if (window.key == key)
            return window.last.shown ? index : -1;
        if (window.last.shown)
            ++index;
    }
    return -1;
}

const std::vector<AtkObject*>& Bridge::elements(WindowKey key) {
    // The function returns a reference, so the empty answer has to outlive the call.
    static const std::vector<AtkObject*> none;
    Window* window = find(key);
    if (window == nullptr)
        return none;
    refresh(*window);
    return window->elements;
}

void Bridge::refresh(Window& window) {
    const AccessibleWindow described = host_.describe(window.key);
    std::vector<AccessibleRole> roles;
    // Only the kinds are compared. A button with a new name keeps its object, while label, button
    // turning into label, link replaces both objects, the unchanged label included.
    for (const AccessibleElement& element : described.elements)
        roles.push_back(element.role);
    if (roles == window.roles && window.elements.size() == roles.size())
        return;
    dropElements(window, true);
    // Stored before the signals below: a listener that asks for the children comes back here
    // through elements(), finds the same kinds and returns without a second rebuild.
    window.roles = roles;
    for (std::size_t i = 0; i < roles.size(); ++i) {
        const GType type = roles[i] == AccessibleRole::PushButton ? buttonType()
                           : roles[i] == AccessibleRole::Link     ? linkElementType()
                                                                  : labelType();
        ElementObject* element = asElement(g_object_new(type, nullptr));
        element->bridge = this;
        element->key = window.key;
        element->index = i;
        atk_object_set_parent(ATK_OBJECT(element), window.object);
        window.elements.push_back(ATK_OBJECT(element));
    }
    // The signals wait until the list is complete, so a listener finds each announced child at its
    // index.
    if (window.last.shown) {
        for (std::size_t i = 0; i < window.elements.size(); ++i)
            g_signal_emit_by_name(window.object, "children-changed::add", guint(i),
                                  window.elements[i]);
    }
}

void Bridge::dropElements(Window& window, bool tell) {
    // From the back, so that each removal leaves the indexes of the others right: three elements
    // are reported removed as 2, 1, 0.
    for (std::size_t i = window.elements.size(); i-- > 0;) {
        AtkObject* element = window.elements[i];
        if (tell && window.last.shown)
            g_signal_emit_by_name(window.object, "children-changed::remove", guint(i), element);
        // The order matters: tell that the object is defunct, cut it off from the bridge, then
        // drop the reference. If a reader still holds one, describedElement() finds no bridge and
        // the object answers as gone.
        atk_object_notify_state_change(element, ATK_STATE_DEFUNCT, TRUE);
        asElement(element)->bridge = nullptr;
        g_object_unref(element);
    }
    window.elements.clear();
    window.roles.clear();
}

void Bridge::windowAdded(WindowKey key) {
    // A key that is already known is ignored, so no window gets two objects.
    if (find(key) != nullptr)
        return;
    auto* object = asWindow(g_object_new(windowType(), nullptr));
    object->bridge = this;
    object->key = key;
    atk_object_set_parent(ATK_OBJECT(object), root_);
    // Nothing is announced here. The window enters the readers' tree when sync() finds it shown.
    windows_.push_back({key, ATK_OBJECT(object), {}, {}, {}});
}

void Bridge::windowRemoved(WindowKey key) {
    const auto it = std::find_if(windows_.begin(), windows_.end(),
                                 [key](const Window& window) { return window.key == key; });
    if (it == windows_.end())
        return;
    Window& window = *it;
    // A window that readers were never told of goes without window events; only its objects become
    // defunct.
    if (window.last.shown) {
        // Taken while the window still counts as shown, since indexAmongShown() gives -1 for a
        // hidden one.
        const int index = indexAmongShown(key);
        if (window.last.active)
            g_signal_emit_by_name(window.object, "deactivate");
        g_signal_emit_by_name(window.object, "destroy");
        // Cleared before the signal, so a listener that counts the children no longer finds this
        // window among them.
        window.last.shown = false;
        g_signal_emit_by_name(root_, "children-changed::remove", guint(index), window.object);
    }
    // The window has been reported removed as a whole, so its elements are not reported one by
    // one.
    dropElements(window, false);
    atk_object_notify_state_change(window.object, ATK_STATE_DEFUNCT, TRUE);
    asWindow(window.object)->bridge = nullptr;
    g_object_unref(window.object);
    // Comes last because window refers to this entry and is dead afterwards.
    windows_.erase(it);
}

// The focused element's state follows the window's activation.
void Bridge::setFocused(Window& window, bool focused) {
    const AccessibleWindow described = host_.describe(window.key);
    refresh(window);
    // refresh() asks for a description of its own, so the two lists are bounded separately.
    for (std::size_t i = 0; i < described.elements.size() && i < window.elements.size(); ++i)
        if (described.elements[i].focused)
            atk_object_notify_state_change(window.elements[i], ATK_STATE_FOCUSED, focused);
}

void Bridge::changed(WindowKey key, AccessibleChange change, std::size_t index) {
    Window* window = find(key);
    if (window == nullptr)
        return;
    switch (change) {
    case AccessibleChange::Name:
        // Refreshed first, so that the index refers to the elements as described now. The
        // notification carries no text from here; the new name is read through elementName(). An
        // index past the end is ignored.
        refresh(*window);
        if (index < window->elements.size())
            g_object_notify(G_OBJECT(window->elements[index]), "accessible-name");
        return;
    case AccessibleChange::Focus:
        refresh(*window);
        // In an inactive window a focus move is not told. When sync() sees the window become
        // active, setFocused() reports whichever element has the focus then.
        if (!window->last.active)
            return;
        // The others lose the focus before the new one gains it: with index 2 of four, 0, 1 and 3
        // are told FALSE and then 2 TRUE. An index past the end leaves no element focused.
        for (std::size_t i = 0; i < window->elements.size(); ++i)
            if (i != index)
                atk_object_notify_state_change(window->elements[i], ATK_STATE_FOCUSED, FALSE);
        if (index < window->elements.size())
            atk_object_notify_state_change(window->elements[index], ATK_STATE_FOCUSED, TRUE);
        return;
    case AccessibleChange::Elements:
        refresh(*window);
        return;
    }
}

void Bridge::sync() {
    for (Window& window : windows_) {
        const WindowFacts now = host_.facts(window.key);
        // A copy, because window.last is updated step by step below while the comparisons need the
        // old values.
        const WindowFacts was = window.last;
        AtkObject* object = window.object;
        if (now.shown && !was.shown) {
            // Must come before the signal: indexAmongShown() would otherwise give -1, and a
            // listener would not find the new child.
            window.last.shown = true;
            g_signal_emit_by_name(root_, "children-changed::add",
                                  guint(indexAmongShown(window.key)), object);
            g_signal_emit_by_name(object, "create");
            atk_object_notify_state_change(object, ATK_STATE_SHOWING, TRUE);
        }
        if (now.minimized != was.minimized) {
            g_signal_emit_by_name(object, now.minimized ? "minimize" : "restore");
            atk_object_notify_state_change(object, ATK_STATE_ICONIFIED, now.minimized);
        }
        // Handled before hiding, so an active window that disappears is told as "deactivate" and
        // then "destroy", the order windowRemoved() keeps too.
        if (now.active != was.active) {
            window.last.active = now.active;
            g_signal_emit_by_name(object, now.active ? "activate" : "deactivate");
            atk_object_notify_state_change(object, ATK_STATE_ACTIVE, now.active);
            setFocused(window, now.active);
        }
        if (!now.shown && was.shown) {
            g_signal_emit_by_name(object, "destroy");
            // Asked before last.shown is cleared, while the window still has an index.
            const int index = indexAmongShown(window.key);
            window.last.shown = false;
            g_signal_emit_by_name(root_, "children-changed::remove", guint(index), object);
        }
        // Takes over the remaining facts, the minimised one among them, so that the next round
        // does not tell the same change again.
        window.last = now;
    }
}

void Bridge::prepare(std::vector<pollfd>& fds, int& timeout) {
    // GLib wants the context owned by the thread that prepares, checks and dispatches it. Once
    // acquired it is kept until the destructor releases it.
    if (!acquired_)
        acquired_ = g_main_context_acquire(context_);
    g_main_context_prepare(context_, &priority_);
    gint glibTimeout = -1;
    // Reuses the room of earlier rounds, with at least 8 entries to begin with.
    glibFds_.resize(std::max<std::size_t>(glibFds_.capacity(), 8));
    gint count;
    // The query returns how many entries it needs, even if they do not fit. With room for 8 and 11
    // needed, the array grows to 11 and the query runs again; the resize after the loop cuts it to
    // the real count.
    while ((count = g_main_context_query(context_, priority_, &glibTimeout, glibFds_.data(),
                                         gint(glibFds_.size()))) > gint(glibFds_.size()))
        glibFds_.resize(std::size_t(count));
    glibFds_.resize(std::size_t(count));
    // With 3 descriptors already in the list, GLib's first lands at index 3. dispatch() reads the
    // results from the same places, so the caller must not reorder the list in between.
    pollFrom_ = fds.size();
    for (const GPollFD& fd : glibFds_)
        fds.push_back({fd.fd, short(fd.events), 0});
    // A negative timeout means no limit, on both sides. 500 and GLib's 200 give 200, -1 and 0 give
    // 0, and a -1 from GLib leaves the caller's value alone.
    if (glibTimeout >= 0 && (timeout < 0 || glibTimeout < timeout))
        timeout = glibTimeout;
    prepared_ = true;
}

void Bridge::dispatch(const std::vector<pollfd>& fds) {
    if (!prepared_)
        return;
    // Cleared before the sources run, so one prepare() serves one dispatch(), and a second call
    // without a new prepare() does nothing.
    prepared_ = false;
    // Copies the poll results back into GLib's own array, which g_main_context_check() reads to
    // find the ready sources.
    for (std::size_t i = 0; i < glibFds_.size() && pollFrom_ + i < fds.size(); ++i)
        glibFds_[i].revents = gushort(fds[pollFrom_ + i].revents);
    if (g_main_context_check(context_, priority_, glibFds_.data(), gint(glibFds_.size())))
        g_main_context_dispatch(context_);
}

} // namespace

// C linkage keeps the symbol's name unmangled, so it can be looked up by that name in the loaded
// module.
extern "C" __attribute__((visibility("default"))) platform::x11::atk::Module*
tumbalo_atk_create(Host& host, int version, std::string& error) {
    // Tested before the host is touched, since with another interface version its functions might
    // not be where this code expects them.
    if (version != platform::x11::atk::InterfaceVersion) {
        error = "the accessibility module belongs to another build of the program";
        return nullptr;
    }
    auto bridge = std::make_unique<Bridge>(host);
    if (!bridge->start(error))
        return nullptr;
    // Ownership passes to the caller here. On the failure path above the unique_ptr destroys the
    // half-started bridge, which also clears Bridge::current.
    return bridge.release();
}
