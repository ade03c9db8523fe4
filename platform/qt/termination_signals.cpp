/*
 * Uses the self-pipe pattern. The constructor creates a non-blocking pipe, watches its read end
 * with a QSocketNotifier, and installs a SIGTERM and SIGINT handler that writes one byte. The
 * notifier drains the pipe and calls the handler once per wake-up, so signals that arrive close
 * together may yield a single call. The destructor restores the default dispositions before
 * closing the pipe.
 */
#include "termination_signals.h"

#include <QSocketNotifier>

#include <fcntl.h>
#include <unistd.h>
#include <array>
#include <cerrno>
#include <csignal>

namespace ulvex {

namespace {

constexpr std::array<int, 2> handledSignals{SIGTERM, SIGINT};
// The descriptors sit at file scope because the signal handler cannot reach the object.
std::array<int, 2> wakeUp{-1, -1};  // read end, write end

extern "C" void onTerminationSignal(int) {
    // write may change errno; restoring it keeps the interrupted code's errno intact.
    const int savedErrno = errno;
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(wakeUp[1], &byte, 1);
    errno = savedErrno;
}

}  // namespace

TerminationSignals::TerminationSignals(std::function<void()> handler) : handler_(std::move(handler)) {
    // If the pipe cannot be created, no handlers are installed and the signals keep their default
    // action.
    if (::pipe2(wakeUp.data(), O_CLOEXEC | O_NONBLOCK) != 0) return;
    notifier_ = new QSocketNotifier(wakeUp[0], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, [this] {
        char bytes[16];
        // The read end is non-blocking, so the loop ends once the pipe is empty.
        while (::read(wakeUp[0], bytes, sizeof bytes) > 0) {
        }
        if (handler_) handler_();
    });
    struct sigaction action {};
    action.sa_handler = onTerminationSignal;
    sigemptyset(&action.sa_mask);
    // With SA_RESTART, system calls interrupted by the signal resume instead of failing with
    // EINTR.
    action.sa_flags = SA_RESTART;
    for (const int signal : handledSignals) ::sigaction(signal, &action, nullptr);
}

TerminationSignals::~TerminationSignals() {
    // Defaults come back before the pipe closes, so no late signal writes into a closed
    // descriptor.
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    for (const int signal : handledSignals) ::sigaction(signal, &action, nullptr);
    delete notifier_;
    for (int& fd : wakeUp) {
        if (fd >= 0) ::close(fd);
        fd = -1;
    }
}

}  // namespace ulvex
