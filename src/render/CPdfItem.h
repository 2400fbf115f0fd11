// CPdfItem: base of the items that print-data records become.
//
// Items form a tree: the document item owns its pages, a page owns its
// drawing items. Output() draws an item, then its children in order; every
// item draws through the DrawContext it is handed, never through its parent.
#ifndef VELLPDF_RENDER_CPDFITEM_H
#define VELLPDF_RENDER_CPDFITEM_H

#include <vellpdf/CArray.h>
#include <vellpdf/CObject.h>
#include <vellpdf/CString.h>

#include "render/RecordFault.h"

struct DrawContext;

class CPdfItem : public CObject {
    VELL_DECLARE_DYNAMIC(CPdfItem)
public:
    explicit CPdfItem(CPdfItem* pParent = nullptr);
    CPdfItem(const CPdfItem&) = delete;
    CPdfItem& operator=(const CPdfItem&) = delete;
    // Deletes the children, index 0 first.
    ~CPdfItem() override;

    // The virtual operations keep the order in which the writer's item
    // classes have always declared them (Draw, Output, AddChild, Parse,
    // after CObject's): code built against that layout finds each in its
    // slot. The context arguments change no slot.
    //
    // Draws this item alone on what the context holds.
    virtual void Draw(DrawContext& context) = 0;
    // Draws this item, then each child's Output, index 0 first, keeping the
    // context's line at work. An item whose Draw began a page ends it once
    // its children are drawn.
    virtual void Output(DrawContext& context);
    // Hangs pChild under this item, which owns it from then on, also when
    // AddChild fails with an exception.
    virtual void AddChild(CPdfItem* pChild);
    // Reads the record; 1 when accepted, 0 when refused (then Fault() says why).
    virtual int Parse(const CString& strLine) = 0;

    CPdfItem* GetParent() const { return m_pParent; }
    INT_PTR GetChildCount() const { return m_pChildren ? m_pChildren->GetSize() : 0; }
    // The child at nIndex; throws a CInvalidArgException pointer for an index
    // outside 0..GetChildCount()-1.
    CPdfItem* GetChild(INT_PTR nIndex) const;

    // Index of the print-data line the item was read from; -1 when unknown.
    INT_PTR GetLineIndex() const { return m_nLineIndex; }
    void SetLineIndex(INT_PTR nIndex) { m_nLineIndex = nIndex; }

    RecordFault Fault() const { return m_fault; }

protected:
    // Records why Parse refuses the line and returns 0 for Parse to return.
    int Refuse(RecordFault fault)
    {
        m_fault = fault;
        return 0;
    }

private:
    typedef CArray<CPdfItem*, CPdfItem*> CChildArray;

    CPdfItem* m_pParent;
    // Made by the first AddChild: most items (every drawing record) have no
    // children, and a tree holds one item per record.
    CChildArray* m_pChildren = nullptr;
    INT_PTR m_nLineIndex = -1;
    RecordFault m_fault = RecordFault::None;
};

#endif
