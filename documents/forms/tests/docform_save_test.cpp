#include <testsupport/docforms/docforms_fixture.h>

#include <documents/forms/DocForm.h>
#include <documents/forms/DocumentPrint.h>
#include <framework/recordforms/TableStatements.h>
#include <items/forms/CustomerForm.h>

#include <framework/login/LoginSession.h>
#include <framework/recordcycle/GenBase.h>

#include <core/data/AppInfo.h>
#include <core/data/DataMod.h>
#include <core/data/fibdataset.h>
#include <core/data/field.h>
#include <core/datacontrols/dbedit.h>
#include <core/datacontrols/dblookupcombobox.h>
#include <core/db/fbconnection.h>
#include <core/db/fbquery.h>
#include <core/db/fbtransaction.h>
#include <core/settings/MainState.h>

#include <testsupport/scopedhook.h>

#include <QApplication>
#include <QCheckBox>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// A document form of a type with plain item lines, as the line forms give it.
class TLinesDocForm final : public TDocForm
{
public:
    explicit TLinesDocForm(int docType)
        : TDocForm(docType)
    {
        Lines = new TFIBDataSet(this);
        Lines->setObjectName(QStringLiteral("ItemSaleFDS"));
        Lines->SetSelectSQL(QStringLiteral("SELECT * FROM ITEMSALE WHERE RC_ID = :RC_ID AND IS_POS = :RC_POS ORDER BY IS_ID"));
        SetTableStatements(*Lines, QStringLiteral("ITEMSALE"), QStringLiteral("IS_ID"),
                           {QStringLiteral("RC_ID"), QStringLiteral("IS_POS"), QStringLiteral("IS_KIND"),
                            QStringLiteral("IP_ID"), QStringLiteral("IT_BARCODE"), QStringLiteral("IS_QUANT"),
                            QStringLiteral("IS_NETVALUE"), QStringLiteral("IS_DATE"), QStringLiteral("IS_TIME"),
                            QStringLiteral("ACC_ID"), QStringLiteral("IS_PFLAG")},
                           QString());
        for (const char *name : {"IS_ID", "RC_ID", "IS_POS", "IS_KIND", "IP_ID", "ACC_ID", "IS_PFLAG"})
            Lines->AddField(QLatin1String(name), ftInteger);
        Lines->AddField(QStringLiteral("IT_BARCODE"), ftString, 25);
        Lines->AddField(QStringLiteral("IS_QUANT"), ftFloat);
        Lines->AddField(QStringLiteral("IS_NETVALUE"), ftFloat);
        Lines->AddField(QStringLiteral("IS_DATE"), ftDate);
        Lines->AddField(QStringLiteral("IS_TIME"), ftTime);
        Lines->Loaded();
        Lines->OnNewRecord = [this](TDataSet &line) {
            const auto header = [this](const char *name) { return DocumentFDS->FieldByName(QLatin1String(name)).Value(); };
            line.FieldByName(QStringLiteral("IS_ID"))
                .SetAsLargeInt(fb::GeneratorValue(IBTransaction(), QStringLiteral("ITEMSALE_SEQ")));
            line.FieldByName(QStringLiteral("RC_ID")).SetValue(header("RC_ID"));
            line.FieldByName(QStringLiteral("IS_POS")).SetValue(header("RC_POS"));
            line.FieldByName(QStringLiteral("IS_KIND")).SetValue(header("RC_KIND"));
            line.FieldByName(QStringLiteral("IS_DATE")).SetValue(header("RC_DATE"));
            line.FieldByName(QStringLiteral("IS_TIME")).SetValue(header("RC_TIME"));
            line.FieldByName(QStringLiteral("ACC_ID")).SetValue(header("ACC_ID"));
            line.FieldByName(QStringLiteral("IS_PFLAG")).SetAsInteger(0);
        };
        SetDetail(Lines, false);
    }

    void AddLine(double quantity, double net)
    {
        Lines->Append();
        Lines->FieldByName(QStringLiteral("IP_ID")).SetAsInteger(11);
        Lines->FieldByName(QStringLiteral("IT_BARCODE")).SetAsString(QStringLiteral("B11"));
        Lines->FieldByName(QStringLiteral("IS_QUANT")).SetAsFloat(quantity);
        Lines->FieldByName(QStringLiteral("IS_NETVALUE")).SetAsFloat(net);
        Lines->Post();
    }

