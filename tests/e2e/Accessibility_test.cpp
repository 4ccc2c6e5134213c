// The built program and a screen reader on a private X server with openbox:
// a session bus of the test's own, the accessibility bus that at-spi2-core's
// launcher starts on it (and announces on the root window), and the reader,
// this test itself through libatspi, as a screen reader reads AT-SPI.  What
// the reader finds is held against what the X server says: the face the
// pixels show, the windows' places, their states, the program's exit.
// Without any bus, the program maps nothing of ATK, GLib or D-Bus.
#include "die/Die.h"
#include "tests/DieWindowPlaces.h"
#include "tests/e2e/Desktop.h"
#include "tests/e2e/DieFace.h"

#include <atspi/atspi.h>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <optional>
// Last: its macros (None, Bool) would hide GoogleTest's names.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace {

using e2e::waitUntil;

const std::string MakerEmail = TUMBALO_MAKER_EMAIL;
const std::string MakerWeb = TUMBALO_MAKER_WEB;
const std::string Maker = TUMBALO_MAKER;

// The face number of a row of pips; 0 for none.
int faceOf(const e2e::DieFace::Pips& pips) {
    for (int face = 1; face <= die::Faces; ++face) {
        bool same = true;
        for (int slot = 0; slot < die::Slots; ++slot)
            same = same && pips[std::size_t(slot)] ==
                               die::FacePips[std::size_t(face - 1)][std::size_t(slot)];
        if (same)
            return face;
    }
    return 0;
}

// libatspi answers and signals through GLib's default context: each look
// serves it first.
void serveReader() {
    while (g_main_context_iteration(nullptr, FALSE)) {
    }
}

bool waitServing(const std::function<bool()>& condition, double seconds = e2e::DefaultDeadline) {
    return waitUntil(
        [&] {
            serveReader();
            return condition();
        },
        seconds);
}

// An AtspiAccessible (or any GObject) held.
template <class T> struct Unref {
    void operator()(T* object) const {
        if (object != nullptr)
            g_object_unref(object);
    }
};
using Held = std::unique_ptr<AtspiAccessible, Unref<AtspiAccessible>>;

std::string text(gchar* owned) {
    std::string out = owned != nullptr ? owned : "";
    g_free(owned);
    return out;
}

// What the reader reads, asked anew (libatspi keeps what it read before).
std::string nameOf(AtspiAccessible* object) {
    atspi_accessible_clear_cache(object);
    return text(atspi_accessible_get_name(object, nullptr));
}
std::string descriptionOf(AtspiAccessible* object) {
    return text(atspi_accessible_get_description(object, nullptr));
}
AtspiRole roleOf(AtspiAccessible* object) {
    return atspi_accessible_get_role(object, nullptr);
}
int childCount(AtspiAccessible* object) {
    atspi_accessible_clear_cache(object);
    return atspi_accessible_get_child_count(object, nullptr);
}
Held child(AtspiAccessible* object, int index) {
    return Held(atspi_accessible_get_child_at_index(object, index, nullptr));
}
bool hasState(AtspiAccessible* object, AtspiStateType state) {
    atspi_accessible_clear_cache(object);
    AtspiStateSet* states = atspi_accessible_get_state_set(object);
    const bool has = states != nullptr && atspi_state_set_contains(states, state);
    if (states != nullptr)
        g_object_unref(states);
    return has;
}
e2e::Box extentsOf(AtspiAccessible* object) {
    AtspiComponent* component = atspi_accessible_get_component_iface(object);
    if (component == nullptr)
        return {};
    AtspiRect* rect = atspi_component_get_extents(component, ATSPI_COORD_TYPE_SCREEN, nullptr);
    g_object_unref(component);
    if (rect == nullptr)
        return {};
    const e2e::Box box{rect->x, rect->y, rect->width, rect->height};
    g_boxed_free(ATSPI_TYPE_RECT, rect);
    return box;
}
bool contains(const e2e::Box& box, int x, int y) {
    return x >= box.x && y >= box.y && x < box.x + box.width && y < box.y + box.height;
}
// Invokes the object's one action, as a reader's "click"; true when the
// program answered that it took it.
bool act(AtspiAccessible* object) {
    AtspiAction* action = atspi_accessible_get_action_iface(object);
    if (action == nullptr)
        return false;
    GError* error = nullptr;
    const bool done = atspi_action_do_action(action, 0, &error);
    if (error != nullptr) {
        ADD_FAILURE() << "the action failed: " << error->message;
        g_error_free(error);
    }
    g_object_unref(action);
    return done;
}

