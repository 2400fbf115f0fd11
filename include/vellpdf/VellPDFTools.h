// VellPDFTools: the file writer's work, with what the renderer has to say on
// the way, for tools such as the vellpdf command.
//
// VellPDFToolsWrite writes exactly as CVellPDFFileWriter1::Write does and
// reports its failure with the same code and message;
// VellPDFToolsWriteDocument does the same for a document built from objects. On the way it tells an
// observer which lines the renderer drops and why, and how far reading and
// drawing have come; after a failure it names the line whose item libharu
// failed on. This header stands apart from VellPDF.h: callers that only write
// PDF files do not need it.
#ifndef VELLPDF_VELLPDFTOOLS_H
#define VELLPDF_VELLPDFTOOLS_H

#include "CIDPDF.h"
#include "CString.h"
#include "CStringArray.h"
#include "Export.h"

// Callbacks of one write; each may be null. They run on the calling thread,
// inside VellPDFToolsWrite, and must not throw. Line indexes are zero-based
// positions in the array of lines.
struct VellPDFToolsObserver {
    // Handed unchanged to every callback.
    void* pContext = nullptr;
    // The renderer dropped the line; pszReason says why in a few English
    // words ("too few fields", "unknown record"). A ■Page line whose
    // bookmark title is longer than 65,535 bytes is kept without its
    // bookmark, and heard here with the reason "bookmark title longer than
    // 65535 bytes: ...". A strict write (VellPDFToolsOptions::bStrict) also
    // tells the lines it would draw other than as written ("unknown line
    // style, drawn solid").
    void (*pfnLineDropped)(void* pContext, long nLineIndex, const char* pszReason) = nullptr;
    // nRead of the nTotal lines have been read; called before every line
    // and once all are read (twice over in a strict write, which reads
    // them all before it draws).
    void (*pfnLinesRead)(void* pContext, long nRead, long nTotal) = nullptr;
    // nDrawn of the nTotal pages have been drawn, with their drawing items;
    // called with 0 before the first is drawn, once the pages are counted
    // and the output is open (also when nTotal is 0).
    void (*pfnPageDrawn)(void* pContext, long nDrawn, long nTotal) = nullptr;
    // Asked after every line read and every page drawn, the 0 before the
    // first included; a non-zero answer stops the write at once: it fails
    // ("EVP020"), nothing is written and no temporary file stays. For a
    // command that is interrupted, or that writes no document without pages.
    int (*pfnShouldStop)(void* pContext) = nullptr;
};