    TFIBDataSet *Lines;
};

class DocFormTest : public DocFormsTest
{
protected:
    void SetUp() override
    {
        DocFormsTest::SetUp();
        startDocumentSession();
        addItem();
        execute(QStringLiteral("INSERT INTO ITEMPRICE (IP_ID, IT_ID, IT_BARCODE, IP_PRICE, IP_DATEVALID1) "
                               "VALUES (11, 1, 'B11', 10, CURRENT_DATE)"));
        execute(QStringLiteral("INSERT INTO ACCOUNT (ACC_ID, ACC_TYPE, ACC_CODE, ACC_NAME, ACC_VATFLAG) "
                               "VALUES (10, 2, 'C001', 'Πελάτης', 1)"));
        execute(QStringLiteral("INSERT INTO ACCOUNT (ACC_ID, ACC_TYPE, ACC_CODE, ACC_NAME, ACC_VATFLAG) "
                               "VALUES (30, 3, 'E001', 'Ενοίκια', 1)"));
        // Sales invoice with delivery note (quantity and value out), numbered from 41.
        execute(QStringLiteral("INSERT INTO DOCSERIES (DS_ID, DS_CODE, DS_DESC, DK_ID, DS_NUMBER, DS_AUTO, DS_FLAG, "
                               "DS_PRINTMODE, PA_ID) VALUES (10, 'ΤΔ', 'Τιμολόγιο', 43, 41, 'T', 0, 4, 0)"));
        execute(QStringLiteral("INSERT INTO DOCSERIES (DS_ID, DS_CODE, DS_DESC, DK_ID, DS_NUMBER, DS_AUTO, DS_FLAG, "
                               "DS_PRINTMODE, PA_ID) VALUES (20, 'ΕΞ', 'Έξοδα', 71, 0, 'T', 0, 4, 0)"));
    }


    // A document window of the type, shown as the user opens it: a new document of the series begun.
    TLinesDocForm &started(int docType = 2, int series = 10)
    {
        auto *window = new TLinesDocForm(docType);
        windows.append(window);
        window->DefaultSeries = series;
        window->show();
        QApplication::processEvents();
        return *window;
    }

    // The same window driven by code: unattended, without dialogs, posting into the totals.
    TLinesDocForm &form(int docType = 2, int series = 10)
    {
        TLinesDocForm &window = started(docType, series);
        window.SkipPaymentDialog = true;
        window.NoBalanceNotice = true;
        // As code drives a document form: the new document is started, then the form runs unattended.
        window.SetUnattended(true);
        window.DocumentSave().Options().Switches = TPostingSwitches::All();
        return window;
    }

    // A new document of the form's default series for the party, with its lines.
    void fill(TLinesDocForm &doc, const QString &party, const QList<std::pair<double, double>> &lines)
    {
        if (doc.GetState() != T_GenBase::fsInsert)
            doc.GoInsert();
        doc.DocField(QStringLiteral("ACC_CODE")).SetAsString(party);
        QApplication::processEvents();
        for (const auto &[quantity, net] : lines)
            doc.AddLine(quantity, net);
    }

    int count(const QString &table)
    {
        return committed(QStringLiteral("SELECT COUNT(*) FROM ") + table).toInt();
    }

    int seriesNumber(int series = 10)
    {
        return committed(QStringLiteral("SELECT DS_NUMBER FROM DOCSERIES WHERE DS_ID = %1").arg(series)).toInt();
    }

    // A stored document of series 10 (number 000042, one line of 3 pieces).
    int storedDocument()
    {
        TLinesDocForm &doc = form();
        fill(doc, QStringLiteral("C001"), {{3, 30}});
        if (!doc.SaveRecord())
            throw std::runtime_error(doc.LastRefusal().toStdString());
        return lastDocument();
    }

    // The last document stored; a saved window goes on to a new one.
    int lastDocument() { return committed(QStringLiteral("SELECT MAX(RC_ID) FROM RECEIPT")).toInt(); }

