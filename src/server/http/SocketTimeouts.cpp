#include "server/http/SocketTimeouts.h"

#include <atomic>

namespace Vantrel {

namespace {
std::atomic<int> sendTimeout{0};
std::atomic<int> receiveTimeout{0};
} // namespace

void SetSocketTimeouts(int send, int receive) {
    sendTimeout.store(send);
    receiveTimeout.store(receive);
}

int GetSocketSendTimeout() {
    return sendTimeout.load();
}

int GetSocketReceiveTimeout() {
    return receiveTimeout.load();
}

} // namespace Vantrel
