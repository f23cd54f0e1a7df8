/*
 * Turns a dataset into one XML document by walking Query from first row to last. Line text goes
 * through ConvertLine before WriteLine, and the declaration names EncodingName(), so the stated
 * encoding and the written bytes must keep to the same code page.
 */
#include "XMLFile.h"

#include "MarkupText.h"

#include <core/data/dataset.h>
#include <core/data/field.h>

#include <QCoreApplication>

TXMLFile::TXMLFile(TDataSet *query)
    : TFile(query)
{
    FileKind = fkXml;
    Extension = QStringLiteral(".xml");
}

QString TXMLFile::DialogFilter() const
{
    return QCoreApplication::translate("TFile", "XML files (*.xml);;All Files (*)");
}

void TXMLFile::WriteData()
{
    TFile::WriteData();
    const QList<TField *> fields = Fields();
    WriteLine(ConvertLine(u"<?xml version=\"1.0\" encoding=\"" % EncodingName() % u"\"?>"));
    WriteLine(ConvertLine(u'<' + XmlRootName + u'>'));
    // The tag comes from the display label, not the field name: field QTY labelled abc is written
    // inside an abc element.
    auto element = [](const TField &field, const QString &value) -> QString {
        const QString label = field.DisplayLabel();
        return u'<' + label + u'>' + EscapeMarkup(value) + u"</" + label + u'>';
    };
    for (Query->First(); !Query->Eof(); Query->Next()) {
        WriteLine(ConvertLine(u'<' + XmlChildName + u'>'));
        QString line;
        for (const TField *field : fields)
            line += element(*field, CellText(*field));
        WriteLine(ConvertLine(line));
        WriteLine(ConvertLine(u"</" + XmlChildName + u'>'));
    }
    // Once one column has a total, the others still get their element, left empty.
    if (!Aggregates.isEmpty()) {
        WriteLine(ConvertLine(QStringLiteral("<TOTALS>")));
        QString line;
        for (const TField *field : fields)
            line += element(*field, TotalText(*field));
        WriteLine(ConvertLine(line));
        WriteLine(ConvertLine(QStringLiteral("</TOTALS>")));
    }
    WriteLine(ConvertLine(u"</" + XmlRootName + u'>'));
}
