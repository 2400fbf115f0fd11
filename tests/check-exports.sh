#!/usr/bin/env bash
# Fails when the shared library exports a symbol outside its interface: every
# defined dynamic symbol must belong to an exported class, the factory, or a
# standard-library template instantiated for one of them.
set -euo pipefail
lib=$1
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
echo "exports ok: $(printf '%s\n' "$symbols" | wc -l) symbols"
