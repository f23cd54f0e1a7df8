#pragma once

#include <QString>
#include <QTemporaryDir>

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace httplib {
class SSLServer;
}

// A throw-away certificate authority and a server certificate it signed for
// 127.0.0.1 and localhost, made with the openssl command in a temporary folder.
class TTestCertificates final
{
public:
    explicit TTestCertificates(const QString &name);
    bool IsValid() const { return m_valid; }
    QString CaFile() const;
    QString CertificateFile() const;
    QString KeyFile() const;

private:
    QTemporaryDir m_dir;
    bool m_valid = false;
};

// An HTTPS server on loopback that records every request and answers each with
// the status and body set last.
class THttpsStub final
{
public:
    struct Request
    {
        std::string method, target, body;
        std::multimap<std::string, std::string> headers;
        std::string Header(const std::string &name) const;
    };

    explicit THttpsStub(const TTestCertificates &certificates);
    ~THttpsStub();

    int Port() const { return m_port; }
    QString Url(const QString &path = {}) const;
    void Answer(int status, const std::string &body);

    // A scripted answer: the status and body, or the connection dropped before any answer.
    struct Reply
    {
        int status = 200;
        std::string body;
        bool drop = false;
        // The answer goes out only after this long: a slow peer.
        int delayMs = 0;
    };
    // Answers every request through the script instead of the answer set last
    // (nullptr goes back to it). Runs on the server's thread.
    void Script(std::function<Reply(const Request &request)> script);
    // Answers the requests of one path (the target without its query) with these
    // replies in turn, the last one again once they run out; other paths keep the
    // answer set by Answer.
    void Script(const std::string &path, std::vector<std::pair<int, std::string>> replies);
    // Runs on the server's thread before each answer, with the request's path: a
    // test may hold the answer back until its client side has done something.
    void BeforeAnswer(std::function<void(const std::string &path)> hook);
    std::vector<Request> Requests() const;

private:
    std::unique_ptr<httplib::SSLServer> m_server;
    std::thread m_thread;
    int m_port = 0;
    mutable std::mutex m_mutex;
    std::vector<Request> m_requests;
    std::function<Reply(const Request &request)> m_script;
    int m_status = 200;
    std::string m_body;
    std::map<std::string, std::pair<std::vector<std::pair<int, std::string>>, std::size_t>> m_scripts;
    std::function<void(const std::string &path)> m_beforeAnswer;
};
