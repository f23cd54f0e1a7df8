#pragma once

#include <QDialog>

class QComboBox;
class QLineEdit;
class QWidget;

// Builds an ODBC connection string: a data source or a driver from the lists,
// server, database, user, masked password and further KEY=VALUE pairs. Seeded
// by parsing a connection string; keys it does not know land in the extra pairs.
class TConnectionStringDialog final : public QDialog
{
    Q_OBJECT
public:
    explicit TConnectionStringDialog(QWidget *parent = nullptr);

    void SetConnectionString(const QString &text);
    QString ConnectionString() const;

    QComboBox *DataSourceCombo;
    QComboBox *DriverCombo;
    QLineEdit *ServerEdit;
    QLineEdit *DatabaseEdit;
    QLineEdit *UserEdit;
    QLineEdit *PasswordEdit;
    QLineEdit *ExtraEdit;
};

// The connection-string prompt: ConnectionString seeds the dialog; Execute shows
// it modal and, when the user confirms, takes its result and returns true.
// Cancelled, the string is left as it was.
class TConnectionStringBuilder final
{
public:
    QString ConnectionString;
    bool Execute(QWidget *parent = nullptr);
};