    // A window browsing the stored document, unattended.
    TLinesDocForm &opened(int rcId, int docType = 2)
    {
        auto *window = new TLinesDocForm(docType);
        windows.append(window);
        window->SetFormOpenMode(1);
        window->show();
        QApplication::processEvents();
        window->Controller()->SetFilter(QStringLiteral("DOC.RC_ID = %1").arg(rcId));
        if (!window->DocumentFDS->Active())
            window->DocumentFDS->Open();
        QApplication::processEvents();
        window->DocumentSave().Options().Switches = TPostingSwitches::All();
        window->SetUnattended(true);
        return *window;
    }
};

TEST_F(DocFormTest, NewDocumentIsNumberedFromItsSeriesAndPostedWithItsLines)
{
    TLinesDocForm &doc = form();
    ASSERT_EQ(doc.GetState(), T_GenBase::fsInsert) << doc.LastRefusal().toStdString() << texts().join(u'|').toStdString();
    EXPECT_EQ(doc.DocField(QStringLiteral("DOC_NO")).AsString(), QStringLiteral("000042")) << "the proposal";
    EXPECT_EQ(doc.CounterSeries, 10);
    EXPECT_EQ(doc.DocField(QStringLiteral("DOC_DATE")).AsDate(), today);
    EXPECT_EQ(doc.DocField(QStringLiteral("DOC_KIND")).AsInteger(), 43);
    fill(doc, QStringLiteral("C001"), {{3, 30}});
    EXPECT_EQ(doc.DocField(QStringLiteral("ACC_ID")).AsInteger(), 10);
    // Another station numbers a document of the series meanwhile.
    execute(QStringLiteral("UPDATE DOCSERIES SET DS_NUMBER = 42 WHERE DS_ID = 10"));

    ASSERT_TRUE(doc.SaveRecord()) << doc.LastRefusal().toStdString() << texts().join(u'|').toStdString();
    EXPECT_TRUE(texts().isEmpty()) << "no dialog while unattended: " << texts().join(u'|').toStdString();
    EXPECT_EQ(committed(QStringLiteral("SELECT RC_NO FROM RECEIPT")).toString(), QStringLiteral("000043"));
    EXPECT_EQ(seriesNumber(), 43);
    EXPECT_EQ(count(QStringLiteral("ITEMSALE")), 1);
    EXPECT_EQ(committed(QStringLiteral("SELECT I.IS_DATE = R.RC_DATE FROM ITEMSALE I JOIN RECEIPT R "
                                       "ON R.RC_ID = I.RC_ID AND R.RC_POS = I.IS_POS"))
                  .toBool(),
              true);
    EXPECT_EQ(committed(QStringLiteral("SELECT ITL_Q2 || '/' || ITL_V2 FROM ITEMPTOTAL WHERE IP_ID = 11 AND ITL_TYPE = 1 "
                                       "AND FP_ID = %1")
                            .arg(today.month()))
                  .toString(),
              QStringLiteral("3.000/30.000"));
}

TEST_F(DocFormTest, SavesWithoutLinesOrOnTheLockDateAreRefusedAndWriteNothing)
{
    {
        TLinesDocForm &doc = form();
        fill(doc, QStringLiteral("C001"), {});
        EXPECT_FALSE(doc.SaveRecord());
        EXPECT_EQ(doc.LastRefusal(), QStringLiteral("Δεν υπάρχουν κινήσεις στο παραστατικό"));
    }
    SetAppInfoDate(QStringLiteral("LOCK_DATE"), QDateTime(today.addDays(-1), QTime()));
    DataMod->IBTransaction.commitRetaining();
    {
        TLinesDocForm &doc = form();
        fill(doc, QStringLiteral("C001"), {});
        doc.DocField(QStringLiteral("DOC_DATE")).SetValue(today.addDays(-1));
        doc.AddLine(1, 10);
        EXPECT_FALSE(doc.SaveRecord());
        EXPECT_EQ(doc.LastRefusal(), QStringLiteral("Δεν επιτρέπεται η εισαγωγή."));
    }
    EXPECT_EQ(count(QStringLiteral("RECEIPT")), 0);
    EXPECT_EQ(count(QStringLiteral("ITEMSALE")), 0);
    EXPECT_EQ(count(QStringLiteral("ITEMPTOTAL")), 0);
    EXPECT_EQ(seriesNumber(), 41) << "a refused save takes no number";
}

