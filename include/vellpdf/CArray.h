// CArray<TYPE, ARG_TYPE>: an ordered, growable array of values.
//
// Storage grows geometrically, so appending n elements costs O(n) element
// moves in all. Elements are destroyed in index order, first to last. An
// index outside the array throws a CInvalidArgException pointer. The array
// cannot be copied.
#ifndef VELLPDF_CARRAY_H
#define VELLPDF_CARRAY_H

#include <cstddef>
#include <new>
#include <utility>

#include "CException.h"
#include "Types.h"

template <class TYPE, class ARG_TYPE = const TYPE&>
class CArray {
public:
    CArray() = default;
    CArray(const CArray&) = delete;
    CArray& operator=(const CArray&) = delete;
    ~CArray() { RemoveAll(); }

    INT_PTR GetSize() const { return m_nSize; }
    INT_PTR GetCount() const { return m_nSize; }
    BOOL IsEmpty() const { return m_nSize == 0 ? TRUE : FALSE; }
    INT_PTR GetUpperBound() const { return m_nSize - 1; }

    const TYPE& GetAt(INT_PTR nIndex) const { return m_pData[Checked(nIndex)]; }
    TYPE& ElementAt(INT_PTR nIndex) { return m_pData[Checked(nIndex)]; }
    void SetAt(INT_PTR nIndex, ARG_TYPE newElement) { m_pData[Checked(nIndex)] = newElement; }
    const TYPE& operator[](INT_PTR nIndex) const { return GetAt(nIndex); }
    TYPE& operator[](INT_PTR nIndex) { return ElementAt(nIndex); }
    const TYPE* GetData() const { return m_pData; }
    TYPE* GetData() { return m_pData; }

    // Stores newElement at nIndex, growing the array with default values
    // when nIndex is at or beyond the end.
    void SetAtGrow(INT_PTR nIndex, ARG_TYPE newElement)
    {
        if (nIndex < 0)
            throw new CInvalidArgException();
        if (nIndex >= m_nSize) {
            if (nIndex == m_nSize) {
                Append(newElement);
                return;
            }
            SetSize(nIndex + 1);
        }
        m_pData[nIndex] = newElement;
    }

    // Appends newElement and returns its index.
    INT_PTR Add(ARG_TYPE newElement)
    {
        INT_PTR nIndex = m_nSize;
        Append(newElement);
        return nIndex;
    }

    // Grows with default-constructed elements or cuts to nNewSize elements.
    void SetSize(INT_PTR nNewSize, INT_PTR nGrowBy = -1)
    {
        (void)nGrowBy;
        if (nNewSize < 0)
            throw new CInvalidArgException();
        if (nNewSize > m_nMaxSize)
            Reallocate(NextCapacity(nNewSize));
        while (m_nSize < nNewSize) {
            new (&m_pData[m_nSize]) TYPE();
            ++m_nSize;
        }
        DestroyFrom(nNewSize);
    }

    // Destroys every element, index 0 first, and frees the storage.
    void RemoveAll()
    {
        DestroyFrom(0);
        ::operator delete(m_pData);
        m_pData = nullptr;
        m_nMaxSize = 0;
    }

private:
    INT_PTR Checked(INT_PTR nIndex) const
    {
        if (nIndex < 0 || nIndex >= m_nSize)
            throw new CInvalidArgException();
        return nIndex;
    }

    INT_PTR NextCapacity(INT_PTR nMin) const
    {
        INT_PTR nCap = m_nMaxSize < 4 ? 4 : m_nMaxSize * 2;
        return nCap < nMin ? nMin : nCap;
    }

    // Constructs a new last element from newElement. The element is built in
    // its final storage before the old elements move, so newElement may refer
    // into this array.
    void Append(ARG_TYPE newElement)
    {
        if (m_nSize < m_nMaxSize) {
            Construct(m_pData + m_nSize, newElement);
            ++m_nSize;
            return;
        }
        INT_PTR nCap = NextCapacity(m_nSize + 1);
        TYPE* pNew = Allocate(nCap);
        try {
            Construct(pNew + m_nSize, newElement);
        } catch (...) {
            ::operator delete(pNew);
            throw;
        }
        Relocate(pNew, nCap, 1);
        ++m_nSize;
    }

    static void Construct(TYPE* pSlot, ARG_TYPE newElement)
    {
        new (pSlot) TYPE();
        try {
            *pSlot = newElement;
        } catch (...) {
            pSlot->~TYPE();
            throw;
        }
    }

    static TYPE* Allocate(INT_PTR nCap)
    {
        if (static_cast<std::size_t>(nCap) > static_cast<std::size_t>(-1) / sizeof(TYPE))
            throw std::bad_alloc();
        return static_cast<TYPE*>(::operator new(static_cast<std::size_t>(nCap) * sizeof(TYPE)));
    }

    void Reallocate(INT_PTR nCap) { Relocate(Allocate(nCap), nCap, 0); }

    // Moves the elements into pNew (capacity nCap) and frees the old storage.
    // nReserved elements past the end of pNew are already constructed and are
    // destroyed again if a move throws.
    void Relocate(TYPE* pNew, INT_PTR nCap, INT_PTR nReserved)
    {
        INT_PTR i = 0;
        try {
            for (; i < m_nSize; ++i)
                new (pNew + i) TYPE(std::move_if_noexcept(m_pData[i]));
        } catch (...) {
            for (INT_PTR j = 0; j < i; ++j)
                pNew[j].~TYPE();
            for (INT_PTR j = 0; j < nReserved; ++j)
                pNew[m_nSize + j].~TYPE();
            ::operator delete(pNew);
            throw;
        }
        for (INT_PTR j = 0; j < m_nSize; ++j)
            m_pData[j].~TYPE();
        ::operator delete(m_pData);
        m_pData = pNew;
        m_nMaxSize = nCap;
    }

    // Destroys the elements from nFirst to the end, in index order.
    void DestroyFrom(INT_PTR nFirst)
    {
        for (INT_PTR i = nFirst; i < m_nSize; ++i)
            m_pData[i].~TYPE();
        if (nFirst < m_nSize)
            m_nSize = nFirst;
    }

    TYPE* m_pData = nullptr;
    INT_PTR m_nSize = 0;
    INT_PTR m_nMaxSize = 0;
};

#endif
