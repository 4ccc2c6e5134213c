// How components end: a Weak gives nothing for a component its owner
// deletes from the moment it starts going, so that no one is handed a form
// or a control half destroyed.
#include "FormsFixture.h"

#include <functional>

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

} // namespace
} // namespace formstest
