// CLineSource: the print-data lines a write reads, one at a time.
//
// The writer reads the lines twice (to find the document and its pages,
// then to draw each record), by index; a strict write reads them once more
// in between, before it draws anything. A source may make each line when it
// is asked for it, so that a caller that builds records from objects never
// holds all of them at once; it may also say what a line is without making
// it, which spares the first pass the lines it does not need.
#ifndef VELLPDF_RENDER_CLINESOURCE_H
#define VELLPDF_RENDER_CLINESOURCE_H

#include <vellpdf/CString.h>
#include <vellpdf/CStringArray.h>
#include <vellpdf/Types.h>

class CLineSource {
public:
    // What a line holds, as far as the source knows it without making it.
    enum class Kind {
        Unknown,  // any record
        Page,     // a ■Page record (which may still be refused)
        Drawing   // neither a ■Page nor a ■Document record
    };

    virtual ~CLineSource() = default;
    virtual INT_PTR GetCount() const = 0;
    // Line nIndex; the reference holds until the next call.
    virtual const CString& GetLine(INT_PTR nIndex) = 0;
    virtual Kind GetKind(INT_PTR nIndex) const
    {
        (void)nIndex;
        return Kind::Unknown;
    }
};

// The lines of an array, as they are.
class CArrayLineSource : public CLineSource {
public:
    explicit CArrayLineSource(const CStringArray& lines) : m_lines(lines) {}
    INT_PTR GetCount() const override { return m_lines.GetSize(); }
    const CString& GetLine(INT_PTR nIndex) override { return m_lines[nIndex]; }

private:
    const CStringArray& m_lines;
};

#endif
