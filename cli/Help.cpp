/*
 * Builds the text of --help from two raw string literals with the list of options between them.
 * The first holds the usage, the record formats and their units; the second covers standard input,
 * the check command, the exit statuses and an example. HelpText joins the three parts on its first
 * call and hands out the same string from then on. The literals reach the reader as they stand, so
 * line breaks, alignment and the tabs in the record example are part of the output. Nothing here
 * compares the prose with the code, so a changed record field or exit status needs a change here
 * too.
 */
#include "Options.h"

#include <string>

namespace vellcli {

namespace {

// The prose of --help before the options, which come from the table of
// options (OptionsHelp), and after them.
const char* const kBeforeOptions = R"HELP(usage: vellpdf render [OPTIONS] INPUT...
       vellpdf check [OPTIONS] INPUT...
       vellpdf --help | --version

vellpdf turns print-data files into PDF files of business forms with
Japanese text, and checks such files.

  vellpdf render invoice.tsv        writes invoice.pdf next to invoice.tsv
  vellpdf check invoice.tsv         lists the lines that would not be drawn

A print-data file has one record per line (LF or CRLF line ends), its fields
separated by single tabs, in CP932 (Shift_JIS, the default) or in UTF-8 with
--encoding utf-8. The first field names the record:

  ■Document  page mode: NONE, OUTLINE (open with the bookmarks shown),
             THUMBS or FULLSCREEN; starts the document afresh, so put it first
  ■Page      paper name, height, width [, bookmark title]
  ◆Line      x1, y1, x2, y2, style, width, colour
  ◆Box       x1, y1, x2, y2, style, width, frame colour, fill colour, shade
  ◆Circle    start angle, end angle, kind, radius x, radius y, centre x,
             centre y, style, width, colour, x1, y1, x2, y2
  ◆String    face, charset, pitch, size, quality, height %, width %,
             direction, character pitch, colour, x, y, text
  ◆BMPImage  image file (JPEG, PNG or BMP), x, y, width, height

Paper sizes are tenths of a millimetre (A4 portrait: 2970 high, 2100 wide);
every other length is hundredths of a millimetre, x from the left edge and y
down from the top edge of the page. Drawing records belong to the ■Page
before them.
  style      PRN_SOLID, PRN_DOUBLE, PRN_DOT_SMALL, PRN_DOT, PRN_DOT_BIG, or
             PRN_NULL (no line)
  width      PRN_THIN (0.1 mm), PRN_MIDDLE (0.2 mm), PRN_THICK (0.4 mm)
  colour     blue*65536 + green*256 + red, each 0-255: 0 black, 255 red;
             drawn in colour only with --color
  shade      fill in percent: 0 no fill, 100 black (grey without --color)
  kind       PRN_CIRCLE, PRN_CHORD (arc and chord from x1,y1 to x2,y2) or
             PRN_ARC (arc and lines from x1,y1 to the centre to x2,y2);
             angles in degrees, counterclockwise from straight up
  face       ＭＳ ゴシック (Gothic) or ＭＳ 明朝 (Mincho, also any other face)
  direction  PRN_HORIZONTAL, or anything else for vertical writing
  charset, pitch and quality are kept but not used: 128, PRN_FIX_FONT,
  PRN_HIGH. Text starts at (x, y), its top; character pitch is the advance
  of one half-width character (half the size for plain text).
Example (fields separated by tabs):
  ■Page	A4Y	2970	2100
  ◆Box	2000	2000	19000	4000	PRN_SOLID	PRN_THICK	0	0	10
  ◆String	ＭＳ ゴシック	128	PRN_FIX_FONT	700	PRN_HIGH	100	100	PRN_HORIZONTAL	350	0	3000	2600	請求書

render writes one PDF for each INPUT: INPUT with its extension replaced by
.pdf, or the file that -o names, with the IPA fonts embedded (Debian's
fonts-ipafont-gothic and fonts-ipafont-mincho) unless --no-embed-fonts is
given. It prints the name of each PDF written, and on stderr how many lines
of an INPUT it did not draw ("vellpdf: warning: in.tsv: 3 lines not drawn").
An INPUT without a page ("vellpdf: in.tsv: no ■Page record") gets no PDF.
)HELP";

// Follows the last character of OptionsHelp directly, as HelpText puts no separator between the
// parts. Inside the raw literal, quotes and backslashes need no escape: the backslash that ends
// the line of the find example is printed and does not join the lines. The literal ends only at a
// closing parenthesis followed by HELP and a quote, so plain parentheses in the prose are
// harmless. The statuses for signals are 128 plus the signal's number: SIGHUP is 1 and gives 129,
// SIGINT 2 gives 130, SIGTERM 15 gives 143.
const char* const kAfterOptions = R"HELP(INPUT - reads standard input.

check reads each INPUT as render does and lists, one per line, each line the
renderer would drop with its line number and why ("in.tsv:7: dropped: too
few fields"); then it makes a trial write to a temporary file without a
name, and names the line whose drawing makes the write fail, with
libharu's error number and name and the value it refuses (a page size, a
shade, a font size: see man vellpdf). It takes the options of render but -o.

While a write takes longer than a second, its progress shows on stderr when
stderr is a terminal.

Exit status: 0 when every PDF was written (check: every INPUT is clean); 1
when a write failed, an INPUT could not be read or has no page, or standard
output could not be written (check: problems found), with messages such as "vellpdf: EVP010:
ファイルオープンに失敗しました。 (out.pdf)" on stderr; 2 for a usage error;
129, 130 or 143 when stopped by SIGHUP, SIGINT or SIGTERM, after the jobs have
stopped and removed their temporary files (a second signal ends it at once).

A nightly batch, the new or changed inputs only, a line of JSON for each:
  find spool -name '*.tsv' | vellpdf render -j 8 --update --inputs-from - \
      --output-dir pdf --report json > report.jsonl
)HELP";

}  // namespace

// The pointer belongs to the string inside and must not be freed; it stays valid until static
// objects are destroyed at exit.
const char* HelpText()
{
    // Being static, the string outlives the call; with a plain local the returned pointer would
    // dangle. Its initialization runs once, even when threads make the first call together.
    static const std::string strText = kBeforeOptions + OptionsHelp() + kAfterOptions;
    return strText.c_str();
}

}  // namespace vellcli
