// ◆BMPImage records: image files loaded while the page is drawn and scaled
// into their rectangle, and every way a file can fail to be drawn, with
// JPEG files; the other formats are in ImageFormatsTest.cpp.
#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <vellpdf/VellPDF.h>

#include "ImageFiles.h"
#include "PdfFile.h"
#include "RenderFixture.h"
#include "TestUtil.h"
#include "render/CPDFWriter.h"
#include "render/CWriteObserver.h"

namespace {

using vtest::DropLog;
using vtest::kA4Y;
using vtest::Outcome;
using vtest::PdfFile;
using vtest::PdfOp;

// Height of the A4 page in points, 297 mm at 72 points to the inch. Records measure y downwards
// from the top edge while PDF measures it upwards from the bottom, so each expected y is
// subtracted from this value.
const double kPageHeight = 841.88977;
// Allowed difference in points, since the PDF holds its numbers as rounded decimal text.
const double kTolerance = 1e-4;

// Converts a record's hundredths of a millimetre to points by the factor 72 / 25.4 per millimetre.
// A width of 3000 is 30 mm and gives about 85.04.
double Pt(double hundredths)
{
    return hundredths * 2.8346457 / 100.0;
}

// A small JPEG image with a colour gradient.
std::string MakeJpeg(int width, int height, vtest::JpegColour colour)
{
    return vtest::JpegFile(width, height, colour, false, [](int x, int y) {
        // The casts wrap modulo 256, which only makes the gradient jump: at x 7, y 3 the first
        // channel is 259 + 33 = 292, stored as 36.
        return vtest::Rgba{static_cast<uint8_t>(x * 37 + y * 11), static_cast<uint8_t>(x * 11 + y * 37),
                           static_cast<uint8_t>((x + y) * 23), 255};
    });
}

std::string RgbJpeg()
{
    return MakeJpeg(8, 4, vtest::JpegColour::Rgb);
}

// Where a marker segment of a JPEG file starts (its 0xFF byte).
std::size_t SegmentOffset(const std::string& jpeg, unsigned char marker)
{
    // The walk starts behind the two-byte start-of-image marker, which has no length field.
    std::size_t at = 2;
    // Four bytes must remain, two for the marker and two for the length, so nothing is read past
    // the end of a short string.
    while (at + 4 <= jpeg.size()) {
        unsigned char m = static_cast<unsigned char>(jpeg[at + 1]);
        if (m == marker)
            return at;
        // Compressed data without a length follows the scan header, so stepping from segment to
        // segment is not possible beyond it. The scan marker itself can still be found, because
        // the comparison above comes first.
        if (m == 0xDA)
            break;
        // The length is big-endian and counts its own two bytes but not the marker, hence the
        // extra 2. A segment at 2 with length 16 leads to the next one at 20.
        at += 2 + ((static_cast<unsigned char>(jpeg[at + 2]) << 8) | static_cast<unsigned char>(jpeg[at + 3]));
    }
    // Throwing makes a test fail at once instead of patching some unrelated byte.
    throw std::runtime_error("marker not found");
}

// The JPEG with a byte of the given segment (counted from its 0xFF byte)
// replaced.
std::string Patched(std::string jpeg, unsigned char marker, std::size_t offset, unsigned char value)
{
    // Offset 0 is the 0xFF byte, 1 the marker, 2 and 3 the length, and the payload starts at 4. In
    // a frame header that makes 4 the sample precision, 5 and 6 the height, 7 and 8 the width, and
    // 9 the component count.
    jpeg[SegmentOffset(jpeg, marker) + offset] = static_cast<char>(value);
    return jpeg;
}

// The numbers are passed as text so that tests can also write ones that are too long, out of
// range, decimal or negative.
std::string Image(const std::string& name, const std::string& x = "1000", const std::string& y = "2000",
                  const std::string& w = "3000", const std::string& h = "1500")
{
    return "◆BMPImage\t" + name + "\t" + x + "\t" + y + "\t" + w + "\t" + h;
}

// Runs image records on an A4 page. Tests of failures look at the Outcome from Write, while tests
// of the drawing use Render, which reads the written file back so that its operators and images
// can be inspected.
class ImageTest : public vtest::RenderTest {
protected:
    Outcome Write(const std::vector<std::string>& records, CWriteObserver* observer = nullptr)
    {
        return WriteOnA4(records, {1, observer});
    }

