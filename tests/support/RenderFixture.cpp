/*
 * Writes test documents through CPDFWriter and reads them back through PdfFile. Each write uses a
 * new writer and packs its return value and error details into an Outcome, which ReadBack checks
 * before it opens the file.
 */
#include "RenderFixture.h"

namespace vtest {

std::ostream& operator<<(std::ostream& os, const Outcome& o)
{
    // std::hex would otherwise stay set on the caller's stream and change the numbers printed
    // after this one.
    std::ios_base::fmtflags flags = os.flags();
    os << "result " << o.result << ", kind " << o.kind << std::hex << ", error 0x" << o.errorNo << ", detail 0x"
       << o.detailNo;
    os.flags(flags);
    if (!o.reason.empty())
        os << ": " << o.reason;
    return os;
}

Outcome Write(const std::string& path, const CStringArray& lines, const WriteArgs& args)
{
    CPDFWriter writer;
    WriteOptions options;
    options.nColorMode = args.colorMode;
    options.pObserver = args.observer;
    WriteSecurity security;
    security.nPermission = args.permission;
    security.strOwnerPassword = args.owner;
    security.strUserPassword = args.user;
    int r = writer.Write(lines, path.c_str(), security, options);
    // The values follow the member order of Outcome, and the getters are read while the writer
    // still exists.
    return {r, writer.GetError(), writer.GetErrorNo(), writer.GetDetailNo(), writer.GetFailureReason()};
}

Outcome WriteEmbedded(const std::string& path, const CStringArray& lines, const std::string& gothic,
                      const std::string& mincho)
{
    CPDFWriter writer;
    WriteOptions options;
    options.nColorMode = 1;
    options.bEmbedFonts = true;
    options.strGothicFile = gothic;
    options.strMinchoFile = mincho;
    int r = writer.Write(lines, path.c_str(), {}, options);
    return {r, writer.GetError(), writer.GetErrorNo(), writer.GetDetailNo(), writer.GetFailureReason()};
}

std::vector<std::string> OnA4Page(const std::vector<std::string>& records)
{
    // The page line goes first, so records[0] ends up at index 1.
    std::vector<std::string> lines = {kA4Y};
    lines.insert(lines.end(), records.begin(), records.end());
    return lines;
}

std::vector<RecordFault> DropLog::Faults() const
{
    std::vector<RecordFault> faults;
    for (const auto& drop : drops)
        faults.push_back(drop.second);
    return faults;
}

Outcome RenderTest::WriteOnA4(const std::vector<std::string>& records, const WriteArgs& args) const
{
    return Write(out, Lines(OnA4Page(records)), args);
}

PdfFile RenderTest::ReadBack(const Outcome& o, const std::string& password) const
{
    // A failed expectation does not stop the function, so opening the file may still throw
    // afterwards.
    EXPECT_EQ(o.result, 1) << o;
    PdfFile pdf(out, password);
    // front() is evaluated only when the expectation fails, so it is not called on an empty
    // vector.
    EXPECT_TRUE(pdf.warnings().empty()) << pdf.warnings().front();
    return pdf;
}

}  // namespace vtest
