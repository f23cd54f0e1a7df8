/*
 * Sets up an engine that tests drive with macros and inspect afterwards. Item lookups and requests
 * come back through two callbacks on the fake host, and the helpers then read the receipt, the
 * message boxes, the request codes and the journal file. The callbacks consult items and answers
 * at the time of the call, so a test may change both between macros.
 */
#pragma once

#include "fakeretailhost.h"

#include "pos/engine/RetailConvert.h"

#include <QFile>
#include <QMap>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// An engine with a logged-in operator, one VAT category (Α, 24%), a journal in a
// temporary folder and an item catalogue the fake window looks items up in. Every
// request succeeds unless answers says otherwise; the device holds no receipt.
class SalesFixture : public ::testing::Test
{
protected:
    SalesFixture()
    {
        engine.SetupSettings().VatTable[1] = {QChar(u'Α'), 24.0};
        engine.Journal.SetPath(dir.filePath(QStringLiteral("tmprec.dat")));
        host.OnFindItem = [this](const QString &code, qint32 mode, TItemRec &item) {
            looked << code + u':' + QString::number(mode);
            for (auto it = items.cbegin(); it != items.cend(); ++it) {
                // Mode 1 wants the whole code; other modes take the first key starting with it.
                // Keys are sorted, so "10" finds "100" before "101".
                if (mode == 1 ? it.key() == code : it.key().startsWith(code)) {
                    item = it.value();
                    return 1;
                }
            }
            return -1;
        };
        host.answer = [this](RetailRequest code, const QString &) {
            // Asked first, so a test can also override the 0 given for an open device receipt.
            if (host.answers.contains(code))
                return host.answers.value(code);
            return code == RetailRequest::DeviceReceiptOpen ? 0 : 1;
        };
        host.logIn(1);
        host.clear();
    }

    TItemRec &addItem(const QString &code, double price, const QString &description = QString())
    {
        // Inserting before numbering lets the size count the new item: the first gets PriceId 1
        // and ItemId 101. Add a code once only, as a repeat would take the number of the latest
        // item.
        TItemRec &item = items[code];
        item.PriceId = qint32(items.size());
        item.ItemId = 100 + qint32(items.size());
        item.Barcode = code;
        item.Description = description.isEmpty() ? QStringLiteral("ΕΙΔΟΣ ") + code : description;
        item.Price = price;
        item.VatCode = QChar(u'Α');
        item.VatRate = 24.0;
        item.Department = 1;
        return item;
    }

    // Types the text and runs its bracketed commands as the keyboard would.
    void play(const QString &macro) { engine.PlayMacro(macro); }

    // Lines count from 1 here, as in VoidOf.
    const TSalesRec &line(qint32 n) const { return engine.Receipt.Lines().at(std::size_t(n - 1)).rec; }

    qint32 committedLines() const
    {
        qint32 count = 0;
        for (const auto &sale : engine.Receipt.Lines())
            count += sale.rec.Committed ? 1 : 0;
        return count;
    }

    QStringList boxTexts() const
    {
        QStringList texts;
        for (const T_RMessage &box : host.boxes)
            texts << box.Text;
        return texts;
    }

    QByteArray journal() const
    {
        QFile file(engine.Journal.Path());
        // A missing journal and an empty one both give an empty result.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    qint32 count(RetailRequest code) const { return qint32(host.codes().count(code)); }

    // Declared before the engine, so the folder is removed only after the engine is gone.
    QTemporaryDir dir;
    T_Retail engine;
    FakeRetailHost host{engine};
    QMap<QString, TItemRec> items;
    QStringList looked;
};
