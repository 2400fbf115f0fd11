#include "render/CPdfItem.h"

#include "render/DrawContext.h"

VELL_IMPLEMENT_DYNAMIC(CPdfItem, CObject)

CPdfItem::CPdfItem(CPdfItem* pParent) : m_pParent(pParent) {}

CPdfItem::~CPdfItem()
{
    if (!m_pChildren)
        return;
    // Through the data, not the checked index: a destructor never throws.
    CPdfItem** pChildren = m_pChildren->GetData();
    for (INT_PTR i = 0; i < m_pChildren->GetSize(); ++i)
        delete pChildren[i];
    delete m_pChildren;
}

CPdfItem* CPdfItem::GetChild(INT_PTR nIndex) const
{
    if (!m_pChildren)
        throw new CInvalidArgException();
    return m_pChildren->GetAt(nIndex);
}

void CPdfItem::Output(DrawContext& context)
{
    const bool bPageWasOpen = context.IsPageOpen();
    context.nLineAtWork = m_nLineIndex;
    Draw(context);
    if (m_pChildren) {
        for (INT_PTR i = 0; i < m_pChildren->GetSize(); ++i)
            (*m_pChildren)[i]->Output(context);
    }
    if (!bPageWasOpen && context.IsPageOpen())
        context.EndPage();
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
