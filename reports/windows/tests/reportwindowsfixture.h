/*
 * Opens report windows by class name over a test database and catches what they would print. A
 * test first adds its documents, items and lines, then calls Open, fills the window's parameters
 * with SetParameter and presses OK, directly or through Run. The callback that Open installs
 * stands in for the window's dialogs: unless the test sets Answer, it copies the print dialog's
 * rows into Rows and cancels. The helpers that add data go through Exec, which commits each
 * statement, so a window with its own transaction can see the rows.
 */
#pragma once

#include <reports/engine/PrinterDialog.h>
#include <reports/forms/PrintBaseForm.h>
#include <reports/forms/PrintForm.h>
#include <reports/forms/SimplePrinterDialog.h>
#include <reports/windows/ReportWindowsRegistration.h>

#include <framework/recordforms/ProjClss.h>

#include <core/data/DataMod.h>
#include <core/data/dataset.h>
#include <core/data/datasource.h>
#include <core/data/fibdataset.h>
#include <core/data/field.h>
#include <core/db/fbquery.h>
#include <core/ui/MessageAnswerer.h>
#include <core/ModalResult.h>

#include <testsupport/datamodfixture.h>

#include <QDate>
#include <QDialog>
#include <QVariantMap>

#include <memory>
#include <vector>

// A report window of the registry, shown, with the print dialog answered by the
// test: the rows it was handed are kept, the dialog is cancelled.
class ReportWindowsTest : public DataModTest
{
protected:
    // The base set-up comes first because Exec works on DataMod.
    void SetUp() override
    {
        DataModTest::SetUp();
        RegisterReportWindows(m_registry);
        // A retail series and a retail return series.
        Exec(QStringLiteral("UPDATE OR INSERT INTO DOCSERIES (DS_ID, DS_CODE, DS_DESC, DK_ID, REC_VERSION) "
                            "VALUES (1, 'ΑΛΠ', 'Αποδείξεις', 0, 0) MATCHING (DS_ID)"));
        // AddDocument puts documents of kind 47 in this series and other kinds in series 1, so
        // both ids must stay in step with it.
        Exec(QStringLiteral("UPDATE OR INSERT INTO DOCSERIES (DS_ID, DS_CODE, DS_DESC, DK_ID, REC_VERSION) "
                            "VALUES (2, 'ΕΠΙ', 'Επιστροφές', 47, 0) MATCHING (DS_ID)"));
    }

    void TearDown() override
    {
        // The windows let go of their transactions before the database module goes.
        m_windows.clear();
        DataModTest::TearDown();
    }

    // Commits but keeps the shared transaction usable for the next call. The text runs as given,
    // so callers quote their own literals.
    void Exec(const QString &sql)
    {
        fb::Query query(&DataMod->IBTransaction, sql);
        query.execute();
        DataMod->IBTransaction.commitRetaining();
    }

    // The window of a class; nullptr when it is not registered.
    TReportFormBase *Open(const QString &className)
    {
        QWidget *widget = m_registry.Create(className);
        // The cast gives nullptr both for an unknown class and for a widget of another type;
        // deleting a null widget does nothing.
        auto *form = qobject_cast<TReportFormBase *>(widget);
        if (!form) {
            delete widget;
            return nullptr;
        }
        m_windows.emplace_back(form);
        // m_windows owns the form, so a form that deleted itself on close would be deleted twice.
        form->setAttribute(Qt::WA_DeleteOnClose, false);
        form->ExecDialog = [this, form](QDialog &dialog) {
            ++Dialogs;
            // A test's Answer replaces the default handling entirely: the dialog is still counted,
            // but no rows are kept.
            if (Answer)
                return Answer(dialog);
            TDataSet *data = nullptr;
            // Comparing addresses picks out the print dialog itself, so another dialog of the same
            // window leaves Rows as they were.
            if (auto *configurable = qobject_cast<T_PrintForm *>(form); configurable && &dialog == configurable->PrinterDialog)
                data = configurable->PrinterDialog->DataSet();
            if (auto *simple = qobject_cast<T_PrintBaseForm *>(form); simple && &dialog == simple->PrinterDialog)
                data = simple->PrinterDialog->DataSet();
            if (data)
                KeepRows(*data);
            return int(mrCancel);
        };
        form->show();
        return form;
    }

    // Rows holds the latest run only. A run that stops before the print dialog leaves the earlier
    // rows in place. Field names are stored in upper case, so tests must look them up that way.
    void KeepRows(TDataSet &data)
    {
        Rows.clear();
        for (data.First(); !data.Eof(); data.Next()) {
            QVariantMap row;
            for (const TField *field : data.Fields())
                row.insert(field->FieldName().toUpper(), field->Value());
            Rows.push_back(row);
        }
    }

