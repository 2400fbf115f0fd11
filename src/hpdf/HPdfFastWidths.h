// HPdfFastWidths: text widths of CID-keyed Type0 fonts in constant time per
// byte.
//
// libharu 2.3.0 measures every text it shows (HPDF_Page_ShowText,
// HPDF_Page_TextOut) through the font's width function, which looks each
// character's width up by walking the font's whole width list. Install()
// gives such a font a width function that reads the same widths from a
// table of the font's own, filled from the answers of libharu's function
// (each code's width asked once, when the code is first met), and returns
// exactly the HPDF_TextWidth that libharu's function returns.
//
// One HPdfFastWidths serves the fonts of one libharu document, from one
// thread at a time. It must be destroyed before that document is freed: its
// destructor gives each font libharu's own function back.
#ifndef VELLPDF_HPDF_HPDFFASTWIDTHS_H
#define VELLPDF_HPDF_HPDFFASTWIDTHS_H

#include <hpdf.h>

#include <memory>
#include <vector>

class HPdfFastWidths {
public:
    HPdfFastWidths();
    ~HPdfFastWidths();
    HPdfFastWidths(const HPdfFastWidths&) = delete;
    HPdfFastWidths& operator=(const HPdfFastWidths&) = delete;

    // Installs the table function on the font; true when the font measures
    // through it afterwards (also when it already did). Leaves libharu's
    // function in place, and returns false, for another libharu version,
    // any font that is not a CID-keyed Type0 font, while disabled, when
    // memory runs out, and when the two functions disagree on any probe
    // text.
    bool Install(HPDF_Font hFont);

    // While an instance lives, Install() installs nothing: for comparing
    // output with and without the tables.
    class DisabledForTesting {
    public:
        DisabledForTesting();
        ~DisabledForTesting();
        DisabledForTesting(const DisabledForTesting&) = delete;
        DisabledForTesting& operator=(const DisabledForTesting&) = delete;
    };

    struct Table;

private:
    std::vector<std::unique_ptr<Table>> m_tables;
};

#endif
