#pragma once

#include <QList>
#include <QString>
#include <QVariantMap>

#include <optional>

// The longest password any operator form takes: the log-in, the supervisor
// dialog and the users' form all use it, so every password that can be set can
// also be typed at log-in.
constexpr int MaxPasswordLength = 120;

// One row of USERS as the log-in dialogs see it.
struct TOperatorRecord
{
    int UserId = 0;
    int GroupId = 0;
    QString Code;
    QString Name;
    QString Key;
    QString Salt;
    bool Active = false;
};

// The operators who may log in on one computer, the check of a typed password
// against the salted key, and the remembered code of the last operator.
class TOperatorLogin final
{
public:
    // Reads the active operators who have a USERPC row naming the computer
    // (compared without regard to case), and every supervisor (group 0), active
    // or not, who may log in on every computer: no setting locks the shop out.
    void Load(const QString &pcName);
    const QList<TOperatorRecord> &Users() const { return m_users; }
    std::optional<TOperatorRecord> FindUser(const QString &code) const;

    // The password's salted hash equals the decoded stored key of the user with
    // the code. An unknown code or an empty password never matches. A try waits
    // first as the operator's failed tries ask (FailedLogins()), and counts.
    bool VerifyPassword(const QString &code, const QString &password) const;

    // The code kept in the parameter LAST_USER.
    static QString LastUserCode();
    // Keeps the code in LAST_USER; a failure is rolled back and ignored.
    static void RememberUser(const QString &code);

private:
    QList<TOperatorRecord> m_users;
};

// The operators a select of USER_ID, USER_CODE, USER_NAME, USER_KEY, USER_SALT,
// UG_ID and USER_ACTIVE (in this order) gives on the main transaction.
QList<TOperatorRecord> ReadOperators(const QString &sql, const QVariantMap &params = {});
// The operator of the list with the code.
std::optional<TOperatorRecord> FindOperator(const QList<TOperatorRecord> &users, const QString &code);

// The hash a password is checked against: SHA-256 of password and salt as 64
// upper-case hexadecimal digits (empty when both are empty).
QString OperatorPasswordHash(const QString &password, const QString &salt);