TEST_F(DocFormTest, NewDocumentOnTheLockDateLosesItsDateWithTheMessage)
{
    SetAppInfoDate(QStringLiteral("LOCK_DATE"), QDateTime(today, QTime()));
    DataMod->IBTransaction.commitRetaining();
    TLinesDocForm &window = started();
    ASSERT_EQ(window.GetState(), T_GenBase::fsInsert);
    EXPECT_TRUE(window.DocField(QStringLiteral("DOC_DATE")).IsNull());
    EXPECT_TRUE(texts().contains(QStringLiteral("Δεν επιτρέπεται η εισαγωγή.")));
}

// Why a stored document may be neither edited nor deleted.
struct TRefusedChange
{
    const char *Name;
    int Group;
    const char *Setup;
};

class DocFormRefusalTest : public DocFormTest, public ::testing::WithParamInterface<TRefusedChange>
{
};

TEST_P(DocFormRefusalTest, EditAndDeleteAreRefusedAndNothingChanges)
{
    const TRefusedChange &reason = GetParam();
    const int rcId = storedDocument();
    if (*reason.Setup)
        execute(QString::fromUtf8(reason.Setup).replace(QStringLiteral("%1"), QString::number(rcId)));
    CurrentLoginSession().UserGroupId = reason.Group;
    TLinesDocForm &doc = opened(rcId);
    ASSERT_FALSE(doc.DocumentFDS->IsEmpty());

    doc.Controller()->RunAction(T_GenBase::acEdit, T_GenBase::pgRecord);
    QApplication::processEvents();
    EXPECT_NE(doc.GetState(), T_GenBase::fsEdit);
    EXPECT_EQ(doc.LastRefusal(), QStringLiteral("Δεν επιτρέπεται η μεταβολή."));

    doc.GoDelete();
    QApplication::processEvents();
    EXPECT_EQ(doc.LastRefusal(), QStringLiteral("Δεν επιτρέπεται η διαγραφή."));
    EXPECT_EQ(count(QStringLiteral("RECEIPT")), 1);
    EXPECT_EQ(count(QStringLiteral("ITEMSALE")), 1);
    EXPECT_EQ(committed(QStringLiteral("SELECT ITL_Q2 FROM ITEMPTOTAL WHERE IP_ID = 11 AND FP_ID = %1").arg(today.month()))
                  .toDouble(),
              3);
}

INSTANTIATE_TEST_SUITE_P(
    Reasons, DocFormRefusalTest,
    ::testing::Values(
        TRefusedChange{"OperatorOfGroupOne", 1, ""},
        TRefusedChange{"TaxPlatformMark", 2,
                       "INSERT INTO MYDATA (MY_ID, MY_DATE, MY_TIME, RC_ID, RC_POS, MY_MARK) "
                       "VALUES (1, CURRENT_DATE, CURRENT_TIME, %1, 1, '400001234')"},
        TRefusedChange{"ProviderMark", 2,
                       "INSERT INTO PROVIDER (PR_ID, PR_DATE, PR_TIME, RC_ID, RC_POS, PR_MARK) "
                       "VALUES (1, CURRENT_DATE, CURRENT_TIME, %1, 1, '400005678')"},
        TRefusedChange{"LockedDate", 2,
                       "UPDATE OR INSERT INTO APPINFO (PRM_NAME, PRM_DATE) VALUES ('LOCK_DATE', CURRENT_DATE) MATCHING (PRM_NAME)"}),
    [](const ::testing::TestParamInfo<TRefusedChange> &info) { return std::string(info.param.Name); });

