/*
 * Runs the window in which a mail is composed and sent. Leaving the code, name, address or
 * copy-code edit calls CodeEdtExit, which searches ACCOUNT and fills in the recipient or adds an
 * address to the copies. Compose and showEvent use the same lookup for values set by the program.
 * The send button goes through BtnOKClick to DeliverMail, which picks the way of sending from the
 * settings. AccountType, InitialAccountCode and QuietLookup steer the lookup, so they must be set
 * before the window is shown.
 */
#include "MailFrm.h"

#include "EmlDM.h"

#include <core/data/AppInfo.h>
#include <core/data/DataMod.h>
#include <core/db/fbquery.h>
#include <core/numbers/TextHelpers.h>
#include <core/text/sqlconditions.h>
#include <core/ui/CursorGuard.h>
#include <core/ui/Dlgs.h>

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// One match copied out of the query as plain text, so it can be used after the query is gone.
struct AccountRow
{
    QString code;
    QString name;
    QString email;
    QString taxNumber;
};

// The pick list "Επιλογή Εγγραφής"; -1 when nothing was chosen.
int ChooseAccount(QWidget *parent, const QList<AccountRow> &rows)
{
    // The caller passes at least two rows. The list is left unsorted, so an item's position equals
    // its index in rows: choosing the third line returns 2. Sorting the list would break that
    // link.
    QDialog dialog(parent);
    dialog.setWindowTitle(QCoreApplication::translate("TMailForm", "Επιλογή Εγγραφής"));
    auto *list = new QTreeWidget(&dialog);
    list->setRootIsDecorated(false);
    list->setHeaderLabels({QCoreApplication::translate("TMailForm", "Κωδικός"),
                           QCoreApplication::translate("TMailForm", "Επωνυμία"), QStringLiteral("E-MAIL"),
                           QCoreApplication::translate("TMailForm", "ΑΦΜ")});
    for (const AccountRow &row : rows)
        list->addTopLevelItem(new QTreeWidgetItem({row.code, row.name, row.email, row.taxNumber}));
    // Preselects the first row, so that pressing OK at once chooses it.
    list->setCurrentItem(list->topLevelItem(0));
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    QObject::connect(list, &QTreeWidget::itemDoubleClicked, &dialog, &QDialog::accept);
    auto *layout = new QVBoxLayout(&dialog);
    layout->addWidget(list);
    layout->addWidget(buttons);
    if (dialog.exec() != QDialog::Accepted || !list->currentItem())
        return -1;
    return list->indexOfTopLevelItem(list->currentItem());
}

} // namespace

TMailForm::TMailForm(QWidget *parent)
    : QDialog(parent)
    , m_codeEdt(new QLineEdit(this))
    , m_nameEdt(new QLineEdit(this))
    , m_addressEdt(new QLineEdit(this))
    , m_copiesEdt(new QLineEdit(this))
    , m_copyCodeEdt(new QLineEdit(this))
    , m_subjectEdt(new QLineEdit(this))
    , m_attachmentEdt(new QLineEdit(this))
    , m_textEdt(new QPlainTextEdit(this))
    , m_sendBtn(new QPushButton(QCoreApplication::translate("TMailForm", "Αποστολή"), this))
{
    setWindowTitle(QCoreApplication::translate("TMailForm", "Αποστολή Νέου Μηνύματος"));
    auto *openBtn = new QPushButton(QStringLiteral("..."), this);
    auto *cancelBtn = new QPushButton(QCoreApplication::translate("TMailForm", "Άκυρο"), this);
    auto *attachmentRow = new QHBoxLayout;
    attachmentRow->addWidget(m_attachmentEdt);
    attachmentRow->addWidget(openBtn);
    auto *copiesRow = new QHBoxLayout;
    copiesRow->addWidget(m_copyCodeEdt, 1);
    copiesRow->addWidget(m_copiesEdt, 3);
    auto *fields = new QFormLayout;
    fields->addRow(QCoreApplication::translate("TMailForm", "Κωδικός"), m_codeEdt);
    fields->addRow(QCoreApplication::translate("TMailForm", "Επωνυμία"), m_nameEdt);
    fields->addRow(QStringLiteral("E-MAIL"), m_addressEdt);
    fields->addRow(QCoreApplication::translate("TMailForm", "Κοινοποίηση"), copiesRow);
    fields->addRow(QCoreApplication::translate("TMailForm", "Θέμα"), m_subjectEdt);
    fields->addRow(QCoreApplication::translate("TMailForm", "Συνημμένο"), attachmentRow);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_sendBtn);
    buttons->addWidget(cancelBtn);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addWidget(m_textEdt, 1);
    layout->addLayout(buttons);

    connect(m_sendBtn, &QPushButton::clicked, this, &TMailForm::BtnOKClick);
    connect(cancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    connect(openBtn, &QPushButton::clicked, this, &TMailForm::OpenSBtnClick);
    // One handler serves four edits; the captured pointer tells it which one was left. m_copiesEdt
    // is not connected because it holds finished addresses, not search text.
    for (QLineEdit *edit : {m_codeEdt, m_nameEdt, m_addressEdt, m_copyCodeEdt})
        connect(edit, &QLineEdit::editingFinished, this, [this, edit] { CodeEdtExit(edit); });
    FormCreate();
}

