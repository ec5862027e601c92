#include "CrashReport.h"

#include <unistd.h>

#include <array>
#include <atomic>
#include <csignal>
#include <cstring>

// The callback lives in the sanitizers' runtime, linked only when one is on.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#include <sanitizer/common_interface_defs.h>
#define KESTOMAR_HAS_SANITIZER_CALLBACK 1
#endif

namespace autoplay {

namespace {

constexpr std::array<int, 5> FatalSignals = {SIGSEGV, SIGABRT, SIGFPE, SIGILL, SIGBUS};

char s_Context[512] = "";
std::atomic<bool> s_Installed{false};
std::atomic<bool> s_Printed{false};
struct sigaction s_Previous[FatalSignals.size()];

void printContext()
{
    // Once: a sanitizer's death may come from inside a signal handler.
    if (s_Printed.exchange(true) || s_Context[0] == '\0') {
        return;
    }
    const char* prefix = "\n*** ";
    [[maybe_unused]] ssize_t a = write(STDERR_FILENO, prefix, std::strlen(prefix));
    [[maybe_unused]] ssize_t b = write(STDERR_FILENO, s_Context, std::strlen(s_Context));
    [[maybe_unused]] ssize_t c = write(STDERR_FILENO, "\n", 1);
}

void onFatalSignal(int signal, siginfo_t* info, void*)
{
    printContext();
    for (size_t i = 0; i < FatalSignals.size(); ++i) {
        if (FatalSignals[i] == signal) {
            sigaction(signal, &s_Previous[i], nullptr);
        }
    }
    // A fault returns to the faulting instruction, which faults again into
    // the handler that was there before; a signal that was sent is sent again.
    if (info == nullptr || info->si_code <= 0 || signal == SIGABRT) {
        raise(signal);
    }
}

#if defined(KESTOMAR_HAS_SANITIZER_CALLBACK)
void onSanitizerDeath()
{
    printContext();
}
#endif

} // namespace

void installCrashReport()
{
    if (s_Installed.exchange(true)) {
        return;
    }
    s_Printed = false;
    struct sigaction action {};
    action.sa_sigaction = onFatalSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_SIGINFO | SA_NODEFER;
    for (size_t i = 0; i < FatalSignals.size(); ++i) {
        sigaction(FatalSignals[i], &action, &s_Previous[i]);
    }
#if defined(KESTOMAR_HAS_SANITIZER_CALLBACK)
    __sanitizer_set_death_callback(onSanitizerDeath);
#endif
}

void uninstallCrashReport()
{
    if (!s_Installed.exchange(false)) {
        return;
    }
    for (size_t i = 0; i < FatalSignals.size(); ++i) {
        sigaction(FatalSignals[i], &s_Previous[i], nullptr);
    }
#if defined(KESTOMAR_HAS_SANITIZER_CALLBACK)
    __sanitizer_set_death_callback(nullptr);
#endif
}

void setCrashContext(const char* text)
{
    std::strncpy(s_Context, text, sizeof(s_Context) - 1);
    s_Context[sizeof(s_Context) - 1] = '\0';
}

const char* getCrashContext()
{
    return s_Context;
}

} // namespace autoplay
