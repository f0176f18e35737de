/*
 * Checks who destroys whom among components and controls. Ownership and parenthood are separate
 * links: an owner frees its components, a parent frees its child controls, and an object destroyed
 * early takes itself out of the lists that hold it. The tests delete objects in chosen orders and
 * read the result from a log of names or from the remaining counts.
 */
#include <gtest/gtest.h>

#include <QWidget>
#include <string>
#include <vector>

#include "../gui_test_support.h"
#include "platform/controls/component.h"
#include "platform/controls/win_control.h"

namespace pelagon {
namespace {

// Logs its destruction by name.
class Tracked : public TComponent {
public:
    Tracked(TComponent* owner, const std::string& name, std::vector<std::string>& log)
        : TComponent(owner), log_(log) {
        SetName(name);
    }
    ~Tracked() override { log_.push_back(Name()); }

private:
    // Held by reference, so the log has to outlive the components; the tests declare it first.
    std::vector<std::string>& log_;
};

TEST(Ownership, AnOwnerDestroysWhatItOwnsLastMadeFirstAndDeeply) {
    std::vector<std::string> log;
    auto* owner = new Tracked(nullptr, "owner", log);
    auto* a = new Tracked(owner, "a", log);
    new Tracked(a, "a.child", log);
    new Tracked(owner, "b", log);
    EXPECT_EQ(owner->ComponentCount(), 2);
    EXPECT_EQ(owner->FindComponent("b"), owner->Components(1));
    EXPECT_EQ(owner->FindComponent("a.child"), nullptr) << "only direct components";
    delete owner;
    // Each destructor logs before its base frees what the component owns.
    EXPECT_EQ(log, (std::vector<std::string>{"owner", "b", "a", "a.child"}));
}

TEST(Ownership, AComponentDestroyedFirstLeavesItsOwnersList) {
    std::vector<std::string> log;
    // Lives on the stack and still owns "b" at the end, so it frees it and logs both names while
    // the log exists.
    Tracked owner(nullptr, "owner", log);
    auto* a = new Tracked(&owner, "a", log);
    new Tracked(&owner, "b", log);
    delete a;
    ASSERT_EQ(owner.ComponentCount(), 1);
    EXPECT_EQ(owner.Components(0)->Name(), "b");
    EXPECT_EQ(owner.FindComponent("a"), nullptr);
}

TEST(Parenting, AParentDestroysItsChildrenAndAChildLeavesWhenDestroyed) {
    TComponent owner(nullptr);
    auto* parent = new TWinControl(&owner);
    auto* first = new TWinControl(&owner);
    auto* second = new TWinControl(&owner);
    first->SetParent(parent);
    second->SetParent(parent);
    EXPECT_EQ(first->Widget()->parentWidget(), parent->Widget());
    delete first;
    ASSERT_EQ(parent->ControlCount(), 1);
    EXPECT_EQ(parent->Controls(0), second);
    // The child is owned by another component and still goes with its parent.
    delete parent;
    // The owner had three controls: the first left when it was deleted, the second went with its
    // parent, and the parent took itself off the list.
    EXPECT_EQ(owner.ComponentCount(), 0);
}

}  // namespace
}  // namespace pelagon
