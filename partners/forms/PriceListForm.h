#pragma once

#include <framework/recordforms/DPForm.h>

#include <QStringList>

#include <functional>
#include <memory>

class QCheckBox;
class QMenu;
class TDataSource;
class TFDBGrid;
class TFIBDataSet;
class TdxMemData;

// "Τιμοκατάλογος Προμηθευτή": the suppliers' price lists with their lines, the
// import of lines from a file or by FTP and their export to a text file.
class TPriceListForm final : public T_DualParamForm
{
    Q_OBJECT
public:
    explicit TPriceListForm(QWidget *parent = nullptr);
    ~TPriceListForm() override;

    // Reads lines of a supplier's file into the current price list; the file's
    // name is the one refused lines are named by.
    void ImportLines(const QStringList &lines, const QString &fileName = QString());
    // Downloads SUPP_FILE from the FTP row SUPP_FTP and imports it.
    void ImportFromFtp();
    void ImportClickClick();
    void ExportClickClick();
    void MenuNewDetailClick() override;
    void MenuDeleteDetailClick() override;
    void ActiveCBoxClick();
    void SupplCodeDblClick();
    void PriceListDataGridDblClick();

    // The start-up download: the price list SUPP_PRICELISTID filled by FTP and saved
    // without showing the window.
    static bool StartupDownload();

    // The open and save dialogs (tests replace them); an empty name cancels.
    std::function<QString(QWidget *parent)> AskOpenFile;
    std::function<QString(QWidget *parent, const QString &proposed)> AskSaveFile;
    // The error list of the last import, shown on request.
    std::function<void(TDataSet &errors, const QString &title)> ShowErrors;

    TFIBDataSet *PriceListFDS;
    TFIBDataSet *PriceListDataFDS;
    TFIBDataSet *AccountFDS;
    // The barcode look-up of the lines: each barcode's current price row (GETPRICE).
    TFIBDataSet *ItemFDS;
    TDataSource *DataSource;
    TFDBGrid *PriceListDataGrid;
    QCheckBox *ActiveCBox;
    QMenu *LinePopup;
    QAction *ImportClick;
    QAction *ExportClick;
    QAction *MenuFTPImport;
    TdxMemData *ErrMDS;

protected:
    void FormCreate() override;
    void FormShow() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QList<QObject *> m_supplierEdits;
    void SetLineBarcode(TDataSet &lines, const QString &barcode);
    void AmountChanged(TField &field);
};
