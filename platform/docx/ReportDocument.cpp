/*
 * Fills a .docx template: it opens the archive, replaces keys in the text of the main part and
 * writes a new archive. Opening keeps the template's bytes, its entry names and the parsed main
 * part together in one Impl, which is put in place only when every check has passed. Replacement
 * edits the XML tree alone; saving then takes the main part from the tree and the other entries
 * from the kept bytes. Without an Impl the document counts as closed, so replacement does nothing
 * and saving fails with an error text.
 */
#include "docx/ReportDocument.h"

#include <pugixml.hpp>
#include <zip.h>

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>

#include "os/FileReplacer.h"

namespace docx {

namespace {

// A read-only archive over bytes that stay alive elsewhere.
class ZipReader {
public:
    // The buffer source neither copies nor frees the bytes, so they must outlive the reader. An
    // opened archive owns its source; after a failed open the source is still ours to free, and
    // get() returns null.
    explicit ZipReader(std::string_view bytes)
    {
        zip_error_t err;
        zip_error_init(&err);
        if (zip_source_t* src = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &err)) {
            zip_ = zip_open_from_source(src, ZIP_RDONLY | ZIP_CHECKCONS, &err);
            if (!zip_)
                zip_source_free(src);
        }
        zip_error_fini(&err);
    }
    ~ZipReader()
    {
        if (zip_)
            zip_discard(zip_);
    }
    // A copy would discard the same archive twice.
    ZipReader(const ZipReader&) = delete;
    ZipReader& operator=(const ZipReader&) = delete;
    zip_t* get() const { return zip_; }

private:
    zip_t* zip_ = nullptr;
};

// The node is a handle into the tree, so edits through it change the document, while text keeps
// what the run held when it was collected.
struct TextRun {
    pugi::xml_node run;
    std::string text;
};

// Returns the run's first w:t, creating one if the run has none.
pugi::xml_node runTextNode(pugi::xml_node run)
{
    pugi::xml_node t = run.child("w:t");
    if (!t) {
        // A new text element goes after the run properties, where Word expects it.
        pugi::xml_node props = run.child("w:rPr");
        t = props ? run.insert_child_after("w:t", props) : run.prepend_child("w:t");
    }
    return t;
}

// Sets the run's text; outer blanks survive only with xml:space="preserve".
void setRunText(pugi::xml_node run, const std::string& text)
{
    pugi::xml_node t = runTextNode(run);
    t.text().set(text.c_str());
    const bool outerBlank = !text.empty() && (std::isspace(static_cast<unsigned char>(text.front())) ||
                                              std::isspace(static_cast<unsigned char>(text.back())));
    if (outerBlank && !t.attribute("xml:space"))
        t.append_attribute("xml:space") = "preserve";
}

// Matches a part of the value; a missing attribute reads as an empty string and does not match.
bool valContains(pugi::xml_node node, const char* what)
{
    const char* val = node.attribute("w:val").value();
    return std::strstr(val, what) != nullptr;
}

bool isSubscriptRun(pugi::xml_node run)
{
    for (pugi::xml_node v : run.child("w:rPr").children("w:vertAlign"))
        if (valContains(v, "subscript"))
            return true;
    return false;
}

void dropSubscript(pugi::xml_node run)
{
    pugi::xml_node props = run.child("w:rPr");
    // The next sibling is fetched first, because removing a node destroys it.
    for (pugi::xml_node v = props.child("w:vertAlign"); v;) {
        pugi::xml_node next = v.next_sibling("w:vertAlign");
        if (valContains(v, "subscript"))
            props.remove_child(v);
        v = next;
    }
}

// Red, whatever colour the run had (a theme colour included).
void makeRed(pugi::xml_node run)
{
    pugi::xml_node props = run.child("w:rPr");
    if (!props)
        props = run.prepend_child("w:rPr");
    pugi::xml_node colour = props.child("w:color");
    if (!colour)
        colour = props.append_child("w:color");
    // A theme colour attribute would take precedence over w:val in Word, so the other attributes
    // go. For example, w:val="0000FF" with w:themeColor="accent1" ends as w:val="FF0000" alone.
    for (pugi::xml_attribute a = colour.first_attribute(); a;) {
        pugi::xml_attribute next = a.next_attribute();
        if (!std::strstr(a.name(), "w:val"))
            colour.remove_attribute(a);
        a = next;
    }
    if (pugi::xml_attribute val = colour.attribute("w:val"))
        val.set_value("FF0000");
    else
        colour.append_attribute("w:val") = "FF0000";
}

// The first occurrence of key in the paragraph, replaced run by run.
void replaceInParagraph(pugi::xml_node paragraph, const std::string& key, const std::string& value)
{
    // Word may split a key over several runs, so the texts are joined for the search and offsets
    // in the joined text lead back to the runs. Only runs directly under the paragraph take part.
    std::vector<TextRun> runs;
    std::string text;
    for (pugi::xml_node run : paragraph.children("w:r")) {
        runs.push_back({run, run.child("w:t").text().get()});
        text += runs.back().text;
    }
    const size_t pos = text.find(key);
    // An empty key would be found at offset 0, hence the separate test.
    if (key.empty() || pos == std::string::npos)
        return;
    const size_t keyEnd = pos + key.size();
    size_t start = 0;
    // With runs "Total: {A" and "B} kN", key "{AB}" and value "12", pos is 7 and keyEnd 11. The
    // first run covers 0 to 9 and becomes "Total: 12"; the second starts at 9, loses its first 2
    // characters and becomes " kN".
    for (TextRun& r : runs) {
        // Offsets use the collected text, not the edited tree, so a longer or shorter value does
        // not shift the later runs.
        const size_t end = start + r.text.size();
        if (pos >= start && pos < end) {
            const std::string before = r.text.substr(0, pos - start);
            const std::string after = keyEnd < end ? r.text.substr(keyEnd - start) : std::string();
            const bool failed = value == ReportDocument::kFailedVerdict;
            // Here the value needs formatting of its own, so the run is split into before, value
            // and after. The copies carry the original run properties, and only the value's run
            // loses the subscript or turns red.
            if (failed || isSubscriptRun(r.run)) {
                pugi::xml_node valueRun = paragraph.insert_copy_after(r.run, r.run);
                if (!after.empty()) {
                    pugi::xml_node afterRun = paragraph.insert_copy_after(r.run, valueRun);
                    setRunText(afterRun, after);
                }
                setRunText(r.run, before);
                setRunText(valueRun, value);
                dropSubscript(valueRun);
                if (failed)
                    makeRed(valueRun);
            } else {
                setRunText(r.run, before + value + after);
            }
        } else if (start > pos && start < keyEnd) {
            // A later run holding the key's tail.
            setRunText(r.run, r.text.substr(std::min(r.text.size(), keyEnd - start)));
        }
        start = end;
    }
}

}  // namespace

