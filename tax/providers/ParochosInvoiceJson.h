#pragma once

#include <QString>

#include <QList>

class TProvider;
struct TMissingJsonMember;
struct TProviderInvoiceData;

// The invoice JSON of "api/send" from the data sets of one document, as compact
// text. Members are written in their fixed order; a member that no field feeds
// raises EProviderError, and so does a missing required row ("Δεν υπάρχει
// εκδότης", "Δεν υπάρχει παραλήπτης", "Δεν υπάρχει παραστατικό", "Δεν υπάρχουν
// κινήσεις", "Δεν υπάρχουν πληρωμές", "Δεν υπάρχουν σύνολα"). A required member
// that is null is written as null and listed in missing (when given), in the
// order written. publishType 2 is a public-sector (B2G) document.
QString BuildParochosInvoiceJson(const TProvider &provider, const QString &externalSystemId,
                                 const QString &identifier, const QString &printProfileCode,
                                 qint32 transmissionType, quint8 publishType, const TProviderInvoiceData &data,
                                 QList<TMissingJsonMember> *missing = nullptr);
