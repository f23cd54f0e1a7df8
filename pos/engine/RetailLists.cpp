/*
 * Two singly linked lists with a tail pointer, and a store of fixed-size records built on the
 * first of them. Appending goes straight to the tail, while access by index walks from the head.
 * The record store turns an index into a block number and an offset, fetches the block from its
 * list and works on the bytes there.
 */
#include "RetailLists.h"

#include <cstring>

TList::~TList()
{
    Clear();
}

void TList::Add(void *data)
{
    Node *node = new Node{data, nullptr};
    if (m_last)
        m_last->next = node;
    else
        m_first = node;
    m_last = node;
    ++m_count;
}

void TList::Delete(qint16 index)
{
    if (index < 0 || index >= m_count)
        return;
    // Stays null when index is 0, which tells the code below to move m_first instead of a
    // predecessor's link.
    Node *previous = nullptr;
    Node *node = m_first;
    for (qint16 i = 0; i < index; ++i) {
        previous = node;
        node = node->next;
    }
    if (previous)
        previous->next = node->next;
    else
        m_first = node->next;
    // Without this the next Add would write through a freed node.
    if (node == m_last)
        m_last = previous;
    delete node;
    --m_count;
}

void TList::Clear()
{
    while (m_first) {
        Node *next = m_first->next;
        delete m_first;
        m_first = next;
    }
    m_last = nullptr;
    m_count = 0;
}

void *TList::ItemAt(qint16 index) const
{
    if (index < 0)
        return nullptr;
    Node *node = m_first;
    for (qint16 i = 0; node && i < index; ++i)
        node = node->next;
    return node ? node->data : nullptr;
}

TStrList::~TStrList()
{
    Clear();
}

void TStrList::Add(const QString &text)
{
    Node *node = new Node{text.left(255), nullptr};
    if (m_last)
        m_last->next = node;
    else
        m_first = node;
    m_last = node;
    ++m_count;
}

void TStrList::Clear()
{
    while (m_first) {
        Node *next = m_first->next;
        delete m_first;
        m_first = next;
    }
    m_last = nullptr;
    m_count = 0;
}

QString TStrList::Get(qint32 index) const
{
    if (index < 0)
        return {};
    Node *node = m_first;
    for (qint32 i = 0; node && i < index; ++i)
        node = node->next;
    return node ? node->text : QString();
}

TBinList::TBinList(qint16 recordSize, qint16 perBlock)
    : m_recordSize(recordSize)
    , m_perBlock(perBlock > 0 ? perBlock : 1)
{
}

TBinList::~TBinList()
{
    // TList frees its nodes only, so the blocks are released here, as the char arrays they were
    // allocated as.
    for (qint16 i = 0; i < m_blocks.Count(); ++i)
        delete[] static_cast<char *>(m_blocks.ItemAt(i));
}

void TBinList::Add(const void *record)
{
    const qint32 block = m_count / m_perBlock;
    if (block >= m_blocks.Count())
        m_blocks.Add(new char[std::size_t(m_recordSize) * std::size_t(m_perBlock)]);
    std::memcpy(Get(m_count), record, std::size_t(m_recordSize));
    ++m_count;
}

void *TBinList::Get(qint32 index) const
{
    if (index < 0)
        return nullptr;
    char *block = static_cast<char *>(m_blocks.ItemAt(qint16(index / m_perBlock)));
    if (!block)
        return nullptr;
    // With 10 records of 8 bytes per block, index 25 is in block 2 at offset 5 * 8 = 40.
    return block + std::size_t(index % m_perBlock) * std::size_t(m_recordSize);
}
