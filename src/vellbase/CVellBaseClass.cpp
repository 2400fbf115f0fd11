/*
 * Gives objects a shared reference count, starting at 1 for the creator, and one error report that
 * each new one replaces.
 */
#include <vellpdf/CVellBaseClass.h>

CVellBaseClass::CVellBaseClass() : m_nRefCount(1) {}

// The copy takes the report but counts its own references.
CVellBaseClass::CVellBaseClass(const CVellBaseClass& other) : m_nRefCount(1), m_errorInfo(other.m_errorInfo) {}

CVellBaseClass& CVellBaseClass::operator=(const CVellBaseClass& other)
{
    if (this != &other)
        m_errorInfo = other.m_errorInfo;
    return *this;
}

CVellBaseClass::~CVellBaseClass() = default;

unsigned long CVellBaseClass::AddRef()
{
    return m_nRefCount.fetch_add(1, std::memory_order_relaxed) + 1;
}

unsigned long CVellBaseClass::Release()
{
    // Acquire-release lets the deleting thread see what others wrote before their Release; n is
    // local because the members are gone after delete.
    unsigned long n = m_nRefCount.fetch_sub(1, std::memory_order_acq_rel) - 1;
    if (n == 0)
        delete this;
    return n;
}

void CVellBaseClass::SetVellErrorInfo(const char* module, const char* source, long line, const char* message,
                                      const char* code)
{
    m_errorInfo.module = module;
    m_errorInfo.source = source;
    m_errorInfo.line = line;
    m_errorInfo.message = message;
    m_errorInfo.code = code;
}

void CVellBaseClass::ClearVellErrorInfo()
{
    m_errorInfo = VellErrorInfo();
}