// The position of a name in names is the entry's index in archive; saveAs relies on that to fetch
// entries.
struct ReportDocument::Impl {
    std::string archive;  // the template's bytes
    std::vector<std::string> names;
    pugi::xml_document xml;
};

// Defined here, where Impl is complete, as destroying the pointer to it requires.
ReportDocument::ReportDocument() = default;
ReportDocument::~ReportDocument() = default;

void ReportDocument::clear()
{
    impl_.reset();
}

bool ReportDocument::isOpen() const
{
    return impl_ != nullptr;
}

bool ReportDocument::open(const std::string& path)
{
    // The previous document is closed first, so a failed open leaves none open.
    clear();
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error_ = "cannot open " + path;
        return false;
    }
    std::ostringstream bytes;
    bytes << in.rdbuf();
    if (in.bad()) {
        error_ = "cannot read " + path;
        return false;
    }
    return openBytes(bytes.str());
}

bool ReportDocument::openBytes(std::string_view bytes)
{
    clear();
    error_.clear();
    auto impl = std::make_unique<Impl>();
    // The reader works on this copy, not on the caller's view. It is declared after impl and so is
    // destroyed before it on each early return.
    impl->archive.assign(bytes.data(), bytes.size());
    ZipReader zip(impl->archive);
    if (!zip.get()) {
        error_ = "not a zip archive";
        return false;
    }
    const zip_int64_t count = zip_get_num_entries(zip.get(), 0);
    std::string mainPart;
    bool haveMain = false;
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(zip.get(), zip_uint64_t(i), 0, &st) != 0 || !(st.valid & ZIP_STAT_NAME) ||
            !(st.valid & ZIP_STAT_SIZE)) {
            error_ = "damaged archive directory";
            return false;
        }
        const std::string name = st.name;
        const bool isMain = name == kMainPart;
        if (isMain && st.size > kMaxMainPartSize) {
            error_ = std::string(kMainPart) + " too large";
            return false;
        }
        zip_file_t* f = zip_fopen_index(zip.get(), zip_uint64_t(i), 0);
        if (!f) {
            error_ = "cannot read entry " + name;
            return false;
        }
        // Read every entry to its end: a short entry or a bad checksum fails here, not on save.
        char buffer[65536];
        zip_uint64_t total = 0;
        bool broken = false;
        for (;;) {
            const zip_int64_t n = zip_fread(f, buffer, sizeof buffer);
            if (n < 0) {
                broken = true;
                break;
            }
            if (n == 0)
                break;
            total += zip_uint64_t(n);
            // Checked before the append, so an entry that unpacks to more than its declared size
            // stops here and the main part stays within kMaxMainPartSize.
            if (total > st.size) {
                broken = true;
                break;
            }
            if (isMain)
                mainPart.append(buffer, size_t(n));
        }
        // zip_fclose stands first in the condition so that the entry is closed on the broken paths
        // too.
        if (zip_fclose(f) != 0 || broken || total != st.size) {
            error_ = "damaged entry " + name;
            return false;
        }
        haveMain = haveMain || isMain;
        impl->names.push_back(name);
    }
    if (!haveMain) {
        error_ = std::string("no ") + kMainPart;
        return false;
    }
    // The parser allocates for each node and attribute, so a size limit alone does not bound its
    // memory. Every tag needs a '<' and every attribute a '='; <w:t a="1">x</w:t> counts 3.
    std::size_t markup = 0;
    for (char ch : mainPart)
        markup += ch == '<' || ch == '=';
    if (markup > kMaxMainPartMarkup) {
        error_ = std::string(kMainPart) + " too large";
        return false;
    }
    // The default options drop blank-only text, the declaration, processing instructions and
    // comments; these flags keep them for the saved file.
    const unsigned options =
        pugi::parse_default | pugi::parse_declaration | pugi::parse_ws_pcdata | pugi::parse_pi | pugi::parse_comments;
    const pugi::xml_parse_result parsed = impl->xml.load_buffer(mainPart.data(), mainPart.size(), options, pugi::encoding_utf8);
    if (!parsed) {
        error_ = std::string(kMainPart) + ": " + parsed.description();
        return false;
    }
    impl_ = std::move(impl);
    return true;
}