// The root window's AT_SPI_BUS, as the launcher sets it; none while unset.
std::optional<std::string> busAddress(const std::string& display) {
    ::Display* connection = XOpenDisplay(display.c_str());
    if (connection == nullptr)
        return std::nullopt;
    const Atom atom = XInternAtom(connection, "AT_SPI_BUS", False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::optional<std::string> address;
    if (XGetWindowProperty(connection, DefaultRootWindow(connection), atom, 0, 1024, False,
                           AnyPropertyType, &type, &format, &count, &after, &data) == Success &&
        type != None && data != nullptr)
        address = std::string(reinterpret_cast<char*>(data), count);
    if (data != nullptr)
        XFree(data);
    XCloseDisplay(connection);
    return address;
}

// Sets the root window's AT_SPI_BUS, as a launcher does.
void announce(const std::string& display, const std::string& address) {
    ::Display* connection = XOpenDisplay(display.c_str());
    ASSERT_NE(connection, nullptr);
    XChangeProperty(connection, DefaultRootWindow(connection),
                    XInternAtom(connection, "AT_SPI_BUS", False), XA_STRING, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(address.data()), int(address.size()));
    XCloseDisplay(connection);
}

// Which libraries of ATK, GLib and D-Bus the process has mapped.
std::vector<std::string> readerLibrariesMapped(pid_t pid) {
    std::vector<std::string> found;
    for (const std::string& line : e2e::readLines("/proc/" + std::to_string(pid) + "/maps"))
        for (const char* library :
             {"libatk", "libglib", "libgobject", "libgio", "libdbus", "libatspi", "tumbalo-atk"})
            if (line.find(library) != std::string::npos &&
                std::find(found.begin(), found.end(), library) == found.end())
                found.emplace_back(library);
    return found;
}

class Accessibility : public ::testing::Test {
protected:
    void TearDown() override {
        if (program_ && window_ != 0 && program_->waitForExit(0) == std::nullopt) {
            desktop().requestClose(window_);
            program_->waitForExit();
        }
        program_.reset();
        e2e::stopChild(launcher_);
        session_.reset();
        if (!runtimeDir_.empty())
            std::filesystem::remove_all(runtimeDir_);
    }

    static e2e::Desktop& desktop() { return e2e::desktop(); }

    // A session bus, then the accessibility bus on it, announced on the
    // root window; the reader connects to it.
    void startBus() {
        ASSERT_NO_FATAL_FAILURE(startSession());
        ASSERT_NO_FATAL_FAILURE(startLauncher());
        ASSERT_NO_FATAL_FAILURE(connectReader());
    }
    void startSession() {
        // The buses' sockets go to a folder of the test's own: the
        // launcher's default is one per display number, which a later test's
        // server may take again while the last bus there is still ending.
        char folder[] = "/tmp/tumbalo-a11y-XXXXXX";
        ASSERT_NE(mkdtemp(folder), nullptr);
        runtimeDir_ = folder;
        session_ = std::make_unique<e2e::Program>(
            "/usr/bin/dbus-daemon",
            std::vector<std::string>{"--session", "--nofork", "--print-address=1"},
            desktop().display());
        ASSERT_TRUE(waitUntil([&] { return !session_->lines().empty(); }))
            << "no session bus: " << session_->errors();
        sessionBus_ = "DBUS_SESSION_BUS_ADDRESS=" + session_->lines().front();
    }
    // `replacing`: an announcement there before, which the launcher's replaces.
    void startLauncher(const std::string& replacing = {}) {
        launcher_ = e2e::spawnQuietly(
            {"/usr/libexec/at-spi-bus-launcher", "--launch-immediately"},
            {"DISPLAY=" + desktop().display(), sessionBus_, "XDG_RUNTIME_DIR=" + runtimeDir_});
        ASSERT_TRUE(waitUntil([&] {
            const std::optional<std::string> address = busAddress(desktop().display());
            return address && *address != replacing;
        })) << "the launcher announced no accessibility bus";
    }
    void stopLauncher() {
        e2e::stopChild(launcher_);
        ASSERT_TRUE(waitUntil([&] { return !busAddress(desktop().display()); }))
            << "the launcher left its bus announced";
    }
    // The reader's own connection goes to the bus announced now.
    void connectReader() {
        const std::optional<std::string> address = busAddress(desktop().display());
        ASSERT_TRUE(address);
        setenv("AT_SPI_BUS_ADDRESS", address->c_str(), 1);
        atspi_init();
    }

    void startProgram() {
        program_ = desktop().start(programPath_, {}, {sessionBus_});
        window_ = desktop().findWindow(program_->pid());
        ASSERT_NE(window_, 0u) << "no die window; stderr: " << program_->errors();
    }

    // The application named "Tumbalo" on the reader's desktop, awaited.
    Held findApplication() {
        Held found;
        waitServing([&] {
            Held desktopObject(atspi_get_desktop(0));
            const int count = childCount(desktopObject.get());
            for (int i = 0; i < count && !found; ++i) {
                Held app = child(desktopObject.get(), i);
                if (app && nameOf(app.get()) == "Tumbalo" &&
                    atspi_accessible_get_process_id(app.get(), nullptr) == guint(program_->pid()))
                    found = std::move(app);
            }
            return bool(found);
        });
        return found;
    }

    // The application's shown windows, and the die window among them.
    Held dieFrame(AtspiAccessible* app) {
        Held frame;
        waitServing([&] {
            if (childCount(app) < 1)
                return false;
            frame = child(app, 0);
            return frame && childCount(frame.get()) == 5;
        });
        return frame;
    }

    std::string programPath_ = TUMBALO_PROGRAM;
    std::string runtimeDir_;
    std::unique_ptr<e2e::Program> session_;
    std::string sessionBus_ = "DBUS_SESSION_BUS_ADDRESS=";
    pid_t launcher_ = -1;
    std::unique_ptr<e2e::Program> program_;
    unsigned long window_ = 0;
};

// The tree as a reader walks it: the application, the die window as a frame
// named by its caption, and in it the face and the four buttons, in reading
// order, where the window shows them; the face the reader reads is the face
// the pixels show.
TEST_F(Accessibility, AReaderFindsTheFaceAndTheButtonsWhereTheWindowShowsThem) {
    startBus();
    startProgram();
    Held app = findApplication();
    ASSERT_TRUE(app) << "the reader finds no application Tumbalo; stderr: " << program_->errors();
    EXPECT_EQ(roleOf(app.get()), ATSPI_ROLE_APPLICATION);
    Held frame = dieFrame(app.get());
    ASSERT_TRUE(frame) << "no die window with five elements";
    EXPECT_EQ(roleOf(frame.get()), ATSPI_ROLE_FRAME);
    EXPECT_EQ(nameOf(frame.get()), "Tumbalo");
    EXPECT_TRUE(waitServing([&] { return hasState(frame.get(), ATSPI_STATE_ACTIVE); }));

    const auto [left, top] = desktop().position(window_);
    const auto [width, height] = desktop().size(window_);
    EXPECT_EQ(extentsOf(frame.get()), (e2e::Box{left, top, width, height}));

    const struct {
        AtspiRole role;
        const char* name;
        platform::Point spot; // a client point a click there works at
    } expected[] = {
        {ATSPI_ROLE_LABEL, nullptr, diewindow::Skin},
        {ATSPI_ROLE_PUSH_BUTTON, "Hoď kostkou!", diewindow::RollPicture},
        {ATSPI_ROLE_PUSH_BUTTON, "Informace", diewindow::InfoArea},
        {ATSPI_ROLE_PUSH_BUTTON, "Minimalizovat", diewindow::MinimiseArea},
        {ATSPI_ROLE_PUSH_BUTTON, "Konec", diewindow::CloseArea},
    };
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE("element " + std::to_string(i));
        Held element = child(frame.get(), i);
        ASSERT_TRUE(element);
        EXPECT_EQ(roleOf(element.get()), expected[i].role);
        if (expected[i].name != nullptr) {
            EXPECT_EQ(nameOf(element.get()), expected[i].name);
        }
        EXPECT_TRUE(contains(extentsOf(element.get()), left + expected[i].spot.x,
                             top + expected[i].spot.y));
        EXPECT_EQ(atspi_accessible_get_action_iface(element.get()) != nullptr, i != 0);
    }

    Held face = child(frame.get(), 0);
    EXPECT_EQ(descriptionOf(face.get()), "Hozené číslo");
    EXPECT_TRUE(hasState(face.get(), ATSPI_STATE_FOCUSED));
    GHashTable* attributes = atspi_accessible_get_attributes(face.get(), nullptr);
    ASSERT_NE(attributes, nullptr);
    EXPECT_STREQ(static_cast<const char*>(g_hash_table_lookup(attributes, "live")), "polite");
    g_hash_table_unref(attributes);
    e2e::DieFace pixels(desktop(), window_);
    ASSERT_TRUE(pixels.waitForFace());
    EXPECT_EQ(nameOf(face.get()), std::to_string(faceOf(*pixels.face())));
}

