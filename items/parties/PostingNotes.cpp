/*
 * Supplies the translatable sentences that explain why party or stock balances may lag behind the
 * documents. Each function asks its own switch in AppSettings() at every call, so callers can show
 * the result whenever it is not empty.
 */
#include "PostingNotes.h"

#include <core/settings/AppSettings.h>

#include <QCoreApplication>

QString PartyPostingNote()
{
    if (AppSettings().OnlineUpdate)
        return {};
    return QCoreApplication::translate("PostingNotes",
                                       "Οι On-Line Ενημερώσεις Συν/νων είναι ανενεργές: τα υπόλοιπα πελατών και "
                                       "προμηθευτών ενημερώνονται μόνο με την «Επανενημέρωση Πελατών / Προμηθευτών».");
}

QString StockPostingNote()
{
    if (AppSettings().OnlineUpdateItem)
        return {};
    return QCoreApplication::translate("PostingNotes",
                                       "Οι On-Line Ενημερώσεις Αποθήκης είναι ανενεργές: τα υπόλοιπα των ειδών "
                                       "ενημερώνονται μόνο με την «Επανενημέρωση Αποθήκης».");
}
