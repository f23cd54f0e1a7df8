/*
 * Runs an HTTP server on a loopback port the system picks: its handler records each request, then
 * looks for an answer, while the test adds answers and reads the record under the same mutex.
 */
#include "platformstub.h"

#include <core/net/HttpListenerStop.h>

#include <httplib.h>

TPlatformStub::TPlatformStub()
    : m_server(std::make_unique<httplib::Server>())
{
    const auto handler = [this](const httplib::Request &request, httplib::Response &response) {
        std::lock_guard lock(m_mutex);
        // Recorded before the lookup, so a request that ends in 404 is listed too.
        m_requests.push_back({request.method, request.target, request.body});
        for (const auto &[fragment, body] : m_answers) {
            if (request.target.find(fragment) != std::string::npos) {
                response.set_content(body, "application/xml");
                return;
            }
        }
        response.status = 404;
    };
    m_server->Get(".*", handler);
    m_server->Post(".*", handler);
    // Binding before the thread starts makes the port known to Url() once the constructor returns.
    m_port = m_server->bind_to_any_port("127.0.0.1");
    m_thread = std::thread([this] { m_server->listen_after_bind(); });
}

TPlatformStub::~TPlatformStub()
{
    StopHttpListener(*m_server, m_thread);
}

QString TPlatformStub::Url() const
{
    return QStringLiteral("http://127.0.0.1:%1/myDATA/").arg(m_port);
}

void TPlatformStub::Answer(const std::string &pathFragment, const std::string &body)
{
    std::lock_guard lock(m_mutex);
    // Put in front, since the handler takes the first match: a later "RequestDocs?mark=0" wins
    // over "RequestDocs".
    m_answers.emplace(m_answers.begin(), pathFragment, body);
}

std::vector<TPlatformStub::Request> TPlatformStub::Requests() const
{
    std::lock_guard lock(m_mutex);
    return m_requests;
}
