#pragma once

#include "MyDataXML.h"

#include <libxml/tree.h>

// The tree behind a TXML, and the parse error of the last text loaded into it.
struct TXML::Private
{
    xmlDocPtr doc = nullptr;
    QString loadError;
    // The tree's serialisation in UTF-8, kept until the tree changes.
    QByteArray serialised;

    ~Private() { Reset(); }
    void Reset()
    {
        if (doc)
            xmlFreeDoc(doc);
        doc = nullptr;
        loadError.clear();
        serialised.clear();
    }
    // Replaces the tree by the parsed text (UTF-8 unless its declaration names
    // another encoding); never reaches the network, never expands entities.
    bool Load(const QByteArray &text);
};

// The node's XML text as the tree writes it, in UTF-8, without a declaration.
QByteArray NodeXmlUtf8(xmlNodePtr node);
inline QString NodeXml(xmlNodePtr node) { return QString::fromUtf8(NodeXmlUtf8(node)); }
