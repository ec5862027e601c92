// A library whose thread-local block glibc allocates with malloc on first use
// once the library is loaded with dlopen.
namespace {
thread_local char block[20];
}

extern "C" __attribute__((visibility("default"))) char* tlsBlockAddress()
{
    return block;
}
