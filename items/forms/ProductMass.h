#pragma once

#include <core/forms/BForm.h>

#include <QList>

class QDateEdit;
class QLabel;
class TFormRegistry;

// "Μαζική Παραγωγή": one production document per item with components, for the
// quantity of the item that left stock between two dates, rounded up to whole
// production batches. The documents are made through ProductionDocumentFactory()
// without being shown; the window closes after the run.
class TProductMass final : public T_BForm
{
    Q_OBJECT
public:
    explicit TProductMass(QWidget *parent = nullptr);
    ~TProductMass() override;

    // OK: the run over the two dates, then the window closes. Without production
    // documents in this version it says so and makes nothing.
    void BtnOKClick();
    // The number shown under "Παραστατικά": the documents prepared so far.
    int DocumentCount() const { return m_count; }

    // "Ημερομηνία Απο", "Εως"
    QDateEdit *EdDate1;
    QDateEdit *EdDate2;
    QLabel *LblCount;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    // One row of the production query.
    struct TProducedItem
    {
        QString Barcode;
        int ItemId = 0;
        double BatchSize = 0;
        double Quantity = 0;
    };
    // One component of an item with a current price row.
    struct TComponentLine
    {
        QString Barcode;
        double Quantity = 0;
    };

    QList<TProducedItem> ReadProduction() const;
    QList<TComponentLine> ReadComponents(int itemId) const;
    // Makes and saves the document of one item; false when none was saved.
    bool ProduceItem(const TProducedItem &item, const QString &comment);
    void ShowStatus(const QString &text);

    int m_count = 0;
    bool m_running = false;
};

// Registers TProductMass.
void RegisterProductionForms(TFormRegistry &registry);
