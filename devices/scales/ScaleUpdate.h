#pragma once

#include "ScaleTypes.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <vector>

class T_ScaleDeviceDM;

namespace fb {
class Transaction;
}

// A barcode rule of weighed or priced items: the prefix of its barcodes.
struct TScaleBarcodeRule
{
    QString Code;
    int Type = 0;
};

// The rules of BARCODE with BR_TYPE 1 or 2, in the order the server returns them.
QList<TScaleBarcodeRule> LoadScaleBarcodeRules(fb::Transaction &transaction);

// VALID, PREFIX and CODE of a price line.
struct TScaleItemFields
{
    bool Valid = false;
    QString Prefix;
    QString Code;
};

// A 5-digit barcode of an item with barcode type 1 or 2 is valid (prefix 29 or
// 21, code the barcode); one of 7 to 13 digits is valid when a rule's prefix
// starts it (unless only 5-digit barcodes are accepted), with that prefix and
// the barcode's digits 3 to 7 as code; every other row is not, nor any row
// without a memory number above 0.
TScaleItemFields DeriveScaleItemFields(const QString &barcode, qint32 memoryNumber, qint32 barcodeType,
                                       const QList<TScaleBarcodeRule> &rules, bool fiveDigitsOnly);

// What the user chose in the update window.
struct TScaleItemCriteria
{
    QString Barcode1;
    QString Barcode2;
    QString Memory1;
    QString Memory2;
    // Item features 1..4 and the scale category: ids above 0 filter.
    qint32 Feature[4] = { 0, 0, 0, 0 };
    qint32 ScaleCategory = 0;
    QDate PriceChangedFrom;
};

// The select statement of the item set, its filter at "/*FLT1*/".
QString ScaleItemSelectSql();
// The filter of the item set, with the parameters it names (the rule prefixes).
struct TScaleItemFilter
{
    QString Condition;
    QVariantMap Params;
};
TScaleItemFilter BuildScaleItemFilter(const TScaleItemCriteria &criteria, const QList<TScaleBarcodeRule> &rules);

// Whether scale number n (1-based, in list order) is updated: every one while
// no choice was made, else when n is a whole entry of the comma list.
bool IsScaleChosen(bool allScales, const QString &chosen, int number);

// What the update run needs of its window.
struct TScaleUpdateHost
{
    // A question with Yes, No and Cancel; the answer as a modal result.
    std::function<int(const QString &text, int focused)> Ask;
    std::function<void(const QString &text)> Warn;
    std::function<void(const QString &caption)> SetCaption;
    // The hourglass while a scale is fed.
    std::function<void(bool busy)> SetBusy;
    // The driver of a model, CreateScaleDriver by default.
    std::function<std::unique_ptr<T_ScaleDeviceDM>(int modelCode)> CreateDriver;
};

// One scale, repeated while it fails and the user asks for a retry; true when it succeeded.
bool UpdateOneScale(const TScaleRow &scale, TScaleItemSet &items, TScaleUpdateHost &host);
// Every chosen scale in turn, each failure followed by the question whether to stop.
void UpdateScales(const std::vector<TScaleRow> &scales, bool allScales, const QString &chosen, TScaleItemSet &items,
                  TScaleUpdateHost &host);
