// Symbol visibility for the VellPDF shared library.
//
// The library is built with hidden visibility; only declarations marked
// VELLPDF_API are exported. A friend function is no member of its class: its
// friend declaration carries VELLPDF_API of its own.
#ifndef VELLPDF_EXPORT_H
#define VELLPDF_EXPORT_H

#if defined(__GNUC__) || defined(__clang__)
#define VELLPDF_API __attribute__((visibility("default")))
#else
#define VELLPDF_API
#endif

#endif
