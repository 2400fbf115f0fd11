// The floor of the benchmark: the drawing of a workload made with direct
// libharu calls from numbers converted before timing starts.
//
// It makes the same libharu calls in the same order as the renderer (same
// pages, operators, fonts and encodings, document settings, and the same
// save through a temporary file renamed over the target), so both write the
// same PDF file byte for byte, but without reading lines, building items or
// checking each call. Monochrome only.
#ifndef VELLPDF_BENCH_BASELINE_H
#define VELLPDF_BENCH_BASELINE_H

#include <hpdf.h>

#include <cstdint>
#include <string>
#include <vector>

#include "Workloads.h"

namespace bench {

class Baseline {
public:
    // Converts every number of the workload to points and cuts every text
    // into its runs. A workload with images needs the logo they all name,
    // decoded.
    explicit Baseline(const Workload& workload, const Logo* pLogo = nullptr);

    // Draws and saves the document to strPath; false when libharu failed.
    // With bWidthTables, the fonts measure text through the renderer's
    // width tables (HPdfFastWidths) instead of libharu's own function.
    bool Write(const std::string& strPath, bool bWidthTables = false) const;

private:
    struct Item {
        Record::Kind nKind;
        PenStyle nStyle;
        CircleKind nCircleKind;
        Face nFace;
        bool bVertical;
        float fWidth;   // line width in points
        float f[11];    // the record's numbers, lengths in points
        uint32_t nRun;  // String: first run in m_runs
        uint32_t nRuns;
    };
    struct Run {
        bool bDouble;
        uint32_t nOffset;  // NUL-terminated bytes in m_text
        uint32_t nLength;
    };

    struct Fonts;

    void DrawLine(HPDF_Page hPage, float fPageHeight, const Item& item) const;
    void DrawBox(HPDF_Page hPage, float fPageHeight, const Item& item) const;
    void DrawCircle(HPDF_Page hPage, float fPageHeight, const Item& item) const;
    void DrawString(HPDF_Doc hDoc, HPDF_Page hPage, float fPageHeight, const Item& item, Fonts& fonts) const;

    std::vector<Item> m_items;
    std::vector<Run> m_runs;
    std::vector<char> m_text;
    const Logo* m_pLogo;
};

}  // namespace bench

#endif
