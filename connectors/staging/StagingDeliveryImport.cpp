/*
 * Imports delivery notes from the staging source, which delivers them as a flat run of lines that
 * repeat their note's date and number. A change of either one closes the note in progress and
 * starts the next: it is claimed, its header is written, and its lines follow. m_importing says
 * that the current note is being written by this run, and m_noteRefused that its header failed;
 * lines are stored only with the first set and the second clear. Each note is committed by itself,
 * so a read that breaks off loses just the note it was in.
 */
#include "StagingExchange.h"

#include "ZeuxiDM.h"

#include <documents/model/DocumentCalculator.h>
#include <documents/model/DocumentClaim.h>
#include <documents/model/DocumentRowWriter.h>

#include <core/db/fberror.h>

#include <core/db/fbquery.h>
#include <core/db/fbtransaction.h>

#include <QCoreApplication>

bool TStagingExchange::RunDeliveryNoteImport()
{
    TZeuxiRemoteDbaseDM *connector = staging();
    if (!Connected || !connector)
        return false;
    connector->OnStockLine = [this](TRemoteDbaseDM &) { handleStockLine(); };
    // Each note is committed once its last line is in (when the next note starts, or
    // the read ends); a read that stops takes back the note it was reading.
    connector->OnReadDone = nullptr;
    progress(QCoreApplication::translate("TRefreshItemZForm", "ΕΙΣΑΓΩΓΗ ΔΕΛΤΙΟΥ ΑΠΟΣΤΟΛΗΣ"));
    return guarded(QStringLiteral("Delivery-note import"), [&] {
        if (!m_transaction.isActive())
            m_transaction.start();
        try {
            connector->ReadStockLines();
        } catch (...) {
            // The note is taken back here, before the exception goes on to guarded().
            abandonNote();
            throw;
        }
        // The last note has no successor whose start would commit it.
        finishNote();
        commit();
    });
}

void TStagingExchange::finishNote()
{
    // The retaining commit keeps the transaction usable for the next note. A note that was skipped
    // or refused has nothing to commit.
    if (m_importing && !m_noteRefused && m_transaction.isActive())
        m_transaction.commitRetaining();
    // Cleared in every case, so a second call does nothing and a note that startNote leaves early
    // counts as not being imported.
    m_importing = false;
}

void TStagingExchange::abandonNote()
{
    // Taken before the flag is cleared below; it decides whether there is a half-read note to
    // report.
    const bool reading = m_importing && !m_noteRefused;
    // Called while another exception is being handled. A failing rollback is swallowed so that it
    // does not replace the original error.
    try {
        if (m_transaction.isActive())
            m_transaction.rollback();
    } catch (const std::exception &) {
    }
    if (reading)
        AddError(m_noteCode, QCoreApplication::translate("TRefreshItemZForm",
                                                         "Η ανάγνωση του παραστατικού διακόπηκε: δεν καταχωρήθηκε"));
    m_importing = false;
    // The next run reads the note from its first line.
    m_lastDocDate = QDate();
    m_lastDocNumber = -1;
}

// Gives the first column of the first row as an int, or -1 if there is no row or the value is
// NULL. The query is closed before returning, so the same SQL can be run again.
int TStagingExchange::lookupInt(const QString &sql, const QVariantMap &params)
{
    fb::Query &q = query(sql);
    for (auto it = params.cbegin(); it != params.cend(); ++it)
        q.setParam(it.key(), it.value());
    q.execute();
    const int value = q.next() && !q.isNull(0) ? int(q.asInt64(0)) : -1;
    q.close();
    return value;
}

void TStagingExchange::handleStockLine()
{
    const TZStockLinesRec &rec = staging()->StockLinesRec;
    // Only the previous line is compared, so the lines of a note have to arrive together. Lines of
    // note 7, then 8, then 7 again would start note 7 twice.
    const bool newDocument = rec.RegDate != m_lastDocDate || rec.DocNumber != m_lastDocNumber;
    if (newDocument) {
        // Has to come before startNote, which overwrites the code and the refused flag of the note
        // being closed.
        finishNote();
        ++Counter[40];
        startNote();
    }
    ++Counter[50];
    // The lines of a note whose header was not written would point at no document.
    if (m_importing && !m_noteRefused)
        insertDeliveryNoteLine();
    // Remembered for skipped and refused notes too; otherwise each of their further lines would
    // start the note again.
    m_lastDocDate = rec.RegDate;
    m_lastDocNumber = rec.DocNumber;
    counters();
}

