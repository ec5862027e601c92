/* Loaded into the peer (LD_PRELOAD): counts the frames it presents and, when
 * it exits, writes to $KESTOMAR_PRESENT_LOG how many it presented after its
 * first and the seconds between the first and the last. Counting every frame
 * of the run avoids the peer's own periodic reports, which swing widely. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>

typedef struct SDL_Renderer SDL_Renderer;

static unsigned long g_Frames;
static struct timespec g_First;
static struct timespec g_Last;

void SDL_RenderPresent(SDL_Renderer* renderer)
{
    static void (*next)(SDL_Renderer*);
    if (!next) {
        next = (void (*)(SDL_Renderer*))dlsym(RTLD_NEXT, "SDL_RenderPresent");
    }
    next(renderer);
    clock_gettime(CLOCK_MONOTONIC, g_Frames == 0 ? &g_First : &g_Last);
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
    const double seconds = (double)(g_Last.tv_sec - g_First.tv_sec) + (double)(g_Last.tv_nsec - g_First.tv_nsec) * 1e-9;
    fprintf(file, "%lu %.6f\n", g_Frames - 1, seconds);
    fclose(file);
}
