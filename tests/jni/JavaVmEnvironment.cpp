// One Java VM for the whole test program: a VM cannot be made again in a
// process once destroyed.
#include "JavaHost.h"

#include <gtest/gtest.h>

namespace {

class JavaVmEnvironment : public ::testing::Environment {
public:
    void SetUp() override { ASSERT_TRUE(JavaHost::start()); }
    void TearDown() override { JavaHost::stop(); }
};

const ::testing::Environment* const g_Environment = ::testing::AddGlobalTestEnvironment(new JavaVmEnvironment);

} // namespace

// Settings for a Java VM inside a sanitized program, read by the sanitizer
// runtimes at start-up; the environment's ASAN_OPTIONS add to them.
// The VM turns its own faults into Java exceptions and safepoints: null
// checks and stack banging raise SIGSEGV, division by zero SIGFPE, and a
// truncated mapped file SIGBUS. AddressSanitizer must neither take these
// signals (handle_*=0) nor refuse the VM its handlers (allow_user_segv_handler=1).
// NOLINTNEXTLINE(bugprone-reserved-identifier,readability-identifier-naming): the runtime looks for this name
extern "C" const char* __asan_default_options()
{
    return "handle_segv=0:handle_sigbus=0:handle_sigfpe=0:allow_user_segv_handler=1";
}

// The VM keeps what it allocated at start-up until the process ends.
// NOLINTNEXTLINE(bugprone-reserved-identifier,readability-identifier-naming): likewise
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libjvm.so\n";
}
