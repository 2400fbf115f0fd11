// CStringArray: an ordered, growable array of CString.
#ifndef VELLPDF_CSTRINGARRAY_H
#define VELLPDF_CSTRINGARRAY_H

#include <vector>

#include "CString.h"
#include "Export.h"
#include "Types.h"

class VELLPDF_API CStringArray {
public:
    CStringArray() = default;

    INT_PTR GetSize() const { return static_cast<INT_PTR>(m_items.size()); }
    INT_PTR GetCount() const { return GetSize(); }
    BOOL IsEmpty() const { return m_items.empty() ? TRUE : FALSE; }
    INT_PTR GetUpperBound() const { return GetSize() - 1; }

    // Element access; an index outside 0..GetSize()-1 throws CInvalidArgException*.
    const CString& GetAt(INT_PTR nIndex) const;
    CString& ElementAt(INT_PTR nIndex);
    void SetAt(INT_PTR nIndex, const CString& newElement);
    const CString& operator[](INT_PTR nIndex) const { return GetAt(nIndex); }
    CString& operator[](INT_PTR nIndex) { return ElementAt(nIndex); }

    // Appends and returns the index of the new element.
    INT_PTR Add(const CString& newElement);
    INT_PTR Add(CString&& newElement);
    void RemoveAll() { m_items.clear(); }
    // Grows with empty strings or cuts to nNewSize elements; a negative size throws.
    // A positive nGrowBy makes room for that many more elements at once, so
    // that adding them allocates no more.
    void SetSize(INT_PTR nNewSize, INT_PTR nGrowBy = -1);

private:
    void CheckIndex(INT_PTR nIndex) const;

    std::vector<CString> m_items;
};

#endif