// The reader hears each reveal as the face's new name, the number the
// pixels then show; the blank between says nothing.
struct Heard {
    std::vector<std::string> names;
};

void nameChanged(AtspiEvent* event, void* data) {
    auto* heard = static_cast<Heard*>(data);
    const char* name =
        G_VALUE_HOLDS_STRING(&event->any_data) ? g_value_get_string(&event->any_data) : "";
    heard->names.emplace_back(name != nullptr ? name : "");
    g_boxed_free(ATSPI_TYPE_EVENT, event);
}

TEST_F(Accessibility, AReaderHearsEachRevealAsTheFacesNewNameAndNothingAtTheBlank) {
    startBus();
    startProgram();
    Held app = findApplication();
    ASSERT_TRUE(app);
    Heard heard;
    AtspiEventListener* listener = atspi_event_listener_new(nameChanged, &heard, nullptr);
    ASSERT_TRUE(
        atspi_event_listener_register(listener, "object:property-change:accessible-name", nullptr));
    e2e::DieFace pixels(desktop(), window_);
    // What came before (the first face's reveal) is in once the reader
    // reads the face the pixels show: the program answers in order.
    Held frame = dieFrame(app.get());
    Held face = child(frame.get(), 0);
    ASSERT_TRUE(waitServing([&] {
        return pixels.waitForFace() && nameOf(face.get()) == std::to_string(faceOf(*pixels.face()));
    }));
    for (int roll = 0; roll < 8; ++roll) {
        SCOPED_TRACE("roll " + std::to_string(roll));
        ASSERT_TRUE(pixels.waitForFace());
        serveReader();
        heard.names.clear();
        desktop().key("Return");
        ASSERT_TRUE(waitServing([&] { return !heard.names.empty(); })) << "no name change heard";
        ASSERT_TRUE(pixels.waitForFace());
        serveReader();
        EXPECT_EQ(heard.names, std::vector<std::string>{std::to_string(faceOf(*pixels.face()))});
    }
    atspi_event_listener_deregister(listener, "object:property-change:accessible-name", nullptr);
    g_object_unref(listener);
}

