#include "platform/messages/messages.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QPointer>
#include <unordered_map>

#include "platform/app/guard.h"

namespace pelagon {
namespace {

// Kept for the whole run: targets that live in other statics unregister
// themselves while the program ends.
std::unordered_map<HWND, TMessageTarget*>& Targets() {
    static auto* targets = new std::unordered_map<HWND, TMessageTarget*>;
    return *targets;
}

HWND NextHandle() {
    static HWND next = 0x10000;
    return next++;
}

const QEvent::Type kPostedMessageEvent = static_cast<QEvent::Type>(QEvent::registerEventType());

class PostedMessageEvent : public QEvent {
public:
    PostedMessageEvent(HWND window, const TMessage& message)
        : QEvent(kPostedMessageEvent), window_(window), message_(message) {}
    HWND Window() const { return window_; }
    TMessage& Message() { return message_; }

private:
    HWND window_;
    TMessage message_;
};

void Deliver(HWND window, TMessage& message) {
    Guarded([&] {
        if (TMessageTarget* target = FindMessageTarget(window)) {
            target->Dispatch(message);
        }
    });
}

// One receiver for every posted message, so that messages keep the order in
// which they were posted whatever their windows, and a window that is gone
// by delivery time is looked up and missed rather than dereferenced.
class MessagePump : public QObject {
public:
    using QObject::QObject;
    bool event(QEvent* event) override {
        if (event->type() != kPostedMessageEvent) {
            return QObject::event(event);
        }
        auto* posted = static_cast<PostedMessageEvent*>(event);
        Deliver(posted->Window(), posted->Message());
        return true;
    }
};

MessagePump* Pump() {
    static QPointer<MessagePump> pump;
    if (!pump) {
        // A child of the application, so that it goes with it.
        pump = new MessagePump(QCoreApplication::instance());
    }
    return pump;
}

}  // namespace

TMessageTarget::~TMessageTarget() {
    if (handle_ != 0) {
        Targets().erase(handle_);
    }
}

HWND TMessageTarget::Handle() {
    if (handle_ == 0) {
        handle_ = NextHandle();
        Targets().emplace(handle_, this);
    }
    return handle_;
}

TMessageTarget* FindMessageTarget(HWND window) {
    auto found = Targets().find(window);
    return found == Targets().end() ? nullptr : found->second;
}

bool PostMessageA(HWND window, uint32_t msg, WPARAM wParam, LPARAM lParam) {
    if (FindMessageTarget(window) == nullptr || QCoreApplication::instance() == nullptr) {
        return false;
    }
    TMessage message{msg, wParam, lParam, 0};
    QCoreApplication::postEvent(Pump(), new PostedMessageEvent(window, message));
    return true;
}

LRESULT SendMessageA(HWND window, uint32_t msg, WPARAM wParam, LPARAM lParam) {
    TMessage message{msg, wParam, lParam, 0};
    Deliver(window, message);
    return message.Result;
}

}  // namespace pelagon
