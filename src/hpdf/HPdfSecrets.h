// HPdfWipeSecrets: overwrites the passwords and keys that libharu keeps for
// an encrypted document, before the document is freed.
#ifndef VELLPDF_HPDF_HPDFSECRETS_H
#define VELLPDF_HPDF_HPDFSECRETS_H

#include <hpdf.h>

// Does nothing for a document without encryption, or when the libharu in
// the process is not the version whose structures this was written for.
void HPdfWipeSecrets(HPDF_Doc hDoc);

#endif