// A window event as "create dialog", "activate frame"...
void windowEvent(AtspiEvent* event, void* data) {
    const std::string type = event->type != nullptr ? event->type : "";
    const std::string kind = type.substr(type.rfind(':') + 1);
    const AtspiRole role = atspi_accessible_get_role(event->source, nullptr);
    static_cast<Heard*>(data)->names.push_back(kind + (role == ATSPI_ROLE_DIALOG  ? " dialog"
                                                       : role == ATSPI_ROLE_FRAME ? " frame"
                                                                                  : " other"));
    g_boxed_free(ATSPI_TYPE_EVENT, event);
}

// Each button's action does what a click on it does, and the reader's call
// returns at once, the About dialog's modal loop included.
TEST_F(Accessibility, EachButtonsActionDoesWhatItsClickDoes) {
    startBus();
    startProgram();
    Held app = findApplication();
    ASSERT_TRUE(app);
    Held frame = dieFrame(app.get());
    ASSERT_TRUE(frame);
    e2e::DieFace pixels(desktop(), window_);

    // The roll picture rolls.
    Held roll = child(frame.get(), 1);
    EXPECT_TRUE(pixels.rolls([&] { EXPECT_TRUE(act(roll.get())); }));

    // Minimalizovat minimises; the window manager brings it back.
    Held minimise = child(frame.get(), 3);
    EXPECT_TRUE(act(minimise.get()));
    EXPECT_TRUE(waitUntil([&] { return desktop().wmState(window_) == 3; })) << "not iconic";
    desktop().activate(window_);
    ASSERT_TRUE(waitUntil([&] { return desktop().wmState(window_) == 1; }));

    // Informace opens the About dialog; its call has returned while the
    // dialog is up, the reader hears the dialog's window made and
    // activated, and reads the dialog.
    Heard windows;
    AtspiEventListener* listener = atspi_event_listener_new(windowEvent, &windows, nullptr);
    for (const char* event : {"window:create", "window:activate"})
        ASSERT_TRUE(atspi_event_listener_register(listener, event, nullptr));
    Held info = child(frame.get(), 2);
    EXPECT_TRUE(act(info.get())) << "the action's call did not return while the dialog is up";
    EXPECT_TRUE(waitServing([&] {
        return std::find(windows.names.begin(), windows.names.end(), "activate dialog") !=
               windows.names.end();
    })) << "heard no dialog activated";
    EXPECT_NE(std::find(windows.names.begin(), windows.names.end(), "create dialog"),
              windows.names.end());
    for (const char* event : {"window:create", "window:activate"})
        atspi_event_listener_deregister(listener, event, nullptr);
    g_object_unref(listener);
    const unsigned long dialogWindow = desktop().findOtherWindow(program_->pid(), window_);
    ASSERT_NE(dialogWindow, 0u) << "no About dialog";
    Held dialog;
    ASSERT_TRUE(waitServing([&] {
        if (childCount(app.get()) != 2)
            return false;
        dialog = child(app.get(), 1);
        return dialog && childCount(dialog.get()) == 12;
    })) << "the reader finds no About dialog of 12 elements";
    EXPECT_EQ(roleOf(dialog.get()), ATSPI_ROLE_DIALOG);
    EXPECT_EQ(nameOf(dialog.get()), "Tumbalo");
    const struct {
        AtspiRole role;
        std::string name;
        std::string target;
    } expected[] = {
        {ATSPI_ROLE_LABEL, "Tumbalo", ""},
        {ATSPI_ROLE_LABEL, "Verze", ""},
        {ATSPI_ROLE_LABEL, "1.01", ""},
        {ATSPI_ROLE_LABEL, "Dokončeno", ""},
        {ATSPI_ROLE_LABEL, "28. 12. 2002", ""},
        {ATSPI_ROLE_LABEL, "Made in Czech Republic", ""},
        {ATSPI_ROLE_LABEL, "E-mail", ""},
        {ATSPI_ROLE_LINK, MakerEmail, "mailto:" + MakerEmail},
        {ATSPI_ROLE_LABEL, "www", ""},
        {ATSPI_ROLE_LINK, MakerWeb + " ", MakerWeb + " "},
        {ATSPI_ROLE_LABEL, Maker, ""},
        {ATSPI_ROLE_PUSH_BUTTON, "OK", ""},
    };
    const auto [dialogLeft, dialogTop] = desktop().position(dialogWindow);
    const auto [dialogWidth, dialogHeight] = desktop().size(dialogWindow);
    EXPECT_EQ(extentsOf(dialog.get()),
              (e2e::Box{dialogLeft, dialogTop, dialogWidth, dialogHeight}));
    for (int i = 0; i < 12; ++i) {
        SCOPED_TRACE("dialog element " + std::to_string(i));
        Held element = child(dialog.get(), i);
        ASSERT_TRUE(element);
        EXPECT_EQ(roleOf(element.get()), expected[i].role);
        EXPECT_EQ(nameOf(element.get()), expected[i].name);
        const e2e::Box box = extentsOf(element.get());
        EXPECT_TRUE(box.width > 0 &&
                    contains({dialogLeft, dialogTop, dialogWidth, dialogHeight}, box.x, box.y));
        if (!expected[i].target.empty()) {
            AtspiHyperlink* link = atspi_accessible_get_hyperlink(element.get());
            ASSERT_NE(link, nullptr);
            EXPECT_EQ(text(atspi_hyperlink_get_uri(link, 0, nullptr)), expected[i].target);
            g_object_unref(link);
        }
    }
    Held ok = child(dialog.get(), 11);
    EXPECT_TRUE(hasState(ok.get(), ATSPI_STATE_IS_DEFAULT));
    EXPECT_TRUE(waitServing([&] { return hasState(ok.get(), ATSPI_STATE_FOCUSED); }));

    // OK closes the dialog.
    EXPECT_TRUE(act(ok.get()));
    EXPECT_TRUE(waitUntil([&] { return !desktop().viewable(dialogWindow); })) << "still up";
    EXPECT_TRUE(waitServing([&] { return childCount(app.get()) == 1; }));

    // Konec ends the program, with exit code 0.
    Held close = child(frame.get(), 4);
    EXPECT_TRUE(act(close.get()));
    EXPECT_EQ(program_->waitForExit(), 0) << program_->errors();
}

