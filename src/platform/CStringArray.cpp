/*
 * Holds strings behind signed indexes. GetAt, ElementAt and SetAt go through CheckIndex, so a
 * negative index or one at or past the size throws before an element is touched.
 */
#include <vellpdf/CStringArray.h>

#include <utility>

#include <vellpdf/CException.h>

void CStringArray::CheckIndex(INT_PTR nIndex) const
{
    if (nIndex < 0 || nIndex >= GetSize())
        throw new CInvalidArgException();
}

const CString& CStringArray::GetAt(INT_PTR nIndex) const
{
    CheckIndex(nIndex);
    return m_items[static_cast<std::size_t>(nIndex)];
}

CString& CStringArray::ElementAt(INT_PTR nIndex)
{
    CheckIndex(nIndex);
    return m_items[static_cast<std::size_t>(nIndex)];
}

void CStringArray::SetAt(INT_PTR nIndex, const CString& newElement)
{
    ElementAt(nIndex) = newElement;
}

INT_PTR CStringArray::Add(const CString& newElement)
{
    m_items.push_back(newElement);
    return GetSize() - 1;
}

INT_PTR CStringArray::Add(CString&& newElement)
{
    m_items.push_back(std::move(newElement));
    return GetSize() - 1;
}

void CStringArray::SetSize(INT_PTR nNewSize, INT_PTR nGrowBy)
{
    if (nNewSize < 0)
        throw new CInvalidArgException();
    // Reserves room beyond the new size: SetSize(10, 5) makes space for 15 and then holds 10. A
    // smaller size drops elements from the end.
    if (nGrowBy > 0)
        m_items.reserve(static_cast<std::size_t>(nNewSize) + static_cast<std::size_t>(nGrowBy));
    m_items.resize(static_cast<std::size_t>(nNewSize));
}
