// CPdfItem: base of the items that print-data records become.
//
// Each record of the schema (RecordSchema.h) has an item class. The writer
// keeps one item per record and reads each line of that record into it
// anew (Parse), then draws it (Draw) through the DrawContext it is handed,
// never through other items; nothing keeps a record once drawn.
#ifndef VELLPDF_RENDER_CPDFITEM_H
#define VELLPDF_RENDER_CPDFITEM_H

#include <string_view>

#include <vellpdf/CObject.h>
#include <vellpdf/Types.h>

#include "render/RecordFault.h"

struct DrawContext;

class CPdfItem : public CObject {
    VELL_DECLARE_DYNAMIC(CPdfItem)
public:
    CPdfItem() = default;
    CPdfItem(const CPdfItem&) = delete;
    CPdfItem& operator=(const CPdfItem&) = delete;
    ~CPdfItem() override;

    // Draws this item on what the context holds.
    virtual void Draw(DrawContext& context) = 0;
    // Reads the record text of a line (RecordText: up to its first NUL) by
    // the item's schema row (ReadRecord); 1 when accepted, 0 when refused
    // (then Fault() says why, and the item keeps what it held).
    virtual int Parse(std::string_view record) = 0;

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
    INT_PTR m_nLineIndex = -1;
    RecordFault m_fault = RecordFault::None;
};

#endif
