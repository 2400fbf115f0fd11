#include "hpdf/HPdfSecrets.h"

#include <cstring>
#include <string.h>

// libharu copies the owner and user passwords (padded), the keys derived
// from them and the RC4 state into the HPDF_Encrypt_Rec of the document's
// encryption dictionary, and frees that memory without overwriting it. This
// reaches the record through HPDF_Doc_Rec::encrypt_dict (hpdf_doc.h) and
// HPDF_EncryptDict_GetAttr (hpdf_encryptdict.h), both as in libharu 2.3.0,
// and only when the libharu loaded at run time says it is that version. With
// any other libharu the secrets stay for libharu to free.
#if defined(HPDF_VERSION_ID) && HPDF_VERSION_ID == 20300 && !defined(HPDF_SHARED)
#include <hpdf_doc.h>
#include <hpdf_encrypt.h>
#include <hpdf_encryptdict.h>
#define VELLPDF_WIPE_SECRETS 1
#endif

void HPdfWipeSecrets(HPDF_Doc hDoc)
{
#ifdef VELLPDF_WIPE_SECRETS
    static const bool s_bKnownLayout = std::strcmp(HPDF_GetVersion(), HPDF_VERSION_TEXT) == 0;
    if (!s_bKnownLayout || !hDoc || !HPDF_HasDoc(hDoc) || !hDoc->encrypt_dict)
        return;
    if (HPDF_Encrypt pEncrypt = HPDF_EncryptDict_GetAttr(hDoc->encrypt_dict))
        ::explicit_bzero(pEncrypt, sizeof *pEncrypt);
#else
    (void)hDoc;
#endif
}
