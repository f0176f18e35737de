#pragma once
// The root of the platform's class tree: anything that can be an event's sender.

namespace pelagon {

class TObject {
public:
    virtual ~TObject() = default;
};

// Objects whose settings a form description may hold.
class TPersistent : public TObject {};

}  // namespace pelagon