// Leaves m_importing set only if this run holds the claim. With a note already stored it returns
// early, and its lines are counted but not written.
void TStagingExchange::startNote()
{
    const TZStockLinesRec &rec = staging()->StockLinesRec;
    // Kept for abandonNote, which reports the note by this code.
    m_noteCode = rec.DocCode;
    m_noteRefused = false;
    if (!m_transaction.isActive())
        m_transaction.start();
    // The note is the site's once its number and date are claimed: another run taking
    // the same note meanwhile is waited for, and then finds it stored.
    const TDocumentClaim identity =
        StagingNoteClaim(QStringLiteral("%1").arg(rec.DocNumber, 6, 10, QLatin1Char('0')), rec.RegDate);
    if (ClaimedDocumentStored(m_transaction, identity))
        return;
    // Firebird generators stand outside transactions, so an id drawn for a note that is then not
    // written stays unused.
    m_rcId = fb::GeneratorValue(m_transaction, QStringLiteral("RECEIPT_SEQ"));
    m_rcPos = SiteNumber;
    // Set before the claim, so that going back to it undoes the claim as well as the header. Notes
    // committed earlier are not affected.
    query(QStringLiteral("SAVEPOINT STAGING_NOTE")).execute();
    const TClaimResult claimed = ClaimDocument(m_transaction, identity, int(m_rcId), m_rcPos);
    // Another import can get the note between the check above and this claim; that case is
    // reported, and the note is left to the other run.
    if (claimed == TClaimResult::Taken)
        AddError(rec.DocCode, QCoreApplication::translate("TRefreshItemZForm",
                                                          "Το παραστατικό καταχωρήθηκε από άλλη εισαγωγή"));
    if (claimed != TClaimResult::Claimed)
        return;
    // Set before the header is written, so that an exception from there makes abandonNote report
    // the note.
    m_importing = true;
    insertDeliveryNote();
    // A note not written takes its claim back: a later run tries it again.
    if (m_noteRefused)
        query(QStringLiteral("ROLLBACK TO SAVEPOINT STAGING_NOTE")).execute();
}

// Writes the header row. The receiving branch decides the series, and the series the document
// kind; a missing series or a failed insert sets m_noteRefused, on which startNote takes the claim
// back.
void TStagingExchange::insertDeliveryNote()
{
    const TZStockLinesRec &rec = staging()->StockLinesRec;
    ++Counter[41];
    m_noteRefused = false;
    const QString failure =
        QCoreApplication::translate("TRefreshItemZForm", "Σφάλμα κατά την εισαγωγή του παραστατικού ");
    const QVariantMap toBranch{{QStringLiteral("BR_CODE"), rec.ToCode}};
    const int branchId = lookupInt(QStringLiteral("SELECT BR_ID FROM BRANCH WHERE BR_CODE=:BR_CODE"), toBranch);
    const QString seriesCode = staging()->BranchSeries(branchId);
    const QVariantMap series{{QStringLiteral("DS_CODE"), seriesCode}};
    const int seriesId = lookupInt(QStringLiteral("SELECT DS_ID FROM DOCSERIES WHERE DS_CODE=:DS_CODE"), series);
    if (seriesId < 0) {
        // Written under no series the note could never be found again and would
        // be imported anew by every run.
        m_noteRefused = true;
        ++Counter[49];
        AddError(rec.DocCode, failure);
        return;
    }
    const int kind = lookupInt(QStringLiteral("SELECT DK_ID FROM DOCSERIES WHERE DS_CODE=:DS_CODE"), series);
    const int account = lookupInt(QStringLiteral("SELECT ACC_ID FROM BRANCH WHERE BR_CODE=:BR_CODE"), toBranch);
    // Warehouses are found by the branch code. The parameter is named BR_CODE here too, so the
    // same map serves the branch and warehouse queries.
    const int house = lookupInt(QStringLiteral("SELECT WH_ID FROM WHOUSE WHERE WH_CODE=:BR_CODE"), toBranch);
    const int fromHouse = lookupInt(QStringLiteral("SELECT WH_ID FROM WHOUSE WHERE WH_CODE=:BR_CODE"),
                                    {{QStringLiteral("BR_CODE"), rec.FromCode}});
    // Made at the first note and used again for later ones. Columns without a value are therefore
    // set to an empty QVariant rather than left out, or a value from an earlier note could remain.
    if (!m_noteWriter)
        m_noteWriter
            = std::make_unique<TDocumentRowWriter>(m_transaction, TDocumentTable::Receipt, dwStaging);
    TDocumentRowWriter &note = *m_noteWriter;
    note.Set(QStringLiteral("RC_ID"), m_rcId)
        .Set(QStringLiteral("RC_DATE"), rec.RegDate)
        .Set(QStringLiteral("RC_TIME"), rec.ReadTime)
        .Set(QStringLiteral("RC_POS"), m_rcPos)
        .Set(QStringLiteral("RC_KIND"), kind)
        .Set(QStringLiteral("RC_OPERATOR"), QVariant())
        .Set(QStringLiteral("RC_VALUE"), 0)
        .Set(QStringLiteral("RC_NO"), QStringLiteral("%1").arg(rec.DocNumber, 6, 10, QLatin1Char('0')))
        .Set(QStringLiteral("ACC_ID"), account)
        .Set(QStringLiteral("DS_ID"), seriesId)
        .Set(QStringLiteral("RC_DISC"), 0)
        .Set(QStringLiteral("RC_COMMENT"), QVariant())
        .Set(QStringLiteral("RC_STATE"), 1)
        .Set(QStringLiteral("CA_POS"), m_rcPos)
        .Set(QStringLiteral("PA_ID"), 0)
        .Set(QStringLiteral("RC_VATFLAG"), 1)
        .Set(QStringLiteral("SD_ID"), 0)
        .Set(QStringLiteral("WH_ID"), house)
        .Set(QStringLiteral("RC_BARCODE"), DocumentBarcode(m_rcId, m_rcPos))
        .Set(QStringLiteral("RC_REFDOC"), rec.DocCode)
        .Set(QStringLiteral("WH_ID2"), fromHouse);
    // Zeroes the sixteen totals RC_TOTNV1 to RC_TOTNV8 and RC_TOTFV1 to RC_TOTFV8. The lines carry
    // no prices or values either.
    for (int i = 1; i <= 8; ++i) {
        note.Set(QStringLiteral("RC_TOTNV%1").arg(i), 0);
        note.Set(QStringLiteral("RC_TOTFV%1").arg(i), 0);
    }
    if (!insertRow(note)) {
        m_noteRefused = true;
        ++Counter[49];
        AddError(rec.DocCode, failure);
    }
}