    PdfFile Render(const std::vector<std::string>& records) { return ReadBack(Write(records)); }
};

// What poppler says while rendering the file; empty when every image
// decodes.
std::string PopplerComplaints(const std::string& pdf, const std::string& prefix)
{
    // The redirection is needed because the pipe carries standard output only, and complaints go
    // to standard error. Ten dots per inch keeps the rendering cheap while the images still have
    // to be decoded. The quotes keep blanks in the paths intact.
    std::string command = "pdftoppm -r 10 -png '" + pdf + "' '" + prefix + "' 2>&1";
    FILE* p = popen(command.c_str(), "r");
    if (!p)
        return "cannot run pdftoppm";
    std::string text;
    char buf[256];
    while (std::fgets(buf, sizeof buf, p))
        text += buf;
    // A failing exit status adds text of its own, so a run that fails silently does not pass for a
    // clean one.
    int status = pclose(p);
    if (status != 0)
        text += "pdftoppm failed";
    return text;
}

TEST_F(ImageTest, ImageIsScaledIntoItsRectangleFromTheTopLeftCorner)
{
    std::string name = dir.file("scan of page 1.jpg");  // blanks are part of the name
    vtest::WriteFile(name, RgbJpeg());
    PdfFile pdf = Render({Image(name)});
    EXPECT_EQ(pdf.image_count(0), 1);
    std::vector<PdfOp> ops = pdf.content(0);
    // Exactly one save, matrix, draw and restore are expected. This has to be an assertion that
    // stops the test, since the entries are indexed below.
    ASSERT_EQ(ops.size(), 4u);
    EXPECT_EQ(ops[0].op, "q");
    ASSERT_EQ(ops[1].op, "cm");
    // 30 mm wide, 15 mm high, the top-left corner 10 mm from the left and
    // 20 mm from the top edge.
    const double expected[] = {Pt(3000), 0, 0, Pt(1500), Pt(1000), kPageHeight - Pt(2000) - Pt(1500)};
    // An image fills the unit square from its lower-left corner, so the matrix holds width and
    // height as scale and that corner as offset. The y offset is 841.89 - 56.69 - 42.52 = 742.68
    // points.
    for (std::size_t i = 0; i < 6; ++i)
        EXPECT_NEAR(ops[1].num(i), expected[i], kTolerance) << i;
    EXPECT_EQ(ops[2].op, "Do");
    EXPECT_EQ(ops[3].op, "Q");
    EXPECT_EQ(PopplerComplaints(out, dir.file("page")), "");
}

TEST_F(ImageTest, EachDistinctFileIsEmbeddedOnceInEveryColourSpace)
{
    std::string rgb = dir.file("rgb.jpg"), grey = dir.file("grey.jpg"), cmyk = dir.file("cmyk.jpg");
    vtest::WriteFile(rgb, RgbJpeg());
    vtest::WriteFile(grey, MakeJpeg(5, 7, vtest::JpegColour::Grey));
    vtest::WriteFile(cmyk, MakeJpeg(3, 3, vtest::JpegColour::Cmyk));
    // The image is not checked against the record keyword or the name's
    // extension, and the numbers may be decimal or negative. A copy of a
    // file with the same bytes is another file.
    std::string renamed = dir.file("picture.bmp");
    vtest::WriteFile(renamed, RgbJpeg());
    PdfFile pdf = Render({Image(rgb), Image(rgb, "0", "0", "100", "100"), Image(grey), Image(cmyk),
                          Image(renamed, "-50.5", "10.25", "2000", "-100")});
    // Five records name four files: the repeated one shares its image, yet each record still
    // draws, giving five Do operators.
    EXPECT_EQ(pdf.image_count(0), 4);
    EXPECT_EQ(pdf.content(0, "Do").size(), 5u);
    std::vector<PdfOp> cm = pdf.content(0, "cm");
    ASSERT_EQ(cm.size(), 5u);
    EXPECT_NEAR(cm[1].num(0), Pt(100), kTolerance);
    EXPECT_NEAR(cm[4].num(4), Pt(-50.5), kTolerance);
    // A negative height moves the offset up instead of down: 841.890 - 0.291 + 2.835 = 844.434,
    // which is above the page's top edge.
    EXPECT_NEAR(cm[4].num(5), kPageHeight - Pt(10.25) - Pt(-100), kTolerance);
    EXPECT_EQ(PopplerComplaints(out, dir.file("page")), "");
}

TEST_F(ImageTest, FileNamesKeepTrailingBlanksAndResolveAgainstTheCurrentDirectory)
{
    vtest::WriteFile(dir.file("rel.jpg "), RgbJpeg());  // the trailing blank is part of the name
    std::vector<char> cwd(4096);
    ASSERT_NE(getcwd(cwd.data(), cwd.size()), nullptr);
    ASSERT_EQ(chdir(dir.path().c_str()), 0);

    // A name of 263 bytes, the longest a record holds.
    std::string longName;
    // 127 times two bytes is 254, and the nine bytes of the last part, with its trailing blank,
    // make 263. The path still leads to the same file.
    for (int i = 0; i < 127; ++i)
        longName += "./";
    longName += "/rel.jpg ";
    ASSERT_EQ(longName.size(), 263u);

    // The blanks before the name are skipped but the one behind it is kept, so both records reach
    // the file just created.
    Outcome o = Write({"◆BMPImage\t  rel.jpg \t0\t0\t100\t100", Image(longName)});
    // Without the trailing blank the name matches no file. This write fails after the good one and
    // must leave its output in place, because that file is read below.
    Outcome missing = Write({"◆BMPImage\trel.jpg\t0\t0\t100\t100"});
    // The working directory belongs to the whole process, so it is restored before the results are
    // checked and other tests run.
    ASSERT_EQ(chdir(cwd.data()), 0);

    EXPECT_EQ(o.result, 1) << std::hex << o.errorNo;
    EXPECT_EQ(PdfFile(out).image_count(0), 1);  // two names of one file
    EXPECT_EQ(PdfFile(out).content(0, "Do").size(), 2u);
    EXPECT_EQ(missing.result, 0);
    EXPECT_EQ(missing.errorNo, 0x1017u);
}

TEST_F(ImageTest, RefusedRecordsNeverTouchTheFile)
{
    std::string name = dir.file("i.jpg");
    vtest::WriteFile(name, RgbJpeg());
    // Directory, slash and filler add up to 264 bytes, one more than a record's name may have.
    std::string longName = dir.path() + "/" + std::string(264 - dir.path().size() - 1, 'n');
    std::vector<std::string> records = {
        "◆BMPImage\t" + name + "\t1000\t2000\t3000",      // five fields
        "◆BMPImage\t\t1000\t2000\t3000\t1500",            // the empty name is not seen
        Image(longName),                                  // a name over 263 bytes
        Image(name, std::string(64, '1')),                // a number over 63 bytes
        Image(name, "1000", "1e39"),                      // not finite
        "◆BMPImage\t" + dir.file("missing.jpg") + "\t0",  // refused before the file could fail
    };
    DropLog log;
    Outcome o = Write(records, &log);
    // A refused record is dropped and the write still succeeds, whereas a complete record with a
    // missing file makes it fail. The last record therefore shows that the fields are checked
    // before the file is opened.
    EXPECT_EQ(o.result, 1);
    // 1e39 would fit a double but exceeds the float maximum of about 3.4e38, which is why it
    // counts as not finite.
    std::vector<std::pair<INT_PTR, RecordFault>> expected = {
        {1, RecordFault::TooFewFields}, {2, RecordFault::TooFewFields}, {3, RecordFault::FieldTooLong},
        {4, RecordFault::FieldTooLong}, {5, RecordFault::NotFinite},    {6, RecordFault::TooFewFields}};
    EXPECT_EQ(log.drops, expected);
    EXPECT_EQ(PdfFile(out).image_count(0), 0);
}

TEST_F(ImageTest, FilesThatCannotBeOpenedFailAsFileErrors)
{
    vtest::WriteFile(dir.file("plain"), "x");
    mkdir(dir.file("folder").c_str(), 0755);
    // The system error expected in detailNo. Linux lets a directory be opened for reading, so
    // EISDIR takes more than a plain open to detect.
    struct Case {
        std::string name;
        uint32_t errnoValue;
    } cases[] = {
        {dir.file("missing.jpg"), ENOENT},
        {dir.file("no/such/folder/i.jpg"), ENOENT},
        {dir.file("plain/i.jpg"), ENOTDIR},
        {dir.file("folder"), EISDIR},
    };
    for (const Case& c : cases) {
        // Every case starts with an existing output file, which a failed write must leave
        // unchanged.
        vtest::WriteFile(out, "previous");
        Outcome o = Write({Image(c.name)});
        EXPECT_EQ(o.result, 0) << c.name;
        EXPECT_EQ(o.kind, 1) << c.name;
        EXPECT_EQ(o.errorNo, 0x1017u) << c.name;  // HPDF_FILE_OPEN_ERROR
        EXPECT_EQ(o.detailNo, c.errnoValue) << c.name;
        EXPECT_EQ(o.reason, "image cannot be opened: " + c.name + ": " + std::strerror(static_cast<int>(c.errnoValue)))
            << c.name;
        EXPECT_EQ(vtest::ReadFile(out), "previous") << c.name;
    }
}

TEST_F(ImageTest, FilesThatAreNoSoundJpegFailTheWrite)
{
    const std::string jpeg = RgbJpeg();
    const std::size_t sof = SegmentOffset(jpeg, 0xC0);
    const std::size_t sos = SegmentOffset(jpeg, 0xDA);
    // The scan header's length of 12 covers the length itself (2), the count (1), two bytes for
    // each of three components (6) and three closing parameters. The 2 is the marker.
    const std::size_t sosEnd = sos + 2 + 12;  // three components
    std::string noFrame = jpeg;
    // Removes the whole frame segment: the marker and 17 bytes, which are 8 fixed ones and 3 for
    // each of three components.
    noFrame.erase(sof, 2 + 17);
    // Bytes 4 and 5 are the first segment's length. The explicit count of 2 is needed because a
    // plain literal would end at its first zero byte. Lengths 0 and 1 are both impossible, as the
    // field counts itself.
    std::string zeroLength = jpeg.substr(0, 4) + std::string("\x00\x00", 2) + jpeg.substr(6);
    // The frame header with three bytes more than its three components take
    // (length 20, not 17), and with the last component cut off (14).
    std::string longFrame =
        Patched(jpeg.substr(0, sof + 19) + std::string(3, '\x01') + jpeg.substr(sof + 19), 0xC0, 3, 20);
    // Drops the last component's three bytes and lowers the length to 14, so the segment is
    // consistent in itself but its count still says three.
    std::string shortFrame = Patched(jpeg.substr(0, sof + 16) + jpeg.substr(sof + 19), 0xC0, 3, 14);

    const std::string kNotImage = "not an image (neither JPEG, PNG nor BMP)";
    const std::string kDamaged = "damaged JPEG image: ", kUnsupported = "unsupported JPEG image: ";
    struct Case {
        const char* what;
        std::string bytes;
        std::string reason;  // the reason, or its start
    } cases[] = {
        {"empty", "", kNotImage},
        {"text", "This is a text file, not an image.\n", kNotImage},
        {"text that starts like a bitmap", "BM is not a bitmap at all", kNotImage},
        {"start of image only", jpeg.substr(0, 2), kDamaged},
        {"cut in the first segment's length", jpeg.substr(0, 5), kDamaged},
        {"cut inside the first segment", jpeg.substr(0, 12), kDamaged},
        {"cut inside the frame header", jpeg.substr(0, sof + 8), kDamaged},
        {"cut after the frame header", jpeg.substr(0, sof + 19), kDamaged},
        {"cut inside the scan header", jpeg.substr(0, sos + 6), kDamaged},
        {"cut after the scan header", jpeg.substr(0, sosEnd), kDamaged},
        {"segment length 0", zeroLength, kDamaged},
        {"segment length 1", Patched(zeroLength, 0xE0, 3, 1), kDamaged},
        {"lost marker", Patched(jpeg, 0xDB, 0, 0x00), kDamaged},
        {"width 0", Patched(Patched(jpeg, 0xC0, 7, 0), 0xC0, 8, 0), kDamaged},
        {"height 0", Patched(Patched(jpeg, 0xC0, 5, 0), 0xC0, 6, 0), kDamaged},
        {"12 bits per sample", Patched(jpeg, 0xC0, 4, 12), kUnsupported},
        {"two components", Patched(jpeg, 0xC0, 9, 2), kDamaged},
        {"frame header longer than its components", longFrame, kDamaged},
        {"frame header shorter than its components", shortFrame, kDamaged},
        {"lossless frame", Patched(jpeg, 0xC0, 1, 0xC3), kUnsupported},
        {"scan without frame", noFrame, kDamaged},
        {"restart marker in the header", Patched(jpeg, 0xDB, 1, 0xD0), kDamaged},
    };
    for (const Case& c : cases) {
        std::string name = dir.file("bad.jpg");
        vtest::WriteFile(name, c.bytes);
        Outcome o = Write({Image(name)});
        EXPECT_EQ(o.result, 0) << c.what;
        EXPECT_EQ(o.kind, 0) << c.what;
        EXPECT_EQ(o.errorNo, 0u) << c.what;  // not libharu's failure
        // Only the start is compared, as the damaged and unsupported reasons go on with a detail
        // that the next check requires to be present.
        EXPECT_EQ(o.reason.substr(0, c.reason.size()), c.reason) << c.what << ": " << o.reason;
        EXPECT_GT(o.reason.size(), c.reason == kNotImage ? 0 : c.reason.size()) << c.what;
        // No case may create the output. This holds only while no write has succeeded, so the good
        // file has to come after the loop.
        EXPECT_FALSE(vtest::FileExists(out)) << c.what;
    }
    // The untouched file is fine.
    vtest::WriteFile(dir.file("good.jpg"), jpeg);
    EXPECT_EQ(Write({Image(dir.file("good.jpg"))}).result, 1);
}

TEST_F(ImageTest, FifosAndSocketsAreNoImagesAndNeverBlock)
{
    std::string fifo = dir.file("fifo.jpg");
    // Opening a FIFO for reading normally waits for a writer, and none exists here, so a loader
    // that waited would hang this test.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    Outcome o = Write({Image(fifo)});
    EXPECT_EQ(o.result, 0);
    EXPECT_EQ(o.kind, 0);
    EXPECT_EQ(o.reason, "image is not a regular file");

    // A socket cannot be opened at all: a file error, as a missing file.
    std::string socketName = dir.file("socket.jpg");
    int s = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(s, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The path and its terminating zero must fit the fixed array that the copy below fills.
    ASSERT_LT(socketName.size(), sizeof address.sun_path);
    std::memcpy(address.sun_path, socketName.c_str(), socketName.size() + 1);
    // Binding creates the socket's entry in the file system, which stays after the descriptor is
    // closed. Opening it as a file gives ENXIO.
    ASSERT_EQ(bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    o = Write({Image(socketName)});
    close(s);
    EXPECT_EQ(o.result, 0);
    EXPECT_EQ(o.kind, 1);
    EXPECT_EQ(o.errorNo, 0x1017u);
    EXPECT_EQ(o.detailNo, static_cast<uint32_t>(ENXIO));
}

// Counts the entries for this process, including the two dot entries and the descriptor of the
// listing itself. These extras are the same in each call, so only differences between two counts
// mean anything.
std::size_t OpenDescriptors()
{
    std::size_t n = 0;
    DIR* d = opendir("/proc/self/fd");
    if (!d)
        return 0;
    while (readdir(d))
        ++n;
    closedir(d);
    return n;
}

TEST_F(ImageTest, NoFileStaysOpenAfterAnyOutcome)
{
    std::string good = dir.file("good.jpg"), bad = dir.file("bad.jpg"), text = dir.file("text.jpg");
    vtest::WriteFile(good, RgbJpeg());
    vtest::WriteFile(bad, RgbJpeg().substr(0, 40));
    vtest::WriteFile(text, "text");
    std::size_t before = OpenDescriptors();
    // Each round covers a success with a shared image, a truncated JPEG, a text file, a missing
    // file and a directory. Repeating it makes even one leaked descriptor per round show up as 20.
    for (int i = 0; i < 20; ++i) {
        Write({Image(good), Image(good)});
        Write({Image(bad)});
        Write({Image(text)});
        Write({Image(dir.file("missing.jpg"))});
        Write({Image(dir.path())});
    }
    EXPECT_EQ(OpenDescriptors(), before);
}

// Goes through the public interface instead of the fixture, to check how the two kinds of failure
// reach a caller: a file that cannot be opened gives EVP010, one with unusable content EVP020.
TEST(ImageFileWriter, ImageFailuresReportFileErrorOrFatalError)
{
    vtest::TempDir dir;
    vtest::WriteFile(dir.file("text.jpg"), "not a JPEG");
    struct Case {
        std::string name;
        const char* code;
    } cases[] = {
        {dir.file("missing.jpg"), "EVP010"},
        {dir.file("text.jpg"), "EVP020"},
    };
    for (const Case& c : cases) {
        CVellBaseClass* p = nullptr;
        ASSERT_EQ(VellPDFCreateInstance(CIDPDF_FILEWRITER, &p), 1);
        CVellPDFFileWriter1* writer = static_cast<CVellPDFFileWriter1*>(p);
        int r = writer->Write(0, dir.file("out.pdf").c_str(), vtest::Lines({kA4Y, Image(c.name)}),
                              VELLPDF_PERMISSION_DEFAULT, "", "");
        EXPECT_EQ(r, 0) << c.name;
        EXPECT_EQ(writer->GetVellErrorInfo().code, c.code) << c.name;
        // The error information is read before this, as releasing the last reference ends the
        // writer's life. The result 0 shows that no other reference is left after a failed write.
        EXPECT_EQ(writer->Release(), 0u);
    }
}

}  // namespace
