// CPDFWriter: renders an array of print-data lines into one PDF file.
//
// Two passes over the lines: the first finds the document that is written
// (the last ■Document record that parses), reads every ■Page line and adds
// the pages of that document; then the output file is checked, and the
// second pass reads each line by its record's schema (RecordSchema.h),
// drops what names no record or what its item refuses, and draws each
// record at once, keeping none (a ■Page line is not read again: the first
// pass keeps what it read by the line). Then the file is saved. A strict write (SetStrict) reads
// every line once more before the output is checked. Every failure ends in
// a result of 0 and an error kind.
#ifndef VELLPDF_RENDER_CPDFWRITER_H
#define VELLPDF_RENDER_CPDFWRITER_H

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <vellpdf/CIDPDF.h>
#include <vellpdf/CString.h>
#include <vellpdf/CStringArray.h>

#include "render/CLineSource.h"
#include "render/DocumentInfo.h"
#include "render/RecordFault.h"

class CFontEmbedder;
class CPdfItem;
class CPdfItemDoc;
class CPdfItemPage;
struct DrawContext;
class CWriteObserver;
struct RecordSchema;

class CPDFWriter {
public:
    // Error kinds returned by GetError. The exported classes report kErrorFile
    // as "EVP010" and both others as "EVP020".
    enum {
        // Not a file error: after a write that succeeded, after a libharu
        // failure other than a file that could not be opened, and after an
        // image file that was opened but is too large or not sound.
        kErrorNotFile = 0,
        kErrorFile = 1,   // a file could not be opened
        kErrorOther = -1  // a failure that is neither libharu's nor an image's
    };

    CPDFWriter();
    virtual ~CPDFWriter();

    // Returns 1 when the PDF file was written, 0 otherwise (see GetError).
    int Write(int nColorMode, const CString& strPath, const CStringArray& lines, VELLPDF_PERMISSION nPermission,
              const CString& strOwnerPassword, const CString& strUserPassword);
    // The same from a source that may make each line when it is read.
    int Write(int nColorMode, const CString& strPath, CLineSource& lines, VELLPDF_PERMISSION nPermission,
              const CString& strOwnerPassword, const CString& strUserPassword);
    // The error kind left by the last Write.
    int GetError() const { return m_nError; }
    // libharu's error and detail number of the failure that ended the last
    // Write; 0 when it was not a libharu failure.
    uint32_t GetErrorNo() const { return m_nErrorNo; }
    uint32_t GetDetailNo() const { return m_nDetailNo; }
    // Why the last Write failed, in a few English words, when an image or
    // font file or an AES-256 password was the cause ("image larger than
    // 67108864 bytes"); empty otherwise.
    const char* GetFailureReason() const { return m_szReason; }
    // What the last Write that succeeded has to say, in a few English words
    // ("written, but its folder could not be synced: ..."); empty when
    // nothing, and after a failure.
    const char* GetWarning() const { return m_szWarning; }

    // FALSE when the output file exists and cannot be opened for exclusive
    // writing (read-only, locked, a directory).
    BOOL CanOpenOutput(const CString& strPath);

    // Writes the PDF to the open descriptor fd (from its current position;
    // not closed) instead of the path, which then only names it; -1, the
    // default, writes the path.
    void SetOutputDescriptor(int fd) { m_nOutputDescriptor = fd; }

    // Options beyond the file writer's: compressed streams, and AES-256
    // instead of RC4-128 when a password is given. An AES-256 password of
    // more than 127 bytes or one that is not UTF-8 fails the write
    // (HPDF_ENCRYPT_INVALID_PASSWORD, and the reason).
    void SetCompression(bool bCompress) { m_bCompress = bCompress; }
    void SetAes256(bool bAes256) { m_bAes256 = bAes256; }
    // The size cap of image files and of their decoded pixels, in bytes; 0,
    // the default, is 64 MiB.
    void SetMaxImageBytes(uint64_t nMaxBytes) { m_nMaxImageBytes = nMaxBytes; }

    // Embeds subsets of TrueType fonts for the Gothic and the Mincho face
    // (see CFontEmbedder): the files named, or for an empty name the IPA
    // font of the face that fontconfig finds. Without it, the default,
    // libharu's fonts are named and not embedded.
    void SetEmbedFonts(bool bEmbed, const std::string& strGothicFile = std::string(),
                       const std::string& strMinchoFile = std::string())
    {
        m_bEmbedFonts = bEmbed;
        m_strGothicFile = strGothicFile;
        m_strMinchoFile = strMinchoFile;
    }

