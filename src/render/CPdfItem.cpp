#include "render/CPdfItem.h"

VELL_IMPLEMENT_DYNAMIC(CPdfItem, CObject)

CPdfItem::CPdfItem(CPdfItem* pParent) : m_pParent(pParent) {}

CPdfItem::~CPdfItem()
{
    for (INT_PTR i = 0; i < m_children.GetSize(); ++i)
        delete m_children[i];
    m_children.RemoveAll();
}

void CPdfItem::Output()
{
    Draw();
    for (INT_PTR i = 0; i < m_children.GetSize(); ++i)
        m_children[i]->Output();
}

void CPdfItem::AddChild(CPdfItem* pChild)
{
    try {
        m_children.Add(pChild);
    } catch (...) {
        delete pChild;
        throw;
    }
    pChild->m_pParent = this;
}