// A program started before any accessibility bus maps nothing of a reader's
// libraries; once the bus is announced it finds it and a reader finds it.
TEST_F(Accessibility, AProgramStartedBeforeTheBusMapsNoReaderLibraryUntilItComes) {
    program_ = desktop().start(TUMBALO_PROGRAM);
    window_ = desktop().findWindow(program_->pid());
    ASSERT_NE(window_, 0u);
    e2e::DieFace pixels(desktop(), window_);
    ASSERT_TRUE(pixels.waitForFace());
    // A roll and its reveal, the loop through every path of a run.
    EXPECT_TRUE(pixels.rolls([&] { desktop().key("Return"); }));
    EXPECT_EQ(readerLibrariesMapped(program_->pid()), std::vector<std::string>{});

    startBus();
    Held app = findApplication();
    ASSERT_TRUE(app) << "the program did not find the bus announced after it started; stderr: "
                     << program_->errors();
    EXPECT_TRUE(dieFrame(app.get()));
    const std::vector<std::string> mapped = readerLibrariesMapped(program_->pid());
    EXPECT_NE(std::find(mapped.begin(), mapped.end(), "libatk"), mapped.end());
}

// The program as the package installed it finds its module: a reader finds
// it.  TUMBALO_INSTALLED_PROGRAM names the installed program (scripts/test
// sets it while the package is installed); without it the test is skipped.
class InstalledProgram : public Accessibility {};

