#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

namespace fb {
class Transaction;
}

// The personal fields of protected accounts (ACC_HIDEFIELDS "T") that an operator
// group may not see, from USERRIGHTFIELDS of one window's right id. Hidden values
// never reach the program: the select statement returns the mask in their place,
// the update statement keeps the stored value of a protected account, and the
// balance figures are not read.
class TAccountHiddenFields final
{
public:
    // What a hidden value shows instead.
    static QString Mask();
    // The nine balance figures that can be hidden.
    static const QStringList &FigureNames();
    // Reads the flags of jobId for operator group groupId (1..3; any other group hides nothing).
    void Load(fb::Transaction &transaction, int jobId, int groupId);
    // Names the fields hidden directly (tests, a group without a table).
    void SetHidden(const QSet<QString> &names) { m_hidden = names; }

    // A feature key AFn_ID counts as hidden with its code or description, so that a
    // look-up cannot show what they hide; it reads as Null.
    bool IsHidden(const QString &fieldName) const;
    bool IsEmpty() const { return m_hidden.isEmpty(); }
    bool AnyFigureHidden() const;

    // The select-list item of a column: "source AS name", or the mask for protected
    // accounts when the field is hidden. accountAlias names the ACCOUNT table.
    QString SelectItem(const QString &source, const QString &name, const QString &accountAlias) const;
    // The SET item of an update: "name = :name", or the stored value kept for a
    // protected account when the field is hidden.
    QString UpdateItem(const QString &name) const;

private:
    QSet<QString> m_hidden;
};
