// How components end: a Weak gives nothing for a component its owner
// deletes from the moment it starts going, so that no one is handed a form
// or a control half destroyed.
#include "FormsFixture.h"

#include <functional>
#include <memory>
#include <string>

namespace formstest {
namespace {

// What a Weak to the component gives while the most derived destructor
// runs, written to `seen`.
template <class Base> class TWatched : public Base {
public:
    TWatched(forms::TComponent* Owner, const void** seen) : Base(Owner), seen_(seen) {}
    ~TWatched() override { *seen_ = self_.get(); }

private:
    forms::Weak<Base> self_{this};
    const void** seen_;
};

using WatchedForm = TWatched<forms::TForm>;
using WatchedImage = TWatched<forms::TImage>;

TEST_F(FormsTest, AWeakGivesNothingForAComponentWhileItsOwnDestructorRuns) {
    const struct {
        const char* name;
        // Makes the component and has it deleted.
        std::function<void(const void**)> makeAndDelete;
    } cases[] = {
        {"a form deleted by its owner",
         [](const void** seen) {
             auto* owner = new forms::TForm(forms::Application);
             new WatchedForm(owner, seen);
             delete owner;
         }},
        {"a control deleted with its form",
         [](const void** seen) {
             auto* owner = new forms::TForm(forms::Application);
             auto* image = new WatchedImage(owner, seen);
             image->Parent = owner;
             delete owner;
         }},
    };
    for (const auto& c : cases) {
        const void* seen = &c;
        c.makeAndDelete(&seen);
        EXPECT_EQ(seen, nullptr) << c.name;
    }
}

// A handler that does away with its own event (by `clear`: rebinding it,
// or destroying what holds it) and then looks whether what it holds is
// still whole.
struct SelfClearing {
    std::shared_ptr<int> held = std::make_shared<int>(0);
    std::weak_ptr<int> watch = held;
    bool wholeAfterClearing = false;
    bool ran = false;

    template <class... A> std::function<void(A...)> handler(std::function<void()> clear) {
        return [held = held, clear = std::move(clear), self = this](A...) {
            // Taken out first: the closure may be gone once `clear` returns.
            SelfClearing* const s = self;
            const std::function<void()> doAway = clear;
            doAway();
            s->ran = true;
            s->wholeAfterClearing = !s->watch.expired();
        };
    }
};

TEST_F(FormsTest, AHandlerThatDoesAwayWithItsOwnEventRunsToItsEndWhole) {
    app.CreateForm(form);
    form->ClientWidth = 40;
    form->ClientHeight = 40;
    auto* image = new forms::TImage(form);
    image->setBounds(0, 0, 20, 20);
    image->Parent = form;
    auto* timer = new forms::TTimer(form);
    timer->Interval = 10;
    form->Show();
    null.runUntilIdle();
    NullWindow& window = windowOf(*form);
    using forms::TObject;
    const struct {
        const char* name;
        std::function<void(SelfClearing&)> bindAndFire;
    } cases[] = {
        {"a click rebinding OnClick",
         [&](SelfClearing& s) {
             image->OnClick = s.handler<TObject*>([&] { image->OnClick = nullptr; });
             s.held.reset();
             null.click(window, {5, 5});
         }},
        {"a move rebinding OnMouseMove",
         [&](SelfClearing& s) {
             image->OnMouseMove = s.handler<TObject*, forms::TShiftState, int, int>(
                 [&] { image->OnMouseMove = nullptr; });
             s.held.reset();
             null.moveMouse(window, {6, 6});
         }},
        {"a key rebinding OnKeyPress",
         [&](SelfClearing& s) {
             form->OnKeyPress = s.handler<TObject*, char32_t&>([&] { form->OnKeyPress = nullptr; });
             s.held.reset();
             null.type(platform::Key::Other, U'a');
         }},
        {"a tick rebinding OnTimer",
         [&](SelfClearing& s) {
             timer->OnTimer = s.handler<TObject*>([&] { timer->OnTimer = nullptr; });
             s.held.reset();
             null.advance(20);
         }},
        {"a click destroying its control",
         [&](SelfClearing& s) {
             image->OnClick = s.handler<TObject*>([&] {
                 delete image;
                 image = nullptr;
             });
             s.held.reset();
             null.click(window, {5, 5});
         }},
    };
    for (const auto& c : cases) {
        SelfClearing s;
        c.bindAndFire(s);
        null.runUntilIdle();
        EXPECT_TRUE(s.ran) << c.name;
        EXPECT_TRUE(s.wholeAfterClearing) << c.name;
        EXPECT_TRUE(s.watch.expired()) << c.name << ": the handler is gone afterwards";
    }
}

// A handler added in code after the layout bound one runs after it; the
// layout's is not lost.
TEST_F(FormsTest, AHandlerChainedToALayoutsBindingRunsAfterIt) {
    probe(R"(
object Probe: TProbeForm
  ClientWidth = 40
  ClientHeight = 30
  object Spot: TImage
    Width = 10
    Height = 10
    OnClick = Clicked
    OnMouseDown = Down
  end
end
)");
    forms::TControl& spot = control("Spot");
    spot.OnClick =
        forms::chained(spot.OnClick, [this](forms::TObject*) { form->log.push_back("chained"); });
    spot.OnMouseDown = forms::chained(spot.OnMouseDown, [this](forms::TObject*, forms::TMouseButton,
                                                               forms::TShiftState, int x, int) {
        form->log.push_back("chained down " + std::to_string(x));
    });
    spot.OnDblClick = forms::chained(
        spot.OnDblClick, [this](forms::TObject*) { form->log.push_back("chained dblclick"); });
    form->Show();
    null.runUntilIdle();
    null.doubleClick(windowOf(*form), {3, 4});
    null.runUntilIdle();
    EXPECT_EQ(form->log, (std::vector<std::string>{"down Spot L 3,4", "chained down 3",
                                                   "click Spot", "chained", "chained dblclick",
                                                   "down Spot L 3,4 double", "chained down 3"}));
}

} // namespace
} // namespace formstest
