#pragma once

#include <atomic>
#include <chrono>
#include <thread>

// Ends an HTTP server's listening loop that runs on its own thread and waits
// for that thread. The server's stop() only ends a loop that has already
// started; asked before its thread got to run (a busy machine, a quick stop
// after the start) it does nothing and the join never returns. So the stop
// waits for the loop to run first, up to timeout. A listener that may fail
// and end by itself sets ended as it returns, which ends the wait at once.
template<typename Server>
void StopHttpListener(Server &server, std::thread &listener, const std::atomic<bool> *ended = nullptr,
                      std::chrono::milliseconds timeout = std::chrono::seconds(30))
{
    const auto until = std::chrono::steady_clock::now() + timeout;
    while (!server.is_running() && !(ended && ended->load()) && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    server.stop();
    if (listener.joinable())
        listener.join();
}