// What VellPDFToolsWriteEx can do beyond the file writer's arguments.
struct VellPDFToolsOptions {
    // The size of this structure as the caller was compiled with it.
    unsigned long nSize = sizeof(VellPDFToolsOptions);
    // When 0 or more, the PDF is written to this open descriptor (standard
    // output, a pipe) from its current position, and the descriptor is left
    // open; strPath then only names the output. -1 writes strPath.
    int nOutputDescriptor = -1;
    // Non-zero: content streams and what else libharu can are compressed
    // (Flate). 0 writes them as the file writer does.
    int bCompress = 0;
    // With a password: VELLPDF_TOOLS_RC4_128 encrypts as the file writer
    // does (libharu, RC4 with 128-bit keys, revision 3);
    // VELLPDF_TOOLS_AES_256 with AES-256 (revision 6), the same passwords and
    // permissions, full-quality printing where printing is allowed. An
    // AES-256 password must be UTF-8 text of at most 127 bytes, as readers
    // take it: another fails the write before the output is touched
    // ("EVP020", HPDF_ENCRYPT_INVALID_PASSWORD, szReason "AES-256 password
    // longer than 127 bytes" or "AES-256 password is not UTF-8").
    int nEncryption = 0;
    // The most bytes an image file named by a ◆BMPImage record may have, and
    // the most its decoded pixels may take (PNG and BMP: colour and alpha
    // together); a larger one fails the write ("EVP020", "image larger than
    // N bytes"). The images of one document together (JPEG files as they
    // are embedded, the decoded pixels of the others; a file drawn again
    // counts once) may take four times as much: the image that would pass
    // that fails the write before it is decoded ("EVP020", "images of the
    // document larger than N bytes in all: FILE"). 0 is the default of
    // 64 MiB (256 MiB in all); values above 1 GiB count as 1 GiB.
    unsigned long long nMaxImageBytes = 0;
    // Non-zero: the Gothic and the Mincho face are embedded as subsets of
    // TrueType fonts (Identity-encoded, with /ToUnicode), laid out exactly as
    // without embedding. Each face's font is the file named below, or when
    // that is null or empty the fixed-pitch IPA font of the face
    // (IPAGothic, IPAMincho: Debian's fonts-ipafont-gothic and
    // fonts-ipafont-mincho) as fontconfig finds it. A font that cannot be
    // used fails the write before the output is touched: "EVP010" when the
    // file cannot be opened, "EVP020" otherwise, with szReason ("font file
    // cannot be opened: ...", "font not installed: IPAGothic ...", "not a
    // TrueType font: ..."). 0 names libharu's fonts without embedding them.
    // The fonts and the fontconfig configuration are kept for the process
    // and read anew when their files change (see README, Embedded fonts).
    int bEmbedFonts = 0;
    const char* pszGothicFontFile = nullptr;
    const char* pszMinchoFontFile = nullptr;
    // The document information of the PDF beside its fixed creator and
    // producer: CP932 texts, which viewers and pdfinfo show. Each is written
    // as a UTF-16BE text string, its characters mapped as the /ToUnicode
    // maps of embedded fonts map them (CP932, with the JIS forms U+2014,
    // U+301C, U+2016 and U+2212 for 0x815C, 0x8160, 0x8161 and 0x817C), a
    // byte that is no CP932 character as U+FFFD. Null or empty leaves the
    // entry out. libharu takes a text of at most 65,535 bytes in UTF-8
    // (65,535 ASCII characters, 21,845 Japanese ones): a longer one fails
    // the write before a line is read ("EVP020", "title longer than 65535
    // bytes in UTF-8").
    const char* pszTitle = nullptr;
    const char* pszAuthor = nullptr;
    const char* pszSubject = nullptr;
    const char* pszKeywords = nullptr;
    // Non-zero: the PDF's CreationDate and ModDate are both nCreationTime,
    // in seconds since 1970-01-01T00:00:00Z, written in UTC (1730334600 as
    // "D:20241031003000Z00'00'"); a time outside the years 0 to 9999 fails
    // the write ("EVP020", "creation date outside the years 0 to 9999").
    // 0, the default: the PDF holds no date, so that two writes of the same
    // lines give the same bytes. The library reads neither the clock nor
    // the environment (the vellpdf command takes SOURCE_DATE_EPOCH).
    int bCreationDate = 0;
    long long nCreationTime = 0;
    // Non-zero: a strict write. Every line is read before any is drawn, and
    // pfnLineDropped hears each line that would be dropped and each that
    // would be drawn, but not as written, with the reason: "fields not
    // separated by single tabs", "more fields than the record has",
    // "characters after a number" ("19OOO" reads as 19), "no number in a
    // number field" ("abc", "inf" read as 0), "colour outside 0 to
    // 16777215", "shade outside 0 to 100", "unknown line style, drawn
    // solid", "unknown line width, drawn thin", "unknown circle kind,
    // nothing drawn", "unknown face, drawn in Mincho", "character set other
    // than 128", "pitch other than PRN_FIX_FONT", "quality other than
    // PRN_HIGH", "unknown direction, written vertically", "NUL byte in the
    // line, which ends its record", "document record after other records,
    // which it discards". When it heard of any line, or the document has no
    // page, the write then fails before the output is touched ("EVP020",
    // szReason "strict: 2 lines are dropped or not read as written",
    // "strict: no page"). Lines that give no such reason are written
    // exactly as without it. 0 writes what it can, dropping lines.
    int bStrict = 0;
};

enum { VELLPDF_TOOLS_RC4_128 = 0, VELLPDF_TOOLS_AES_256 = 1 };

// The outcome of one write.
struct VellPDFToolsResult {
    // 1 when the PDF file was written, 0 otherwise.
    int nWritten = 0;
    // After a failure the code and the CP932 message that
    // CVellPDFFileWriter1::Write records (CVellPDFDocument1::Write for
    // VellPDFToolsWriteDocument): "EVP010" when a file could not be opened,
    // "EVP020" for any other failure. Empty after success.
    const char* pszCode = "";
    const char* pszMessage = "";
    // libharu's error number and detail number when libharu failed (for a
    // file that cannot be opened the detail is the errno value); 0 otherwise.
    unsigned long nErrorNo = 0;
    unsigned long nDetailNo = 0;
    // The line whose item was being added or drawn when the write failed;
    // -1 when none was (the output file check, the passwords, saving).
    long nFailedLineIndex = -1;
    // When the image file of a ◆BMPImage record made the write fail, why, in
    // a few English words: "image cannot be opened: logo.png: No such file
    // or directory", "image is not a regular file", "image larger than 67108864
    // bytes", "images of the document larger than 268435456 bytes in all:
    // logo.png", "not an image (neither JPEG, PNG nor BMP)", "damaged PNG
    // image: ...", "unsupported BMP image: run-length encoded"; so also for
    // a font file, the document information, a strict write (see
    // VellPDFToolsOptions) and an AES-256 password (see nEncryption). After a
    // write that succeeded (nWritten 1: the PDF is there, complete), a
    // warning when there is one: "written, but its folder could not be
    // synced: Input/output error; the new name may not survive a crash" (the
    // file replaced its old one, or got its name, but a crash of the system
    // soon after may lose that). Empty otherwise.
    char szReason[192] = "";
};

