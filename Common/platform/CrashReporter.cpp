/*
 * Gathers all a crash note needs in static memory while the process is healthy, then writes the
 * note from a signal handler. `install` copies the folder and header text into the shared state,
 * warms up the backtrace and points the listed signals at the handler, which runs on a stack of
 * its own. The handler only reads that state; `uninstall` puts back the actions saved by
 * `install`.
 */
#include "Common/platform/CrashReporter.h"

#include <execinfo.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

constexpr int CrashReporterSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
constexpr std::size_t CrashReporterTextSize = 4096;

// Everything the handler needs is prepared before a crash: it may not allocate.
struct CrashReporterState {
  char folder[CrashReporterTextSize] = {};
  char header[CrashReporterTextSize] = {};
  bool installed = false;
  // Saved actions in the order of `CrashReporterSignals`; `install` and `uninstall` must walk that
  // list alike.
  struct sigaction previous[sizeof CrashReporterSignals / sizeof CrashReporterSignals[0]];
  char lastError[256] = {};
};
CrashReporterState crashReporterState;
// A SIGSEGV from an exhausted stack leaves no room on the normal one, so the handler gets this
// memory.
alignas(16) char crashReporterAltStack[64 * 1024];

// `write` may accept only part of the text, so the loop goes on from there; an error ends it
// quietly, as a crash leaves nobody to tell.
void crashReporterWrite(int fd, const char* text) {
  std::size_t length = std::strlen(text);
  while (length > 0) {
    const ssize_t written = ::write(fd, text, length);
    if (written <= 0) return;
    text += written;
    length -= static_cast<std::size_t>(written);
  }
}

// Decimal digits of a non-negative number into buffer; returns the text.
const char* crashReporterNumber(long value, char (&buffer)[24]) {
  // Digits are filled in from the back: 305 stores 5, 0, 3. The result points into the caller's
  // buffer, not necessarily at its start.
  char* end = buffer + sizeof buffer - 1;
  *end = '\0';
  char* p = end;
  // The body runs at least once, so 0 gives "0" and not an empty text.
  do {
    *--p = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value > 0 && p > buffer);
  return p;
}

const char* crashReporterSignalName(int signal) {
  switch (signal) {
    case SIGSEGV: return "SIGSEGV";
    case SIGBUS: return "SIGBUS";
    case SIGFPE: return "SIGFPE";
    case SIGILL: return "SIGILL";
    case SIGABRT: return "SIGABRT";
    default: return "signal";
  }
}

void crashReporterHandle(int signal) {
  char pidText[24];
  // The 64 extra bytes take "/crash_", the digits and ".txt" after the longest folder; the zero
  // fill ends the copied folder for `strcat`.
  char path[CrashReporterTextSize + 64] = {};
  // A plain bounded copy: the handler may only use async-signal-safe code.
  for (std::size_t i = 0; i + 1 < CrashReporterTextSize && crashReporterState.folder[i] != '\0'; ++i) {
    path[i] = crashReporterState.folder[i];
  }
  std::strcat(path, "/crash_");
  std::strcat(path, crashReporterNumber(static_cast<long>(::getpid()), pidText));
  std::strcat(path, ".txt");
  const int fd = ::open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd >= 0) {
    char signalText[24];
    crashReporterWrite(fd, crashReporterState.header);
    crashReporterWrite(fd, "Signal: ");
    crashReporterWrite(fd, crashReporterNumber(signal, signalText));
    crashReporterWrite(fd, " (");
    crashReporterWrite(fd, crashReporterSignalName(signal));
    crashReporterWrite(fd, ")\nBacktrace:\n");
    void* frames[64];
    const int count = ::backtrace(frames, 64);
    ::backtrace_symbols_fd(frames, count, fd);
    ::close(fd);
  }
  // Let the signal do what it would have done without us.
  struct sigaction defaultAction {};
  // The signal is blocked while its handler runs, so the raised one strikes when the handler
  // returns.
  defaultAction.sa_handler = SIG_DFL;
  ::sigemptyset(&defaultAction.sa_mask);
  ::sigaction(signal, &defaultAction, nullptr);
  ::raise(signal);
}

}  // namespace

int CrashReporter::install(const Settings& settings) {
  auto& state = crashReporterState;
  state.lastError[0] = '\0';
  // The longest accepted folder has 4095 bytes, leaving one for the terminator. A shortened folder
  // would name another place, so it is refused; a long header is merely cut.
  if (settings.dumpFolder.size() >= CrashReporterTextSize) {
    std::strncpy(state.lastError, "The dump folder's path is too long", sizeof state.lastError - 1);
    return 1;
  }
  const std::string header = settings.applicationName + " " + settings.applicationVersion +
                             " crashed.\nLog files: " + settings.logFilePattern + "\n";
  std::strncpy(state.folder, settings.dumpFolder.c_str(), CrashReporterTextSize - 1);
  std::strncpy(state.header, header.c_str(), CrashReporterTextSize - 1);

  // The first backtrace loads the unwinder, which allocates: never in the handler.
  void* warmUp[1];
  ::backtrace(warmUp, 1);

  stack_t stack{};
  stack.ss_sp = crashReporterAltStack;
  stack.ss_size = sizeof crashReporterAltStack;
  if (::sigaltstack(&stack, nullptr) != 0) {
    std::strncpy(state.lastError, std::strerror(errno), sizeof state.lastError - 1);
    return 1;
  }
  struct sigaction action {};
  action.sa_handler = crashReporterHandle;
  // SA_RESETHAND drops the handler on entry, so the same fault inside it cannot call it again.
  action.sa_flags = SA_ONSTACK | SA_RESETHAND;
  ::sigemptyset(&action.sa_mask);
  std::size_t i = 0;
  for (int signal : CrashReporterSignals) {
    if (::sigaction(signal, &action, &state.previous[i++]) != 0) {
      std::strncpy(state.lastError, std::strerror(errno), sizeof state.lastError - 1);
      return 1;
    }
  }
  state.installed = true;
  return 0;
}

void CrashReporter::uninstall() {
  auto& state = crashReporterState;
  if (!state.installed) return;
  std::size_t i = 0;
  for (int signal : CrashReporterSignals) ::sigaction(signal, &state.previous[i++], nullptr);
  state.installed = false;
}

std::string CrashReporter::getLastErrorMessage() {
  return crashReporterState.lastError;
}

// Must build the same name as `crashReporterHandle`, which cannot call this because strings
// allocate.
std::string CrashReporter::notePath(const std::string& dumpFolder, long processId) {
  return dumpFolder + "/crash_" + std::to_string(processId) + ".txt";
}
