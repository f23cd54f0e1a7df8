#pragma once

#include <testsupport/datamodfixture.h>

#include <QString>
#include <QVariant>

// A private database with DataMod on it and helpers to put operators in it.
class LoginTest : public DataModTest
{
protected:
    // Adds a user with the password stored as a salted key (no key for an empty password).
    void addUser(int userId, const QString &code, const QString &name, int groupId, bool active,
                 const QString &password = QString());
    void addUserPc(int userId, const QString &pcName);
    void exec(const QString &sql);
    QVariant value(const QString &sql);
    QVariant userField(int userId, const QString &field);

    int m_nextPcId = 1;
};
