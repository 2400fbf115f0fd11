// CPdfSession: one write's PDF document and everything that draws into it:
// the libharu document, its fonts, its images, the font embedder, the
// drawing context and the options of the write.
//
// The writer (CPDFWriter) asks it for a libharu page per page record
// (NewPage), then for the context the records draw with (BeginDrawing),
// and has it save what was drawn (Save). Every option is read from the
// WriteOptions the session was made with, never back from libharu.
#ifndef VELLPDF_RENDER_CPDFSESSION_H
#define VELLPDF_RENDER_CPDFSESSION_H

#include <memory>

#include <vellpdf/Types.h>

#include "hpdf/HPdfDoc.h"
#include "render/CFontCache.h"
#include "render/CImageStore.h"
#include "render/DrawContext.h"
#include "render/WriteOptions.h"

class CFontEmbedder;
class COutputFile;
class CPdfItemDoc;

class CPdfSession {
public:
    // Creates the libharu document; throws a CMemoryException pointer when
    // libharu cannot. options must outlive the session.
    explicit CPdfSession(const WriteOptions& options);
    ~CPdfSession();
    CPdfSession(const CPdfSession&) = delete;
    CPdfSession& operator=(const CPdfSession&) = delete;

    // Before anything is added to the document: compressed streams when the
    // options ask for them, and the fonts read when they are embedded (one
    // that cannot be used throws, see CFontEmbedder).
    void Prepare();
    // Before the first page: a page tree of nodes of nPagesPerNode pages.
    void SetPagesConfiguration(unsigned nPagesPerNode) { m_doc.SetPagesConfiguration(nPagesPerNode); }
    // A libharu page for a page item that the caller keeps, added at once
    // so that the pages keep their order in the PDF.
    HPdfPage NewPage() { return m_doc.AddPage(); }

    // Makes the document settings (Japanese encodings and fonts, the page
    // mode of document, creator and producer, then the document information
    // of the options) and hands out the context the records draw with;
    // nPages is the number of pages, for the observer.
    DrawContext& BeginDrawing(CPdfItemDoc& document, INT_PTR nPages);

    // After the records are drawn: embeds the fonts, then saves the document
    // into the output the writer's check opened, encrypted as security and
    // the options say (HPdfDoc::Save). Failures throw.
    void Save(COutputFile& output, const WriteSecurity& security);

    // The line of the record whose drawing is under way: after a failure
    // while drawing, the line of the item that failed; -1 while saving.
    INT_PTR GetDrawingLine() const { return m_context.nLineAtWork; }

private:
    // Title, author, subject, keywords and creation date of the options
    // (each text converted by InfoTextUtf8 and written by libharu's UTF-8
    // encoder as a UTF-16BE text string); without them the PDF holds none.
    void WriteDocumentInfo();

    const WriteOptions& m_options;
    HPdfDoc m_doc;
    CImageStore m_images;
    std::unique_ptr<CFontEmbedder> m_pEmbedder;
    DrawContext m_context;
    // Destroyed first, while the fonts still live.
    CFontCache m_fonts{m_doc};
};

#endif
