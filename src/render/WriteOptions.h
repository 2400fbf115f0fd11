// WriteOptions: everything a write of print data is told beside its lines
// and its output, filled once by the caller (the exported classes, the
// tools interface) and read by the session (CPdfSession) as it is; nothing
// reads an option back from libharu's objects. WriteSecurity: the passwords
// and the permission of an encrypted PDF.
#ifndef VELLPDF_RENDER_WRITEOPTIONS_H
#define VELLPDF_RENDER_WRITEOPTIONS_H

#include <cstdint>
#include <string>

#include <vellpdf/CString.h>

#include "render/DocumentInfo.h"

class CWriteObserver;

// What an encrypted PDF allows: a set of libharu's permission flags (print
// 4, edit-all 8, copy 16, edit 32; any other bit is kept as it is), or
// kPermissionDefault, libharu's default, which allows everything. The
// exported permission values are these numbers.
using PdfPermission = int;
constexpr PdfPermission kPermissionDefault = -1;

struct WriteSecurity {
    // Without a password the PDF is not encrypted, and the permission does
    // not count.
    CString strOwnerPassword;
    CString strUserPassword;
    PdfPermission nPermission = kPermissionDefault;

    bool HasPassword() const { return !strOwnerPassword.IsEmpty() || !strUserPassword.IsEmpty(); }
};

struct WriteOptions {
    // 0 for monochrome output, anything else for colour.
    int nColorMode = 0;
    // Compressed streams (Flate) of pages and fonts.
    bool bCompress = false;
    // A password encrypts with AES-256 (through libqpdf) instead of
    // RC4-128. An AES-256 password of more than 127 bytes or one that is not
    // UTF-8 fails the write (HPDF_ENCRYPT_INVALID_PASSWORD, and the reason).
    bool bAes256 = false;
    // The size cap of image files and of their decoded pixels, in bytes; 0
    // is 64 MiB.
    uint64_t nMaxImageBytes = 0;
    // Embeds subsets of TrueType fonts for the Gothic and the Mincho face
    // (see CFontEmbedder): the files named, or for an empty name the IPA
    // font of the face that fontconfig finds. Without it libharu's fonts are
    // named and not embedded.
    bool bEmbedFonts = false;
    std::string strGothicFile;
    std::string strMinchoFile;
    // Title, author, subject, keywords and creation date of the PDF; empty
    // writes none. A text longer than libharu's 65,535 bytes, or a date
    // outside the years 0 to 9999, fails the write before anything is read.
    DocumentInfo info;
    // A strict write reads every line before it draws any: it tells the
    // observer of each line that is dropped, and of each that is kept but
    // not read as written (RecordFault::FieldLayout and after), then fails
    // when there was any, or when the document has no page, before the
    // output is opened ("strict: 2 lines are dropped or not read as
    // written", "strict: no page"). Otherwise it writes what a write that is
    // not strict writes.
    bool bStrict = false;
    // The PDF goes to this open descriptor (from its current position; not
    // closed) instead of the path, which then only names it; -1 writes the
    // path.
    int nOutputDescriptor = -1;
    // Hears dropped lines, lines read, pages drawn and the failure, or null;
    // not owned.
    CWriteObserver* pObserver = nullptr;
};

#endif
