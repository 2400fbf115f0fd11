// Deterministic workloads for the benchmark: documents described as records
// with their numbers, from which the print-data lines, the object-interface
// document and the direct-libharu baseline are all made.
#ifndef VELLPDF_BENCH_WORKLOADS_H
#define VELLPDF_BENCH_WORKLOADS_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include <vellpdf/VellPDF.h>

namespace bench {

enum class PenStyle : uint8_t { Solid, Dot, DotBig, Double, Null };
enum class PenWidth : uint8_t { Thin, Middle, Thick };
enum class CircleKind : uint8_t { Circle, Chord, Arc };
enum class Face : uint8_t { Gothic, Mincho };

// Lengths in hundredths of a millimetre, paper sizes in tenths, as in the
// print-data lines.
struct Record {
    enum Kind : uint8_t { Page, Line, Box, Circle, String, Image };
    explicit Record(Kind n) : nKind(n) {}

    Kind nKind;
    PenStyle nStyle = PenStyle::Solid;
    PenWidth nWidth = PenWidth::Thin;
    CircleKind nCircleKind = CircleKind::Circle;
    Face nFace = Face::Gothic;
    bool bVertical = false;
    // Page: v[0] height, v[1] width.
    // Line: x1 y1 x2 y2 colour.
    // Box: x1 y1 x2 y2 frame colour, fill colour, shade.
    // Circle: start end rx ry cx cy colour p1x p1y p2x p2y.
    // String: size, height %, width %, pitch, colour, x, y.
    // Image: x y width height.
    int32_t v[11] = {};
    std::string strText;  // String: CP932; Image: the file name
};

struct Workload {
    std::string strName;
    std::vector<Record> records;
    // Only records that the object interface can express (solid black
    // lines and frames, horizontal Gothic text at half-size pitch).
    bool bObjects = false;
};

// A seal for the ledger's pages: a red ring with a mark inside, on a clear
// ground, 160 x 160 pixels, written as an RGBA PNG file at strPath; the
// pixels as the renderer decodes them.
struct Logo {
    std::string strPath;
    uint32_t nWidth = 0, nHeight = 0;
    std::vector<uint8_t> rgb, alpha;  // rows from the top
};
Logo WriteLogo(const std::string& strPath);

// The ledger with the logo at the top right of every page.
Workload MakeLogoLedger(int nPages, const Logo& logo);

// N A4 pages of 40 lines, 10 boxes (half shaded), 2 circles and 60 strings of
// mixed Japanese and ASCII text (10 to 30 characters). With bObjects the
// circles are left out and every record is one the objects make.
Workload MakeLedger(int nPages, bool bObjects);
// nDocuments one-page documents, each a page of the ledger (the pages of
// MakeLedger(nDocuments), one each): invoices as a batch writes them.
std::vector<Workload> MakeInvoices(int nDocuments);
// One A4 page with nRecords drawing records in the ledger's mix.
Workload MakeDensePage(int nRecords);
// N A4 pages of 100 strings each, alternately horizontal and vertical.
Workload MakeTextHeavy(int nPages);

// The print-data lines of the workload (CP932).
void ToLines(const Workload& workload, CStringArray& lines);
// The workload built through the object interface; needs bObjects.
CLPVell<CVellPDFDocument1> ToDocument(const Workload& workload);

// Number of print-data lines (pages included).
inline std::size_t LineCount(const Workload& workload)
{
    return workload.records.size();
}

}  // namespace bench

#endif
