// CPdfItemDoc: the ■Document record and the document it writes.
//
//   ■Document <tab> NONE | OUTLINE | THUMBS | FULLSCREEN
//
// Owns the libharu document. The writer asks it for a libharu page per page
// record (NewPage), then for the context its records draw with
// (BeginDrawing), and saves what was drawn (Save).
#ifndef VELLPDF_RENDER_CPDFITEMDOC_H
#define VELLPDF_RENDER_CPDFITEMDOC_H

#include <vellpdf/CIDPDF.h>
#include <vellpdf/CString.h>

#include <cstdint>
#include <string_view>

#include "hpdf/HPdfDoc.h"
#include "render/CFontCache.h"
#include "render/CImageStore.h"
#include "render/CPdfItem.h"
#include "render/DocumentInfo.h"
#include "render/DrawContext.h"
#include "render/RecordSchema.h"

class CFontEmbedder;
class COutputFile;
class CPdfItemPage;
class CWriteObserver;

class CPdfItemDoc : public CPdfItem {
    VELL_DECLARE_DYNAMIC(CPdfItemDoc)
public:
    // Creates the libharu document; throws a CMemoryException pointer when
    // libharu cannot.
    CPdfItemDoc();
    // Frees the libharu document, then the pages.
    ~CPdfItemDoc() override;

    // Japanese encodings and fonts, page mode, creator and producer, then
    // the document information set (SetDocumentInfo).
    void Draw(DrawContext& context) override;
    // A libharu page for a page item that the caller keeps, added at once
    // so that the pages keep their order in the PDF.
    HPdfPage NewPage() { return m_doc.AddPage(); }

    // Makes the document settings and hands out the context the records
    // draw with; nPages is the number of pages, for the observer.
    DrawContext& BeginDrawing(INT_PTR nPages);
    int Parse(std::string_view record) override;
    // The page mode of a ■Document record, as Parse reads it, without making
    // a document; nPageMode is left alone when the record is refused.
    static RecordFault ReadPageMode(std::string_view record, int& nPageMode);
    // The page mode that ReadPageMode read, for the document written.
    void SetPageMode(int nPageMode) { m_nPageMode = nPageMode; }

    static constexpr const RecordSchema* kSchema = &RecordSchemas::kDocument;

    // After the records are drawn: applies passwords, encryption and
    // permission when a password is given, and saves the document into the
    // output the writer's check opened. Failures throw.
    void Save(COutputFile& output, VELLPDF_PERMISSION nPermission, const CString& strOwnerPassword,
              const CString& strUserPassword);

    // How a password encrypts the PDF: libharu's RC4 with 128-bit keys
    // (revision 3; what the file writer does), or AES-256 (revision 6)
    // through libqpdf.
    enum class Encryption { Rc4_128, Aes256 };
    void SetEncryption(Encryption encryption) { m_encryption = encryption; }
    // Compresses the streams of pages and fonts made from now on.
    void SetCompression() { m_doc.SetCompressionMode(HPDF_COMP_ALL); }
    // Before the first page: a page tree of nodes of nPagesPerNode pages.
    void SetPagesConfiguration(unsigned nPagesPerNode) { m_doc.SetPagesConfiguration(nPagesPerNode); }

    // The document's fonts, each asked of libharu once.
    CFontCache& GetFonts() { return m_fonts; }
    int GetPageMode() const { return m_nPageMode; }
    // The size cap of image files and their decoded pixels; 0 is the default.
    void SetMaxImageBytes(uint64_t nMaxBytes) { m_images.SetMaxBytes(nMaxBytes); }

    // Embeds the fonts of the text drawn from now on, or null (libharu's
    // fonts named, not embedded); not owned.
    void SetFontEmbedder(CFontEmbedder* pEmbedder) { m_pEmbedder = pEmbedder; }

    // Title, author, subject, keywords and creation date that Draw writes
    // (each text converted by InfoTextUtf8 and written by libharu's UTF-8
    // encoder as a UTF-16BE text string); without them the PDF holds none.
    // info.Fault() must be null.
    void SetDocumentInfo(const DocumentInfo& info) { m_info = info; }

    // Observer that hears each page drawn, or null; not owned.
    void SetObserver(CWriteObserver* pObserver) { m_pObserver = pObserver; }
    // The line of the record whose drawing is under way: after a failure
    // while drawing, the line of the item that failed; -1 while saving.
    INT_PTR GetDrawingLine() const { return m_context.nLineAtWork; }

private:
    void SaveAes256(COutputFile& output, VELLPDF_PERMISSION nPermission, const CString& strOwnerPassword,
                    const CString& strUserPassword);

    HPdfDoc m_doc;
    Encryption m_encryption = Encryption::Rc4_128;
    CImageStore m_images{m_doc};
    int m_nPageMode;
    CWriteObserver* m_pObserver = nullptr;
    CFontEmbedder* m_pEmbedder = nullptr;
    DocumentInfo m_info;
    DrawContext m_context;
    // Destroyed first, while the fonts still live.
    CFontCache m_fonts{m_doc};
};

#endif
