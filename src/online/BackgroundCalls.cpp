#include "BackgroundCalls.h"

BackgroundCalls::BackgroundCalls()
{
    // Several slow services may be waited on at once; none waits behind another.
    FPool.setMaxThreadCount(MaxThreads);
}

BackgroundCalls::~BackgroundCalls()
{
    FPool.waitForDone();
}
