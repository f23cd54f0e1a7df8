#pragma once

#include <core/forms/ModlFrm.h>

#include <QString>

class QLabel;
class QLineEdit;
class TDataSource;
class TDBGrid;
class TFIBDataSet;

// The look-up dialog of an item (kind 1: barcode and description of the price
// rows), an active loyalty card (2) or a customer (3) by code or by name. The
// condition is built only through the program's condition builder, so the typed
// text never changes the statement; "*" is the wildcard. Choosing a row (double
// click, Enter or Tab in the grid) closes it with OK; the code is the customer's
// tax id for kind 3.
class TRetailItemSearch final : public T_ModalForm
{
    Q_OBJECT
public:
    explicit TRetailItemSearch(QWidget *parent = nullptr);
    ~TRetailItemSearch() override;

    // Prepares the kind with the initial text in the code edit ("*" appended to a
    // text without one) and runs the search when there is text.
    void Prepare(int kind, const QString &text);
    // Prepare, then the dialog; its modal result.
    int Open(int kind, const QString &text);

    // Searches by the code edit (byName false) or the name edit.
    void Search(bool byName);
    // Takes the grid's current row as the choice; false when the grid has none.
    bool TakeRow();
    // Takes the current row and closes with OK.
    void ChooseRow();

    int Kind() const { return m_kind; }
    QString Code() const { return m_code; }
    QString Name() const { return m_name; }

    bool CMChildKey(QKeyEvent *event, QWidget *focused) override;

    QLabel *LblCode;
    QLabel *LblPicture;
    QLineEdit *EdCode;
    QLineEdit *EdName;
    TFIBDataSet *SearchFDS;
    TDataSource *SearchSource;
    TDBGrid *Grid;

private:
    int m_kind = 1;
    QString m_code;
    QString m_name;
};
