#pragma once

#include "InvProviderTypes.h"

#include <functional>
#include <memory>

// The HTTP transport under a provider's REST wrapper. Transport and HTTP errors
// never raise: they come back as false with the error record filled.
class THttpConnector
{
public:
    virtual ~THttpConnector() = default;

    // Adds one custom request header given as one line: "Name: value".
    virtual void AddHeader(const QString &line) = 0;
    // Removes every custom request header.
    virtual void ClearHeaders() = 0;
    // GET of url followed directly by query (no separator), on the calling thread.
    virtual bool Get(const QString &url, const QString &query, TErrorRec &error, QString &response) = 0;
    // POST of body (UTF-8 bytes as given); the caller's thread keeps its events
    // flowing while the request runs.
    virtual bool Post(const QString &url, const QByteArray &body, TErrorRec &error, QString &response) = 0;
    // PUT of the file's bytes to url.
    virtual bool Put(const QString &url, const QString &fileName, TErrorRec &error) = 0;

protected:
    THttpConnector() = default;
    THttpConnector(const THttpConnector &) = delete;
    THttpConnector &operator=(const THttpConnector &) = delete;
};

// Makes the connector every provider REST wrapper uses; empty until the library
// sets it to THttpIDConnector (RegisterHttpConnector), tests may replace it.
using THttpConnectorClass = std::function<std::unique_ptr<THttpConnector>()>;
THttpConnectorClass &HttpConnectorClass();
