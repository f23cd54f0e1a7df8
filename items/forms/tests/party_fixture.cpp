/*
 * Drives an account window through its record cycle for the tests. A test opens a window, may
 * browse to an account, changes fields on the current record and pushes it through the controller,
 * while direct SQL on DataMod's transaction seeds and checks the stored rows. The window and the
 * scripted answers belong to the fixture, so both are disposed of before the base class tears
 * down.
 */
#include "party_fixture.h"

#include <framework/login/LoginSession.h>
#include <framework/recordcycle/GenBase.h>

#include <core/data/fibdataset.h>
#include <core/data/field.h>
#include <core/data/DataMod.h>
#include <core/db/fbquery.h>
#include <core/db/fbtransaction.h>
#include <core/ModalResult.h>

#include <QApplication>

PartyFormTest::PartyFormTest() = default;
PartyFormTest::~PartyFormTest() = default;

void PartyFormTest::SetUp()
{
    DataModTest::SetUp();
    // The session outlives the test, so the group is kept here and put back in TearDown.
    m_savedGroup = CurrentLoginSession().UserGroupId;
    CurrentLoginSession().UserGroupId = 0;
}

void PartyFormTest::TearDown()
{
    delete form.data();
    // Windows waiting on deleteLater are destroyed now, before the base tear-down.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    answers.Stop();
    CurrentLoginSession().UserGroupId = m_savedGroup;
    DataModTest::TearDown();
}

TAccountForm &PartyFormTest::open(TAccountForm *window, int openMode)
{
    // Deletes the previous window, so a reference returned by an earlier open dangles from here
    // on.
    delete form.data();
    form = window;
    form->SetFormMode(0);
    form->SetFormOpenMode(openMode);
    form->show();
    QApplication::processEvents();
    return *form;
}

void PartyFormTest::browse(int accId)
{
    form->Controller()->SetFilter(QStringLiteral("ACC.ACC_ID = %1").arg(accId));
    form->AccountFDS->Locate(QStringLiteral("ACC_ID"), accId);
    QApplication::processEvents();
}

bool PartyFormTest::run(T_GenBase::TAction action)
{
    const bool done = form->Controller()->RunAction(action, T_GenBase::pgRecord);
    QApplication::processEvents();
    return done;
}

bool PartyFormTest::save()
{
    form->SetSaveWithoutQuestion(true);
    return run(T_GenBase::acSave);
}

void PartyFormTest::set(const char *field, const QVariant &value)
{
    form->AccountFDS->FieldByName(QLatin1String(field)).SetValue(value);
}

QVariant PartyFormTest::get(const char *field) const
{
    return form->AccountFDS->FieldByName(QLatin1String(field)).Value();
}

void PartyFormTest::exec(const QString &sql)
{
    fb::Query query(&DataMod->IBTransaction, sql);
    query.execute();
    // Commits but keeps the transaction open for the datasets that use it.
    DataMod->IBTransaction.commitRetaining();
}

QVariant PartyFormTest::value(const QString &sql)
{
    return fb::SelectValue(DataMod->IBTransaction, sql);
}

void PartyFormTest::addAccount(int id, int type, const QString &code, const QString &columns, const QString &values)
{
    // Chained arg calls fill the lowest marker left, so their order follows the numbers. Extra
    // columns bring their own comma: ACC_AFM with '094000000' ends the lists in "REC_VERSION,
    // ACC_AFM" and "0, '094000000'". Text values must arrive already quoted.
    exec(QStringLiteral("INSERT INTO ACCOUNT (ACC_ID, ACC_CODE, ACC_NAME, ACC_TYPE, REC_VERSION%1) "
                        "VALUES (%2, '%3', 'Συναλλασσόμενος %3', %4, 0%5)")
             .arg(columns.isEmpty() ? QString() : QStringLiteral(", ") + columns)
             .arg(id)
             .arg(code)
             .arg(type)
             .arg(values.isEmpty() ? QString() : QStringLiteral(", ") + values));
}

QStringList PartyFormTest::texts() const
{
    return answers.Texts();
}