void TMailForm::FormCreate()
{
    // The text ends inside the WHERE clause so that CodeEdtExit can append its own condition with
    // AND. :ACC_TYPE is bound at each lookup, so AccountType may still change after construction.
    m_lookupSql = QStringLiteral(
        "SELECT * FROM ACCOUNT WHERE ACC_EMAIL IS NOT NULL AND ACC_ID > -1 AND ACC_TYPE=:ACC_TYPE ");
    m_codeEdt->setFocus();
    // Without DataMod no setting is read and MailDialog keeps its default, false.
    if (DataMod)
        MailDialog = GetAppInfoValue(QStringLiteral("MAIL_PREVIEW"), QStringLiteral("F")) == u"T";
}

void TMailForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    resize(650, 424);
    // The stored subject is only a default; one already set by Compose or typed by the user stays.
    if (DataMod && m_subjectEdt->text().isEmpty())
        m_subjectEdt->setText(GetAppInfoValue(QStringLiteral("MAIL_SUBJECT"), QString()));
    // This runs on every show, so a set InitialAccountCode is looked up again each time the window
    // appears.
    if (!InitialAccountCode.isEmpty()) {
        m_codeEdt->setText(InitialAccountCode);
        CodeEdtExit(m_codeEdt);
    }
}

void TMailForm::Compose(const QString &recipient, const QString &subject, const QString &attachment,
                        const QStringList &body)
{
    m_addressEdt->setText(recipient);
    m_subjectEdt->setText(subject);
    m_attachmentEdt->setText(attachment);
    m_textEdt->setPlainText(body.join(u'\n'));
    // Looks the address up so that code and name are filled in as well. An address that is not in
    // ACCOUNT stays in the edit, with an error message unless QuietLookup is set. An empty
    // recipient clears code and name.
    CodeEdtExit(m_addressEdt);
    m_sendBtn->setFocus();
}

bool TMailForm::DeliverMail(const QString &recipient, const QString &subject, bool showDialog,
                            const QStringList &body, const QString &copiesText, const QString &attachment)
{
    const TCursorGuard hourglass;
    TEmailDM mail;
    // Any value other than "T", including a missing one, means sending by SMTP. showDialog and
    // copiesText matter only to the desktop client.
    if (GetAppInfoValue(QStringLiteral("MAIL_DEFAULT_CLIENT"), QStringLiteral("F")) != u"T") {
        QStringList copies;
        // Empty parts are skipped and blanks around the others trimmed, so "a, b," gives the two
        // copies "a" and "b".
        for (const QString &copy : m_copiesEdt->text().split(u',', Qt::SkipEmptyParts))
            copies << copy.trimmed();
        return mail.SendMail(recipient, subject, attachment, copies, body);
    }
    // SendMailMapi answers with a code, of which 0 counts as sent.
    return mail.SendMailMapi(this, recipient, showDialog, body, copiesText, attachment, subject) == 0;
}

