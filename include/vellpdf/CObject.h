// CObject: common base with run-time class information.
//
// A class that names itself declares VELL_DECLARE_DYNAMIC(Class) in its body
// and defines VELL_IMPLEMENT_DYNAMIC(Class, Base) in one source file; then
// obj->IsKindOf(VELL_RUNTIME_CLASS(Class)) asks whether obj is a Class or
// derives from it, and obj->GetRuntimeClass()->m_lpszClassName names it.
#ifndef VELLPDF_COBJECT_H
#define VELLPDF_COBJECT_H

#include "Export.h"
#include "Types.h"

class CArchive;
class CDumpContext;

struct VELLPDF_API CRuntimeClass {
    const char* m_lpszClassName;
    int m_nObjectSize;
    const CRuntimeClass* m_pBaseClass;

    // TRUE when this class is pBaseClass or derives from it.
    BOOL IsDerivedFrom(const CRuntimeClass* pBaseClass) const;
};

#define VELL_RUNTIME_CLASS(class_name) (&class_name::class##class_name)

#define VELL_DECLARE_DYNAMIC(class_name)                                                                               \
public:                                                                                                                \
    static const CRuntimeClass class##class_name;                                                                      \
    const CRuntimeClass* GetRuntimeClass() const override;

#define VELL_IMPLEMENT_DYNAMIC(class_name, base_class_name)                                                            \
    const CRuntimeClass class_name::class##class_name = {#class_name, static_cast<int>(sizeof(class_name)),            \
                                                         VELL_RUNTIME_CLASS(base_class_name)};                         \
    const CRuntimeClass* class_name::GetRuntimeClass() const                                                           \
    {                                                                                                                  \
        return VELL_RUNTIME_CLASS(class_name);                                                                         \
    }

class VELLPDF_API CObject {
public:
    static const CRuntimeClass classCObject;

    // Virtual slots, in order: run-time class, destructor, Serialize,
    // AssertValid, Dump. The order is that of the framework class this one
    // stands in for, and classes derived from it (the renderer's items) put
    // their own slots after these five; reordering them, or adding one
    // before the last, would move every later slot.
    virtual const CRuntimeClass* GetRuntimeClass() const;
    virtual ~CObject();
    virtual void Serialize(CArchive& ar);
    virtual void AssertValid() const;
    virtual void Dump(CDumpContext& dc) const;

    BOOL IsKindOf(const CRuntimeClass* pClass) const;

protected:
    CObject() = default;
    CObject(const CObject&) = default;
    CObject& operator=(const CObject&) = default;
};

#endif
