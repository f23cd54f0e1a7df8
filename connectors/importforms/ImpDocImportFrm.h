#pragma once

#include <core/forms/BForm.h>

#include <QList>
#include <QStringList>
#include <QVariantMap>

#include <functional>
#include <memory>

class QDateEdit;
class QLabel;
class QProgressBar;

// The ERP document views the import reads: the Atlantis connector's, or a test's.
class TErpDocumentSource
{
public:
    virtual ~TErpDocumentSource() = default;
    // The TRADECODE of the documents of the days (this system's day numbers); their count.
    virtual int OpenDocumentList(int day1, int day2) = 0;
    virtual QStringList Documents() const = 0;
    // The lines of a document (DSRNUMBER, CUSCODE, FTRDATE, EANBARCODE, QTY, PRICE, DISCL); their count.
    virtual int OpenDocument(const QString &tradeCode) = 0;
    virtual QList<QVariantMap> Rows() const = 0;
    // DS_ID of the series of the trade code's characters 3 to 7; -1 when none.
    virtual int FindDocSeries(const QString &tradeCode) = 0;
    // DK_TYPE of the series; 0 when none.
    virtual int GetDocSeriesType(int dsId) = 0;
    // The ERP's day numbers are this system's plus this offset.
    virtual int DateOffset() const = 0;
};

// "Εισαγωγή Παραστατικών": the ERP documents of a date range written as sales
// or purchase documents of state 5 through hidden document windows, then the
// transfer copy of the documents that move goods to a branch.
class TDocImport final : public T_BForm
{
    Q_OBJECT
public:
    explicit TDocImport(QWidget *parent = nullptr);
    ~TDocImport() override;

    void BtnOKClick();

    QDateEdit *DateFrom;
    QDateEdit *DateTo;
    QLabel *CountLbl;
    QLabel *MaxDocsLbl;
    QLabel *DetailLbl;
    QProgressBar *Progress;
    QLabel *StatusLbl;
    int Saved = 0;

    // The document views of the site's connector; nullptr when it has none of that kind.
    std::function<std::unique_ptr<TErpDocumentSource>()> MakeSource;
    // The transfer copy (RunTransferCopy).
    std::function<void(QWidget *)> TransferCopy;

protected:
    void FormCreate() override;

private:
    bool importDocument(const QString &tradeCode);

    std::unique_ptr<TErpDocumentSource> m_source;
};
