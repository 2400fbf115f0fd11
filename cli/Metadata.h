// The document information that the command hands to the library: title,
// author, subject and keywords in CP932, and the creation date.
#ifndef VELLPDF_CLI_METADATA_H
#define VELLPDF_CLI_METADATA_H

#include <string>

#include "Options.h"

namespace vellcli {

// Makes the document information of options ready for the library: with
// --encoding utf-8 each text is converted to CP932, as the input is; each
// must then be CP932 text of at most 65,535 bytes in UTF-8, which the
// library takes (a longer one would fail the write). Without
// --creation-date the date
// comes from SOURCE_DATE_EPOCH when it is set and not empty. False with
// strError for a usage error ("--title: character 'é' (U+00E9) has no CP932
// form", "SOURCE_DATE_EPOCH is not a number of seconds ...").
bool PrepareDocumentInfo(CliOptions& options, std::string& strError);

}  // namespace vellcli

#endif
