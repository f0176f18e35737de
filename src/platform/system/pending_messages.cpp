/*
 * Runs the installed hook in place of Qt's event processing, and does nothing when there is
 * neither hook nor Qt application.
 */
#include "platform/system/pending_messages.h"

#include <QCoreApplication>

namespace pelagon {

namespace {
PendingMessagesHook hook = nullptr;
}

void SetPendingMessagesHook(PendingMessagesHook newHook) {
    hook = newHook;
}

void ProcessPendingMessages() {
    if (hook != nullptr) {
        hook();
    } else if (QCoreApplication::instance() != nullptr) {
        QCoreApplication::processEvents();
    }
}

}  // namespace pelagon
