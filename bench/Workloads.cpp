#include "Workloads.h"

#include <iconv.h>
#include <png.h>

#include <cstdio>
#include <stdexcept>

namespace bench {

namespace {

// A small deterministic generator (xorshift64*), so that every run and every
// machine sees the same documents.
class Random {
public:
    // A state of zero would stay zero through every shift and xor, so it is replaced by 1.
    explicit Random(uint64_t nSeed) : m_n(nSeed ? nSeed : 1) {}
    uint64_t Next()
    {
        m_n ^= m_n >> 12;
        m_n ^= m_n << 25;
        m_n ^= m_n >> 27;
        return m_n * 0x2545F4914F6CDD1DULL;
    }
    // Uniform in [nLow, nHigh].
    int Between(int nLow, int nHigh)
    {
        // Needs nHigh not below nLow. Between(5, 40) adds a remainder of 0 to 35 to 5. Equal
        // bounds still use up one draw.
        return nLow + static_cast<int>(Next() % static_cast<uint64_t>(nHigh - nLow + 1));
    }

private:
    uint64_t m_n;
};

std::string ToCp932(const char* pszUtf8)
{
    iconv_t cd = iconv_open("CP932", "UTF-8");
    if (cd == reinterpret_cast<iconv_t>(-1))
        throw std::runtime_error("iconv cannot convert UTF-8 to CP932");
    std::string strIn(pszUtf8);
    // A CP932 character takes at most two bytes and a UTF-8 one at least one, so the output always
    // fits. Three kanji are 9 bytes in, 22 reserved and 6 used; nOut ends at 16, and the resize
    // below cuts to 6.
    std::string strOut(strIn.size() * 2 + 4, '\0');
    char* pIn = &strIn[0];
    char* pOut = &strOut[0];
    size_t nIn = strIn.size();
    size_t nOut = strOut.size();
    size_t r = iconv(cd, &pIn, &nIn, &pOut, &nOut);
    iconv_close(cd);
    if (r == static_cast<size_t>(-1))
        throw std::runtime_error(std::string("not CP932: ") + pszUtf8);
    strOut.resize(strOut.size() - nOut);
    return strOut;
}

// Words of business forms; converted to CP932 once.
const char* const kWordsUtf8[] = {
    "請求書",   "納品書",   "見積書",  "合計",     "小計",   "消費税", "金額",
    "数量",     "単価",     "品名",    "株式会社", "御中",   "様",     "東京都千代田区",
    "大阪府",   "支店",     "営業部",  "備考",     "振込先", "銀行",   "普通口座",
    "年",       "月",       "日",      "円",       "個",     "箱",     "ｺﾞｾｲｷｭｳ",
    "ﾃﾞﾝﾋﾟｮｳ",  "No.",      "2024-",   "ABC",      "-",      " ",      "(",
    ")",        "#",        "Total",   "12,345",   "0987",   "Qty",    "kg",
    "ひらがな", "カタカナ", "令和6年", "第3期",
};

// Converts the list on the first call and keeps it, so later texts cost no iconv work. A failed
// conversion throws, and the next call tries again.
const std::vector<std::string>& Words()
{
    static const std::vector<std::string> words = [] {
        std::vector<std::string> v;
        for (const char* psz : kWordsUtf8)
            v.push_back(ToCp932(psz));
        return v;
    }();
    return words;
}

inline bool IsLead(unsigned char c)
{
    return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
}

// A text of exactly nChars CP932 characters from the word list.
std::string MakeText(Random& random, int nChars)
{
    const std::vector<std::string>& words = Words();
    std::string strText;
    int nCount = 0;
    while (nCount < nChars) {
        // One draw picks a word, and the last word is cut when the count is reached. Characters
        // are copied whole: 4 characters from two words of three kanji give 8 bytes, never half a
        // pair.
        const std::string& strWord = words[random.Next() % words.size()];
        for (std::size_t i = 0; i < strWord.size() && nCount < nChars;) {
            std::size_t n = IsLead(static_cast<unsigned char>(strWord[i])) ? 2 : 1;
            strText.append(strWord, i, n);
            i += n;
            ++nCount;
        }
    }
    return strText;
}

Record PageRecord()
{
    Record r(Record::Page);
    r.v[0] = 2970;
    r.v[1] = 2100;
    return r;
}

const PenWidth kWidths[] = {PenWidth::Thin, PenWidth::Middle, PenWidth::Thick};

Record LineRecord(Random& random, int nRow, bool bObjects)
{
    Record r(Record::Line);
    // Forty rows, 6 mm apart, from 30 mm down to 264 mm, then again from the top. StringRecord
    // uses the same formula, so a row's horizontal rule and strings share their y.
    int y = 3000 + (nRow % 40) * 600;
    if (nRow % 4 == 3) {
        // A column rule.
        int x = 1500 + random.Between(0, 18000);
        r.v[0] = x;
        r.v[1] = 3000;
        r.v[2] = x;
        r.v[3] = 27000;
    } else {
        r.v[0] = 1500;
        r.v[1] = y;
        r.v[2] = 19500;
        r.v[3] = y;
    }
    r.nWidth = kWidths[random.Between(0, 2)];
    if (!bObjects) {
        static const PenStyle kStyles[] = {PenStyle::Solid, PenStyle::Solid,  PenStyle::Solid,
                                           PenStyle::Dot,   PenStyle::DotBig, PenStyle::Double};
        r.nStyle = kStyles[random.Between(0, 5)];
    }
    return r;
}

Record BoxRecord(Random& random, int nIndex)
{
    Record r(Record::Box);
    // Two rows of five boxes, each 34 mm wide with 2 mm between. Index 7 is the third box of the
    // lower row, at x 8700 and y 27000; from index 10 on the places repeat.
    int x = 1500 + (nIndex % 5) * 3600;
    int y = 2000 + (nIndex / 5 % 2) * 25000;
    r.v[0] = x;
    r.v[1] = y;
    r.v[2] = x + 3400;
    r.v[3] = y + random.Between(500, 1500);
    r.nWidth = kWidths[random.Between(0, 2)];
    // Half of them shaded.
    r.v[6] = nIndex % 2 ? random.Between(5, 40) : 0;
    return r;
}

Record CircleRecord(Random& random, int nIndex)
{
    Record r(Record::Circle);
    int rx = random.Between(500, 1500);
    r.v[2] = rx;
    r.v[3] = rx;
    r.v[4] = 17000 + random.Between(0, 2000);
    r.v[5] = 2500 + random.Between(0, 24000);
    if (nIndex % 2 == 0) {
        // A stamp circle.
        r.nCircleKind = CircleKind::Circle;
    } else {
        // A quarter arc closed through the centre.
        r.nCircleKind = CircleKind::Arc;
        // The end points must agree with the angles, since Baseline draws the closing lines from
        // the points: 0 degrees is the top of the circle and 90 its left side.
        r.v[0] = 0;
        r.v[1] = 90;
        r.v[7] = r.v[4];
        r.v[8] = r.v[5] - rx;
        r.v[9] = r.v[4] - rx;
        r.v[10] = r.v[5];
    }
    r.nWidth = kWidths[random.Between(0, 2)];
    return r;
}

Record StringRecord(Random& random, int nRow, bool bObjects, bool bVertical)
{
    Record r(Record::String);
    int nSize = random.Between(300, 500);
    r.v[0] = nSize;
    r.v[1] = 100;
    r.v[2] = 100;
    // Half the size is the width of a half-width character, so characters stand without extra
    // space. Integer division drops the odd unit: 301 gives 150.
    r.v[3] = nSize / 2;
    r.v[5] = 1500 + random.Between(0, 12000);
    r.v[6] = 3000 + (nRow % 40) * 600;
    if (!bObjects) {
        r.nFace = random.Between(0, 1) ? Face::Mincho : Face::Gothic;
        if (random.Between(0, 9) == 0)
            r.v[1] = 200;  // double height
        r.v[3] = nSize / 2 + random.Between(0, 50);
        r.bVertical = bVertical;
        // Columns start in the upper part of the page and replace the position set from the row
        // above.
        if (bVertical) {
            r.v[5] = 1500 + random.Between(0, 18000);
            r.v[6] = 2000 + random.Between(0, 10000);
        }
    }
    r.strText = MakeText(random, random.Between(10, 30));
    return r;
}

// One page of the ledger: boxes, then rows of a rule and strings, then the
// circles.
void AppendLedgerPage(Workload& w, Random& random)
{
    // The page record must come first, since the others need a page to go on. Rows 0 to 19 get two
    // strings and the rest one, 60 in all.
    w.records.push_back(PageRecord());
    for (int i = 0; i < 10; ++i)
        w.records.push_back(BoxRecord(random, i));
    for (int nRow = 0; nRow < 40; ++nRow) {
        w.records.push_back(LineRecord(random, nRow, w.bObjects));
        for (int k = 0; k < (nRow < 20 ? 2 : 1); ++k)
            w.records.push_back(StringRecord(random, nRow, w.bObjects, false));
    }
    if (!w.bObjects) {
        w.records.push_back(CircleRecord(random, 0));
        w.records.push_back(CircleRecord(random, 1));
    }
}

const char* StyleKeyword(PenStyle n)
{
    switch (n) {
    case PenStyle::Solid:
        return "PRN_SOLID";
    case PenStyle::Dot:
        return "PRN_DOT";
    case PenStyle::DotBig:
        return "PRN_DOT_BIG";
    case PenStyle::Double:
        return "PRN_DOUBLE";
    case PenStyle::Null:
        return "PRN_NULL";
    }
    return "PRN_SOLID";
}

const char* WidthKeyword(PenWidth n)
{
    switch (n) {
    case PenWidth::Thin:
        return "PRN_THIN";
    case PenWidth::Middle:
        return "PRN_MIDDLE";
    case PenWidth::Thick:
        return "PRN_THICK";
    }
    return "PRN_THIN";
}

const char* KindKeyword(CircleKind n)
{
    switch (n) {
    case CircleKind::Circle:
        return "PRN_CIRCLE";
    case CircleKind::Chord:
        return "PRN_CHORD";
    case CircleKind::Arc:
        return "PRN_ARC";
    }
    return "PRN_CIRCLE";
}

// "ＭＳ ゴシック" and "ＭＳ 明朝" in CP932.
const char* const kGothicFace = "\x82\x6c\x82\x72 \x83\x53\x83\x56\x83\x62\x83\x4e";
const char* const kMinchoFace = "\x82\x6c\x82\x72 \x96\xbe\x92\xa9";

}  // namespace

Workload MakeLedger(int nPages, bool bObjects)
{
    Workload w;
    w.strName = std::string(bObjects ? "object ledger " : "ledger ") + std::to_string(nPages) + " pages";
    w.bObjects = bObjects;
    // With the seed fixed and pages made in order, a shorter ledger equals the first pages of a
    // longer one of the same kind.
    Random random(20240401);
    // 1 page record, 10 boxes, 40 lines, 60 strings and 2 circles; an object ledger uses two
    // fewer.
    w.records.reserve(static_cast<std::size_t>(nPages) * 113);
    for (int i = 0; i < nPages; ++i)
        AppendLedgerPage(w, random);
    return w;
}

std::vector<Workload> MakeInvoices(int nDocuments)
{
    const Workload ledger = MakeLedger(nDocuments, false);
    std::vector<Workload> documents;
    for (const Record& r : ledger.records) {
        // A ledger starts with a page record, so documents has an entry before the first push_back
        // below. Each page becomes a document of its own.
        if (r.nKind == Record::Page) {
            documents.emplace_back();
            documents.back().strName = "invoice " + std::to_string(documents.size());
        }
        documents.back().records.push_back(r);
    }
    return documents;
}

Logo WriteLogo(const std::string& strPath)
{
    Logo logo;
    logo.strPath = strPath;
    logo.nWidth = logo.nHeight = 160;
    std::vector<uint8_t> rgba(160 * 160 * 4);
    for (int y = 0; y < 160; ++y) {
        for (int x = 0; x < 160; ++x) {
            // Distances are taken from 79.5, the middle of pixels 0 to 159, which keeps the ring
            // symmetric. It is 10 pixels wide, between radii 68 and 78.
            double dx = x - 79.5, dy = y - 79.5, d2 = dx * dx + dy * dy;
            bool ring = d2 <= 78.0 * 78.0 && d2 >= 68.0 * 68.0;
            bool mark = (x >= 50 && x < 110 && ((y >= 50 && y < 58) || (y >= 76 && y < 84) || (y >= 102 && y < 110))) ||
                        (x >= 76 && x < 84 && y >= 50 && y < 110);
            uint8_t* p = &rgba[static_cast<std::size_t>(y * 160 + x) * 4];
            p[0] = 0xD0;
            p[1] = 0x20;
            p[2] = 0x20;
            // Drawn pixels are partly transparent and the others fully, so the logo needs a real
            // soft mask. The colour is the same everywhere.
            p[3] = ring || mark ? 0xE0 : 0;
        }
    }
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = logo.nWidth;
    image.height = logo.nHeight;
    image.format = PNG_FORMAT_RGBA;
    if (!png_image_write_to_file(&image, strPath.c_str(), 0, rgba.data(), 0, nullptr))
        throw std::runtime_error("cannot write the logo " + strPath);
    // Splits the pixels into the separate colour and alpha planes that Baseline loads, so it need
    // not decode the PNG file.
    for (std::size_t i = 0; i < rgba.size(); i += 4) {
        logo.rgb.insert(logo.rgb.end(), rgba.begin() + static_cast<std::ptrdiff_t>(i),
                        rgba.begin() + static_cast<std::ptrdiff_t>(i + 3));
        logo.alpha.push_back(rgba[i + 3]);
    }
    return logo;
}

Workload MakeLogoLedger(int nPages, const Logo& logo)
{
    Workload w = MakeLedger(nPages, false);
    w.strName = "logo ledger " + std::to_string(nPages) + " pages";
    std::vector<Record> records;
    records.reserve(w.records.size() + static_cast<std::size_t>(nPages));
    for (Record& r : w.records) {
        bool bPage = r.nKind == Record::Page;
        // The kind is read before this move, because r should not be relied on afterwards.
        records.push_back(std::move(r));
        if (bPage) {
            Record image(Record::Image);
            image.v[0] = 16500;
            image.v[1] = 800;
            image.v[2] = 2500;
            image.v[3] = 2500;
            // Baseline compares this text with the logo's path and throws if they differ.
            image.strText = logo.strPath;
            records.push_back(image);
        }
    }
    w.records = std::move(records);
    return w;
}

Workload MakeDensePage(int nRecords)
{
    Workload w;
    w.strName = "dense page " + std::to_string(nRecords);
    Random random(19700101);
    w.records.reserve(static_cast<std::size_t>(nRecords) + 1);
    w.records.push_back(PageRecord());
    // The ledger's mix of 112: 10 boxes, 40 lines, 60 strings, 2 circles.
    for (int i = 0; i < nRecords; ++i) {
        // Every 112 records the mix starts again over the same places. The subtractions give each
        // helper an index from 0; strings reach 59, and those from 40 on wrap to the top rows.
        int k = i % 112;
        if (k < 10)
            w.records.push_back(BoxRecord(random, k));
        else if (k < 50)
            w.records.push_back(LineRecord(random, k - 10, false));
        else if (k < 110)
            w.records.push_back(StringRecord(random, k - 50, false, false));
        else
            w.records.push_back(CircleRecord(random, k - 110));
    }
    return w;
}

Workload MakeTextHeavy(int nPages)
{
    Workload w;
    w.strName = "text-heavy " + std::to_string(nPages) + " pages";
    Random random(4718);
    w.records.reserve(static_cast<std::size_t>(nPages) * 101);
    for (int i = 0; i < nPages; ++i) {
        w.records.push_back(PageRecord());
        // Horizontal and vertical strings alternate, 50 of each. k / 2 numbers the pairs, and the
        // row matters only to the horizontal ones, since columns take a random position.
        for (int k = 0; k < 100; ++k)
            w.records.push_back(StringRecord(random, k / 2, false, k % 2 == 1));
    }
    return w;
}

void ToLines(const Workload& workload, CStringArray& lines)
{
    char sz[256];
    for (const Record& r : workload.records) {
        const int32_t* v = r.v;
        int n = 0;
        switch (r.nKind) {
        case Record::Page:
            n = std::snprintf(sz, sizeof sz,
                              "\x81\xa1"
                              "Page\tA4Y\t%d\t%d",
                              v[0], v[1]);
            break;
        case Record::Line:
            n = std::snprintf(sz, sizeof sz,
                              "\x81\x9f"
                              "Line\t%d\t%d\t%d\t%d\t%s\t%s\t%d",
                              v[0], v[1], v[2], v[3], StyleKeyword(r.nStyle), WidthKeyword(r.nWidth), v[4]);
            break;
        case Record::Box:
            // The literal is split because a hex escape takes all hex digits that follow: B would
            // otherwise become part of \x9f. The same holds for Circle and BMPImage.
            n = std::snprintf(sz, sizeof sz,
                              "\x81\x9f"
                              "Box\t%d\t%d\t%d\t%d\t%s\t%s\t%d\t%d\t%d",
                              v[0], v[1], v[2], v[3], StyleKeyword(r.nStyle), WidthKeyword(r.nWidth), v[4], v[5], v[6]);
            break;
        case Record::Circle:
            n = std::snprintf(sz, sizeof sz,
                              "\x81\x9f"
                              "Circle\t%d\t%d\t%s\t%d\t%d\t%d\t%d\t%s\t%s\t%d\t%d\t%d\t%d\t%d",
                              v[0], v[1], KindKeyword(r.nCircleKind), v[2], v[3], v[4], v[5], StyleKeyword(r.nStyle),
                              WidthKeyword(r.nWidth), v[6], v[7], v[8], v[9], v[10]);
            break;
        case Record::String:
            n = std::snprintf(sz, sizeof sz,
                              "\x81\x9f"
                              "String\t%s\t128\tPRN_FIX_FONT\t%d\tPRN_HIGH\t%d\t%d\t%s\t%d\t%d\t%d\t%d\t%s",
                              r.nFace == Face::Gothic ? kGothicFace : kMinchoFace, v[0], v[1], v[2],
                              r.bVertical ? "PRN_VERTICAL" : "PRN_HORIZONTAL", v[3], v[4], v[5], v[6],
                              r.strText.c_str());
            break;
        case Record::Image:
            n = std::snprintf(sz, sizeof sz,
                              "\x81\x9f"
                              "BMPImage\t%s\t%d\t%d\t%d\t%d",
                              r.strText.c_str(), v[0], v[1], v[2], v[3]);
            break;
        }
        // snprintf returns the length the whole text needs, so 256 or more means it was cut.
        // Throwing keeps a shortened record out of the measurement.
        if (n < 0 || n >= static_cast<int>(sizeof sz))
            throw std::runtime_error("record too long");
        lines.Add(CString(sz, n));
    }
}

CLPVell<CVellPDFDocument1> ToDocument(const Workload& workload)
{
    if (!workload.bObjects)
        throw std::runtime_error("the workload has records the objects cannot make");
    CLPVell<CVellPDFDocument1> doc;
    VellPDFCreateInstance(CIDPDF_DOCUMENT, doc.ReceiveBase());
    if (!doc)
        throw std::runtime_error("no document");
    CLPVell<CVellPDFPage1> page;
    // The page added last receives the records after it, so a Page record has to come before the
    // others.
    for (const Record& r : workload.records) {
        const int32_t* v = r.v;
        int ok = 1;
        switch (r.nKind) {
        case Record::Page:
            ok = doc->AddPage(VELLPDF_PAPERTYPE_A4Y, page.Receive()) >= 0;
            break;
        case Record::Line:
            // The cast passes the number on unchanged, so PenWidth and VELLPDF_LINEWIDTH must
            // number their widths alike.
            ok = page->AddLine(v[0], v[1], v[2], v[3], static_cast<VELLPDF_LINEWIDTH>(r.nWidth));
            break;
        case Record::Box:
            ok = page->AddBox(v[0], v[1], v[2], v[3], static_cast<VELLPDF_LINEWIDTH>(r.nWidth), v[6]);
            break;
        case Record::Circle:
            ok = 0;
            break;
        case Record::String:
            ok = page->AddText(v[5], v[6], v[0], r.strText.c_str());
            break;
        case Record::Image:
            ok = 0;
            break;
        }
        if (!ok)
            throw std::runtime_error("the document refused a record");
    }
    return doc;
}

}  // namespace bench
