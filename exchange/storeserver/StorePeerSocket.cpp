#include "StorePeerSocket.h"

// The kernel's own tcp_info, with the counters the C library's lacks.
#include <linux/tcp.h>
#include <netinet/in.h>
#include <sys/socket.h>

std::optional<TPeerSocketView> PeerSocketView(int fd)
{
    tcp_info info {};
    socklen_t size = sizeof info;
    if (::getsockopt(fd, IPPROTO_TCP, TCP_INFO, &info, &size) != 0)
        return std::nullopt;
    TPeerSocketView view;
    view.SinceLastData = std::chrono::milliseconds(info.tcpi_last_data_recv);
    // An older kernel that fills less leaves the count at zero, which reads as
    // nothing received since (the read is charged to the peer until it ends).
    view.Received = info.tcpi_bytes_received;
    view.DataSegments = info.tcpi_data_segs_in;
    return view;
}
