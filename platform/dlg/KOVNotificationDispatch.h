#pragma once

#include "KOVPlatformExport.h"

#include <vector>

class KOVCommand;

// Tracks how deeply notifications are nested on the user-interface thread and which commands
// asked to be destroyed meanwhile. A command cannot be deleted while a handler further up the
// stack may still touch it, so deletion waits until the outermost dispatch has returned.
class KOV_PLATFORM_API KOVNotificationDispatch {
public:
    // Held for the time one notification is being delivered.
    class Scope {
    public:
        Scope();
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;
    };

    static bool IsDispatching();
    // Deletes iCommand now when nothing is being dispatched, else once the outermost dispatch ends.
    static void RequestDestruction(KOVCommand* iCommand);
    static bool IsDestructionPending(const KOVCommand* iCommand);
    // Called by a dying command so it is never deleted twice (children die with their parent).
    static void Forget(const KOVCommand* iCommand);

private:
    static void DeletePending();
};
