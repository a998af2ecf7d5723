// Singly linked lists whose nodes come from the granularity pool.
#pragma once

#include <cstdint>
#include <utility>

#include "kr/KrPoolAllocated.h"

// One list node: the link to the next node and the payload, held by value.
template <typename T>
class Kr1Node : public KrPoolAllocated {
public:
    explicit Kr1Node(const T& data) : _data(data) {}
    virtual ~Kr1Node() = default;
    Kr1Node(const Kr1Node&) = delete;
    Kr1Node& operator=(const Kr1Node&) = delete;

    Kr1Node* _pNext = nullptr;
    T _data;
};

// Owns its nodes. Invariant: _pHead and _pTail are both null exactly when _cNodes is 0.
// Not thread-safe; KrQueue adds the lock.
template <typename T>
class Kr1List : public KrPoolAllocated {
public:
    Kr1List() = default;
    virtual ~Kr1List() { RemoveAll(); }
    Kr1List(const Kr1List&) = delete;
    Kr1List& operator=(const Kr1List&) = delete;

    void AddHead(const T& data) {
        auto* pNode = new Kr1Node<T>(data);
        pNode->_pNext = _pHead;
        _pHead = pNode;
        if (_pTail == nullptr) _pTail = pNode;
        ++_cNodes;
    }

    void AddTail(const T& data) {
        auto* pNode = new Kr1Node<T>(data);
        if (_pTail != nullptr) {
            _pTail->_pNext = pNode;
        } else {
            _pHead = pNode;
        }
        _pTail = pNode;
        ++_cNodes;
    }

    // The payload of the head node, which is deleted; a value-initialised T when the list is empty.
    T RemoveHead() {
        if (_pHead == nullptr) return T{};
        Kr1Node<T>* pNode = _pHead;
        _pHead = pNode->_pNext;
        if (_pHead == nullptr) _pTail = nullptr;
        --_cNodes;
        T data = std::move(pNode->_data);
        delete pNode;
        return data;
    }

    void RemoveAll() {
        while (_pHead != nullptr) {
            Kr1Node<T>* pNode = _pHead;
            _pHead = pNode->_pNext;
            delete pNode;
        }
        _pTail = nullptr;
        _cNodes = 0;
    }

    int GetCount() const { return _cNodes; }

    // For walking the list from head to tail through _pNext; null when empty.
    const Kr1Node<T>* GetHead() const { return _pHead; }

private:
    Kr1Node<T>* _pHead = nullptr;
    Kr1Node<T>* _pTail = nullptr;
    int32_t _cNodes = 0;
};

// A list of pointers; removing nodes never deletes the objects pointed to.
template <typename T>
class Kr1PtrList : public Kr1List<T*> {};
