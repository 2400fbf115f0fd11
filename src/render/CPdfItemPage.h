// CPdfItemPage: the ■Page record, one page of the PDF.
//
//   ■Page <tab> paper name <tab> height <tab> width [<tab> bookmark title]
//
// Fields as RecordSchemas::kPage declares them; height and width are tenths
// of a millimetre; a size that no page can have (too large for single
// precision, like any beyond libharu's range) fails the write when the page
// is drawn. The bookmark title counts only when the line splits into
// exactly five tab-separated fields; a title longer than libharu's 65,535
// bytes (kMaxTextBytes) is dropped (HasDroppedTitle), and the page is kept without a
// bookmark. Drawing the page makes its libharu page and colour mode those of
// the drawing context, for the records that follow.
#ifndef VELLPDF_RENDER_CPDFITEMPAGE_H
#define VELLPDF_RENDER_CPDFITEMPAGE_H

#include <string_view>

#include <vellpdf/CString.h>

#include "hpdf/HPdfPage.h"
#include "render/CPdfItem.h"
#include "render/RecordSchema.h"

class CPdfItemPage : public CPdfItem {
    VELL_DECLARE_DYNAMIC(CPdfItemPage)
public:
    CPdfItemPage();
    ~CPdfItemPage() override;

    // Begins the page in the context, sets its size, then adds the outline
    // entry when there is a title.
    void Draw(DrawContext& context) override;
    int Parse(std::string_view record) override;

    static constexpr const RecordSchema* kSchema = &RecordSchemas::kPage;

    void SetPage(HPdfPage page);
    HPdfPage GetPage() const { return m_page; }

    const CString& GetPaperName() const { return m_strPaperName; }
    float GetHeight() const { return m_fHeight; }
    float GetWidth() const { return m_fWidth; }
    const CString& GetBookmarkTitle() const { return m_strBookmark; }
    // True when the record's title was too long for libharu: the page has
    // no bookmark.
    bool HasDroppedTitle() const { return m_bTitleDropped; }

    // 0 for monochrome output, anything else for colour; set by the writer.
    void SetColorMode(int nColorMode) { m_nColorMode = nColorMode; }
    int GetColorMode() const { return m_nColorMode; }

private:
    int m_nColorMode;
    HPdfPage m_page;
    CString m_strPaperName;
    float m_fHeight;
    float m_fWidth;
    CString m_strBookmark;
    bool m_bTitleDropped = false;
};

#endif
