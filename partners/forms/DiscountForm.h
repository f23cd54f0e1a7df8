#pragma once

#include <framework/recordforms/GenDbForm.h>

#include <QStringList>

#include <functional>

class QMenu;
class QPushButton;
class TDataSource;
class TFDBGrid;
class TFIBDataSet;
class TdxMemData;
enum class TUpdateAction;
class TFIBUpdate;

// "Προσφορές Προμηθευτή": every supplier offer, and an entry grid where new
// offers are typed or imported from a file or by FTP; the save writes each entry
// row as a new offer or over the offer of the same supplier, barcode and dates.
class TDiscountForm final : public T_GenDbForm
{
    Q_OBJECT
public:
    explicit TDiscountForm(QWidget *parent = nullptr);
    ~TDiscountForm() override;

    // Reads offer lines into the entry grid; the supplier is the run's code or the
    // one the user picks.
    // The offers of a file's lines; the file's name names the refused lines.
    void ImportLines(const QStringList &lines, const QString &fileName = QString());
    // Downloads DISC_FILE from the FTP row DISC_FTP and imports it.
    void ImportFromFtp();
    void MenuFileImportClick();
    void ErrorBtnClick();
    void MenuNewDetailClick() override;
    void MenuDeleteDetailClick() override;
    TUpdateAction Discount2FDSUpdateRecord(const TFIBUpdate &update);
    TUpdateAction DiscountFDSUpdateRecord(const TFIBUpdate &update);

    // The start-up download: the offers of DISC_ACCCODE fetched by FTP and saved
    // without showing the window.
    static bool StartupDownload();

    // The supplier of this run's imports; empty asks the user.
    QString SupplierCode;
    // The supplier search (TSearchLookUpForm); an empty code cancels. Tests replace it.
    std::function<QString(QWidget *parent)> AskSupplierCode;
    std::function<QString(QWidget *parent)> AskOpenFile;
    std::function<void(TDataSet &errors, const QString &title)> ShowErrors;

    TFIBDataSet *DiscountFDS;
    TFIBDataSet *Discount2FDS;
    // The suppliers: the look-up of the entry grid's supplier code and name, and
    // the list of the supplier search (fields CODE and NAME).
    TFIBDataSet *AccountFDS;
    TFIBDataSet *Account1FDS;
    // The barcode look-up of the entry grid: active items only.
    TFIBDataSet *ItemFDS;
    TDataSource *EntrySource;
    TFDBGrid *DiscountGrid;
    QPushButton *ErrorBtn;
    QMenu *EntryPopup;
    QAction *MenuFileImport;
    QAction *MenuFTPImport;
    TdxMemData *ErrorMDS;

protected:
    void FormCreate() override;
    void FormShow() override;

private:
    QString AskSupplier();
};
