#pragma once

#include <QString>

#include <functional>

class TRemoteDbaseDM;

namespace fb {
class Connection;
}

// Sends the local item master to the ERP through the connector's item export:
// the items with a supplier account that the criteria select, each with the
// barcode and price of its latest active price row; the link is reopened every
// 2,000 items. The criteria are the condition of the item selection as the user
// typed it; the statement runs only when it is one SELECT, in a read-only
// transaction.
class TKefItemExport final
{
public:
    TKefItemExport(fb::Connection &database, TRemoteDbaseDM &connector);

    // The condition placed on the page "Κριτήρια" when the window opens.
    static QString DefaultCriteria();
    // The item selection with the criteria appended.
    static QString ItemSql(const QString &criteria);

    // Runs the export for the connector kind (its VATREF rows); false, with
    // ErrorText set and nothing sent, when the statement is refused or fails.
    bool Run(const QString &criteria, int kind);

    int Read = 0;
    int Added = 0;
    int Updated = 0;
    int Errors = 0;
    QString ErrorText;

    // Whether a statement is one SELECT (the user SQL report list's check);
    // without it every statement is refused.
    std::function<bool(const QString &sql)> IsSingleSelect;
    // Called after each counter step (the window repaints).
    std::function<void()> Progress;

private:
    fb::Connection &m_database;
    TRemoteDbaseDM &m_connector;
};
