/*
 * Keeps one current connector and one separate Smile connector, both made through a table of
 * makers looked up by kind. A file-level pointer names the holder in force without owning it, and
 * the free functions reach the connectors through that pointer. Makers have to be in the table
 * before Create or Smile asks for them, otherwise the answer is nullptr.
 */
#include "ErpConnectorHolder.h"

#include "RdbDM.h"

std::map<int, TErpConnectorMaker> &ErpConnectorFactory()
{
    // Built on the first call, so a connector can register its maker during static initialisation
    // whatever the order of the source files.
    static std::map<int, TErpConnectorMaker> factory;
    return factory;
}

TErpConnectorHolder::TErpConnectorHolder() = default;
TErpConnectorHolder::~TErpConnectorHolder() = default;

TRemoteDbaseDM *TErpConnectorHolder::Create(int kind)
{
    // The old connector dies before the new one is made, so pointers handed out earlier become
    // invalid here. The kind is recorded even when no maker is found.
    m_current.reset();
    m_kind = kind;
    const auto maker = ErpConnectorFactory().find(kind);
    if (maker != ErpConnectorFactory().end() && maker->second)
        m_current = maker->second(kind);
    if (m_current)
        m_current->Warn = Warn;
    return m_current.get();
}

void TErpConnectorHolder::Release()
{
    m_current.reset();
}

TRemoteDbaseDM *TErpConnectorHolder::Smile()
{
    if (!m_smile) {
        const auto maker = ErpConnectorFactory().find(SmileConnectorKind);
        if (maker != ErpConnectorFactory().end() && maker->second)
            m_smile = maker->second(SmileConnectorKind);
        if (m_smile)
            m_smile->Warn = Warn;
    }
    return m_smile.get();
}

void TErpConnectorHolder::ReleaseSmile()
{
    m_smile.reset();
}

odbc::Connection *TErpConnectorHolder::OdbcDatabase(const QString &name) const
{
    if (!m_current || name.compare(QStringLiteral("odbcdb"), Qt::CaseInsensitive) != 0)
        return nullptr;
    return m_current->OdbcDatabase();
}

namespace {
TErpConnectorHolder *registeredHolder = nullptr;
}

TErpConnectorHolder *ErpConnectors()
{
    return registeredHolder;
}

void SetErpConnectors(TErpConnectorHolder *holder)
{
    registeredHolder = holder;
}

std::shared_ptr<TErpConnectorHolder> AttachErpConnectors(
    std::function<void(const QString &text)> warn, std::function<TRemoteDbaseDM *()> recreate)
{
    const std::shared_ptr<TErpConnectorHolder> holder(
        new TErpConnectorHolder, [](TErpConnectorHolder *attached) {
            // A later attach may already have registered another holder, which must stay in force
            // when this one goes.
            if (registeredHolder == attached)
                registeredHolder = nullptr;
            delete attached;
        });
    holder->Warn = std::move(warn);
    holder->Recreate = std::move(recreate);
    registeredHolder = holder.get();
    return holder;
}

TRemoteDbaseDM *CreateRegisteredErpConnector(int kind, bool &connected)
{
    connected = false;
    if (!registeredHolder)
        return nullptr;
    TRemoteDbaseDM *connector = registeredHolder->Create(kind);
    if (connector)
        connector->LoadSettings(connected);
    return connector;
}
