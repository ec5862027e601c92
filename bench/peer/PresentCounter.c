/* Loaded into the peer (LD_PRELOAD): counts the frames it presents and, when
 * it exits, writes to $KESTOMAR_PRESENT_LOG how many it presented after its
 * first, and when the first was (CLOCK_MONOTONIC seconds). Counting every
 * frame of the run avoids the peer's own periodic reports, which swing
 * widely. A present on the offscreen surface does not wait for the frame to
 * be drawn, so the frames are only all drawn when the process has ended: the
 * caller counts up to then. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>

typedef struct SDL_Renderer SDL_Renderer;

static unsigned long g_Frames;
static struct timespec g_First;

void SDL_RenderPresent(SDL_Renderer* renderer)
{
    static void (*next)(SDL_Renderer*);
    if (!next) {
        next = (void (*)(SDL_Renderer*))dlsym(RTLD_NEXT, "SDL_RenderPresent");
    }
    next(renderer);
    if (g_Frames == 0) {
        clock_gettime(CLOCK_MONOTONIC, &g_First);
    }
    ++g_Frames;
}

__attribute__((destructor)) static void report(void)
{
    const char* path = getenv("KESTOMAR_PRESENT_LOG");
    if (!path || g_Frames < 2) {
        return;
    }
    FILE* file = fopen(path, "w");
    if (!file) {
        return;
    }
    fprintf(file, "%lu %.6f\n", g_Frames - 1, (double)g_First.tv_sec + (double)g_First.tv_nsec * 1e-9);
    fclose(file);
}
