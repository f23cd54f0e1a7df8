#pragma once

#include "RefreshItemsBase.h"

#include <functional>
#include <memory>

class TdxMemData;

// "Ανανέωση Ειδών Αποθήκης": the item master from the Smile item files (".iim"
// with its ".ILF", ".HQT" and ".ESP") through the main window's Smile reader,
// with the counters, ITEMLOG.TXT, the changed prices ("Αλλαγές") and the
// errors ("Σφάλματα").
class TRefreshItem2Form final : public TRefreshItemsWindow
{
    Q_OBJECT
public:
    explicit TRefreshItem2Form(QWidget *parent = nullptr);
    ~TRefreshItem2Form() override;

    // "...": the items file.
    void Button1Click();
    // "Αλλαγές": the price rows whose version the run raised.
    void BtnUpdatesClick();
    // "Σφάλματα": the error list.
    void BtnErrorClick();

    // The file-open dialog: (window, file shown) gives the file chosen, empty when cancelled.
    std::function<QString(QWidget *, const QString &)> ChooseFile;

    // "BarCode", "Αιτιολογία".
    TdxMemData *ErrorMDS;
    // The versions noted before and after the run.
    qint64 VersionBefore = 0;
    qint64 VersionAfter = 0;

protected:
    void FormCreate() override;
    void run() override;
    void closeEvent(QCloseEvent *event) override;
};
