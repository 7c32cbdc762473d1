#include "KOVCommand.h"

#include "KOVNotificationDispatch.h"

#include <algorithm>

KOVCommand::~KOVCommand() {
    KOVNotificationDispatch::Forget(this);
    // Neither side may keep a pointer to a dead command.
    for (KOVCommand* notifier : std::vector<KOVCommand*>(_notifiers))
        if (notifier != this)
            notifier->DropSubscriber(this);
    for (const Subscription& s : std::vector<Subscription>(_subscriptions))
        if (s.subscriber != this)
            s.subscriber->DropNotifier(this);
}

void KOVCommand::AddHandler(KOVCommand* iNotifier, KOVNotification* iNotification, Handler iHandler,
                            void* iData) {
    if (!iNotifier || !iNotification || !iHandler)
        return;
    iNotifier->_subscriptions.push_back(
        {iNotifier->_nextId++, this, iNotification, std::move(iHandler), iData});
    _notifiers.push_back(iNotifier);
}

void KOVCommand::SendNotification(KOVNotification* iNotification) {
    // The scope is declared first so that it ends last: if a handler asked for this command's
    // destruction, the deletion happens after the last use of this object below.
    KOVNotificationDispatch::Scope scope;
    std::vector<Subscription> matching;
    for (const Subscription& s : _subscriptions)
        if (s.notification == iNotification)
            matching.push_back(s);
    for (const Subscription& s : matching)
        if (HasSubscription(s.id)) // a handler may have removed a later subscriber
            s.handler(this, iNotification, s.data);
}

int KOVCommand::CountSubscriptions(const KOVNotification* iNotification) const {
    return static_cast<int>(
        std::count_if(_subscriptions.begin(), _subscriptions.end(),
                      [&](const Subscription& s) { return s.notification == iNotification; }));
}

bool KOVCommand::HasSubscription(unsigned long iId) const {
    return std::any_of(_subscriptions.begin(), _subscriptions.end(),
                       [&](const Subscription& s) { return s.id == iId; });
}

void KOVCommand::DropSubscriber(const KOVCommand* iSubscriber) {
    _subscriptions.erase(std::remove_if(_subscriptions.begin(), _subscriptions.end(),
                                        [&](const Subscription& s) { return s.subscriber == iSubscriber; }),
                         _subscriptions.end());
}

void KOVCommand::DropNotifier(const KOVCommand* iNotifier) {
    _notifiers.erase(std::remove(_notifiers.begin(), _notifiers.end(), iNotifier), _notifiers.end());
}
