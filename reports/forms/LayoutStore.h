#pragma once

#include <QList>
#include <QString>

#include <optional>

namespace fb {
class Transaction;
}

// A saved layout row of REPORTPROPERTIES; Text is RP_DATA followed by RP_DATA2.
struct TStoredLayout
{
    int Id = 0;
    int Type = 0;
    QString Code;
    QString Desc;
    QString Text;
    bool Default = false;
};

// The proposed layout of a report type: the first marked "T" by code.
std::optional<TStoredLayout> ProposedLayout(fb::Transaction &transaction, int reportType);
std::optional<TStoredLayout> LayoutById(fb::Transaction &transaction, int layoutId);
// The layouts of a report type in code order.
QList<TStoredLayout> LayoutsOfType(fb::Transaction &transaction, int reportType);

// Stores a layout under its code on the caller's transaction: the row of that
// type and code is overwritten, or a new one is inserted (id from
// REPORTPROPERTIES_SEQ). The text goes into RP_DATA (characters 1-8190) and
// RP_DATA2 (the rest). A text longer than the two columns hold is refused with a
// message in errorText and nothing is written. Returns the row's id, 0 when refused.
int StoreLayout(fb::Transaction &transaction, const TStoredLayout &layout, QString &errorText);
