/*
 * Implements the image exception, which keeps its fault and tells its base class whether that is
 * CannotOpen.
 */
#include "image/ImageFault.h"

VELL_IMPLEMENT_DYNAMIC(CImageException, CReasonException)

CImageException::CImageException(ImageFault fault, const char* pszReason, int nErrno)
    : CReasonException(pszReason, nErrno, fault == ImageFault::CannotOpen), m_fault(fault)
{
}

CImageException::~CImageException() = default;
