#include "platform/system/LeakCheck.h"

#if defined(__SANITIZE_ADDRESS__)
#define SKARVO_LEAK_CHECK 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define SKARVO_LEAK_CHECK 1
#endif
#endif

#ifdef SKARVO_LEAK_CHECK
#include <sanitizer/lsan_interface.h>
#endif

void LeakCheck::RunNow() {
#ifdef SKARVO_LEAK_CHECK
    // Ends the process with the sanitizer's exit code when it finds a leak;
    // the check at exit is then skipped.
    __lsan_do_leak_check();
#endif
}
