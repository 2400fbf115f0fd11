// CPDFWriter: renders an array of print-data lines into one PDF file.
//
// Two passes over the lines: the first finds the document that is written
// (the last ■Document record that parses), reads every ■Page line and adds
// the pages of that document; then the output file is checked, and the
// second pass reads each line by its record's schema (RecordSchema.h),
// drops what names no record or what its item refuses, and draws each
// record at once, keeping none (a ■Page line is not read again: the first
// pass keeps what it read by the line). Then the session (CPdfSession)
// saves the file. A strict write (WriteOptions::bStrict) reads every line
// once more before the output is checked. Every failure ends in a result of
// 0 and an error kind.
#ifndef VELLPDF_RENDER_CPDFWRITER_H
#define VELLPDF_RENDER_CPDFWRITER_H

#include <cstdint>
#include <memory>
#include <vector>

#include <vellpdf/CString.h>
#include <vellpdf/CStringArray.h>

#include "render/CLineSource.h"
#include "render/RecordFault.h"
#include "render/WriteOptions.h"

class CPdfItem;
class CPdfItemDoc;
class CPdfItemPage;
class CPdfSession;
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

    // Writes the lines into the PDF file at strPath (or into the options'
    // descriptor), encrypted as security says when it has a password.
    // Returns 1 when the PDF file was written, 0 otherwise (see GetError).
    int Write(const CStringArray& lines, const CString& strPath, const WriteSecurity& security,
              const WriteOptions& options);
    // The same from a source that may make each line when it is read.
    int Write(CLineSource& lines, const CString& strPath, const WriteSecurity& security, const WriteOptions& options);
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
    // or that of the last ■Document record that parses, which document
    // reads), reads every ■Page line into pages, in order, and gives the
    // pages of that document their libharu pages. Failures throw.
    void ReadStructure(CLineSource& lines, CPdfSession& session, CPdfItemDoc& document, std::vector<PageLine>& pages);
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
    // The reading of a strict write before anything is drawn (bStrict);
    // throws when the write fails.
    void ReadStrictly(CLineSource& lines, std::vector<PageLine>& pages);
    // Checks the output, then draws the lines into the document and saves it:
    // 1 when written, 0 when the output cannot be opened. Other failures
    // throw.
    int Save(CPdfSession& session, CPdfItemDoc& document, std::vector<PageLine>& pages, CLineSource& lines,
             const CString& strPath, const WriteSecurity& security);
    // Inside a catch block: keeps the error kind, libharu's numbers and the
    // reason of the exception under way.
    void NoteFailure();
    void Drop(INT_PTR nLine, RecordFault fault);

    int m_nError;
    uint32_t m_nErrorNo;
    uint32_t m_nDetailNo;
    // The options of the write under way.
    const WriteOptions* m_pOptions = nullptr;
    CWriteObserver* m_pObserver = nullptr;
    // While the strict reading is under way, and the lines it told of.
    bool m_bStrictPass = false;
    INT_PTR m_nStrictLines = 0;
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
