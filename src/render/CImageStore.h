// CImageStore: the images of one document, one image object per file.
//
// Each request opens the named file once, and the descriptor decides which
// file it is: a file already loaded into the document (the same device,
// inode, size and modification time) gives its image object again without
// being read; any other file is read within the size cap, checked or decoded
// in memory and handed to libharu from there. libharu never opens a file by
// name, so nothing can be swapped in between a check and a read.
//
// libharu keeps what it is handed until the document is saved: the bytes of
// a JPEG file, the decoded pixels and alpha of the others. Together they may
// take kDocumentImageCaps times the cap; an image that would need more fails
// before it is decoded. An image object given again costs nothing.
#ifndef VELLPDF_RENDER_CIMAGESTORE_H
#define VELLPDF_RENDER_CIMAGESTORE_H

#include <sys/types.h>

#include <cstdint>
#include <map>

#include <vellpdf/CString.h>

#include "hpdf/HPdfDoc.h"
#include "hpdf/HPdfImage.h"

struct DecodedImage;
struct ImageBytes;

class CImageStore {
public:
    // nMaxBytes is the cap of a file and of its decoded pixels, in bytes; 0
    // is the default (64 MiB). The budget of the document's images follows
    // it.
    CImageStore(HPdfDoc& doc, uint64_t nMaxBytes);
    CImageStore(const CImageStore&) = delete;
    CImageStore& operator=(const CImageStore&) = delete;

    // The image object of the file (a relative name against the current
    // directory), loaded on the first request for that file. Failures throw:
    // a CImageException pointer for a file that cannot be opened, read or
    // drawn (TooLarge as well for one over the budget: "images of the
    // document larger than 268435456 bytes in all: logo.png"), an
    // HPdfException pointer when libharu fails.
    HPdfImage Get(const CString& strFileName);

private:
    struct Key {
        dev_t nDevice;
        ino_t nInode;
        off_t nSize;
        time_t nSeconds;
        long nNanoseconds;
        bool operator<(const Key& other) const;
    };

    HPdfImage Load(const ImageBytes& bytes, const DecodedImage& decoded);

    HPdfDoc& m_doc;
    uint64_t m_nMaxBytes;
    uint64_t m_nBudget;
    // What the images loaded so far hold; at most m_nBudget.
    uint64_t m_nHeld = 0;
    std::map<Key, HPdfImage> m_images;
};

#endif