void ReportDocument::copyFrom(const ReportDocument& source)
{
    clear();
    if (!source.impl_)
        return;
    auto impl = std::make_unique<Impl>();
    impl->archive = source.impl_->archive;
    impl->names = source.impl_->names;
    // Copies the whole tree, including replacements already made in the source, so later edits to
    // either document leave the other alone.
    impl->xml.reset(source.impl_->xml);
    impl_ = std::move(impl);
}

void ReportDocument::replacePlaceholders(const ReportValueList& values)
{
    if (!impl_)
        return;
    const pugi::xml_node body = impl_->xml.child("w:document").child("w:body");
    if (!body)
        return;
    // Values apply in list order, so a later key can match text that an earlier value put in. One
    // pass replaces at most one occurrence per paragraph.
    for (const ReportValue& v : values) {
        for (pugi::xml_node p : body.children("w:p"))
            replaceInParagraph(p, v.key, v.value);
        // Walks direct children only, so a table nested in a cell is not entered.
        for (pugi::xml_node table : body.children("w:tbl"))
            for (pugi::xml_node row : table.children("w:tr"))
                for (pugi::xml_node cell : row.children("w:tc"))
                    for (pugi::xml_node p : cell.children("w:p"))
                        replaceInParagraph(p, v.key, v.value);
    }
}