TEST_F(DocFormTest, StoredDocumentIsEditedAndDeletedWithItsTotals)
{
    const int rcId = storedDocument();
    TLinesDocForm &doc = opened(rcId);
    doc.Controller()->RunAction(T_GenBase::acEdit, T_GenBase::pgRecord);
    QApplication::processEvents();
    ASSERT_EQ(doc.GetState(), T_GenBase::fsEdit) << doc.LastRefusal().toStdString() << texts().join(u'|').toStdString();
    doc.Lines->First();
    doc.Lines->Edit();
    doc.Lines->FieldByName(QStringLiteral("IS_QUANT")).SetAsFloat(5);
    doc.Lines->FieldByName(QStringLiteral("IS_NETVALUE")).SetAsFloat(50);
    doc.Lines->Post();
    ASSERT_TRUE(doc.SaveRecord()) << doc.LastRefusal().toStdString() << texts().join(u'|').toStdString();
    EXPECT_EQ(committed(QStringLiteral("SELECT RC_NO FROM RECEIPT")).toString(), QStringLiteral("000042"))
        << "an edit keeps its number";
    EXPECT_EQ(seriesNumber(), 42);
    EXPECT_EQ(committed(QStringLiteral("SELECT ITL_Q2 || '/' || ITL_V2 FROM ITEMPTOTAL WHERE IP_ID = 11 AND FP_ID = %1")
                            .arg(today.month()))
                  .toString(),
              QStringLiteral("5.000/50.000"));

    doc.GoDelete();
    QApplication::processEvents();
    EXPECT_EQ(count(QStringLiteral("RECEIPT")), 0) << doc.LastRefusal().toStdString();
    EXPECT_EQ(count(QStringLiteral("ITEMSALE")), 0);
    EXPECT_EQ(committed(QStringLiteral("SELECT ITL_Q2 FROM ITEMPTOTAL WHERE IP_ID = 11 AND FP_ID = %1").arg(today.month()))
                  .toDouble(),
              0);
}

// What another station does to a stored document while this window edits it.
struct TOtherStation
{
    const char *Name;
    const char *Sql;
};

class DocFormStaleTest : public DocFormTest, public ::testing::WithParamInterface<TOtherStation>
{
protected:
    // Runs and commits the statements through a connection of their own, as another station would.
    void byAnotherStation(const QString &statements)
    {
        fb::Connection other;
        other.setDatabaseName(db.path());
        other.setParams({QStringLiteral("user_name=SYSDBA")});
        other.open();
        fb::Transaction write(&other);
        write.setParams({QStringLiteral("read_committed"), QStringLiteral("rec_version"), QStringLiteral("nowait")});
        for (const QString &sql : statements.split(u';', Qt::SkipEmptyParts)) {
            fb::Query query(&write, sql);
            query.execute();
        }
        write.commit();
    }
};

TEST_P(DocFormStaleTest, SaveOverAChangeOfAnotherStationIsRefusedAndKeepsTheEdit)
{
    const int rcId = storedDocument();
    TLinesDocForm &doc = opened(rcId);
    doc.Controller()->RunAction(T_GenBase::acEdit, T_GenBase::pgRecord);
    QApplication::processEvents();
    ASSERT_EQ(doc.GetState(), T_GenBase::fsEdit) << doc.LastRefusal().toStdString();
    doc.Lines->First();
    doc.Lines->Edit();
    doc.Lines->FieldByName(QStringLiteral("IS_QUANT")).SetAsFloat(5);
    doc.Lines->FieldByName(QStringLiteral("IS_NETVALUE")).SetAsFloat(50);
    doc.Lines->Post();
    byAnotherStation(QString::fromUtf8(GetParam().Sql).replace(QStringLiteral("%1"), QString::number(rcId)));
    const int receiptsAfterOther = count(QStringLiteral("RECEIPT"));
    const QVariant totalAfterOther = committed(
        QStringLiteral("SELECT ITL_Q2 FROM ITEMPTOTAL WHERE IP_ID = 11 AND FP_ID = %1").arg(today.month()));

    EXPECT_FALSE(doc.SaveRecord());
    EXPECT_TRUE(texts().contains(QStringLiteral("Το παραστατικό άλλαξε ή διαγράφηκε από άλλο σταθμό. "
                                                "Ανοίξτε το ξανά και καταχωρήστε τις αλλαγές σας.")))
        << texts().join(u'|').toStdString();
    EXPECT_EQ(doc.GetState(), T_GenBase::fsEdit) << "the window stays in edit";
    EXPECT_EQ(doc.Lines->FieldByName(QStringLiteral("IS_QUANT")).AsFloat(), 5) << "the user's edit is kept";
    EXPECT_EQ(count(QStringLiteral("RECEIPT")), receiptsAfterOther);
    EXPECT_EQ(committed(QStringLiteral("SELECT COUNT(*) FROM ITEMSALE WHERE IS_QUANT = 5")).toInt(), 0);
    EXPECT_EQ(committed(QStringLiteral("SELECT ITL_Q2 FROM ITEMPTOTAL WHERE IP_ID = 11 AND FP_ID = %1")
                            .arg(today.month())),
              totalAfterOther)
        << "nothing of the refused save is posted";
}