// Writes one line under the note's m_rcId and m_rcPos, so it must run after startNote has set
// them. Price row and VAT code are looked up by barcode, the account by the receiving branch.
void TStagingExchange::insertDeliveryNoteLine()
{
    const TZStockLinesRec &rec = staging()->StockLinesRec;
    ++Counter[51];
    const QVariantMap barcode{{QStringLiteral("IT_BARCODE"), rec.BarCode}};
    const int priceRow =
        lookupInt(QStringLiteral("SELECT IP_ID FROM ITEMPRICE WHERE IT_BARCODE=:IT_BARCODE"), barcode);
    // VAT_CODE is read as text, which lookupInt cannot return. An unknown barcode leaves it empty.
    fb::Query &vat = query(QStringLiteral("SELECT VAT_CODE FROM ITEMPRICE WHERE IT_BARCODE=:IT_BARCODE"));
    vat.setParam(QStringLiteral("IT_BARCODE"), rec.BarCode);
    vat.execute();
    const QString vatCode = vat.next() && !vat.isNull(0) ? vat.asString(0) : QString();
    vat.close();
    const int account = lookupInt(QStringLiteral("SELECT ACC_ID FROM BRANCH WHERE BR_CODE=:BR_CODE"),
                                  {{QStringLiteral("BR_CODE"), rec.ToCode}});
    if (!m_noteLineWriter)
        m_noteLineWriter
            = std::make_unique<TDocumentRowWriter>(m_transaction, TDocumentTable::ItemSale, dwStaging);
    TDocumentRowWriter &line = *m_noteLineWriter;
    line.Set(QStringLiteral("RC_ID"), m_rcId)
        .Set(QStringLiteral("IS_POS"), m_rcPos)
        .Set(QStringLiteral("IS_QUANT"), rec.Quantity)
        .Set(QStringLiteral("IS_VALUE"), 0)
        .Set(QStringLiteral("IT_BARCODE"), rec.BarCode)
        .Set(QStringLiteral("IS_KIND"), 0)
        .Set(QStringLiteral("IP_ID"), priceRow)
        .Set(QStringLiteral("IS_PRICE"), 0)
        .Set(QStringLiteral("IS_DISCP"), 0)
        .Set(QStringLiteral("IS_DISC"), 0)
        .Set(QStringLiteral("IS_NETVALUE"), 0)
        .Set(QStringLiteral("IS_ID"), fb::GeneratorValue(m_transaction, QStringLiteral("ITEMSALE_SEQ")))
        .Set(QStringLiteral("IS_QUANT2"), 0)
        .Set(QStringLiteral("IS_DATE"), rec.RegDate)
        .Set(QStringLiteral("IS_TIME"), rec.ReadTime)
        .Set(QStringLiteral("ACC_ID"), account)
        .Set(QStringLiteral("VAT_CODE"), vatCode);
    // A failed line is counted and reported by its barcode. The note is not marked as refused, so
    // its other lines go on and are committed.
    if (!insertRow(line)) {
        ++Counter[59];
        AddError(rec.BarCode,
                 QCoreApplication::translate("TRefreshItemZForm", "Σφάλμα κατά την εισαγωγή είδους στο παραστατικό"));
    }
}

// Turns a database error of the insert into false, for the caller to report. Any other exception,
// or a database error in the lookups, passes through and makes the import abandon the note.
bool TStagingExchange::insertRow(TDocumentRowWriter &writer)
{
    try {
        writer.Insert();
        return true;
    } catch (const fb::DatabaseError &) {
        return false;
    }
}