void TMailForm::BtnOKClick()
{
    const QString text = m_textEdt->toPlainText();
    // Splitting an empty string would give a list with one empty line, so an empty text is turned
    // into an empty list first.
    const QStringList lines = text.isEmpty() ? QStringList() : text.split(u'\n');
    // The window closes only after a successful send; otherwise it stays open with everything the
    // user typed.
    if (DeliverMail(m_addressEdt->text(), m_subjectEdt->text(), MailDialog, lines, m_copiesEdt->text(),
                    m_attachmentEdt->text()))
        accept();
}

void TMailForm::OpenSBtnClick()
{
    const QString file = QFileDialog::getOpenFileName(this, QString(), m_attachmentEdt->text(),
                                                      QCoreApplication::translate("TMailForm", "All Files (*)"));
    // An empty name means the dialog was cancelled, so the earlier attachment is kept.
    if (!file.isEmpty())
        m_attachmentEdt->setText(file);
}

// Works in steps that can each end the call: empty input, no database, failed query, no match,
// cancelled choice, unusable address. Only after all of them are the edits filled.
void TMailForm::CodeEdtExit(QLineEdit *edit)
{
    const bool copies = edit == m_copyCodeEdt;
    // Emptying one recipient edit empties all three, as they describe one party. An empty copy
    // code changes nothing.
    if (edit->text().isEmpty()) {
        if (!copies) {
            m_codeEdt->clear();
            m_nameEdt->clear();
            m_addressEdt->clear();
        }
        return;
    }
    if (!DataMod)
        return;
    QList<AccountRow> rows;
    try {
        // Both code edits, for the recipient and for the copies, fall through to ACC_CODE.
        const QString field = edit == m_nameEdt      ? QStringLiteral("ACC_NAME")
                              : edit == m_addressEdt ? QStringLiteral("ACC_EMAIL")
                                                     : QStringLiteral("ACC_CODE");
        QString condition;
        BuildLikeCondition(condition, field, QStringLiteral("="), edit->text());
        // The query lives only inside the try block, so it is gone before any message or pick list
        // opens.
        fb::Query query(&DataMod->IBTransaction, m_lookupSql + u" AND " + condition);
        query.setParam(QStringLiteral("ACC_TYPE"), AccountType);
        query.execute();
        while (query.next())
            rows.append({query.value(QStringLiteral("ACC_CODE")).toString(),
                         query.value(QStringLiteral("ACC_NAME")).toString(),
                         query.value(QStringLiteral("ACC_EMAIL")).toString(),
                         query.value(QStringLiteral("ACC_AFM")).toString()});
    } catch (const std::exception &) {
        // A failed lookup ends without a message and leaves the edits as typed.
        return;
    }
    if (rows.isEmpty()) {
        if (!QuietLookup) {
            ShowMessageKind(QCoreApplication::translate("TMailForm", "Δεν βρέθηκαν σχετικές εγγραφές"), QString(), MessageIcon::Error);
            edit->setFocus();
        }
        return;
    }
    // A single match is taken without asking; the pick list opens only for two or more.
    int chosen = 0;
    if (rows.size() > 1) {
        chosen = ChooseAccount(this, rows);
        if (chosen < 0) {
            edit->setFocus();
            return;
        }
    }
    const AccountRow &row = rows.at(chosen);
    // The SQL only rules out null addresses, so the text is checked here before it is used.
    if (!IsValidEmail(row.email)) {
        ShowMessageKind(QCoreApplication::translate("TMailForm", "Η ηλεκτρονική διεύθυνση δεν είναι έγκυρη"), QString(),
                        MessageIcon::Warning);
        if (!copies) {
            m_codeEdt->clear();
            m_nameEdt->clear();
            m_addressEdt->clear();
        }
        edit->setFocus();
        return;
    }
    if (copies) {
        m_copyCodeEdt->clear();
        const QString current = m_copiesEdt->text();
        // Appends with the comma that DeliverMail splits on.
        m_copiesEdt->setText(current.isEmpty() ? row.email : current + u',' + row.email);
        // The copy edit is now empty and ready for the next code. Leaving it empty ends at the
        // first check, so no second search starts.
        m_copyCodeEdt->setFocus();
        return;
    }
    // setText does not emit editingFinished, so filling the edits does not start another lookup.
    m_codeEdt->setText(row.code);
    m_nameEdt->setText(row.name);
    m_addressEdt->setText(row.email);
    m_copyCodeEdt->clear();
}
