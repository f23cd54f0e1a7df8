#pragma once

#include <framework/recordforms/DPForm.h>

class TDBEdit;
class TDBGrid;
class TDataSource;
class TFIBDataSet;

// "Προμήθειες πωλητών": the sellers with their base commission and, for the
// current seller, the commission of every value of the commission group table
// (SELLERSALES_GROUP). Opening gives every missing pair a row with 0.
class TSalesCommitionFrm final : public T_DualParamForm
{
    Q_OBJECT
public:
    explicit TSalesCommitionFrm(QWidget *parent = nullptr);
    ~TSalesCommitionFrm() override;

    int Group() const { return m_group; }

    TFIBDataSet *SellerFDS;
    TFIBDataSet *CommitionFDS;
    TDataSource *CommitionSource;
    TDBEdit *EdCommition;
    TDBGrid *CommitionGrid;

protected:
    void FormCreate() override;

private:
    int m_group = 1;
};
