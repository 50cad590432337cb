#pragma once

#include <juce_events/juce_events.h>
#include <juce_events/native/juce_EventLoopInternal_linux.h>

#include <poll.h>

#include <vector>

// Hands every event source of the message loop to its handler, whether or not its file
// descriptor reads as ready. A round trip to the X server (asking which window has the
// focus is one) reads the events that came before the reply into the client library's
// queue, where the loop's poll no longer sees them: a focus change would wait there
// until the next event from the server. Hosts of plug-ins call the same entry.
inline void dispatchQueuedEvents()
{
    for (const auto fd : juce::LinuxEventLoopInternal::getRegisteredFds())
        juce::LinuxEventLoopInternal::invokeEventLoopCallbackForFd (fd);
}

// Whether an event source of the message loop has something to hand over now.
inline bool eventsPending()
{
    std::vector<pollfd> sources;

    for (const auto fd : juce::LinuxEventLoopInternal::getRegisteredFds())
        sources.push_back ({ fd, POLLIN, 0 });

    return ::poll (sources.data(), (nfds_t) sources.size(), 0) > 0;
}

// Runs the message loop for a while, so that timers (the shared animator's fades)
// and asynchronous calls happen, and then until every message posted so far has been
// handled: on a busy machine the time may be up before the loop has run at all. A timed
// loop of no time hands over what is pending, or waits a millisecond when nothing is.
inline void pumpMessages (int milliseconds)
{
    auto& loop = *juce::MessageManager::getInstance();
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) milliseconds;

    while (juce::Time::getMillisecondCounter() < end)
    {
        dispatchQueuedEvents();
        loop.runDispatchLoopUntil (0);
    }

    // Bounded, since a running animation posts its next step as it handles one.
    dispatchQueuedEvents();

    for (int handled = 0; handled < 1000 && eventsPending(); ++handled)
        loop.runDispatchLoopUntil (0);
}

// Runs the message loop until a state holds or a bound of the test's own has passed, and
// says whether it holds: for what a timer brings about, which a busy machine delays.
template <typename Condition>
bool pumpMessagesUntil (Condition&& holds, int boundMilliseconds = 60000)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) boundMilliseconds;

    while (! holds() && juce::Time::getMillisecondCounter() < end)
        pumpMessages (10);

    return holds();
}