INSTANTIATE_TEST_SUITE_P(
    Stations, DocFormStaleTest,
    ::testing::Values(TOtherStation{"ChangedTheHeader", "UPDATE RECEIPT SET RC_COMMENT = 'άλλος σταθμός' WHERE RC_ID = %1"},
                      TOtherStation{"DeletedTheDocument",
                                    "DELETE FROM ITEMSALE WHERE RC_ID = %1;DELETE FROM RECEIPT WHERE RC_ID = %1"}),
    [](const ::testing::TestParamInfo<TOtherStation> &info) { return std::string(info.param.Name); });

TEST_F(DocFormTest, ConvertedSourceIsMarkedWithTheSavedDocument)
{
    const int source = storedDocument();
    execute(QStringLiteral("UPDATE RECEIPT SET RC_REFDOC = '@ ΠΑ000007' WHERE RC_ID = %1").arg(source));
    TLinesDocForm &doc = form();
    fill(doc, QStringLiteral("C001"), {{1, 10}});
    doc.PendingMode = true;
    doc.Source = {source, 1, QStringLiteral("@ ΠΑ000007")};
    ASSERT_TRUE(doc.SaveRecord()) << doc.LastRefusal().toStdString();
    EXPECT_EQ(committed(QStringLiteral("SELECT RC_TRANSD || RC_REFDOC FROM RECEIPT WHERE RC_ID = %1").arg(source))
                  .toString(),
              QStringLiteral("T@ ΠΑ000007, @ ΤΔ000043"));
    EXPECT_FALSE(doc.PendingMode);
    EXPECT_FALSE(doc.Source.IsSet());
}

TEST_F(DocFormTest, PrintingGoesThroughItsEntryPointOrSaysItIsNotAvailable)
{
    const int rcId = storedDocument();
    TLinesDocForm &doc = opened(rcId);
    answers.Asked.clear();
    doc.PrintClick();
    EXPECT_EQ(texts(), QStringList{QStringLiteral("Η εκτύπωση δεν είναι ακόμη διαθέσιμη σε αυτή την έκδοση")});

    QList<TDocumentPrintRequest> printed;
    const TScopedHook printing(DocumentPrintHandler(),
                               [&printed](const TDocumentPrintRequest &request) { printed.append(request); });
    TLinesDocForm &fresh = form();
    fill(fresh, QStringLiteral("C001"), {{1, 10}});
    ASSERT_TRUE(fresh.SaveRecord());
    ASSERT_EQ(printed.size(), 1) << "a new document is printed after its save";
    EXPECT_TRUE(printed.first().AfterSave);
    EXPECT_EQ(printed.first().RcId, lastDocument());
    EXPECT_EQ(printed.first().DsId, 10);
}