    static void SetParameter(TReportFormBase &form, const QString &name, const QVariant &value)
    {
        form.ReportPrmFDS->FieldByName(name).SetValue(value);
    }

    // BtnOKClick is reached through the two derived types. A window of neither type is left alone,
    // and Rows stays unchanged.
    static void Run(TReportFormBase &form)
    {
        if (auto *configurable = qobject_cast<T_PrintForm *>(&form))
            configurable->BtnOKClick();
        else if (auto *simple = qobject_cast<T_PrintBaseForm *>(&form))
            simple->BtnOKClick();
    }

    // A sales document of a kind at a cash desk.
    void AddDocument(int id, const QDate &date, const QString &time, double value, int kind = 0, int cashPos = 1,
                     int account = 501)
    {
        // The id also makes the number, so document 1 is 'A1'. Value 10 is split into 8 and 2. The
        // value is stored with the sign it is given, also for kind 47.
        Exec(QStringLiteral("INSERT INTO RECEIPT (RC_ID, RC_POS, RC_DATE, RC_TIME, RC_KIND, DS_ID, ACC_ID, RC_STATE, "
                            "RC_VATFLAG, RC_PRINTED, PA_ID, RC_NO, RC_VALUE, RC_TOTNV1, RC_TOTFV1, CA_POS) "
                            "VALUES (%1, 1, '%2', '%3', %4, %10, %5, 0, 1, 'F', 1, 'A%1', %6, %7, %8, %9)")
                 .arg(id)
                 .arg(date.toString(Qt::ISODate), time)
                 .arg(kind)
                 .arg(account)
                 .arg(value)
                 .arg(value * 0.8)
                 .arg(value * 0.2)
                 .arg(cashPos)
                 .arg(kind == 47 ? 2 : 1));
    }

    // One number serves as id, number and position, so cashPos 2 in AddDocument means desk 2.
    void AddCashDesk(int number)
    {
        Exec(QStringLiteral("INSERT INTO CASH (CA_ID, CA_NO, CA_DESC, CA_POS) VALUES (%1, %1, 'Ταμείο %1', %1)")
                 .arg(number));
    }

    // The item and its single price row share one id, which lets AddLine find the price by the
    // item's id.
    void AddItem(int id, const QString &code, const QString &barcode)
    {
        Exec(QStringLiteral("INSERT INTO ITEM (IT_ID, IT_CODE, IT_DESC, IT_DESC2, VAT_ID, REC_DATE) "
                            "VALUES (%1, '%2', 'Είδος %2', 'Είδος', 1, CURRENT_DATE)")
                 .arg(id)
                 .arg(code));
        Exec(QStringLiteral("INSERT INTO ITEMPRICE (IP_ID, IT_ID, IT_BARCODE, IT_DESC, IP_PRICE, IP_DATEVALID1) "
                            "VALUES (%1, %1, '%2', 'Είδος %3', 2, '2020-01-01')")
                 .arg(id)
                 .arg(barcode, code));
    }

    // Date, time and account come from the document, the barcode from the price row. If either is
    // absent the SELECT yields nothing and no line is added, without an error. The value also
    // fills IS_PRICE, undivided: two pieces for 20 store a price of 20.
    void AddLine(int id, int document, int item, int kind, double quantity, double value)
    {
        Exec(QStringLiteral("INSERT INTO ITEMSALE (IS_ID, RC_ID, IS_POS, IS_KIND, IP_ID, IT_BARCODE, IS_QUANT, "
                            "IS_PRICE, IS_VALUE, IS_NETVALUE, IS_DATE, IS_TIME, ACC_ID, REC_VERSION) "
                            "SELECT %1, %2, 1, %3, IP.IP_ID, IP.IT_BARCODE, %4, %5, %5, %5, R.RC_DATE, R.RC_TIME, "
                            "R.ACC_ID, 0 FROM ITEMPRICE IP JOIN RECEIPT R ON R.RC_ID = %2 AND R.RC_POS = 1 "
                            "WHERE IP.IP_ID = %6")
                 .arg(id)
                 .arg(document)
                 .arg(kind)
                 .arg(quantity)
                 .arg(value)
                 .arg(item));
    }

    std::function<int(QDialog &)> Answer;
    std::vector<QVariantMap> Rows;
    int Dialogs = 0;
    QStringList Messages;
    // Answers each message with OK and keeps its text. It is declared after Messages, so it is
    // destroyed before the list it writes to.
    const MessageAnswerer answerer{[this](const MessageRequest &request) {
        Messages.append(request.text);
        return int(mrOk);
    }};

private:
    TFormRegistry m_registry;
    std::vector<std::unique_ptr<TReportFormBase>> m_windows;
};
