/*
 * Opens a PDF with qpdf and answers questions about its pages, operators, outlines, images, fonts
 * and encryption in plain values that hold no qpdf handles. The constructor parses the file and
 * keeps the page list; queries about a page go through Impl::page, which checks the index. Queries
 * that touch qpdf hold an Impl::Collect guard, so what qpdf complains about while reading lands in
 * the list that warnings() returns. Const methods can therefore still make that list grow.
 * Operators keep their operands as text, and PdfOp parses one again only when its value is asked
 * for.
 */
#include "PdfFile.h"

#include <qpdf/Buffer.hh>
#include <qpdf/Constants.h>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFExc.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFOutlineDocumentHelper.hh>
#include <qpdf/QPDFOutlineObjectHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>

#include <limits>
#include <stdexcept>
#include <utility>

namespace vtest {

namespace {

// Re-parses one operand produced by QPDFObjectHandle::unparse().
QPDFObjectHandle parse_operand(const PdfOp& op, std::size_t i)
{
    // Checked before the index is used, so that a wrong operand number names the operator and its
    // operand count.
    if (i >= op.operands.size()) {
        throw std::out_of_range("operator " + op.op + " has no operand " + std::to_string(i) + " (it has " +
                                std::to_string(op.operands.size()) + ")");
    }
    // Catches qpdf's parse error to add which operand of which operator failed.
    try {
        return QPDFObjectHandle::parse(op.operands[i], "operand of " + op.op);
    } catch (const std::exception& e) {
        throw std::runtime_error("operand " + std::to_string(i) + " of " + op.op + " does not parse: " + e.what());
    }
}

// Collects operators together with the operands that came before them.
class OpCollector : public QPDFObjectHandle::ParserCallbacks {
public:
    void handleObject(QPDFObjectHandle obj) override
    {
        // Operands precede their operator in a content stream: "1 0 0 RG" puts three texts in
        // pending_, then RG takes them all. An operator without operands gets an empty list.
        if (obj.isOperator()) {
            PdfOp op;
            op.op = obj.getOperatorValue();
            op.operands = std::move(pending_);
            // A moved-from vector has no specified content, so it is emptied before the next
            // operands arrive.
            pending_.clear();
            ops_.push_back(std::move(op));
        } else {
            pending_.push_back(obj.unparse());
        }
    }
    // Leaves pending_ as it is, so that PdfFile::content can report operands that no operator
    // followed.
    void handleEOF() override {}

    std::vector<PdfOp> ops_;
    std::vector<std::string> pending_;
};

}  // namespace

double PdfOp::num(std::size_t i) const
{
    QPDFObjectHandle h = parse_operand(*this, i);
    if (!h.isNumber()) {
        throw std::runtime_error("operand " + std::to_string(i) + " of " + op + " is not a number: " + operands[i]);
    }
    // Integers and reals both come back as double.
    return h.getNumericValue();
}

std::string PdfOp::str(std::size_t i) const
{
    QPDFObjectHandle h = parse_operand(*this, i);
    if (!h.isString()) {
        throw std::runtime_error("operand " + std::to_string(i) + " of " + op + " is not a string: " + operands[i]);
    }
    // Gives the string's bytes after undoing the PDF syntax, without converting to UTF-8: (A) and
    // <41> both yield "A".
    return h.getStringValue();
}

struct PdfFile::Impl {
    // Declared before pages so that it is destroyed after the handles into it.
    QPDF qpdf;
    std::vector<QPDFObjectHandle> pages;
    std::vector<std::string> warnings;

    // Moves whatever qpdf has queued up into our list; qpdf clears its own.
    void collect()
    {
        for (const QPDFExc& w : qpdf.getWarnings())
            warnings.emplace_back(w.what());
    }

    QPDFPageObjectHelper page(int index)
    {
        // Indexes start at 0. The negative test comes before the cast, which would turn -1 into a
        // huge number.
        if (index < 0 || static_cast<std::size_t>(index) >= pages.size()) {
            throw std::out_of_range("page " + std::to_string(index) + " out of range, document has " +
                                    std::to_string(pages.size()));
        }
        return QPDFPageObjectHelper(pages[static_cast<std::size_t>(index)]);
    }

