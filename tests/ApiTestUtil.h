// Helpers for tests of the exported objects.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include <vellpdf/VellPDF.h>

#include "TestUtil.h"

namespace vtest {

// "パラメータが不正です。", "ファイルオープンに失敗しました。", "致命的なエラーが発生しました。"
inline const char* const kParameterMessage = "パラメータが不正です。";
inline const char* const kFileOpenMessage = "ファイルオープンに失敗しました。";
inline const char* const kFatalMessage = "致命的なエラーが発生しました。";

// The error report an object is expected to carry.
struct Report {
    const char* source;
    long line;
    const char* code;
    const char* messageUtf8;
};

// Success when obj carries exactly this report, with module "VellPDF".
inline ::testing::AssertionResult HasReport(const CVellBaseClass& obj, const Report& r)
{
    const VellErrorInfo& info = obj.GetVellErrorInfo();
    std::string got = std::string(info.module.GetString()) + " / " + info.source.GetString() + " / " +
                      std::to_string(info.line) + " / " + info.code.GetString() + " / " +
                      Utf8(info.message.GetString());
    std::string want =
        std::string("VellPDF / ") + r.source + " / " + std::to_string(r.line) + " / " + r.code + " / " + r.messageUtf8;
    if (got == want)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "report is [" << got << "], expected [" << want << "]";
}

// Success when obj carries no report at all.
inline ::testing::AssertionResult HasNoReport(const CVellBaseClass& obj)
{
    const VellErrorInfo& info = obj.GetVellErrorInfo();
    if (info.code.IsEmpty() && info.source.IsEmpty() && info.line == 0)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "unexpected report " << info.code.GetString() << " line " << info.line;
}

// A new object of the class nClassId names, held by a counted holder.
template <class T>
CLPVell<T> Create(CIDPDF nClassId)
{
    CLPVell<T> p;
    EXPECT_EQ(VellPDFCreateInstance(nClassId, p.ReceiveBase()), 1);
    EXPECT_NE(static_cast<T*>(p), nullptr) << "class id " << nClassId;
    return p;
}

// The number of references obj holds, found without changing it.
inline unsigned long RefCount(CVellBaseClass* obj)
{
    obj->AddRef();
    return obj->Release();
}

}  // namespace vtest
