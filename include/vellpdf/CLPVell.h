// CLPVell<T>: holds one counted reference to an object derived from
// CVellBaseClass.
//
// Assigning a pointer takes a reference on it (AddRef) before giving up the
// held one (Release), so assigning the held pointer again is safe; the
// holder's destruction gives up its reference. Receive() and ReceiveBase()
// hand out an empty pointer slot to an operation that stores a new reference
// in its out-parameter (GetPage, GetElement, VellPDFCreateInstance); the
// holder adopts that reference without a further AddRef.
#ifndef VELLPDF_CLPVELL_H
#define VELLPDF_CLPVELL_H

#include "CVellBaseClass.h"

template <class T>
class CLPVell {
public:
    CLPVell() = default;
    // Takes a reference of its own on p (when it is not null).
    CLPVell(T* p) { Assign(p); }  // NOLINT(google-explicit-constructor)
    CLPVell(const CLPVell& other) { Assign(other.m_p); }
    CLPVell(CLPVell&& other) noexcept : m_p(other.m_p) { other.m_p = nullptr; }
    ~CLPVell()
    {
        if (m_p)
            m_p->Release();
    }

    CLPVell& operator=(T* p)
    {
        Assign(p);
        return *this;
    }
    // Assign takes the new reference before it gives the old one up, so a
    // holder assigned to itself keeps its object.
    CLPVell& operator=(const CLPVell& other)  // NOLINT(bugprone-unhandled-self-assignment)
    {
        Assign(other.m_p);
        return *this;
    }
    CLPVell& operator=(CLPVell&& other) noexcept
    {
        if (this != &other) {
            T* pOld = m_p;
            m_p = other.m_p;
            other.m_p = nullptr;
            if (pOld)
                pOld->Release();
        }
        return *this;
    }

    operator T*() const { return m_p; }  // NOLINT(google-explicit-constructor)
    T* operator->() const { return m_p; }
    T& operator*() const { return *m_p; }

    // Gives up the held reference and returns the now empty pointer slot. A
    // pointer stored there is adopted as the holder's reference.
    T** Receive()
    {
        Assign(nullptr);
        return &m_p;
    }

    // Like Receive, for an out-parameter of type CVellBaseClass** (the
    // factory's). The object stored there is adopted when the full
    // expression that holds the call ends, so read the holder in a later
    // statement:
    //     CLPVell<CVellPDFDocument1> doc;
    //     VellPDFCreateInstance(CIDPDF_DOCUMENT, doc.ReceiveBase());
    //     if (doc) ...
    // An object that is not a T is released instead; the holder stays empty.
    class BaseSlot {
    public:
        explicit BaseSlot(CLPVell& holder) : m_holder(holder) {}
        BaseSlot(const BaseSlot&) = delete;
        BaseSlot& operator=(const BaseSlot&) = delete;
        ~BaseSlot()
        {
            if (!m_pBase)
                return;
            T* p = dynamic_cast<T*>(m_pBase);
            if (!p) {
                m_pBase->Release();
                return;
            }
            m_holder.Assign(nullptr);
            m_holder.m_p = p;
        }
        operator CVellBaseClass**() { return &m_pBase; }  // NOLINT(google-explicit-constructor)

    private:
        CLPVell& m_holder;
        CVellBaseClass* m_pBase = nullptr;
    };
    BaseSlot ReceiveBase()
    {
        Assign(nullptr);
        return BaseSlot(*this);
    }

private:
    void Assign(T* p)
    {
        if (p)
            p->AddRef();
        T* pOld = m_p;
        m_p = p;
        if (pOld)
            pOld->Release();
    }

    T* m_p = nullptr;
};

#endif
