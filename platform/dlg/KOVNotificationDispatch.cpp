#include "KOVNotificationDispatch.h"

#include "KOVCommand.h"

#include <algorithm>

namespace {

// The toolkit runs on one user-interface thread; each thread that drives dialogs (a test
// thread, say) gets its own nesting count and queue.
struct DispatchState {
    int depth = 0;
    std::vector<KOVCommand*> pending;
};

DispatchState& State() {
    thread_local DispatchState state;
    return state;
}

} // namespace

KOVNotificationDispatch::Scope::Scope() {
    ++State().depth;
}

KOVNotificationDispatch::Scope::~Scope() {
    if (--State().depth == 0)
        DeletePending();
}

bool KOVNotificationDispatch::IsDispatching() {
    return State().depth > 0;
}

void KOVNotificationDispatch::RequestDestruction(KOVCommand* iCommand) {
    if (!iCommand || IsDestructionPending(iCommand))
        return;
    if (!IsDispatching()) {
        delete iCommand;
        return;
    }
    State().pending.push_back(iCommand);
}

bool KOVNotificationDispatch::IsDestructionPending(const KOVCommand* iCommand) {
    const auto& pending = State().pending;
    return std::find(pending.begin(), pending.end(), iCommand) != pending.end();
}

void KOVNotificationDispatch::Forget(const KOVCommand* iCommand) {
    auto& pending = State().pending;
    pending.erase(std::remove(pending.begin(), pending.end(), iCommand), pending.end());
}

void KOVNotificationDispatch::DeletePending() {
    // Deleting a box deletes its controls, which leave the queue on their own (Forget).
    auto& pending = State().pending;
    while (!pending.empty()) {
        KOVCommand* command = pending.front();
        pending.erase(pending.begin());
        delete command;
    }
}
