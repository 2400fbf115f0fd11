// The common ground of the tests that write through CPDFWriter: the page they
// draw on, how a write ended, an observer that logs dropped lines, and a
// fixture with a folder of its own in which it writes and reads back.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include <vellpdf/CIDPDF.h>

#include "PdfFile.h"
#include "TestUtil.h"
#include "render/CPDFWriter.h"
#include "render/CWriteObserver.h"

namespace vtest {

// An A4 portrait page, 297 mm high and 210 mm wide, without a title.
inline const char* const kA4Y = "■Page\tA4Y\t2970\t2100";

// How a write ended: what it returned and what the writer reported after it.
struct Outcome {
    int result;
    int kind;  // GetError()
    uint32_t errorNo;
    uint32_t detailNo;
    std::string reason;  // GetFailureReason()
};

// "result 0, kind 1, error 0x1017, detail 2: reason", for failure messages.
std::ostream& operator<<(std::ostream& os, const Outcome& o);

// What a write is given besides its path and lines.
struct WriteArgs {
    int colorMode = 0;
    CWriteObserver* observer = nullptr;
    PdfPermission permission = kPermissionDefault;
    const char* owner = "";
    const char* user = "";
};

// The options of a write in colour mode nColorMode, the others as they are
// by default.
inline WriteOptions ColorOptions(int nColorMode)
{
    WriteOptions options;
    options.nColorMode = nColorMode;
    return options;
}

// The passwords and the permission of an encrypted write.
inline WriteSecurity Security(PdfPermission nPermission, const CString& strOwner, const CString& strUser)
{
    WriteSecurity security;
    security.nPermission = nPermission;
    security.strOwnerPassword = strOwner;
    security.strUserPassword = strUser;
    return security;
}

// Writes the lines to path with a new CPDFWriter.
Outcome Write(const std::string& path, const CStringArray& lines, const WriteArgs& args = {});

// Writes the lines to path in colour with embedded fonts: the files named,
// or for an empty name the IPA font of the face that fontconfig finds.
Outcome WriteEmbedded(const std::string& path, const CStringArray& lines, const std::string& gothic = "",
                      const std::string& mincho = "");

// The lines of one A4 portrait page (kA4Y) that holds the records.
std::vector<std::string> OnA4Page(const std::vector<std::string>& records);

// Logs every dropped line with its fault.
class DropLog : public CWriteObserver {
public:
    void OnLineDropped(INT_PTR nLine, RecordFault fault) override { drops.emplace_back(nLine, fault); }
    // The faults alone, in the order of their lines.
    std::vector<RecordFault> Faults() const;

    std::vector<std::pair<INT_PTR, RecordFault>> drops;
};

// A test with a fresh folder, dir, and the PDF it writes, out, in it.
class RenderTest : public ::testing::Test {
protected:
    // Writes an A4 portrait page that holds the records to out.
    Outcome WriteOnA4(const std::vector<std::string>& records, const WriteArgs& args = {}) const;
    // out after a write that must have succeeded, opened with the password;
    // qpdf must read it without warnings.
    PdfFile ReadBack(const Outcome& o, const std::string& password = "") const;

    TempDir dir;
    const std::string out = dir.file("out.pdf");
};

}  // namespace vtest
