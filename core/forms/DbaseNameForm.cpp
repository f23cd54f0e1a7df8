/*
 * Keeps a database path and the controls that describe it in step. Path and computer edits, radio
 * clicks and a chosen file all end in SyncPathControls, which splits the path, settles the
 * protocol and writes the path back in that protocol's notation. Showing the dialog passes true,
 * so text put into EditDbName beforehand sets the controls; the handlers pass false, so the
 * controls shape the path.
 */
#include "DbaseNameForm.h"

#include "SysInfo.h"

#include <core/appfolder.h>
#include <core/db/DatabasePath.h>

#include <QButtonGroup>
#include <QComboBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QString LocalHostName = QStringLiteral("LocalHost");

} // namespace

TDbaseNameForm::TDbaseNameForm(QWidget *parent)
    : T_ModalForm(parent)
    , EditDbName(new QLineEdit(PanClient))
    , OpenSBtn(new QToolButton(PanClient))
    , RadioLocal(new QRadioButton(tr("Τοπικό σύστημα"), PanClient))
    , RadioNetWork(new QRadioButton(tr("Δικτυακή σύνδεση"), PanClient))
    , EditServer(new QLineEdit(PanClient))
    , ComboBoxProtocol(new QComboBox(PanClient))
{
    setObjectName(QStringLiteral("DbaseNameForm"));
    setWindowTitle(tr("Αρχείο Βάσης Δεδομένων"));
    EditDbName->setObjectName(QStringLiteral("EditDbName"));
    OpenSBtn->setObjectName(QStringLiteral("OpenSBtn"));
    OpenSBtn->setText(QStringLiteral("..."));
    RadioLocal->setObjectName(QStringLiteral("RadioLocal"));
    RadioNetWork->setObjectName(QStringLiteral("RadioNetWork"));
    EditServer->setObjectName(QStringLiteral("EditServer"));
    ComboBoxProtocol->setObjectName(QStringLiteral("ComboBoxProtocol"));
    // In the order of the protocol numbers.
    ComboBoxProtocol->addItems({QStringLiteral("TCP/IP"), QStringLiteral("IPX/SPX"), QStringLiteral("Named Pipe"),
                                QStringLiteral("Local")});
    // The list only displays the protocol in force, which SyncPathControls derives from the path
    // and the radio buttons.
    ComboBoxProtocol->setEnabled(false);
    RadioLocal->setChecked(true);
    auto *choices = new QButtonGroup(this);
    choices->addButton(RadioLocal);
    choices->addButton(RadioNetWork);

    auto *pathRow = new QHBoxLayout();
    pathRow->addWidget(EditDbName, 1);
    pathRow->addWidget(OpenSBtn);
    auto *choiceRow = new QHBoxLayout();
    choiceRow->addWidget(RadioLocal);
    choiceRow->addWidget(RadioNetWork);
    choiceRow->addStretch(1);
    auto *fields = new QFormLayout();
    fields->addRow(tr("Αρχείο"), pathRow);
    fields->addRow(choiceRow);
    fields->addRow(tr("Υπολογιστής"), EditServer);
    fields->addRow(tr("Πρωτόκολλο"), ComboBoxProtocol);
    auto *layout = new QVBoxLayout(PanClient);
    layout->addWidget(new QLabel(tr("Επιλογή αρχείου βάσης δεδομένων"), PanClient));
    layout->addLayout(fields);
    resize(480, 220);

    // editingFinished comes on Enter or loss of focus, so a half-typed path is not rewritten. The
    // setText calls in SyncPathControls do not raise it, which avoids a loop.
    connect(EditDbName, &QLineEdit::editingFinished, this, [this] { SyncPathControls(false); });
    connect(EditServer, &QLineEdit::editingFinished, this, [this] { SyncPathControls(false); });
    // clicked, unlike toggled, stays silent when SyncPathControls checks a button from code.
    connect(RadioLocal, &QRadioButton::clicked, this, [this] {
        EditServer->setText(LocalHostName);
        SyncPathControls(false);
    });
    connect(RadioNetWork, &QRadioButton::clicked, this, [this] { SyncPathControls(false); });
    connect(OpenSBtn, &QToolButton::clicked, this, &TDbaseNameForm::browse);
}

TDbaseNameForm::~TDbaseNameForm() = default;

void TDbaseNameForm::FormShow()
{
    T_ModalForm::FormShow();
    SyncPathControls(true);
}

void TDbaseNameForm::SyncPathControls(bool fromPath)
{
    DatabaseProtocol protocol;
    QString server;
    QString file;
    ParseDatabasePath(EditDbName->text(), protocol, server, file);
    if (fromPath) {
        EditServer->setText(server);
        // A TCP path that names this computer counts as local, so it is rewritten with the local
        // host name.
        if (protocol == DatabaseProtocol::TCP && IsThisComputer(server))
            protocol = DatabaseProtocol::Local;
        (protocol == DatabaseProtocol::Local ? RadioLocal : RadioNetWork)->setChecked(true);
    } else if (RadioLocal->isChecked()) {
        // When the controls lead, the computer comes from EditServer and the one parsed from the
        // path is not used; only the file and, for a network connection, the protocol are taken
        // from the path.
        EditServer->setText(LocalHostName);
        protocol = DatabaseProtocol::Local;
    } else if (protocol == DatabaseProtocol::Local) {
        // A network connection cannot keep the local protocol, so TCP takes its place; SPX and
        // named pipes stay as parsed.
        protocol = DatabaseProtocol::TCP;
    }

    // Read only now, because the branches above may have changed the text.
    const QString computer = EditServer->text();
    switch (protocol) {
    case DatabaseProtocol::TCP:
        // For computer SRV and file C:\data\a.fdb the three network forms are SRV:C:\data\a.fdb,
        // SRV@C:\data\a.fdb and \\SRV\C:\data\a.fdb.
        EditDbName->setText(computer + u':' + file);
        break;
    case DatabaseProtocol::SPX:
        EditDbName->setText(computer + u'@' + file);
        break;
    case DatabaseProtocol::NamedPipe:
        EditDbName->setText(QStringLiteral("\\\\") + computer + u'\\' + file);
        break;
    case DatabaseProtocol::Local:
        EditDbName->setText(LocalHostName + u':' + file);
        break;
    }
    // The enum value serves as the list index, so the items added in the constructor must keep the
    // order of DatabaseProtocol.
    ComboBoxProtocol->setCurrentIndex(static_cast<int>(protocol));
    EditServer->setEnabled(protocol != DatabaseProtocol::Local);
}

void TDbaseNameForm::browse()
{
    const QString chosen = QFileDialog::getOpenFileName(
        this, QString(), ProgramFolder(),
        QStringLiteral("Firebird DataBase File (*.gdb *.fdb *.ib);;") + tr("Όλα τα αρχεία") + QStringLiteral(" (*)"));
    // A cancelled dialog returns an empty name, and the present path stays.
    if (chosen.isEmpty())
        return;
    EditDbName->setText(chosen);
    // Passing false keeps the chosen connection and computer and applies them to the new file.
    SyncPathControls(false);
}
