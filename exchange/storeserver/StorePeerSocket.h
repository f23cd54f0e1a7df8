#pragma once

#include <chrono>
#include <cstdint>
#include <optional>

// What the kernel knows of a connection's peer (Linux, TCP_INFO): how long ago
// its last bytes arrived (before any, since the connection was made), how many
// bytes have been received in all, and in how many segments carrying data.
// Nothing when the socket does not say.
struct TPeerSocketView
{
    std::chrono::milliseconds SinceLastData {0};
    std::uint64_t Received = 0;
    std::uint32_t DataSegments = 0;
};
std::optional<TPeerSocketView> PeerSocketView(int fd);
