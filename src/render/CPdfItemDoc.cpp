/*
 * Turns the page mode keyword into a table index in Parse, and Draw hands libharu the mode at that
 * index.
 */
#include "render/CPdfItemDoc.h"

#include "hpdf/HPdfDoc.h"
#include "render/CFieldScanner.h"
#include "render/DrawContext.h"

VELL_IMPLEMENT_DYNAMIC(CPdfItemDoc, CPdfItem)

namespace {

// The two tables share one index, so their entries must keep the same order: FULLSCREEN is 3 in
// both.
const char* const kPageModes[] = {"NONE", "OUTLINE", "THUMBS", "FULLSCREEN"};
const HPDF_PageMode kHpdfPageModes[] = {HPDF_PAGE_MODE_USE_NONE, HPDF_PAGE_MODE_USE_OUTLINE, HPDF_PAGE_MODE_USE_THUMBS,
                                        HPDF_PAGE_MODE_FULL_SCREEN};

}  // namespace

CPdfItemDoc::~CPdfItemDoc() = default;

int CPdfItemDoc::Parse(std::string_view record)
{
    using namespace RecordSchemas::DocumentField;
    std::string_view fields[kCount];
    RecordFault fault = ReadRecord(record, *kSchema, fields);
    if (fault != RecordFault::None)
        return Refuse(fault);
    for (int i = 0; i < 4; ++i) {
        if (fields[kPageMode] == kPageModes[i]) {
            m_nPageMode = i;
            return 1;
        }
    }
    return Refuse(RecordFault::BadKeyword);
}

void CPdfItemDoc::Draw(DrawContext& context)
{
    // The index needs no check: it starts at 0 and Parse stores only 0 to 3.
    context.pDoc->SetPageMode(kHpdfPageModes[m_nPageMode]);
}
