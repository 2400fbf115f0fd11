#!/usr/bin/env bash
# Fails when the shared library exports a symbol outside its interface: every
# defined dynamic symbol must belong to an exported class, the factory, or a
# standard-library template instantiated for one of them. Given the static
# library of the same objects too, also fails when a function or object of
# the interface that the library defines out of line is not exported (a
# declaration that lacks VELLPDF_API, such as a friend operator).
set -euo pipefail
lib=$1
internal=${2:-}
allowed='CString|CStringArray|CObject|CRuntimeClass|CException|CMemoryException|CInvalidArgException|CVellBaseClass|CVellPDF[A-Za-z]*1|VellPDFCreateInstance|VellPDFTools[A-Za-z]*|VellErrorInfo|GetLineWidthKeyword|GetPaperName|GetPaperSize'
symbols=$(nm -D --defined-only -C "$lib" | awk '{ $1=""; $2=""; sub(/^  /, ""); print }' | grep -v -E '^(_init|_fini|_edata|_end|__bss_start)$' || true)
[ -n "$symbols" ] || { echo "no exported symbols found in $lib"; exit 1; }
bad=$(printf '%s\n' "$symbols" | grep -v -E "$allowed" || true)
if [ -n "$bad" ]; then
  echo "symbols exported beyond the interface:"
  printf '%s\n' "$bad"
  exit 1
fi
# (grep -q on a here-string: in a pipe it may stop reading early and fail the pipe)
grep -q 'VellPDFCreateInstance' <<< "$symbols" || { echo "VellPDFCreateInstance is not exported"; exit 1; }
if [ -n "$internal" ]; then
  # Strong definitions only (T, D, R, B): inline functions and template
  # instances are weak and compiled by every caller itself.
  interface='^(CString|CStringArray|CObject|CRuntimeClass|CException|CMemoryException|CInvalidArgException|CVellBaseClass|CVellPDF[A-Za-z]*1)::|^(VellPDFCreateInstance|VellPDFTools[A-Za-z]*|GetLineWidthKeyword|GetPaperName|GetPaperSize)\(|^operator[^(]*\((CString const&|char const\*, CString const&)'
  defined=$(nm -C --defined-only "$internal" | sed -n 's/^[0-9a-f]* [TDRB] //p' | grep -E "$interface" | sort -u || true)
  [ -n "$defined" ] || { echo "no interface definitions found in $internal"; exit 1; }
  missing=$(comm -23 <(printf '%s\n' "$defined") <(printf '%s\n' "$symbols" | sort -u))
  if [ -n "$missing" ]; then
    echo "defined by the library but not exported:"
    printf '%s\n' "$missing"
    exit 1
  fi
fi
echo "exports ok: $(printf '%s\n' "$symbols" | wc -l) symbols"
