// CPdfItemDoc: the ■Document record, the page mode of the document.
//
//   ■Document <tab> NONE | OUTLINE | THUMBS | FULLSCREEN
//
// The last ■Document record that parses starts the document that is
// written (CPDFWriter); the session (CPdfSession) owns that document and
// draws this item into it before any page.
#ifndef VELLPDF_RENDER_CPDFITEMDOC_H
#define VELLPDF_RENDER_CPDFITEMDOC_H

#include <string_view>

#include "render/CPdfItem.h"
#include "render/RecordSchema.h"

class CPdfItemDoc : public CPdfItem {
    VELL_DECLARE_DYNAMIC(CPdfItemDoc)
public:
    CPdfItemDoc() = default;
    ~CPdfItemDoc() override;

    // Sets the document's page mode.
    void Draw(DrawContext& context) override;
    int Parse(std::string_view record) override;

    // 0 to 3: NONE, OUTLINE, THUMBS, FULLSCREEN; 0 for the default document.
    int GetPageMode() const { return m_nPageMode; }

    static constexpr const RecordSchema* kSchema = &RecordSchemas::kDocument;

private:
    int m_nPageMode = 0;
};

#endif
