/*
 * Fixes glibc's mmap threshold, which also stops it from sliding.
 */
#include "HostHeap.h"

#include <malloc.h>

namespace host {

void keepLargeBlocksOffTheHeap()
{
    mallopt(M_MMAP_THRESHOLD, 256 * 1024);
}

} // namespace host