    // Title, author, subject, keywords and creation date of the PDF; the
    // default, empty, writes none. A text longer than libharu's 65,535
    // bytes, or a date outside the years 0 to 9999, fails the write before
    // anything is read (GetFailureReason says which).
    void SetDocumentInfo(const DocumentInfo& info) { m_info = info; }

    // A strict write reads every line before it draws any: it tells the
    // observer of each line that is dropped, and of each that is kept but
    // not read as written (RecordFault::FieldLayout and after: fields not
    // separated by single tabs, fields beyond the record's, a number with
    // bytes after it, a keyword taken for a default, a colour or shade out
    // of range, a NUL byte, a ■Document record after others), then fails
    // when there was any, or when the document has no page, before the
    // output is opened ("strict: 2 lines are dropped or not read as
    // written", "strict: no page"). Otherwise it writes what a write that
    // is not strict writes.
    void SetStrict(bool bStrict) { m_bStrict = bStrict; }

    // Observer of dropped lines, or null; not owned.
    void SetObserver(CWriteObserver* pObserver) { m_pObserver = pObserver; }

private:
    // One item per record, each read anew from every line of its record.
    class ItemSet;

    // A ■Page line as the first pass read it.
    struct PageLine {
        INT_PTR nLine;
        RecordFault fault;   // RecordFault::None when the record was accepted
        bool bTitleDropped;  // accepted without its bookmark (HasDroppedTitle)
        // The page of an accepted record of the document written, with its
        // libharu page; null for any other.
        std::unique_ptr<CPdfItemPage> pPage;
    };

    // The first pass: finds the document that is written (the default one,
    // or that of the last ■Document record that parses, whose page mode doc
    // takes), reads every ■Page line into pages, in order, and gives the
    // pages of that document their libharu pages. Failures throw.
    void ReadStructure(int nColorMode, CLineSource& lines, CPdfItemDoc& doc, std::vector<PageLine>& pages);
    // The second pass, from line nFrom: reads each record, tells the observer
    // what it drops, and draws the records of the written document with
    // pContext (its pages from pages, by their lines); with a null pContext
    // it only reads. Failures throw.
    void DrawLines(CLineSource& lines, INT_PTR nFrom, DrawContext* pContext, std::vector<PageLine>& pages);
    // Reads line nLine, a record of schema, into its item in items (a ■Page
    // line the first pass read: what it read, pPageLine); the item, or null
    // with the fault when it is refused. Null without a fault for a ■Page
    // line of a document that is not written.
    static CPdfItem* ReadLine(INT_PTR nLine, const CString& strLine, const RecordSchema& schema, PageLine* pPageLine,
                              ItemSet& items, RecordFault& fault);
    // The reading of a strict write before anything is drawn (SetStrict);
    // throws when the write fails.
    void ReadStrictly(CLineSource& lines, std::vector<PageLine>& pages);
    // Checks the output, then draws the lines into the document and saves it:
    // 1 when written, 0 when the output cannot be opened. Other failures
    // throw.
    int Save(CPdfItemDoc& doc, std::vector<PageLine>& pages, CLineSource& lines, const CString& strPath,
             VELLPDF_PERMISSION nPermission, const CString& strOwnerPassword, const CString& strUserPassword);
    // Inside a catch block: keeps the error kind, libharu's numbers and the
    // reason of the exception under way.
    void NoteFailure();
    void Drop(INT_PTR nLine, RecordFault fault);
    // Gives a new document item the observer and the options.
    void Prepare(CPdfItemDoc& doc);

    int m_nError;
    uint32_t m_nErrorNo;
    uint32_t m_nDetailNo;
    CWriteObserver* m_pObserver = nullptr;
    int m_nOutputDescriptor = -1;
    bool m_bCompress = false;
    bool m_bAes256 = false;
    uint64_t m_nMaxImageBytes = 0;
    bool m_bEmbedFonts = false;
    std::string m_strGothicFile;
    std::string m_strMinchoFile;
    DocumentInfo m_info;
    bool m_bStrict = false;
    // While the strict reading is under way, and the lines it told of.
    bool m_bStrictPass = false;
    INT_PTR m_nStrictLines = 0;
    // The fonts of the write under way when they are embedded.
    std::unique_ptr<CFontEmbedder> m_pEmbedder;
    char m_szReason[192] = "";
    char m_szWarning[192] = "";
    // The line whose item is being created or added while the lines are
    // read; -1 otherwise.
    INT_PTR m_nLineAtWork = -1;
    // The line of the ■Document record of the document written; -1 for the
    // default document.
    INT_PTR m_nDocumentLine = -1;
    // The pages of the document written.
    INT_PTR m_nPages = 0;
};

#endif
