// HPdfHandle: the base of the wrappers over handles that a libharu document
// owns (page, font, image, encoder, outline, destination).
//
// A plain value: copying copies the handle, and no copy frees anything; a
// copy is valid as long as the document.
#ifndef VELLPDF_HPDF_HPDFHANDLE_H
#define VELLPDF_HPDF_HPDFHANDLE_H

template <class Handle>
class HPdfHandle {
public:
    explicit HPdfHandle(Handle h = nullptr) : m_h(h) {}

    Handle GetHandle() const { return m_h; }

protected:
    Handle m_h;
};

#endif
