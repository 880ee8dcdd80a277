/*
 * Holds the handlers' shared state and publishes or withdraws its terminal.
 */
#include "platform/posix/signal_state.h"

namespace bausatz {

SignalState g_signalState;

void SetSignalTerminal(int fd, const termios& saved) {
  SignalTerminal& t = g_signalState.terminal;
  // Hides the terminal from handlers while saved is being overwritten.
  t.fd = -1;
  FenceForHandlers();
  t.saved = saved;
  FenceForHandlers();
  t.fd = fd;
}

void ClearSignalTerminal() {
  g_signalState.terminal.fd = -1;
  FenceForHandlers();
}

}  // namespace bausatz
