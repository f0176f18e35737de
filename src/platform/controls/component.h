#pragma once
// TComponent: the owner tree. An owner destroys the components it owns, last
// made first; a component that is destroyed leaves its owner's list.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/object.h"

namespace pelagon {

class TComponent : public TPersistent {
public:
    explicit TComponent(TComponent* owner);
    ~TComponent() override;
    TComponent(const TComponent&) = delete;
    TComponent& operator=(const TComponent&) = delete;

    TComponent* Owner() const { return owner_; }
    int32_t ComponentCount() const { return static_cast<int32_t>(components_.size()); }
    TComponent* Components(int32_t index) const;
    // The owned component of that name, or null.
    TComponent* FindComponent(const std::string& name) const;
    // Frees every owned component, the last made first.
    void DestroyComponents();

    const std::string& Name() const { return name_; }
    virtual void SetName(const std::string& name);

    // The component is being destroyed; its handlers must not be called.
    bool Destroying() const { return destroying_; }
    // The component is open in a form designer. Never so in the running
    // viewer; tests set it to see what a designer would show.
    bool Designing() const { return designing_; }
    void SetDesigning(bool designing) { designing_ = designing; }

protected:
    // Called first by the destructors of classes whose teardown can reach
    // handlers, so that those see the component as going.
    void BeginDestruction() { destroying_ = true; }

private:
    void InsertComponent(TComponent* component);
    void RemoveComponent(TComponent* component);

    TComponent* owner_ = nullptr;
    std::vector<TComponent*> components_;
    std::string name_;
    bool destroying_ = false;
    bool designing_ = false;
};

}  // namespace pelagon