TEST_F(DocFormTest, PartyDoubleClickOpensTheExpenseAccountWindow)
{
    TLinesDocForm &doc = form(7, 20);
    QString window;
    QString condition;
    int right = 0;
    doc.OpenPartyWindow = [&](const QString &className, const QString &where, int rightId) {
        window = className;
        condition = where;
        right = rightId;
        return true;
    };
    doc.PartyDblClick(doc.EdPartyCode);
    EXPECT_EQ(window, QStringLiteral("TAccountExpForm"));
    EXPECT_EQ(right, 80001);
    EXPECT_EQ(condition, QStringLiteral("ACC.ACC_ID = -1")) << "no stored party yet";

    fill(doc, QStringLiteral("E001"), {{1, 100}});
    ASSERT_TRUE(doc.SaveRecord()) << doc.LastRefusal().toStdString();
    TLinesDocForm &stored = opened(lastDocument(), 7);
    stored.OpenPartyWindow = doc.OpenPartyWindow;
    stored.PartyDblClick(stored.EdPartyCode);
    EXPECT_EQ(condition, QStringLiteral("ACC.ACC_ID = 30"));
}

TEST_F(DocFormTest, ReadyCommentIsAddedToTheCommentWithinItsLength)
{
    execute(QStringLiteral("INSERT INTO COMMEND (CO_NO, CO_COMMEND) VALUES (1, 'Παράδοση στην αποθήκη του πελάτη')"));
    TLinesDocForm &doc = form();
    EXPECT_TRUE(doc.BtnComment->isEnabled());
    doc.DocField(QStringLiteral("DOC_COMMENT")).SetAsString(QStringLiteral("Επείγον: "));
    doc.PickComment = [](TDataSet &comments) { return comments.FieldByName(QStringLiteral("CO_COMMEND")).AsString(); };
    doc.ReadyCommentClick();
    EXPECT_EQ(doc.DocField(QStringLiteral("DOC_COMMENT")).AsString(),
              QStringLiteral("Επείγον: Παράδοση στην αποθήκη του πελάτη").left(39));
}

TEST_F(DocFormTest, FieldNamesOfTheFormsAreMappedToTheTables)
{
    TLinesDocForm &doc = form();
    EXPECT_EQ(doc.MapFieldName(QStringLiteral("DOC_NO")), QStringLiteral("RC_NO"));
    EXPECT_EQ(doc.MapFieldName(QStringLiteral("DL_KIND")), QStringLiteral("IS_KIND"));
    EXPECT_EQ(doc.MapFieldName(QStringLiteral("DOC.DOC_STATE")), QStringLiteral("DOC.RC_STATE"));
}

} // namespace

namespace {

TEST_F(DocFormTest, SeriesChangeKeepsTheNumberOfAStoredDocumentAndTakesTheSeriesParty)
{
    execute(QStringLiteral("INSERT INTO ACCOUNT (ACC_ID, ACC_TYPE, ACC_CODE, ACC_NAME, ACC_VATFLAG) "
                           "VALUES (11, 2, 'C002', 'Λιανική', 1)"));
    execute(QStringLiteral("INSERT INTO DOCSERIES (DS_ID, DS_CODE, DS_DESC, DK_ID, DS_NUMBER, DS_AUTO, DS_FLAG, "
                           "DS_PRINTMODE, PA_ID, DS_ACCCODE) VALUES (11, 'ΑΛ', 'Λιανική', 46, 7, 'T', 0, 4, 0, 'C002')"));
    const int rcId = storedDocument();
    TLinesDocForm &doc = opened(rcId);
    doc.SetUnattended(false);
    doc.Controller()->RunAction(T_GenBase::acEdit, T_GenBase::pgRecord);
    ASSERT_EQ(doc.GetState(), T_GenBase::fsEdit);
    answers.Asked.clear();
    doc.DocField(QStringLiteral("DS_ID")).SetAsInteger(11);
    EXPECT_EQ(texts(), (QStringList{QStringLiteral("Το παραστατικό έχει καταχωρηθει με άλλη σειρά.\r\nΕλέξτε την αρίθμηση"),
                                    QStringLiteral("Το παραστατικό έχει καταχωρηθει με άλλo λογαριασμό.\r\n"
                                                   "Ελέξτε τον σχετικό λογαριασμό")}));
    EXPECT_EQ(doc.DocField(QStringLiteral("DOC_NO")).AsString(), QStringLiteral("000042")) << "the number stays";
    EXPECT_EQ(doc.DocField(QStringLiteral("DOC_KIND")).AsInteger(), 46);
    EXPECT_EQ(doc.DocField(QStringLiteral("DS_CODE")).AsString(), QStringLiteral("ΑΛ"));
    EXPECT_EQ(doc.DocField(QStringLiteral("ACC_ID")).AsInteger(), 11) << "the series' party is taken";
}

TEST_F(DocFormTest, ClosingANewDocumentWithoutLinesCancelsItAndCloses)
{
    TLinesDocForm &window = started();
    ASSERT_EQ(window.GetState(), T_GenBase::fsInsert);
    window.DocField(QStringLiteral("ACC_CODE")).SetAsString(QStringLiteral("C001"));
    QApplication::processEvents();
    // Closing offers the save, which is refused for want of lines; the cancel then asks and the window goes.
    answers = {mrOk, mrYes};
    window.close();
    QApplication::processEvents();
    EXPECT_FALSE(windows.last()) << "the window is gone";
    EXPECT_EQ(texts(), (QStringList{QStringLiteral("Δεν υπάρχουν κινήσεις στο παραστατικό"),
                                    QStringLiteral("Να ακυρωθεί η εγγραφή ;")}));
    EXPECT_EQ(count(QStringLiteral("RECEIPT")), 0);
    EXPECT_EQ(seriesNumber(), 41);
}

} // namespace

