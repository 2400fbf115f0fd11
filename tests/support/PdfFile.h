// Read-only view of a produced PDF for the test suite, backed by libqpdf.
// The qpdf headers stay inside PdfFile.cpp so tests only need this header.
#pragma once

#include <array>
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace vtest {

// One content-stream operator with the operands that precede it.
struct PdfOp {
    std::string op;
    // Each operand as qpdf unparses it: numbers as written, names with '/',
    // strings as (..) or <..>, arrays as "[ a b ]".
    std::vector<std::string> operands;

    // Operand i as a number. Throws std::out_of_range for a bad index and
    // std::runtime_error when the operand is not numeric.
    double num(std::size_t i) const;
    // Operand i as the raw bytes of a string object. Throws std::out_of_range
    // for a bad index and std::runtime_error when it is not a string.
    std::string str(std::size_t i) const;
};

// The operators, one per line with their operands before them, for failure
// messages.
std::string DescribeOps(const std::vector<PdfOp>& ops);

struct PdfOutline {
    std::string title;              // /Title bytes after decryption (UTF-16BE keeps its BOM)
    std::string title_utf8;         // the title decoded to UTF-8
    int page = -1;                  // zero-based destination page, -1 if none
    std::string dest_type;          // e.g. "/XYZ", "" if there is no destination
    std::vector<double> dest_args;  // numbers after the type; null becomes NaN
    int children = 0;               // direct kids
};

// An image XObject as its dictionary describes it.
struct PdfImage {
    int object = 0;  // object number
    int width = 0;
    int height = 0;
    int bits = 0;              // /BitsPerComponent
    std::string colour_space;  // e.g. "/DeviceRGB"
    std::string filter;        // e.g. "/DCTDecode" (also when the only one of an array), "" when none
    int smask = 0;             // object number of the /SMask image, 0 when none
};

// A font of a page's resources.
struct PdfFont {
    std::string resource;   // its name in the resources, e.g. "/F1"
    std::string base_font;  // e.g. "/MS-Mincho"; "" if there is none
    std::string encoding;   // e.g. "/90ms-RKSJ-V"; "" unless a name
    // DW2 of the descendant CIDFont of a Type0 font (the vertical origin's y
    // and the vertical advance, in thousandths); empty when it has none.
    std::vector<double> dw2;
    // Of an embedded Type0 font: the descendant's /Subtype (e.g.
    // "/CIDFontType2"), its decoded /CIDToGIDMap stream (empty when none or a
    // name), the decoded /FontFile2 of its descriptor (empty when none) and
    // the decoded /ToUnicode CMap of the font (empty when none).
    std::string descendant_subtype;
    std::string cid_to_gid_map;
    std::string font_file2;
    std::string to_unicode;
};

struct PdfEncryption {
    bool encrypted = false;
    int R = 0;
    int V = 0;
    int key_bits = 0;
    long long P = 0;
    // What qpdf makes of P for this revision: printing allowed at all, and at
    // full quality (revision 3 and later need bit 12 for that).
    bool print_low_res = false;
    bool print_high_res = false;
    // The password the file was opened with is its owner password.
    bool owner_password = false;
    // The other rights as qpdf's allow* queries read P.
    bool accessibility = false;
    bool extract_all = false;
    bool modify_assembly = false;
    bool modify_form = false;
    bool modify_annotation = false;
    bool modify_other = false;
    bool modify_all = false;
};

class PdfFile {
public:
    // Opens the file with qpdf, using password when it is not empty.
    // Throws std::runtime_error when qpdf cannot open it.
    explicit PdfFile(const std::string& path, const std::string& password = "");
    ~PdfFile();
    PdfFile(PdfFile&&) noexcept;
    PdfFile& operator=(PdfFile&&) noexcept;
    PdfFile(const PdfFile&) = delete;
    PdfFile& operator=(const PdfFile&) = delete;

    // Every warning qpdf raised so far: while opening and during any later
    // call that walked pages, content streams or outlines. Also holds the
    // problems this class notices itself (e.g. operands left without an
    // operator at the end of a content stream), prefixed with "vtest:".
    const std::vector<std::string>& warnings() const;

    // Page arguments are zero-based; an index outside [0, page_count())
    // throws std::out_of_range.
    int page_count() const;
    std::array<double, 4> media_box(int page) const;  // inherited value resolved

    // The page's content stream(s), concatenated and parsed into operators.
    std::vector<PdfOp> content(int page) const;
    // Only the operators equal to op, in order.
    std::vector<PdfOp> content(int page, const std::string& op) const;

    std::vector<PdfOutline> outlines() const;  // top-level entries in order

    // Info dictionary entry such as "/Creator" as UTF-8 text, "" if absent.
    std::string info(const std::string& key) const;
    // Catalog /PageMode such as "/UseOutlines", "" if absent.
    std::string page_mode() const;
    PdfEncryption encryption() const;

    // Image XObjects in the page's (possibly inherited) resources.
    int image_count(int page) const;
    // The same, described, in resource-name order.
    std::vector<PdfImage> images(int page) const;
    // Every object of the file that is an image (soft masks included).
    int image_object_count() const;
    // The data of stream object number `object`: decoded from Flate (and the
    // other general filters), or as stored for an image filter such as
    // /DCTDecode. Throws std::runtime_error when it is no stream.
    std::string stream_data(int object) const;
    // /BaseFont of each font in the page's resources, in resource-name order;
    // for Type0 fonts this is the top-level BaseFont. Fonts without one
    // (Type3) are skipped.
    std::vector<std::string> font_base_names(int page) const;
    // Every font in the page's resources, in resource-name order.
    std::vector<PdfFont> fonts(int page) const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace vtest
