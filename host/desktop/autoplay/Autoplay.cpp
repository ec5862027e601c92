#include "Autoplay.h"

#include "Autoplayer.h"
#include "Monkey.h"

namespace autoplay {

int runAutoplay(const AutoplayOptions& options)
{
    return Autoplayer(options).run();
}

int runMonkey(const MonkeyOptions& options)
{
    return Monkey(options).run();
}

} // namespace autoplay
