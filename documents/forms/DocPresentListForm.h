#pragma once

#include <documents/model/LoyaltyRules.h>

#include <core/forms/ModlFrm.h>

#include <optional>

class QLabel;
class TDataSource;
class TDBGrid;
class TFIBDataSet;

// "Λίστα Δώρων": the presents of the day for a sales document's card, with the
// card, the member and the points of both collections; a present that needs more
// points than collection 1 holds is drawn red and struck out but can be chosen.
class TDocPresentListForm final : public T_ModalForm
{
    Q_OBJECT
public:
    explicit TDocPresentListForm(QWidget *parent = nullptr);

    void SetCard(const QString &code, const QString &name, double points1, double points2);
    // The present of the current row; empty when the list is empty.
    std::optional<TPresent> Chosen() const;
    // The row's present needs more points than collection 1 holds.
    bool Unreachable(int row) const;

    QLabel *LblCard;
    QLabel *LblName;
    QLabel *LblPoints1;
    QLabel *LblPoints2;
    TFIBDataSet *PresentFDS;
    TDataSource *PresentSource;
    TDBGrid *Grid;

protected:
    void FormShow() override;

private:
    double m_points1 = 0;
};
