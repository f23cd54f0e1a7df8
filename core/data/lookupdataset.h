#pragma once

#include "dataset.h"

#include <QStringList>

// A read-only dataset of fixed codes and their words, built from lines
// "key=value": the fields Key (16 characters) and Value (63), one record per line,
// the bookmark of a record its line number from 1. Forms use it as the source of
// look-up fields and drop-down lists ("F=Όχι", "T=Ναι").
class TLookupDataSet final : public TDataSet
{
    Q_OBJECT
public:
    explicit TLookupDataSet(QObject *parent = nullptr);
    explicit TLookupDataSet(const QStringList &lines, QObject *parent = nullptr);

    QStringList Data() const { return m_data; }
    // Takes effect at the next opening.
    void SetData(const QStringList &lines) { m_data = lines; }
    bool CanModify() const override { return false; }

    // Walks from the first record to the first whose field, as text (cut to the
    // length of the searched text with loPartialKey), equals the searched text
    // (upper-cased, only it, with loCaseInsensitive). Without a match the cursor is
    // at the end.
    bool Locate(const QString &keyFields, const QVariant &keyValues, TLocateOptions options = {}) override;
    // Walks from the first record to the first whose key field equals the value;
    // the cursor stays there (or at the end). Null when none or for a Null value.
    QVariant Lookup(const QString &keyFields, const QVariant &keyValues, const QString &resultFields) override;

protected:
    void InternalOpen() override;

private:
    QStringList m_data;
};