namespace {

// The VAT regime a clerk picks in the party window is the one the party's next
// document carries.
struct PartyRegimeCase
{
    const char *name;
    const char *regime;
    int flag;
};

class DocFormPartyRegimeTest : public DocFormTest, public testing::WithParamInterface<PartyRegimeCase>
{
protected:
    // Picks the regime on the customer's card in the party window and saves the card.
    void chooseRegime(const QString &code, const QString &regime)
    {
        std::unique_ptr<TCustomerForm> party(new TCustomerForm);
        party->SetFormMode(0);
        party->SetFormOpenMode(1);
        party->show();
        QApplication::processEvents();
        party->Controller()->SetFilter(QStringLiteral("ACC.ACC_CODE = '%1'").arg(code));
        ASSERT_TRUE(party->AccountFDS->Locate(QStringLiteral("ACC_CODE"), code));
        ASSERT_TRUE(party->Controller()->RunAction(T_GenBase::acEdit, T_GenBase::pgRecord));
        const int index = party->VatFlagCombo->findText(regime);
        ASSERT_GE(index, 0) << regime.toStdString();
        party->VatFlagCombo->setCurrentIndex(index);
        Q_EMIT party->VatFlagCombo->activated(index);
        party->SetSaveWithoutQuestion(true);
        ASSERT_TRUE(party->Controller()->RunAction(T_GenBase::acSave, T_GenBase::pgRecord))
            << texts().join(u'|').toStdString();
    }
};

TEST_P(DocFormPartyRegimeTest, TheDocumentTakesTheRegimeOfItsParty)
{
    const PartyRegimeCase &c = GetParam();
    ASSERT_NO_FATAL_FAILURE(chooseRegime(QStringLiteral("C001"), QString::fromUtf8(c.regime)));
    EXPECT_EQ(
        committed(QStringLiteral("SELECT ACC_VATFLAG FROM ACCOUNT WHERE ACC_CODE = 'C001'")).toInt(), c.flag);

    TLinesDocForm &doc = form();
    fill(doc, QStringLiteral("C001"), { { 2, 20 } });
    ASSERT_TRUE(doc.SaveRecord()) << doc.LastRefusal().toStdString() << texts().join(u'|').toStdString();
    EXPECT_EQ(committed(QStringLiteral("SELECT RC_VATFLAG FROM RECEIPT WHERE RC_ID = %1").arg(lastDocument()))
                  .toInt(),
        c.flag);
}

INSTANTIATE_TEST_SUITE_P(Regimes, DocFormPartyRegimeTest,
    testing::Values(PartyRegimeCase { "Exempt", "Απαλλαγή", 0 },
        PartyRegimeCase { "Islands", "Νήσων / Παραμεθόριος", 2 },
        PartyRegimeCase { "Normal", "Κανονικό", 1 }),
    [](const testing::TestParamInfo<PartyRegimeCase> &info) { return std::string(info.param.name); });

} // namespace
