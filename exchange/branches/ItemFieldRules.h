#pragma once

#include <QList>
#include <QString>
#include <QVariant>

#include <cstdint>

#include <exchange/replication/DataDef.h>

namespace fb {
class Transaction;
}

// The stored codes of SYNCHROITEMDETAIL translated into the dictionary's codes:
// column kind (SD_FT), options (SD_M), flags (SD_ATTR) and default (SD_FIXV:
// digits give an integer, "[null]" no default, any other text that text).
std::uint8_t ItemFieldType(int sdFt);
std::uint8_t ItemFieldOptions(int sdM);
std::uint16_t ItemFieldFlags(int sdAttr);
QVariant ItemFieldDefault(const QString &sdFixv);

// The rules of one item-field scenario as list entries, in rule order; a rule
// with SD_REF 3 is followed by its copies for both item-price tables (IT_ACTIVE
// named IP_ACTIVE there).
QList<TFieldRec> LoadItemFieldRules(fb::Transaction &transaction, const QString &siCode);

// One default rule of a new item-field scenario, as stored (SD_ID is its
// place from 1; every one carried, SD_FCHK 1, without default, SD_FIXV "[null]").
struct TItemFieldRule
{
    const char *Table;
    const char *Name;
    const char16_t *Caption;
    int Ft;
    int Size;
    int M;
    int Attr;
    // Empty: none (stored as NULL).
    const char *RefTable;
    const char *RefField;
    // 1, or 0 for none (stored as NULL).
    int Ref;
};

// The rules a scenario without rules gets when its rule grid is entered.
QList<TItemFieldRule> DefaultItemFieldRules();
