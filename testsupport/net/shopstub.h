#pragma once

#include <QString>

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace httplib {
class Server;
}

// A stand-in for the e-shop's REST interface on loopback, plain HTTP as the link
// speaks: answers are set per method and path (with its query), every request
// is recorded.
class TShopStub final
{
public:
    struct Answer
    {
        int Status = 200;
        std::string Body;
    };
    struct Request
    {
        std::string Method;
        std::string Target; // path and query
        std::vector<std::pair<std::string, std::string>> Headers;
        std::string Body;
        std::string Header(const std::string &name) const;
    };

    TShopStub();
    ~TShopStub();

    // "host:port" for ES_DOMAIN.
    QString Domain() const;
    void Set(const std::string &method, const std::string &target, int status, const std::string &body);
    std::vector<Request> Requests() const;
    int Count(const std::string &method, const std::string &target) const;

private:
    std::unique_ptr<httplib::Server> m_server;
    std::thread m_thread;
    int m_port = 0;
    mutable std::mutex m_mutex;
    std::map<std::string, Answer> m_answers;
    std::vector<Request> m_requests;
};
