#pragma once

#include <connectors/erp/BinaryRecord.h>

#include <framework/recordforms/PForm.h>

#include <functional>

class QComboBox;
class QLineEdit;
class QPushButton;
class QTableWidget;
class TVatRefGrid;

// The settings windows of the file and KEF connectors (kinds 2 "OBDC KΕΦΑΛΑΙΟ ",
// 4 "Ascii Files" and 5 "User Defined - 1"): the alias or folder, the code page,
// the ERP movement kind of each local document kind, the VAT codes and, for
// ASCII, the document separator and the item key of the stock files. Each keeps
// its record in REMOTE row of its kind.
class TRemoteDocKindPrmForm : public T_ParamForm
{
    Q_OBJECT
public:
    TRemoteDocKindPrmForm(int kind, QWidget *parent = nullptr);
    ~TRemoteDocKindPrmForm() override;

    void LoadParams() override;
    // Writes the whole record; a failed write refuses the save with its message.
    void SaveParams() override;
    // "Αρχικές Ρυθμίσεις": the kind's defaults into the fields, every VAT
    // category's code set to its own, and (KEF, ASCII) each document kind mapped
    // to its own number.
    void BtnDefaultClick();
    // "..." of the ASCII window: a folder browser opened on the folder shown.
    void SpeedButton1Click();

    // The folder browser of "...": (window, title, text, folder shown) gives the
    // folder chosen, or an empty text when the user cancels.
    std::function<QString(QWidget *, const QString &, const QString &, const QString &)> ChooseFolder;

    TBinaryRecord BuiltRecord() const;

    QLineEdit *PathEdit;
    QPushButton *FolderBtn = nullptr;
    QComboBox *CodePageCombo;
    QComboBox *DocSepCombo = nullptr;
    QComboBox *CodeFieldCombo = nullptr;
    QTableWidget *DocKindGrid;
    TVatRefGrid *VatGrid;
    QPushButton *BtnDefault;

private:
    int docKindOffset() const;
    // ASCII and User Defined: changed when the record built from the window differs
    // from the one shown at load (ASCII: or a grid row was edited); KEF as any window.
    void formModified(bool &result) const;

    int m_kind;
    TBinaryRecord m_record;
    // The record as the window showed it when loaded.
    TBinaryRecord m_shown;
    bool m_filling = false;
    bool m_rowEdited = false;
};

class TRemoteKefODBCPrmForm final : public TRemoteDocKindPrmForm
{
    Q_OBJECT
public:
    explicit TRemoteKefODBCPrmForm(QWidget *parent = nullptr);
};

class TRemoteAsciiPrmForm final : public TRemoteDocKindPrmForm
{
    Q_OBJECT
public:
    explicit TRemoteAsciiPrmForm(QWidget *parent = nullptr);
};

class TRemoteVeroPrmForm final : public TRemoteDocKindPrmForm
{
    Q_OBJECT
public:
    explicit TRemoteVeroPrmForm(QWidget *parent = nullptr);
};
