/*
 * Holds the process-wide list of provider factories and the do-nothing behaviour that concrete
 * providers override. Start-up code fills the list through RegisterInvProviders, after which
 * TProviderManager looks an id up and returns a newly made object. An operation a provider does
 * not override reports failure by returning false. The default clock used for waits and token
 * times is here too and can be replaced per provider object.
 */
#include "InvProvider.h"

#include "EProviderError.h"
#include "HttpIDConnector.h"
#include "Parochos.h"
#include "VJsonData.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <vector>

namespace {

std::vector<TProvidersRec> &ProviderRegistry()
{
    // Created on first use, so an entry can be registered even while other static objects are
    // still being initialised.
    static std::vector<TProvidersRec> registry;
    return registry;
}

} // namespace

QDateTime TProviderClock::Now() const
{
    return QDateTime::currentDateTime();
}

QTimeZone TProviderClock::Zone() const
{
    return QTimeZone::systemTimeZone();
}

void TProviderClock::Wait(int ms)
{
    if (ms <= 0)
        return;
    // The local event loop keeps events running during the wait, so slots and timers can fire
    // before this returns.
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

TProvider::TProvider()
    : m_clock(std::make_shared<TProviderClock>())
{
}

TProvider::~TProvider() = default;

bool TProvider::TestLogin(TErrorRec &)
{
    return false;
}

void TProvider::PaymentJson(const TProviderPaymentRec &, QString &json)
{
    json.clear();
}

bool TProvider::SendInvoice(const QString &, const QByteArray &, TErrorRec &, TResponseRec &response)
{
    response = {};
    return false;
}

void TProvider::BuildInvoiceJson(const QString &, const QString &, const QString &, qint32, quint8,
                                 const TProviderInvoiceData &, QString &json)
{
    json.clear();
}

bool TProvider::RequestPayment(const QByteArray &, TErrorRec &, TResponseRec &)
{
    return false;
}

bool TProvider::GetFiles(const QString &, TErrorRec &, TResponseRec &)
{
    return false;
}

bool TProvider::GetPublishStatus(const QString &, TErrorRec &, TResponseRec &response)
{
    response = {};
    return false;
}

bool TProvider::GetDocument(const QString &, TErrorRec &, TResponseRec &response)
{
    response = {};
    return false;
}

bool TProvider::UploadFileRequest(const TFileRec &, TErrorRec &, TResponseRec &response)
{
    response = {};
    return false;
}

bool TProvider::Finalize(const QString &, TErrorRec &, TResponseRec &response)
{
    response = {};
    return false;
}

bool TProvider::CreditsUsage(TErrorRec &, TResponseRec &response)
{
    response = {};
    return false;
}

bool TProvider::Cancel(const QString &, const QString &, TErrorRec &, TResponseRec &response)
{
    response = {};
    return false;
}

void TProvider::ShowProgress(qint32 number, const QString &text)
{
    // No separator is added here: number 0 with ":Start" gives "0:Start".
    if (!StatusControl)
        return;
    StatusControl(QString::number(number) + text);
    QCoreApplication::processEvents();
}

void TProvider::SetClock(std::shared_ptr<TProviderClock> clock)
{
    // A null clock restores the default, because Clock() dereferences the pointer without a test.
    m_clock = clock ? std::move(clock) : std::make_shared<TProviderClock>();
}

void RegisterInvProvider(qint32 id, const QString &key, TProviderClass providerClass)
{
    ProviderRegistry().push_back({id, key, std::move(providerClass)});
}

void RegisterInvProviders()
{
    RegisterHttpConnector();
    // The static initialiser runs once, so repeated calls add no second entry for id 1.
    static const bool registered = [] {
        RegisterInvProvider(1, QStringLiteral("parochos"), [] { return std::make_unique<TParochosProvider>(); });
        return true;
    }();
    Q_UNUSED(registered);
}

std::unique_ptr<TProvider> TProviderManager::GetInvProvider(qint32 id) const
{
    for (const TProvidersRec &entry : ProviderRegistry())
        if (entry.Id == id)
            return entry.ProviderClass();
    throw EProviderError(QStringLiteral("Unkown provider id  : ") + QString::number(id));
}

std::function<bool()> &ProviderDebugLogSwitch()
{
    // Starts as an empty function, so callers must test it before calling it.
    static std::function<bool()> debugSwitch;
    return debugSwitch;
}
