#pragma once

#include <QList>
#include <QString>

#include <functional>

class TdxMemData;

// One item of the ranking by colour, in ranking order, and one colour of it.
struct TRankedItem
{
    int ItId = 0;
    QString Code;
    QString Desc;
    QString Supplier;
    double Quant = 0;
};

struct TColorSales
{
    QString Color;
    double Quant = 0;
    double Value = 0;
};

// The printed table of the ranking by colour: IT_ID, IT_CODE, IT_DESC,
// TOTQUANT, IP_COLOR, QUANT, VALUE, ACC_NAME.
void DeclareColorTopTable(TdxMemData &table);
// One row per colour of each item (colours as colorsOf gives them); the first
// row of an item carries its code, description, total quantity and supplier.
// An item without colour rows keeps one row of its own.
void FillColorTop(TdxMemData &table, const QList<TRankedItem> &items,
                  const std::function<QList<TColorSales>(int itId)> &colorsOf);
