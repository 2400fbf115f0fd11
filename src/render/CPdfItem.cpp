#include "render/CPdfItem.h"

VELL_IMPLEMENT_DYNAMIC(CPdfItem, CObject)

CPdfItem::CPdfItem(CPdfItem* pParent) : m_pParent(pParent) {}

CPdfItem::~CPdfItem()
{
    if (!m_pChildren)
        return;
    for (INT_PTR i = 0; i < m_pChildren->GetSize(); ++i)
        delete (*m_pChildren)[i];
    delete m_pChildren;
}

CPdfItem* CPdfItem::GetChild(INT_PTR nIndex) const
{
    if (!m_pChildren)
        throw new CInvalidArgException();
    return m_pChildren->GetAt(nIndex);
}

void CPdfItem::Output()
{
    Draw();
    if (!m_pChildren)
        return;
    for (INT_PTR i = 0; i < m_pChildren->GetSize(); ++i)
        (*m_pChildren)[i]->Output();
}

void CPdfItem::AddChild(CPdfItem* pChild)
{
    try {
        if (!m_pChildren)
            m_pChildren = new CChildArray();
        m_pChildren->Add(pChild);
    } catch (...) {
        delete pChild;
        throw;
    }
    pChild->m_pParent = this;
}
