#pragma once

#include "KOVPlatformExport.h"
#include "KOVString.h"

// One kind of event a command can send (an edit changed, a slider moved, OK pressed...).
// Each notifier owns its notification objects; subscribers compare them by address.
class KOV_PLATFORM_API KOVNotification {
public:
    explicit KOVNotification(const char* iName) : _name(iName) {}
    KOVNotification(const KOVNotification&) = delete;
    KOVNotification& operator=(const KOVNotification&) = delete;

    const KOVString& GetName() const { return _name; }

private:
    KOVString _name;
};
