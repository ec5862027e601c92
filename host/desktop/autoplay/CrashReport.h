#pragma once

namespace autoplay {

// Until uninstalled, a fatal signal or a sanitizer's report ends with one
// more line on stderr: the text last given to setCrashContext (the monkey
// puts its seed and event index there). The handlers that were installed
// before (a sanitizer's own) still run after it.
void installCrashReport();
void uninstallCrashReport();
// Copied into a fixed buffer, so the handler can print it without allocating.
void setCrashContext(const char* text);
const char* getCrashContext();

} // namespace autoplay
