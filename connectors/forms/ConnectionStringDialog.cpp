/*
 * Lets the user edit an ODBC connection string as separate fields. SetConnectionString splits a
 * string over the fields and collects keys without a field in ExtraEdit, and ConnectionString
 * joins everything again. TConnectionStringBuilder runs the dialog modally around its own string
 * and takes the result only on OK.
 */
#include "ConnectionStringDialog.h"

#include <connectors/odbc/OdbcConnection.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {

QString DialogText(const char *text)
{
    return QCoreApplication::translate("TConnectionStringDialog", text);
}

// The keys that have their own field, each with the spellings a string may use.
bool IsKey(const QString &key, std::initializer_list<const char *> names)
{
    for (const char *name : names)
        if (key.compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// The search ignores case, so a value that differs from a list entry only in case selects the
// entry and takes its spelling. Other values, such as a driver not installed here, are kept as
// free text, which works only because the combos are editable.
void SetComboText(QComboBox *combo, const QString &text)
{
    const int index = combo->findText(text, Qt::MatchFixedString);
    if (index >= 0)
        combo->setCurrentIndex(index);
    else
        combo->setEditText(text);
}

} // namespace

TConnectionStringDialog::TConnectionStringDialog(QWidget *parent)
    : QDialog(parent)
    , DataSourceCombo(new QComboBox(this))
    , DriverCombo(new QComboBox(this))
    , ServerEdit(new QLineEdit(this))
    , DatabaseEdit(new QLineEdit(this))
    , UserEdit(new QLineEdit(this))
    , PasswordEdit(new QLineEdit(this))
    , ExtraEdit(new QLineEdit(this))
{
    setObjectName(QStringLiteral("ConnectionStringDialog"));
    setWindowTitle(DialogText("Connection String"));
    // The empty first entry becomes the current one, so a new dialog names no data source or
    // driver until one is chosen.
    for (QComboBox *combo : {DataSourceCombo, DriverCombo}) {
        combo->setEditable(true);
        combo->addItem(QString());
    }
    DataSourceCombo->addItems(odbc::DataSources());
    DriverCombo->addItems(odbc::Drivers());
    PasswordEdit->setEchoMode(QLineEdit::Password);
    ExtraEdit->setPlaceholderText(QStringLiteral("KEY=VALUE;KEY=VALUE"));

    auto *layout = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    form->addRow(DialogText("Data source (DSN)"), DataSourceCombo);
    form->addRow(DialogText("Driver"), DriverCombo);
    form->addRow(DialogText("Server"), ServerEdit);
    form->addRow(DialogText("Database"), DatabaseEdit);
    form->addRow(DialogText("User"), UserEdit);
    form->addRow(DialogText("Password"), PasswordEdit);
    form->addRow(DialogText("Other settings"), ExtraEdit);
    layout->addLayout(form);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    // The height comes from the size hint, so this has to follow the building of the layout.
    resize(460, sizeHint().height());
}

// Key spellings are matched without regard to case, and a later pair for the same field overwrites
// an earlier one. Fields the string does not mention keep their text, while ExtraEdit is always
// replaced. With "HOST=db1;Port=5000", db1 goes to ServerEdit and the Port pair to ExtraEdit.
void TConnectionStringDialog::SetConnectionString(const QString &text)
{
    QList<QPair<QString, QString>> extra;
    for (const auto &[key, value] : odbc::ParseConnectionString(text)) {
        if (IsKey(key, {"DSN"}))
            SetComboText(DataSourceCombo, value);
        else if (IsKey(key, {"DRIVER"}))
            SetComboText(DriverCombo, value);
        else if (IsKey(key, {"SERVER", "SERVERNAME", "HOST"}))
            ServerEdit->setText(value);
        else if (IsKey(key, {"DATABASE", "DB"}))
            DatabaseEdit->setText(value);
        else if (IsKey(key, {"UID", "USER", "USERNAME"}))
            UserEdit->setText(value);
        else if (IsKey(key, {"PWD", "PASSWORD"}))
            PasswordEdit->setText(value);
        else
            extra.append({key, value});
    }
    ExtraEdit->setText(odbc::BuildConnectionString(extra));
}

// The result has a fixed order and one spelling per field, whatever the string looked like before:
// a HOST pair read in comes back as Server, a USER pair as UID.
QString TConnectionStringDialog::ConnectionString() const
{
    QList<QPair<QString, QString>> pairs;
    // Blank fields are left out entirely instead of giving an empty value. Trimming serves only
    // this test; the value itself is added with its spaces.
    const auto add = [&pairs](const char *key, const QString &value) {
        if (!value.trimmed().isEmpty())
            pairs.append({QString::fromLatin1(key), value});
    };
    add("DSN", DataSourceCombo->currentText());
    add("Driver", DriverCombo->currentText());
    add("Server", ServerEdit->text());
    add("Database", DatabaseEdit->text());
    add("UID", UserEdit->text());
    add("PWD", PasswordEdit->text());
    // The other settings are parsed again rather than appended as text, so they pass through the
    // same building step as the fields.
    pairs.append(odbc::ParseConnectionString(ExtraEdit->text()));
    return odbc::BuildConnectionString(pairs);
}

// Returns true only when the dialog is accepted; on cancel ConnectionString stays untouched.
// Accepting without an edit can still change the text, since the string is rebuilt from the
// fields.
bool TConnectionStringBuilder::Execute(QWidget *parent)
{
    TConnectionStringDialog dialog(parent);
    dialog.SetConnectionString(ConnectionString);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    ConnectionString = dialog.ConnectionString();
    return true;
}
