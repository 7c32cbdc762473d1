#pragma once

#include "KOVPlatformExport.h"

#include <functional>
#include <vector>

class KOVNotification;

// Base of everything that sends or receives notifications. A subscriber registers one of its
// member functions for a notification of a notifier; the notifier calls it synchronously, with
// (notifier, notification, data), each time it sends that notification.
class KOV_PLATFORM_API KOVCommand {
public:
    KOVCommand() = default;
    virtual ~KOVCommand();
    KOVCommand(const KOVCommand&) = delete;
    KOVCommand& operator=(const KOVCommand&) = delete;

    // iMethod is a member function of the subscriber's own class, e.g. &MyDialog::cb_OK.
    template <class T>
    void AddAnalyseNotificationCB(KOVCommand* iNotifier, KOVNotification* iNotification,
                                  void (T::*iMethod)(KOVCommand*, KOVNotification*, void*), void* iData) {
        T* self = static_cast<T*>(this);
        AddHandler(
            iNotifier, iNotification,
            [self, iMethod](KOVCommand* c, KOVNotification* n, void* d) { (self->*iMethod)(c, n, d); },
            iData);
    }

    // Delivers iNotification to every subscriber, in the order they subscribed.
    void SendNotification(KOVNotification* iNotification);

    // How many handlers are registered for iNotification of this notifier (for layout readers and tests).
    int CountSubscriptions(const KOVNotification* iNotification) const;

protected:
    using Handler = std::function<void(KOVCommand*, KOVNotification*, void*)>;
    void AddHandler(KOVCommand* iNotifier, KOVNotification* iNotification, Handler iHandler, void* iData);

private:
    struct Subscription {
        unsigned long id;
        KOVCommand* subscriber;
        KOVNotification* notification;
        Handler handler;
        void* data;
    };

    bool HasSubscription(unsigned long iId) const;
    void DropSubscriber(const KOVCommand* iSubscriber);
    void DropNotifier(const KOVCommand* iNotifier);

    std::vector<Subscription> _subscriptions; // as notifier
    std::vector<KOVCommand*> _notifiers;      // as subscriber, one entry per subscription
    unsigned long _nextId = 1;
};
