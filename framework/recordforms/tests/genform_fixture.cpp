/*
 * Builds the bank window and the database state that the window tests share. TBankForm wires a
 * dataset over BANK to the master source and two editors, and answers filter requests from a list
 * instead of a dialog. GenFormTest adds three committed banks on top of DataModTest. It keeps one
 * window at a time in a QPointer, so a window that deletes itself is noticed. A test calls
 * create() before show(), or open() for both, and then acts through key() and setField().
 */
#include "genform_fixture.h"

#include <core/data/datasource.h>
#include <core/data/fibdataset.h>
#include <core/data/field.h>
#include <core/datacontrols/dbedit.h>
#include <core/data/DataMod.h>
#include <core/db/fbconnection.h>
#include <core/db/fbquery.h>
#include <core/db/fbtransaction.h>

#include <QApplication>
#include <QKeyEvent>
#include <QVBoxLayout>

TBankForm::TBankForm(int formMode, int openMode)
{
    setWindowTitle(QStringLiteral("Τράπεζες"));
    resize(400, 300);
    SetFormMode(formMode);
    SetFormOpenMode(openMode);
    BankFDS = new TFIBDataSet(this);
    BankFDS->SetName(QStringLiteral("BankFDS"));
    // The alias BK matters: the origin of BK_CODE and the conditions the tests supply are written
    // against it.
    BankFDS->SetSelectSQL(QStringLiteral("SELECT * FROM BANK BK /*FLT1*/ ORDER BY /*ORD1*/ BK.BK_CODE"));
    BankFDS->SetInsertSQL(QStringLiteral("INSERT INTO BANK (BK_ID, BK_CODE, BK_DESC) VALUES (:BK_ID, :BK_CODE, :BK_DESC)"));
    BankFDS->SetModifySQL(QStringLiteral("UPDATE BANK SET BK_CODE = :BK_CODE, BK_DESC = :BK_DESC WHERE BK_ID = :OLD_BK_ID"));
    BankFDS->SetDeleteSQL(QStringLiteral("DELETE FROM BANK WHERE BK_ID = :OLD_BK_ID"));
    BankFDS->SetSequence(QStringLiteral("BANK_SEQ"));
    BankFDS->SetSequenceField(QStringLiteral("BK_ID"));
    // BK_ID is drawn from BANK_SEQ when the record is posted, so tests enter a new bank without
    // giving it a key.
    BankFDS->SetSequenceMode(TFIBDataSet::OnPost);
    BankFDS->AddField(QStringLiteral("BK_CODE"), ftString, 3).SetRequired(true);
    BankFDS->FieldByName(QStringLiteral("BK_CODE")).SetOrigin(QStringLiteral("BK.BK_CODE"));
    BankFDS->AddField(QStringLiteral("BK_DESC"), ftString, 29);
    MasterSource().SetDataSet(BankFDS);
    FormAction().OnSetCaption = [this] { return BankFDS->FieldByName(QStringLiteral("BK_CODE")).AsString(); };

    // The code editor is made before the description editor because Qt's default tab order is the
    // order of creation.
    CodeEdit = new TDBEdit(PanData);
    CodeEdit->setObjectName(QStringLiteral("CodeEdit"));
    CodeEdit->SetDataSource(&MasterSource());
    CodeEdit->SetDataField(QStringLiteral("BK_CODE"));
    DescEdit = new TDBEdit(PanData);
    DescEdit->setObjectName(QStringLiteral("DescEdit"));
    DescEdit->SetDataSource(&MasterSource());
    DescEdit->SetDataField(QStringLiteral("BK_DESC"));
    auto *fields = new QVBoxLayout(PanData);
    fields->addWidget(CodeEdit);
    fields->addWidget(DescEdit);
}

// Takes the next scripted condition instead of showing a dialog. The counter rises before the
// check, so a showing that ends as Cancel is counted too. With one answer queued, the first call
// returns true and the second returns false, leaving condition untouched.
bool TBankForm::RunFilterDialog(QString &condition)
{
    ++FilterShown;
    if (FilterAnswers.isEmpty())
        return false;
    condition = FilterAnswers.takeFirst();
    return true;
}

GenFormTest::GenFormTest() = default;
GenFormTest::~GenFormTest() = default;

// The base class runs first because exec() works through DataMod's transaction. The generator is
// moved to 100, well clear of the keys 1 to 3 inserted here, so records added by a test do not
// collide with them.
void GenFormTest::SetUp()
{
    DataModTest::SetUp();
    exec(QStringLiteral("INSERT INTO BANK (BK_ID, BK_CODE, BK_DESC) VALUES (1, '01', 'Πρώτη')"));
    exec(QStringLiteral("INSERT INTO BANK (BK_ID, BK_CODE, BK_DESC) VALUES (2, '02', 'Δεύτερη')"));
    exec(QStringLiteral("INSERT INTO BANK (BK_ID, BK_CODE, BK_DESC) VALUES (3, '03', 'Τρίτη')"));
    exec(QStringLiteral("SET GENERATOR BANK_SEQ TO 100"));
}

// The window goes first, while the database it uses still exists. Deferred deletions are then
// flushed so no object waiting for one outlives DataMod. If the window already deleted itself, the
// pointer is null and the delete does nothing.
void GenFormTest::TearDown()
{
    delete form.data();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    answers.Stop();
    DataModTest::TearDown();
}

// Destroys the previous window, so a reference returned earlier is no longer valid after this
// call.
TBankForm &GenFormTest::create(int formMode, int openMode)
{
    delete form.data();
    form = new TBankForm(formMode, openMode);
    return *form;
}

TBankForm &GenFormTest::show()
{
    form->show();
    form->activateWindow();
    QApplication::processEvents();
    return *form;
}

TBankForm &GenFormTest::open(int formMode, int openMode)
{
    create(formMode, openMode);
    return show();
}

// Sends a key press to the focused control, or to the window itself when the focus is nowhere or
// in another window. Queued work is processed before returning, so a test can check the result at
// once.
void GenFormTest::key(int key, Qt::KeyboardModifiers modifiers)
{
    QWidget *target = QApplication::focusWidget();
    if (!target || !form->isAncestorOf(target))
        target = form;
    QKeyEvent press(QEvent::KeyPress, key, modifiers);
    QApplication::sendEvent(target, &press);
    QApplication::processEvents();
}

// Writes to the dataset field directly, without passing through the editors or needing the focus.
void GenFormTest::setField(const char *name, const QVariant &value)
{
    form->BankFDS->FieldByName(QString::fromLatin1(name)).SetValue(value);
}

void GenFormTest::exec(const QString &sql)
{
    fb::Query query(&DataMod->IBTransaction, sql);
    query.execute();
    // Committed at once, so the rows are there for other transactions, while the transaction
    // itself stays usable for the next statement.
    DataMod->IBTransaction.commitRetaining();
}

QStringList GenFormTest::texts() const
{
    return answers.Texts();
}
