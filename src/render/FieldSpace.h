// White space inside print-data fields: the blank and the control bytes
// 0x09 to 0x0D (tab, line feed, vertical tab, form feed, carriage return),
// whatever the process locale. Scanning, number reading and the blank-field
// test all use this one rule.
#ifndef VELLPDF_RENDER_FIELDSPACE_H
#define VELLPDF_RENDER_FIELDSPACE_H

inline bool IsFieldSpace(char c)
{
    const unsigned char b = static_cast<unsigned char>(c);
    // Most bytes are above the blank: one comparison settles them.
    return b <= ' ' && (b == ' ' || (b >= 0x09 && b <= 0x0D));
}

#endif
