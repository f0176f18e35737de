#pragma once
// "Let the application process its pending messages", for code below the
// application object. The application installs its own handler; until then the
// Qt event loop's pending events are processed when a Qt application exists.
namespace pelagon {

using PendingMessagesHook = void (*)();

// nullptr restores the default.
void SetPendingMessagesHook(PendingMessagesHook hook);
void ProcessPendingMessages();

}  // namespace pelagon
