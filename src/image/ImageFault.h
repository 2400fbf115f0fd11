// Why an image file named by a record cannot be drawn, and the exception
// that carries it out of the drawing pass.
#ifndef VELLPDF_IMAGE_IMAGEFAULT_H
#define VELLPDF_IMAGE_IMAGEFAULT_H

#include <cstdint>

#include "platform/CReasonException.h"

enum class ImageFault {
    CannotOpen,      // open or fstat failed (a missing file, a directory, no permission)
    NotRegularFile,  // a FIFO, a device, a socket
    TooLarge,        // the file or its decoded pixels over the size cap, or the document's images over their budget
    CannotRead,      // read failed
    NotImage,        // no JPEG, PNG or BMP signature
    Damaged,         // the signature of a format, but data that does not decode
    Unsupported,     // a well-formed file of a kind this reader does not draw
};

// Thrown as a pointer, like every exception of the library. The reason is a
// short English text for diagnostics ("image larger than 67108864 bytes").
class CImageException : public CReasonException {
    VELL_DECLARE_DYNAMIC(CImageException)
public:
    // nErrno: the errno value of CannotOpen and CannotRead, 0 otherwise.
    CImageException(ImageFault fault, const char* pszReason, int nErrno = 0);
    ~CImageException() override;

    ImageFault GetFault() const { return m_fault; }

private:
    ImageFault m_fault;
};

#endif
