#include "ErpConnectorHolder.h"

#include "RdbDM.h"

std::map<int, TErpConnectorMaker> &ErpConnectorFactory()
{
    static std::map<int, TErpConnectorMaker> factory;
    return factory;
}

TErpConnectorHolder::TErpConnectorHolder() = default;
TErpConnectorHolder::~TErpConnectorHolder() = default;

TRemoteDbaseDM *TErpConnectorHolder::Create(int kind)
{
    m_current.reset();
    m_kind = kind;
    const auto maker = ErpConnectorFactory().find(kind);
    if (maker != ErpConnectorFactory().end() && maker->second)
        m_current = maker->second(kind);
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
    }
    return m_smile.get();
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
