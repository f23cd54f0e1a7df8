#pragma once

#include <QString>

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace httplib {
class Server;
}

// The tax platform as a plain HTTP server on loopback for the received-invoice
// windows: every request is recorded and answered by the answer given for the
// path fragment it contains that was given last ("RequestDocs", "SendExpensesClassification").
class TPlatformStub final
{
public:
    struct Request
    {
        std::string method, target, body;
    };

    TPlatformStub();
    ~TPlatformStub();
    TPlatformStub(const TPlatformStub &) = delete;
    TPlatformStub &operator=(const TPlatformStub &) = delete;

    // The base address of the platform's calls.
    QString Url() const;
    void Answer(const std::string &pathFragment, const std::string &body);
    std::vector<Request> Requests() const;

private:
    std::unique_ptr<httplib::Server> m_server;
    std::thread m_thread;
    int m_port = 0;
    mutable std::mutex m_mutex;
    std::vector<Request> m_requests;
    std::vector<std::pair<std::string, std::string>> m_answers;
};
