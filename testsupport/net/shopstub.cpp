/*
 * Plays a shop's HTTP interface from a table of answers keyed by method and target, such as "GET
 * /path?key=value". The handler rebuilds the target, records the request and looks up its answer,
 * while the test fills the table with Set and checks the traffic with Requests and Count. One
 * mutex guards both the table and the record.
 */
#include "shopstub.h"

#include <core/net/HttpListenerStop.h>

#include <httplib.h>

std::string TShopStub::Request::Header(const std::string &name) const
{
    // Unlike the lookup of an answer's key, a miss here isn't an error: it gives an empty string.
    // The name must match in case too.
    for (const auto &[key, value] : Headers)
        if (key == name)
            return value;
    return {};
}

TShopStub::TShopStub()
    : m_server(std::make_unique<httplib::Server>())
{
    auto handler = [this](const httplib::Request &request, httplib::Response &response) {
        std::string target = request.path;
        if (!request.params.empty()) {
            std::string query;
            // The parameters arrive decoded and ordered by key, so Set and Count need them spelled
            // that way: a request for /x?b=2&a=1 becomes /x?a=1&b=2.
            for (const auto &[key, value] : request.params)
                query += (query.empty() ? "?" : "&") + key + "=" + value;
            target += query;
        }
        std::lock_guard lock(m_mutex);
        Request seen { request.method, target, {}, request.body };
        for (const auto &[key, value] : request.headers)
            seen.Headers.emplace_back(key, value);
        m_requests.push_back(seen);
        const auto it = m_answers.find(request.method + " " + target);
        // A request with no answer set gets 404 but is already recorded, so Count still sees it.
        if (it == m_answers.end()) {
            response.status = 404;
            return;
        }
        response.status = it->second.Status;
        response.set_content(it->second.Body, "application/xml");
    };
    m_server->Get(".*", handler);
    m_server->Post(".*", handler);
    m_server->Put(".*", handler);
    m_port = m_server->bind_to_any_port("127.0.0.1");
    m_thread = std::thread([this] { m_server->listen_after_bind(); });
}

TShopStub::~TShopStub()
{
    StopHttpListener(*m_server, m_thread);
}

QString TShopStub::Domain() const
{
    return QStringLiteral("127.0.0.1:%1").arg(m_port);
}

void TShopStub::Set(const std::string &method, const std::string &target, int status, const std::string &body)
{
    std::lock_guard lock(m_mutex);
    m_answers[method + " " + target] = Answer { status, body };
}

std::vector<TShopStub::Request> TShopStub::Requests() const
{
    std::lock_guard lock(m_mutex);
    return m_requests;
}

int TShopStub::Count(const std::string &method, const std::string &target) const
{
    std::lock_guard lock(m_mutex);
    int count = 0;
    for (const Request &request : m_requests)
        count += request.Method == method && request.Target == target ? 1 : 0;
    return count;
}