// Renders the lines into the PDF file at strPath with the arguments of
// CVellPDFFileWriter1::Write, telling pObserver (may be null) on the way, and
// fills *pResult (may be null). Returns pResult->nWritten.
VELLPDF_API int VellPDFToolsWrite(int nColorMode, const CString& strPath, const CStringArray& lines,
                                  VELLPDF_PERMISSION nPermission, const CString& strOwnerPassword,
                                  const CString& strUserPassword, const VellPDFToolsObserver* pObserver,
                                  VellPDFToolsResult* pResult);

// VellPDFToolsWrite with options (may be null: the defaults).
VELLPDF_API int VellPDFToolsWriteEx(int nColorMode, const CString& strPath, const CStringArray& lines,
                                    VELLPDF_PERMISSION nPermission, const CString& strOwnerPassword,
                                    const CString& strUserPassword, const VellPDFToolsObserver* pObserver,
                                    const VellPDFToolsOptions* pOptions, VellPDFToolsResult* pResult);

// Lines that the caller hands over one at a time instead of as an array, so
// that it need not hold a CString for each: the vellpdf command keeps the
// bytes of its input file in one buffer and hands out the lines from there.
struct VellPDFToolsLines {
    // Handed unchanged to pfnGetLine.
    void* pContext = nullptr;
    // How many lines there are; less than 0 counts as none.
    long nCount = 0;
    // Line nIndex (0 <= nIndex < nCount): returns its CP932 bytes and sets
    // *pnLength to their number. They need stay valid only until the next
    // call. A line may be asked for more than once (the lines are read
    // twice, three times in a strict write) and must then be the same. A null pointer or a length outside
    // 0 to INT_MAX reads as an empty line, which names no record.
    const char* (*pfnGetLine)(void* pContext, long nIndex, long* pnLength) = nullptr;
};

// VellPDFToolsWriteEx with the lines handed over by pLines (null: none).
// Line indexes in the observer and the result are those of pLines.
VELLPDF_API int VellPDFToolsWriteLines(int nColorMode, const CString& strPath, const VellPDFToolsLines* pLines,
                                       VELLPDF_PERMISSION nPermission, const CString& strOwnerPassword,
                                       const CString& strUserPassword, const VellPDFToolsObserver* pObserver,
                                       const VellPDFToolsOptions* pOptions, VellPDFToolsResult* pResult);

class CVellPDFDocument1;

// Writes the pages and elements of pDocument into the PDF file at strPath as
// CVellPDFDocument1::Write does, with the passwords and permission of the
// file writer's Write, the options (may be null: then the very bytes that
// CVellPDFDocument1::Write writes), telling pObserver (may be null) on the
// way; fills *pResult (may be null). The lines that the observer and the
// result count are the document's records: each page's ■Page record, then
// one record per element of it, page after page (line 0 is the first page,
// line 1 its first element). After a failure the document records the
// report that CVellPDFDocument1::Write records ("EVP010", "EVP020"), and the
// result carries its code and message. A null pDocument fails ("EVP020",
// "no document"). The document is not changed otherwise. Returns
// pResult->nWritten.
VELLPDF_API int VellPDFToolsWriteDocument(CVellPDFDocument1* pDocument, const CString& strPath,
                                          VELLPDF_PERMISSION nPermission, const CString& strOwnerPassword,
                                          const CString& strUserPassword, const VellPDFToolsObserver* pObserver,
                                          const VellPDFToolsOptions* pOptions, VellPDFToolsResult* pResult);

// libharu's name for an error number ("HPDF_PAGE_INVALID_SIZE" for 0x1054),
// or null for a number that libharu does not define.
VELLPDF_API const char* VellPDFToolsErrorName(unsigned long nErrorNo);

// The version of the library loaded, such as "0.2.0": VELLPDF_VERSION_STRING
// of <vellpdf/VellPDFVersion.h> when it was built.
VELLPDF_API const char* VellPDFToolsVersion();

#endif
