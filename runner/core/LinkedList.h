#pragma once
// The engine's doubly linked lists (a room's layers, a layer's elements,
// the instance lists): nodes carry `prev` and `next`, the owner keeps the first and
// last node. Both ends are null when the list is empty; a node that leaves
// has both links cleared, so a stale neighbour is never followed. The list's
// own node type is taken from its ends, so a derived node can be linked.

#include <type_traits>

template <class Node>
void LinkedList_PushFront(Node*& first, Node*& last, std::type_identity_t<Node>* node)
{
    node->prev = nullptr;
    node->next = first;
    if (first != nullptr)
        first->prev = node;
    else
        last = node;
    first = node;
}

template <class Node>
void LinkedList_Append(Node*& first, Node*& last, std::type_identity_t<Node>* node)
{
    node->next = nullptr;
    node->prev = last;
    if (last != nullptr)
        last->next = node;
    else
        first = node;
    last = node;
}

template <class Node>
void LinkedList_InsertAfter(Node*& last, Node* at, std::type_identity_t<Node>* node)
{
    node->prev = at;
    node->next = at->next;
    if (at->next != nullptr)
        at->next->prev = node;
    else
        last = node;
    at->next = node;
}

template <class Node>
void LinkedList_InsertBefore(Node*& first, Node* at, std::type_identity_t<Node>* node)
{
    node->next = at;
    node->prev = at->prev;
    if (at->prev != nullptr)
        at->prev->next = node;
    else
        first = node;
    at->prev = node;
}

template <class Node>
void LinkedList_Unlink(Node*& first, Node*& last, std::type_identity_t<Node>* node)
{
    if (node->prev != nullptr)
        node->prev->next = node->next;
    else
        first = node->next;
    if (node->next != nullptr)
        node->next->prev = node->prev;
    else
        last = node->prev;
    node->next = nullptr;
    node->prev = nullptr;
}