std::string ReportDocument::documentXml() const
{
    if (!impl_)
        return {};
    std::ostringstream out;
    // Raw format adds no indentation or line breaks.
    impl_->xml.save(out, "", pugi::format_raw, pugi::encoding_utf8);
    return out.str();
}

std::vector<std::string> ReportDocument::entryNames() const
{
    return impl_ ? impl_->names : std::vector<std::string>{};
}

bool ReportDocument::saveAs(const std::string& path)
{
    error_.clear();
    if (!impl_) {
        error_ = "no document";
        return false;
    }
    // libzip reads this string when the archive is closed, not when the source is made, so it must
    // live until zip_close; the same goes for the source archive below.
    const std::string xml = documentXml();
    os::FileReplacer replacer(path);
    if (replacer.status() != os::FileReplacer::Status::Ok) {
        error_ = "cannot write " + path;
        return false;
    }
    const int fd = replacer.createTemp();
    if (fd < 0) {
        error_ = "cannot create a file beside " + path;
        return false;
    }
    ::close(fd);

    ZipReader source(impl_->archive);
    int err = 0;
    zip_t* out = source.get() ? zip_open(replacer.tempPath().c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err) : nullptr;
    if (!out) {
        error_ = "cannot create " + path;
        return false;
    }
    bool ok = true;
    for (size_t i = 0; ok && i < impl_->names.size(); ++i) {
        const std::string& name = impl_->names[i];
        zip_source_t* src = nullptr;
        const bool isMain = name == kMainPart;
        if (isMain)
            src = zip_source_buffer(out, xml.data(), xml.size(), 0);
        else
            src = zip_source_zip(out, source.get(), zip_uint64_t(i), ZIP_FL_COMPRESSED, 0, -1);
        const zip_int64_t index = src ? zip_file_add(out, name.c_str(), src, ZIP_FL_ENC_UTF_8) : -1;
        // zip_file_add takes over the source only on success; after a failure it must be freed
        // here.
        if (index < 0) {
            if (src)
                zip_source_free(src);
            ok = false;
        } else if (isMain) {
            ok = zip_set_file_compression(out, zip_uint64_t(index), ZIP_CM_DEFLATE, 0) == 0;
        } else {
            // Keeping the entry's own method lets libzip copy its compressed bytes as they are.
            zip_stat_t st;
            zip_stat_init(&st);
            ok = zip_stat_index(source.get(), zip_uint64_t(i), 0, &st) == 0 && (st.valid & ZIP_STAT_COMP_METHOD) &&
                 zip_set_file_compression(out, zip_uint64_t(index), zip_int32_t(st.comp_method), 0) == 0;
        }
    }
    if (!ok) {
        // The message belongs to the archive, so it is copied before the discard.
        error_ = std::string("cannot write ") + path + ": " + zip_strerror(out);
        zip_discard(out);
        return false;
    }
    // The entries are written out here. A failed close leaves the archive open, so it still has to
    // be discarded.
    if (zip_close(out) != 0) {
        error_ = std::string("cannot write ") + path + ": " + zip_strerror(out);
        zip_discard(out);
        return false;
    }
    // Runs last, once the temporary file has been written completely.
    if (!replacer.commit()) {
        error_ = "cannot write " + path;
        return false;
    }
    return true;
}

}  // namespace docx