TEST_F(InstalledProgram, IsFoundByAReaderOnTheAccessibilityBus) {
    const char* path = std::getenv("TUMBALO_INSTALLED_PROGRAM");
    if (path == nullptr || *path == '\0') {
        GTEST_SKIP() << "TUMBALO_INSTALLED_PROGRAM is not set: no installed program to test "
                        "(scripts/test sets it while the package is installed)";
    }
    programPath_ = path;
    startBus();
    startProgram();
    Held app = findApplication();
    ASSERT_TRUE(app) << "a reader finds no Tumbalo; stderr: " << program_->errors();
    EXPECT_TRUE(dieFrame(app.get()));
    EXPECT_EQ(program_->errors(), "");
}

// The bus may end while the program runs: it goes on without it, rolls,
// and ends as ever.
TEST_F(Accessibility, AProgramGoesOnWhenTheBusEnds) {
    ASSERT_NO_FATAL_FAILURE(startBus());
    startProgram();
    {
        Held app = findApplication();
        ASSERT_TRUE(app) << "the reader finds no Tumbalo; stderr: " << program_->errors();
    }
    ASSERT_NO_FATAL_FAILURE(stopLauncher());
    e2e::DieFace pixels(desktop(), window_);
    EXPECT_TRUE(pixels.rolls([&] { desktop().key("Return"); })) << "no roll without the bus";
    desktop().requestClose(window_);
    EXPECT_EQ(program_->waitForExit(), 0) << program_->errors();
}

// An announcement a dead launcher left behind (its bus gone): the program
// says that it cannot serve readers there, and registers on the bus
// announced next, where a reader finds it.
TEST_F(Accessibility, AStaleAnnouncementIsSaidAndTheNextBusIsFound) {
    ASSERT_NO_FATAL_FAILURE(startSession());
    const std::string gone = "unix:path=" + runtimeDir_ + "/gone";
    ASSERT_NO_FATAL_FAILURE(announce(desktop().display(), gone));
    startProgram();
    EXPECT_TRUE(waitUntil([&] {
        return program_->errors().find("screen readers cannot be served") != std::string::npos;
    })) << "nothing said of the dead bus; stderr: "
        << program_->errors();

    ASSERT_NO_FATAL_FAILURE(startLauncher(gone));
    ASSERT_NO_FATAL_FAILURE(connectReader());
    Held app = findApplication();
    ASSERT_TRUE(app) << "the reader finds no Tumbalo on the next bus; stderr: "
                     << program_->errors();
    EXPECT_TRUE(dieFrame(app.get()));
}

} // namespace
