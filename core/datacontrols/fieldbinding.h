#pragma once

#include "fielddatalink.h"

// The data properties every single-field control offers, passed to its data link.
class TFieldBinding
{
public:
    TDataSource *DataSource() const { return m_link->DataSource(); }
    void SetDataSource(TDataSource *source) { m_link->SetDataSource(source); }
    QString DataField() const { return m_link->FieldName(); }
    void SetDataField(const QString &name) { m_link->SetFieldName(name); }
    TField *Field() const { return m_link->Field(); }
    // The control's own read-only property; the dataset's state and the field add to it.
    bool ReadOnly() const { return m_link->ReadOnly(); }
    void SetReadOnly(bool on) { m_link->SetReadOnly(on); }
    TFieldDataLink &DataLink() const { return *m_link; }

protected:
    explicit TFieldBinding(TFieldDataLink *link) : m_link(link) {}
    ~TFieldBinding() = default;

    TFieldDataLink *m_link;
};