    // Harvests qpdf's warnings when a query returns or throws.
    class Collect {
    public:
        explicit Collect(Impl& impl) : impl_(impl) {}
        // Runs on return and on a throw alike, so the warnings behind a failed query are kept. A
        // query without the guard would leave its warnings in qpdf until a later guarded one
        // fetched them.
        ~Collect() { impl_.collect(); }
        Collect(const Collect&) = delete;
        Collect& operator=(const Collect&) = delete;

    private:
        Impl& impl_;
    };
};

PdfFile::PdfFile(const std::string& path, const std::string& password) : impl_(std::make_unique<Impl>())
{
    // Stops qpdf from printing warnings; it still queues them for collect(). Set before
    // processFile, which can already produce some.
    impl_->qpdf.setSuppressWarnings(true);
    try {
        // An empty password is passed as null, meaning none was given. The page list is read
        // inside the same try, so a broken page tree is also reported with the path.
        impl_->qpdf.processFile(path.c_str(), password.empty() ? nullptr : password.c_str());
        impl_->pages = impl_->qpdf.getAllPages();
    } catch (const std::exception& e) {
        throw std::runtime_error("qpdf cannot open " + path + ": " + e.what());
    }
    impl_->collect();
}

// Defaulted here because destroying impl_ needs the complete Impl, which is defined in this file.
// A moved-from PdfFile has no Impl and may only be destroyed or assigned to.
PdfFile::~PdfFile() = default;
PdfFile::PdfFile(PdfFile&&) noexcept = default;
PdfFile& PdfFile::operator=(PdfFile&&) noexcept = default;

const std::vector<std::string>& PdfFile::warnings() const
{
    // Returns the live list, not a snapshot: a later query may add to it and so invalidate
    // iterators and element references.
    return impl_->warnings;
}

int PdfFile::page_count() const
{
    return static_cast<int>(impl_->pages.size());
}

std::array<double, 4> PdfFile::media_box(int page) const
{
    Impl::Collect guard(*impl_);
    // Also finds a box inherited from a parent node of the page tree.
    QPDFObjectHandle box = impl_->page(page).getMediaBox();
    if (!box.isArray() || box.getArrayNItems() != 4) {
        throw std::runtime_error("page " + std::to_string(page) + " has no usable /MediaBox: " + box.unparse());
    }
    // Values keep the file's order; corners given the other way round are not swapped.
    std::array<double, 4> out{};
    for (int i = 0; i < 4; ++i) {
        QPDFObjectHandle v = box.getArrayItem(i);
        if (!v.isNumber()) {
            throw std::runtime_error("page " + std::to_string(page) +
                                     " /MediaBox entry is not a number: " + box.unparse());
        }
        out[static_cast<std::size_t>(i)] = v.getNumericValue();
    }
    return out;
}

std::vector<PdfOp> PdfFile::content(int page) const
{
    Impl::Collect guard(*impl_);
    OpCollector collector;
    impl_->page(page).parseContents(&collector);
    // Leftover operands are recorded as a warning rather than thrown, so the operators read so far
    // are still returned. Content ending in "1 0 0" reports 3 operands.
    if (!collector.pending_.empty()) {
        impl_->warnings.push_back("vtest: content of page " + std::to_string(page) + " ends with " +
                                  std::to_string(collector.pending_.size()) +
                                  " operand(s) not followed by an operator");
    }
    // The move is explicit because a member of a local object would otherwise be copied.
    return std::move(collector.ops_);
}

std::vector<PdfOp> PdfFile::content(int page, const std::string& op) const
{
    std::vector<PdfOp> out;
    // Parses the whole page on each call and keeps the matches in page order. The temporary list
    // lives as long as the loop, so its elements can be moved out.
    for (PdfOp& o : content(page)) {
        if (o.op == op)
            out.push_back(std::move(o));
    }
    return out;
}

std::vector<PdfOutline> PdfFile::outlines() const
{
    Impl::Collect guard(*impl_);
    QPDFOutlineDocumentHelper helper(impl_->qpdf);
    std::vector<PdfOutline> out;
    // Walks the top level only; of deeper levels just the number of direct children is kept.
    for (QPDFOutlineObjectHelper& item : helper.getTopLevelOutlines()) {
        PdfOutline entry;
        QPDFObjectHandle title = item.getObjectHandle().getKey("/Title");
        // Keeps the title twice: its bytes as stored, which show the encoding used, and the text
        // converted to UTF-8.
        if (title.isString()) {
            entry.title = title.getStringValue();
            entry.title_utf8 = title.getUTF8Value();
        }
        entry.children = static_cast<int>(item.getKids().size());

        // getDest() follows /Dest, named destinations and /A GoTo actions.
        QPDFObjectHandle dest = item.getDest();
        // An explicit destination is an array of page, fit type and arguments. [page /XYZ 72 null
        // 0] gives dest_type "/XYZ" and dest_args 72, NaN, 0. An item without one is still
        // returned, with these fields at their defaults.
        if (dest.isArray() && dest.getArrayNItems() >= 1) {
            QPDFObjectHandle target = dest.getArrayItem(0);
            if (target.isDictionary()) {
                try {
                    // Gives the page's index from 0, as the other queries take it, and throws when
                    // the object is not in the page tree.
                    entry.page = impl_->qpdf.findPage(target);
                } catch (const std::exception&) {
                    entry.page = -1;  // points at something outside the page tree
                }
            }
            if (dest.getArrayNItems() >= 2 && dest.getArrayItem(1).isName()) {
                entry.dest_type = dest.getArrayItem(1).getName();
            }
            for (int i = 2; i < dest.getArrayNItems(); ++i) {
                QPDFObjectHandle v = dest.getArrayItem(i);
                if (v.isNumber()) {
                    entry.dest_args.push_back(v.getNumericValue());
                } else if (v.isNull()) {
                    // A null means "keep the current value". NaN holds its place so later
                    // arguments keep their positions; test it with std::isnan, as it compares
                    // unequal even to itself.
                    entry.dest_args.push_back(std::numeric_limits<double>::quiet_NaN());
                } else {
                    throw std::runtime_error("outline '" + entry.title_utf8 +
                                             "' has a non-numeric destination argument: " + dest.unparse());
                }
            }
        }
        out.push_back(std::move(entry));
    }
    return out;
}

std::string PdfFile::info(const std::string& key) const
{
    Impl::Collect guard(*impl_);
    QPDFObjectHandle dict = impl_->qpdf.getTrailer().getKey("/Info");
    if (!dict.isDictionary())
        return "";
    QPDFObjectHandle value = dict.getKey(key);
    // The key includes its slash, as in "/Title". A missing key gives an empty string, just as an
    // empty value does.
    if (value.isNull())
        return "";
    if (value.isString())
        return value.getUTF8Value();
    // Values of other types come back in PDF syntax, a name with its slash.
    return value.unparse();
}

std::string PdfFile::page_mode() const
{
    Impl::Collect guard(*impl_);
    QPDFObjectHandle mode = impl_->qpdf.getRoot().getKey("/PageMode");
    // The name keeps its slash, as in "/UseOutlines". A missing entry gives an empty string, not
    // the default mode of the PDF standard.
    return mode.isName() ? mode.getName() : "";
}

PdfEncryption PdfFile::encryption() const
{
    Impl::Collect guard(*impl_);
    PdfEncryption out;
    int R = 0;
    int P = 0;
    int V = 0;
    // isEncrypted fills these three in along with R, P and V, but the result does not carry them.
    QPDF::encryption_method_e stream_method = QPDF::e_none;
    QPDF::encryption_method_e string_method = QPDF::e_none;
    QPDF::encryption_method_e file_method = QPDF::e_none;
    // For a plain file the other fields keep their defaults, so check encrypted before reading
    // them.
    if (!impl_->qpdf.isEncrypted(R, P, V, stream_method, string_method, file_method)) {
        return out;
    }
    out.encrypted = true;
    out.R = R;
    out.V = V;
    out.P = P;
    out.print_low_res = impl_->qpdf.allowPrintLowRes();
    out.print_high_res = impl_->qpdf.allowPrintHighRes();
    out.owner_password = impl_->qpdf.ownerPasswordMatched();
    out.accessibility = impl_->qpdf.allowAccessibility();
    out.extract_all = impl_->qpdf.allowExtractAll();
    out.modify_assembly = impl_->qpdf.allowModifyAssembly();
    out.modify_form = impl_->qpdf.allowModifyForm();
    out.modify_annotation = impl_->qpdf.allowModifyAnnotation();
    out.modify_other = impl_->qpdf.allowModifyOther();
    out.modify_all = impl_->qpdf.allowModifyAll();
    // A stated /Length wins over the version: V 2 with /Length 128 gives 128, while V 1 without it
    // gives 40.
    QPDFObjectHandle length = impl_->qpdf.getTrailer().getKey("/Encrypt").getKey("/Length");
    if (length.isInteger()) {
        out.key_bits = length.getIntValueAsInt();
    } else {
        // Without /Length the key size follows from the algorithm version.
        out.key_bits = V >= 5 ? 256 : V == 4 ? 128 : 40;
    }
    return out;
}

int PdfFile::image_count(int page) const
{
    Impl::Collect guard(*impl_);
    // Counts the image entries in the page's resources, not how often they are drawn: one object
    // under two names counts twice.
    return static_cast<int>(impl_->page(page).getImages().size());
}

std::vector<PdfImage> PdfFile::images(int page) const
{
    Impl::Collect guard(*impl_);
    std::vector<PdfImage> out;
    for (auto& entry : impl_->page(page).getImages()) {
        QPDFObjectHandle image = entry.second;
        QPDFObjectHandle dict = image.getDict();
        PdfImage info;
        // This number, like smask below, can be passed to stream_data() to get the bytes.
        info.object = image.getObjectID();
        if (dict.getKey("/Width").isInteger())
            info.width = dict.getKey("/Width").getIntValueAsInt();
        if (dict.getKey("/Height").isInteger())
            info.height = dict.getKey("/Height").getIntValueAsInt();
        if (dict.getKey("/BitsPerComponent").isInteger())
            info.bits = dict.getKey("/BitsPerComponent").getIntValueAsInt();
        // Only a plain name is recorded; a colour space written as an array, such as an ICC one,
        // leaves the field at its default.
        if (dict.getKey("/ColorSpace").isName())
            info.colour_space = dict.getKey("/ColorSpace").getName();
        // A single filter may be written as a name or as an array of one, and both give the same
        // result here. A chain of several leaves filter at its default.
        QPDFObjectHandle filter = dict.getKey("/Filter");
        if (filter.isArray() && filter.getArrayNItems() == 1)
            filter = filter.getArrayItem(0);
        if (filter.isName())
            info.filter = filter.getName();
        if (dict.getKey("/SMask").isStream())
            info.smask = dict.getKey("/SMask").getObjectID();
        out.push_back(info);
    }
    return out;
}

int PdfFile::image_object_count() const
{
    Impl::Collect guard(*impl_);
    int n = 0;
    // Goes through the objects of the whole document, so an image shared by pages counts once, and
    // a soft mask, an image object too, counts separately: one picture with a mask gives 2.
    for (QPDFObjectHandle& object : impl_->qpdf.getAllObjects()) {
        if (object.isStream() && object.getDict().getKey("/Subtype").isName() &&
            object.getDict().getKey("/Subtype").getName() == "/Image")
            ++n;
    }
    return n;
}

std::string PdfFile::stream_data(int object) const
{
    Impl::Collect guard(*impl_);
    // Looks up generation 0 only. A number that is not in the file yields a null object, which the
    // stream test below rejects.
    QPDFObjectHandle h = impl_->qpdf.getObjectByID(object, 0);
    if (!h.isStream())
        throw std::runtime_error("object " + std::to_string(object) + " is no stream");
    QPDFObjectHandle filter = h.getDict().getKey("/Filter");
    if (filter.isArray() && filter.getArrayNItems() == 1)
        filter = filter.getArrayItem(0);
    // JPEG data is returned as stored, so the result is a JPEG file. Other streams are decoded
    // through general filters such as Flate, and getStreamData throws if it cannot decode them.
    const bool imageFilter = filter.isName() && filter.getName() == "/DCTDecode";
    std::shared_ptr<Buffer> data = imageFilter ? h.getRawStreamData() : h.getStreamData(qpdf_dl_generalized);
    return std::string(reinterpret_cast<const char*>(data->getBuffer()), data->getSize());
}

std::string DescribeOps(const std::vector<PdfOp>& ops)
{
    std::string out;
    for (const PdfOp& op : ops) {
        // Writes one operator per line after its operands, such as "1 0 0 RG", which makes two
        // lists easy to compare in a test message.
        for (const std::string& a : op.operands)
            out += a + " ";
        out += op.op + "\n";
    }
    return out;
}

std::vector<std::string> PdfFile::font_base_names(int page) const
{
    std::vector<std::string> out;
    // Goes through fonts(), so it also decodes the embedded font streams; fonts without a
    // /BaseFont name are left out.
    for (const PdfFont& font : fonts(page)) {
        if (!font.base_font.empty())
            out.push_back(font.base_font);
    }
    return out;
}

namespace {

// The decoded data of a stream.
std::string StreamText(QPDFObjectHandle stream)
{
    std::shared_ptr<Buffer> data = stream.getStreamData(qpdf_dl_generalized);
    return std::string(reinterpret_cast<const char*>(data->getBuffer()), data->getSize());
}

}  // namespace

std::vector<PdfFont> PdfFile::fonts(int page) const
{
    Impl::Collect guard(*impl_);
    std::vector<PdfFont> out;
    // Resources may be inherited from a parent node. The false asks qpdf not to copy shared
    // resources into the page, so reading leaves the document unchanged.
    QPDFObjectHandle resources = impl_->page(page).getAttribute("/Resources", false);
    if (!resources.isDictionary())
        return out;
    QPDFObjectHandle fonts = resources.getKey("/Font");
    if (!fonts.isDictionary())
        return out;
    // getKeys() returns a sorted set, so fonts come in order of resource name, not of use.
    for (const std::string& name : fonts.getKeys()) {
        QPDFObjectHandle font = fonts.getKey(name);
        PdfFont f;
        f.resource = name;
        QPDFObjectHandle base = font.getKey("/BaseFont");
        if (base.isName())
            f.base_font = base.getName();
        QPDFObjectHandle encoding = font.getKey("/Encoding");
        if (encoding.isName())
            f.encoding = encoding.getName();
        // Only composite fonts have this array, and PDF allows one element in it. For a simple
        // font the descendant, map, font file and dw2 fields stay at their defaults.
        QPDFObjectHandle descendants = font.getKey("/DescendantFonts");
        if (descendants.isArray() && descendants.getArrayNItems() > 0) {
            QPDFObjectHandle descendant = descendants.getArrayItem(0);
            if (descendant.getKey("/Subtype").isName())
                f.descendant_subtype = descendant.getKey("/Subtype").getName();
            QPDFObjectHandle map = descendant.getKey("/CIDToGIDMap");
            // Only an explicit map is read; the name /Identity leaves the field empty.
            if (map.isStream())
                f.cid_to_gid_map = StreamText(map);
            QPDFObjectHandle file = descendant.getKey("/FontDescriptor").getKey("/FontFile2");
            if (file.isStream())
                f.font_file2 = StreamText(file);
            QPDFObjectHandle dw2 = descendant.getKey("/DW2");
            if (dw2.isArray()) {
                for (QPDFObjectHandle v : dw2.getArrayAsVector()) {
                    // Entries that are not numbers are skipped, so the later ones move up.
                    if (v.isNumber())
                        f.dw2.push_back(v.getNumericValue());
                }
            }
        }
        // Belongs to the font itself, not its descendant, so it is read for simple fonts as well.
        QPDFObjectHandle toUnicode = font.getKey("/ToUnicode");
        if (toUnicode.isStream())
            f.to_unicode = StreamText(toUnicode);
        out.push_back(f);
    }
    return out;
}

}  // namespace vtest
