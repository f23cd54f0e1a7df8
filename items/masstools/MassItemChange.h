#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QVariant>

#include <array>
#include <optional>

namespace fb {
class Transaction;
}

// One row of the item change list: its price row (Null for an item without one),
// item and barcode.
struct TMassItemRow
{
    QVariant IpId;
    int ItId = 0;
    QString Barcode;
};

// The changes checked in the mass item change, each with its value.
struct TMassItemChanges
{
    std::optional<std::pair<QString, int>> Vat;    // VAT_CODE and VAT_ID
    std::optional<int> Department;                 // DP_NO
    std::array<std::optional<int>, 4> Features;    // IF_ID of features 1 to 4
    std::optional<int> GlGroup;                    // IGG_ID
    std::optional<int> PriceList;                  // CP_ID of the price list to create rows of
    std::optional<bool> BranchMark;                // IP_INFORM "T" / "F"
    bool Markups = false;                          // the "Markup" box: the two below count only with it
    std::optional<double> RetailMarkup;            // IT_MARKUP
    std::optional<double> WholesaleMarkup;         // IT_WHMARKUP
    std::optional<int> ItemType;                   // ITT_ID

    // None of the twelve change boxes is checked ("Markup" alone does not count).
    bool IsEmpty() const;
};

// Runs the checked changes on every row in order (VAT, department, features, GL
// group, price-list rows, branch mark, markups, item type) in the transaction and
// commits; price rows whose VAT or department already hold the value keep their
// version. Any failure rolls every change back (retaining) and is thrown on.
void ApplyMassItemChanges(fb::Transaction &transaction, const QList<TMassItemRow> &rows,
                          const TMassItemChanges &changes, const QDate &workingDate);
