#pragma once
// The desktop process's heap, tuned once at the start of main() by every
// program that plays the game as `kestomar` does (the program, bench_game).

namespace host {

// Decoded pictures are large and short-lived. glibc's sliding threshold
// would put them on the heap after the first is freed, and the heap keeps
// their pages resident: tens of MiB after the play scene has loaded. This
// keeps blocks of 256 KiB and more in their own mappings.
void keepLargeBlocksOffTheHeap();

} // namespace host
