// The process-wide socket time-outs, set from the configuration at server start and read by
// the socket layer whenever it prepares a blocking socket. Milliseconds; 0 means none.
#pragma once

namespace Vantrel {

void SetSocketTimeouts(int sendTimeout, int receiveTimeout);
int GetSocketSendTimeout();
int GetSocketReceiveTimeout();

} // namespace Vantrel
