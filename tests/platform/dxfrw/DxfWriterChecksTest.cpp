// What the writer promises about every file, whatever the records hold: no NaN or infinity (such
// values go out as 0 and are counted), no line break inside a value (multi-line and dimension
// texts carry "\P", every other value a space), numbers independent of the process locale, and
// every handle given once by the numbering pass that predicts them.
#include <gtest/gtest.h>

#include <charconv>
#include <clocale>
#include <cmath>
#include <filesystem>
#include <limits>
#include <map>
#include <sstream>
#include <stdlib.h>
#include <sys/stat.h>

#include "RecordingReceiver.h"
#include "TestSupport.h"
#include "WriterDocument.h"
#include "dxfrw/DxfReader.h"
#include "dxfrw/dxfRW.h"

using dxfwritetest::WriterDocument;

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// The value stays as text, so that a check can look at how a number was written and not just at
// what it parses to.
struct Group {
    int code = 0;
    std::string value;
};

// The groups of a text file, checking its shape: a group code line, then one value line.
std::vector<Group> textGroups(const std::string& file) {
    std::vector<Group> out;
    std::istringstream in(file);
    std::string code;
    std::string value;
    size_t line = 0;
    while (std::getline(in, code)) {
        ++line;
        int c = 0;
        const char* b = code.data();
        // std::from_chars does not skip blanks, and group codes may be padded on the left. The
        // loop stops at the terminating zero at the latest.
        while (*b == ' ')
            ++b;
        auto r = std::from_chars(b, code.data() + code.size(), c);
        // The whole line has to be a number. If group 1 held "a", a line break and "b", the value
        // would be read as "a" and "b" would turn up here as a code, so a stray break shows
        // itself. A carriage return left at the end of a code fails as well.
        EXPECT_TRUE(r.ec == std::errc() && r.ptr == code.data() + code.size()) << "line " << line << ": " << code;
        if (!std::getline(in, value)) {
            ADD_FAILURE() << "value of group " << c << " missing";
            break;
        }
        ++line;
        out.push_back({c, value});
    }
    return out;
}

// Selects the values that must parse as finite numbers, extended data included: 40 and 1040 are
// floating, 62 and 1071 are integers and are left out.
bool isDoubleCode(int c) {
    return (c >= 10 && c <= 59) || (c >= 110 && c <= 149) || (c >= 210 && c <= 239) || (c >= 460 && c <= 469) ||
           (c >= 1010 && c <= 1059);
}

// Pass keep when the writer is needed afterwards, for example to ask for nonFiniteValues(). It
// must have been made with the same path, because path builds just the local writer and is
// otherwise merely returned.
std::filesystem::path writeDoc(WriterDocument& doc, const std::filesystem::path& path, bool binary = false,
                               dxfRW* keep = nullptr) {
    dxfRW local(path.string().c_str());
    dxfRW& w = keep ? *keep : local;
    // The document is the receiver that write calls back, and it reaches the writer through this
    // pointer. It therefore has to be set before the call.
    doc.writer = &w;
    EXPECT_TRUE(w.write(&doc, DRW::AC1021, binary)) << w.lastError();
    // The local writer ends with this function, so the document must not keep pointing to it.
    doc.writer = nullptr;
    return path;
}

// The third argument is the group code under which a variable is written: 1 for the version, 3 for
// the code page. Tests call this first and then add their own records.
void baseTables(WriterDocument& doc) {
    doc.header.addStr("$ACADVER", "AC1021", 1);
    doc.header.addStr("$DWGCODEPAGE", "ANSI_936", 3);
    DRW_Dimstyle standard;
    standard.name = "Standard";
    doc.dimStyles.push_back(standard);
}

// ezdxf's audit of a file: "<errors> <fixes>" and the problems, or the failure.
std::string ezdxfAudit(const std::filesystem::path& file) {
    // The counts are printed first, so a file without complaints gives text that begins with "0
    // 0\n". Callers compare just those four characters and use the rest as the failure message.
    const std::string script = R"(import sys, ezdxf
doc = ezdxf.readfile(sys.argv[1])
a = doc.audit()
print(len(a.errors), len(a.fixes))
for p in list(a.errors) + list(a.fixes):
    print(p.message)
)";
    std::string out;
    const int rc = testsupport::runProgram({testsupport::debianPython(), "-c", script, file.string()}, &out);
    // The prefix makes sure that the output of a script that crashed can never be taken for "0
    // 0\n".
    return rc == 0 ? out : "failed: " + out;
}

// A few fields of the entities of model space as ezdxf reads them, one line per entity:
// "<handle> <type> key=value ..." with the keys asked for.
std::map<std::string, std::string> ezdxfFields(const std::filesystem::path& file) {
    // The %r form prints a float in full, as in 2.5 or 0.0, so the expected strings can be exact.
    // Line breaks inside a value are shown as <LF> and <CR>; otherwise one entity would spread
    // over several lines and the parsing below would go wrong.
    const std::string script = R"(import sys, ezdxf
doc = ezdxf.readfile(sys.argv[1])
for e in doc.modelspace():
    t = e.dxftype()
    v = ""
    if t == "LINE": v = "%r %r %r %r" % (e.dxf.start.x, e.dxf.start.y, e.dxf.end.x, e.dxf.end.y)
    elif t == "CIRCLE": v = "%r %r %r" % (e.dxf.center.x, e.dxf.center.y, e.dxf.radius)
    elif t == "TEXT": v = "%r %r %s" % (float(e.dxf.height), float(e.dxf.rotation), e.dxf.text)
    elif t == "MTEXT": v = e.text
    elif t == "INSERT": v = "|".join(a.dxf.text for a in e.attribs)
    elif t == "DIMENSION": v = e.dxf.get("text", "")
    print(e.dxf.handle, t, v.replace("\n", "<LF>").replace("\r", "<CR>"))
for l in doc.layers: print("layer", l.dxf.name.replace("\n", "<LF>").replace("\r", "<CR>"))
)";
    std::string out;
    const int rc = testsupport::runProgram({testsupport::debianPython(), "-c", script, file.string()}, &out);
    EXPECT_EQ(rc, 0) << out;
    std::map<std::string, std::string> fields;
    std::istringstream in(out);
    std::string line;
    while (std::getline(in, line)) {
        const size_t sp = line.find(' ');
        if (sp == std::string::npos)
            continue;
        // Layers are listed by name with an empty value: "layer L 1" becomes the key "layer:L 1".
        // The colon keeps them apart from the handles.
        if (line.rfind("layer ", 0) == 0)
            fields["layer:" + line.substr(6)] = "";
        else
            fields[line.substr(0, sp)] = line.substr(sp + 1);
    }
    return fields;
}

std::string hex(duint32 h) {
    char buf[16];
    // std::to_chars writes no terminating zero, so the string is built from the returned end. A
    // 32-bit handle has at most eight digits, and 16 bytes are ample.
    auto r = std::to_chars(buf, buf + sizeof buf, h, 16);
    std::string s(buf, r.ptr);
    // std::to_chars gives small letters while handles in the file use capitals, so 2a has to
    // become 2A before it can serve as a key. The cast avoids passing a negative value to toupper.
    for (char& c : s)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// ------------------------------------------------------------------------------ NaN, infinity

TEST(DxfWriterChecks, ADrawingKeepsItsModeAndLinkAndAReadOnlyOneIsKept) {
    testsupport::TempDir dir;
    // Builds a new document and a new writer for each call, so the attempts share nothing but the
    // file on disk. The error text is copied out because the writer ends with the lambda.
    auto writeTo = [](const std::filesystem::path& path, std::string* error) {
        WriterDocument doc;
        baseTables(doc);
        auto line = std::make_unique<DRW_Line>();
        line->secPoint = DRW_Coord(1, 1, 0);
        doc.add(std::move(line));
        dxfRW w(path.string().c_str());
        doc.writer = &w;
        const bool ok = w.write(&doc, DRW::AC1021, false);
        doc.writer = nullptr;
        *error = w.lastError();
        return ok;
    };
    auto modeOf = [](const std::filesystem::path& p) {
        struct stat st {};
        EXPECT_EQ(::stat(p.c_str(), &st), 0);
        // Drops the file type bits and keeps the permissions with the set-id and sticky bits.
        return st.st_mode & 07777;
    };
    std::string error;
    // A new drawing is an ordinary document; an existing one keeps its mode.
    const auto plan = dir.path() / "plan.dxf";
    ASSERT_TRUE(writeTo(plan, &error)) << error;
    EXPECT_EQ(modeOf(plan), 0644u);
    ::chmod(plan.c_str(), 0640);
    ASSERT_TRUE(writeTo(plan, &error)) << error;
    EXPECT_EQ(modeOf(plan), 0640u);

    // Through a link: the link stays, its target is the new drawing.
    const auto link = dir.path() / "link.dxf";
    // The target is relative and is resolved from the folder of the link, not from the working
    // directory of the test.
    std::filesystem::create_symlink("plan.dxf", link);
    // Known old content makes the next check meaningful: if the writer replaced the link by a file
    // of its own, plan.dxf would still hold "old".
    testsupport::writeFileBytes(plan, "old");
    ASSERT_TRUE(writeTo(link, &error)) << error;
    // symlink_status looks at the link itself, whereas status would follow it and report a regular
    // file.
    EXPECT_TRUE(std::filesystem::is_symlink(std::filesystem::symlink_status(link)));
    EXPECT_NE(testsupport::readFileBytes(plan), "old");

    // Read-only: refused, untouched.
    ::chmod(plan.c_str(), 0444);
    testsupport::writeFileBytes(plan, "kept");
    EXPECT_FALSE(writeTo(plan, &error));
    EXPECT_NE(error.find("cannot replace"), std::string::npos) << error;
    EXPECT_EQ(testsupport::readFileBytes(plan), "kept");
    std::size_t entries = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.path())) ++entries;
    // Just plan.dxf and link.dxf: neither the successful writes nor the refused one may leave a
    // helper file behind.
    EXPECT_EQ(entries, 2u);
}

TEST(DxfWriterChecks, NonFiniteValuesGoOutAsZeroAndAreCounted) {
    testsupport::TempDir dir;
    for (bool binary : {false, true}) {
        SCOPED_TRACE(binary ? "binary" : "text");
        WriterDocument doc;
        baseTables(doc);
        doc.header.addDouble("$TEXTSIZE", kNaN, 40);
        auto line = std::make_unique<DRW_Line>();
        line->basePoint = DRW_Coord(kNaN, 1, 0);
        line->secPoint = DRW_Coord(kInf, -kInf, 0);
        // The document owns the record; the returned pointer is kept because the handle, which is
        // assigned during writing, is needed later to find the entity in the output of ezdxf.
        DRW_Line* l = doc.add(std::move(line));
        auto circle = std::make_unique<DRW_Circle>();
        circle->basePoint = DRW_Coord(5, 5);
        circle->radious = kInf;
        DRW_Circle* c = doc.add(std::move(circle));
        auto text = std::make_unique<DRW_Text>();
        text->text = "t";
        text->height = kNaN;
        text->angle = kInf;
        DRW_Text* t = doc.add(std::move(text));
        auto dim = std::make_unique<DRW_DimLinear>();
        dim->setDef1Point(DRW_Coord(0, 0));
        dim->setDef2Point(DRW_Coord(kNaN, 0));
        dim->setDefPoint(DRW_Coord(0, 500));
        dim->setTextPoint(DRW_Coord(500, kInf));
        doc.add(std::move(dim));
        auto hatch = std::make_unique<DRW_Hatch>();
        // Type 2 marks a polyline loop, so the one object in it is an LWPolyline. Its vertices
        // take x, y and bulge, which puts a NaN in a bulge and an infinity in a coordinate.
        auto loop = std::make_shared<DRW_HatchLoop>(2);
        auto pl = std::make_shared<DRW_LWPolyline>();
        pl->addVertex(DRW_Vertex2D(0, 0, kNaN));
        pl->addVertex(DRW_Vertex2D(10, 0, 0));
        pl->addVertex(DRW_Vertex2D(10, kInf, 0));
        loop->objlist.push_back(pl);
        hatch->appendLoop(loop);
        doc.add(std::move(hatch));

        const auto path = dir.path() / (binary ? "nan.bin.dxf" : "nan.dxf");
        dxfRW w(path.string().c_str());
        writeDoc(doc, path, binary, &w);
        // Eleven such values are put in: one in the header, three in the line, one in the circle
        // and two each in the text, the dimension and the hatch. At least one of them must reach
        // the file again or through a derived value, so the check is a lower bound.
        EXPECT_GE(w.nonFiniteValues(), 12);
        // A binary file has no lines to split, so it is judged by the audit and the fields alone.
        if (!binary) {
            const std::string bytes = testsupport::readFileBytes(path);
            for (const Group& g : textGroups(bytes)) {
                if (!isDoubleCode(g.code))
                    continue;
                double d = 0;
                auto r = std::from_chars(g.value.data(), g.value.data() + g.value.size(), d);
                // std::from_chars accepts "nan" and "inf" as numbers, so a successful parse is not
                // enough and isfinite has to be asked too.
                EXPECT_TRUE(r.ec == std::errc() && r.ptr == g.value.data() + g.value.size() && std::isfinite(d))
                    << "group " << g.code << " value \"" << g.value << "\"";
            }
        }
        EXPECT_EQ(ezdxfAudit(path).substr(0, 4), "0 0\n") << ezdxfAudit(path);
        const auto fields = ezdxfFields(path);
        // Just the bad coordinates are replaced: the y of 1 next to the NaN survives.
        EXPECT_EQ(fields.at(hex(l->handle)), "LINE 0.0 1.0 0.0 0.0");
        EXPECT_EQ(fields.at(hex(c->handle)), "CIRCLE 5.0 5.0 0.0");
        EXPECT_EQ(fields.at(hex(t->handle)), "TEXT 0.0 0.0 t");
    }
    // A clean drawing counts none.
    WriterDocument doc;
    baseTables(doc);
    auto line = std::make_unique<DRW_Line>();
    line->secPoint = DRW_Coord(1, 1);
    doc.add(std::move(line));
    const auto path = dir.path() / "clean.dxf";
    dxfRW w(path.string().c_str());
    writeDoc(doc, path, false, &w);
    EXPECT_EQ(w.nonFiniteValues(), 0);
}

// ------------------------------------------------------------------------------ line breaks

TEST(DxfWriterChecks, NoValueHoldsALineBreak) {
    testsupport::TempDir dir;
    WriterDocument doc;
    baseTables(doc);
    // A comment is the exception to the rule of the space: it is split into one 999 group per
    // line, which the count of two below confirms.
    doc.header.comments = "first line\nsecond line";
    doc.header.addStr("$LASTSAVEDBY", "a\r\nb", 1);
    DRW_Layer layer;
    layer.name = "L\n1";
    doc.layers.push_back(layer);
    auto& block = doc.addBlock("SYM");
    auto attdef = std::make_shared<DRW_Attrib>();
    attdef->tag = "NO";
    attdef->text = "de\nf";
    attdef->prompt = "p\rq";
    block.record.attdefs.push_back(attdef);

    auto text = std::make_unique<DRW_Text>();
    // Holds all three kinds of break. CR LF has to count as one, or "two" and "three" would end up
    // with two spaces or two "\P" between them.
    text->text = "one\ntwo\r\nthree\rfour";
    text->height = 2.5;
    DRW_Text* t = doc.add(std::move(text));
    auto mtext = std::make_unique<DRW_MText>();
    mtext->text = "one\ntwo\r\nthree\rfour";
    mtext->height = 2.5;
    DRW_MText* m = doc.add(std::move(mtext));
    auto insert = std::make_unique<DRW_Insert>();
    insert->name = "SYM";
    // A copy, so that the new text of the insert's attribute leaves the definition in the block as
    // it was.
    auto value = std::make_shared<DRW_Attrib>(*attdef);
    value->text = "1\n2";
    insert->attlist.push_back(value);
    DRW_Insert* ins = doc.add(std::move(insert));
    auto line = std::make_unique<DRW_Line>();
    line->secPoint = DRW_Coord(1, 1);
    // Extended data takes its own way through the writer, so a string with a break is tried there
    // as well.
    line->extData() = {DRW_Variant(1001, std::string("KVTA")), DRW_Variant(1000, std::string("x\ny"))};
    doc.add(std::move(line));
    auto dim = std::make_unique<DRW_DimAligned>();
    dim->setDef1Point(DRW_Coord(0, 0));
    dim->setDef2Point(DRW_Coord(100, 0));
    dim->setDefPoint(DRW_Coord(0, 50));
    dim->setTextPoint(DRW_Coord(50, 50));
    // "<>" stands for the measured value inside a dimension text and must come through unharmed
    // beside the replaced break.
    dim->setText("<>\nmm");
    DRW_Dimension* d = doc.add(std::move(dim));

    const auto path = writeDoc(doc, dir.path() / "breaks.dxf");
    const std::string bytes = testsupport::readFileBytes(path);
    // Lines end in a plain LF, so a CR anywhere could only come from a value.
    EXPECT_EQ(bytes.find('\r'), std::string::npos);
    // Read as lines, the file must still pair every code with its value.
    const auto groups = textGroups(bytes);
    ASSERT_FALSE(groups.empty());
    // The last pair being 0 and EOF shows that codes and values are still in step at the end; an
    // odd number of extra lines would have swapped them.
    EXPECT_EQ(groups.back().code, 0);
    EXPECT_EQ(groups.back().value, "EOF");
    int comments = 0;
    for (const Group& g : groups)
        comments += g.code == 999;
    EXPECT_EQ(comments, 2);

    EXPECT_EQ(ezdxfAudit(path).substr(0, 4), "0 0\n") << ezdxfAudit(path);
    const auto fields = ezdxfFields(path);
    EXPECT_EQ(fields.at(hex(t->handle)), "TEXT 2.5 0.0 one two three four");
    EXPECT_EQ(fields.at(hex(m->handle)), "MTEXT one\\Ptwo\\Pthree\\Pfour");
    EXPECT_EQ(fields.at(hex(ins->handle)), "INSERT 1 2");
    EXPECT_EQ(fields.at(hex(d->handle)), "DIMENSION <>\\Pmm");
    EXPECT_EQ(fields.count("layer:L 1"), 1u);
}

// ------------------------------------------------------------------------------ locale

TEST(DxfWriterChecks, NumbersDoNotDependOnTheLocale) {
    testsupport::TempDir dir;
    // Run twice to give two documents with the same content. The text "1,5" holds a real comma, so
    // looking for commas in the output would prove nothing and the files are compared as a whole.
    auto fill = [](WriterDocument& doc) {
        baseTables(doc);
        doc.header.addDouble("$TEXTSIZE", 2.5, 40);
        auto line = std::make_unique<DRW_Line>();
        line->basePoint = DRW_Coord(1.5, -2.25, 0);
        line->secPoint = DRW_Coord(1234567.125, 0.1, 0);
        doc.add(std::move(line));
        auto text = std::make_unique<DRW_Text>();
        text->text = "1,5";
        text->height = 0.35;
        text->angle = 12.5;
        doc.add(std::move(text));
        auto dim = std::make_unique<DRW_DimLinear>();
        dim->setDef1Point(DRW_Coord(0, 0));
        dim->setDef2Point(DRW_Coord(1234.5, 0));
        dim->setDefPoint(DRW_Coord(0, 500));
        dim->setTextPoint(DRW_Coord(617.25, 500));
        doc.add(std::move(dim));
    };
    WriterDocument plain;
    fill(plain);
    const std::string inC = testsupport::readFileBytes(writeDoc(plain, dir.path() / "c.dxf"));

    // Copied into a string because the buffer that setlocale returns may be overwritten by the
    // next call.
    const std::string saved = std::setlocale(LC_ALL, nullptr);
    const char* comma = nullptr;
    // Which locales exist differs between machines. A failed setlocale returns null and leaves the
    // current locale in force, so trying the names in turn has no side effect.
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "ru_RU.UTF-8"})
        if (std::setlocale(LC_ALL, name)) {
            comma = name;
            break;
        }
    testsupport::TempDir locales;
    if (!comma) {
        // Not installed: build German into a folder of our own and point the C library at it.
        std::string out;
        const std::string target = (locales.path() / "de_DE.UTF-8").string();
        // localedef needs no installation rights when it writes to a folder of one's own, and
        // glibc looks for locales in LOCPATH once it is set.
        if (testsupport::runProgram({"localedef", "-i", "de_DE", "-f", "UTF-8", "-c", target}, &out) == 0 &&
            ::setenv("LOCPATH", locales.str().c_str(), 1) == 0) {
            if (std::setlocale(LC_ALL, "de_DE.UTF-8"))
                comma = "de_DE.UTF-8 (built for the test)";
        }
    }
    if (!comma) {
        ::unsetenv("LOCPATH");
        // GTEST_SKIP leaves the test at once, so the locale is put back first; otherwise later
        // tests in the process would inherit it.
        std::setlocale(LC_ALL, saved.c_str());
        GTEST_SKIP() << "no locale with a decimal comma is installed or could be built";
    }
    // Confirms the premise: a locale that writes a decimal point would let the comparison pass
    // without testing anything.
    ASSERT_STREQ(std::localeconv()->decimal_point, ",");
    WriterDocument local;
    fill(local);
    const std::string inComma = testsupport::readFileBytes(writeDoc(local, dir.path() / "comma.dxf"));
    // Reading is just as blind to the locale.
    RecordingReceiver back;
    dxfRW owner("");
    std::string error;
    // Read while the comma is still in force. A parser bound to the locale would stop at the point
    // and take "1.5" for 1.
    const bool read = dxfrw::readDxf(inComma, back, owner, &error);
    // Restored before the assertions below, since a failing ASSERT returns from the test.
    std::setlocale(LC_ALL, saved.c_str());
    ::unsetenv("LOCPATH");

    EXPECT_EQ(inComma, inC) << "written under " << comma;
    ASSERT_TRUE(read) << error;
    const auto* line = back.entities.empty() ? nullptr : dynamic_cast<const DRW_Line*>(back.entities.front().get());
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->basePoint.x, 1.5);
    EXPECT_EQ(line->basePoint.y, -2.25);
    // 1234567.125 is exact in binary, so strict equality is right. It needs ten digits, and the
    // six of a default printf format would have lost the end.
    EXPECT_EQ(line->secPoint.x, 1234567.125);
    // The line breaks on both sides make this match a complete value and not a part of a longer
    // number.
    EXPECT_NE(inC.find("\n1234567.125\n"), std::string::npos);
    EXPECT_NE(inC.find("\n1234.5\n"), std::string::npos);  // the measurement of the dimension
}

// ------------------------------------------------------------------------------ handles

// Every handle of the records that the receiver holds, in a fixed order.
std::vector<duint32> recordHandles(WriterDocument& doc) {
    // The order depends just on the document, so two lists taken before and after writing can be
    // compared element by element.
    std::vector<duint32> out;
    for (const auto& l : doc.layers)
        out.push_back(l.handle);
    for (const auto& s : doc.textStyles)
        out.push_back(s.handle);
    for (const auto& l : doc.lineTypes)
        out.push_back(l.handle);
    for (const auto& d : doc.dimStyles)
        out.push_back(d.handle);
    for (const auto& a : doc.appIds)
        out.push_back(a.handle);
    for (const auto& b : doc.blocks) {
        // A block takes three handles: its own, that of its end and that of its block record.
        out.push_back(b.record.handle);
        out.push_back(b.record.endHandle);
        out.push_back(b.record.recordHandle);
        for (const auto& e : b.entities)
            out.push_back(e->handle);
        for (const auto& a : b.record.attdefs)
            out.push_back(a->handle);
    }
    for (const auto& e : doc.modelSpace) {
        out.push_back(e->handle);
        // Inserts and polylines bring records of their own, attributes or vertices and a closing
        // SEQEND, each with a handle that the numbering has to foresee.
        if (auto* ins = dynamic_cast<DRW_Insert*>(e.get())) {
            for (const auto& a : ins->attlist)
                out.push_back(a->handle);
            out.push_back(ins->seqendH);
        }
        if (auto* pl = dynamic_cast<DRW_Polyline*>(e.get())) {
            for (const auto& v : pl->vertlist)
                out.push_back(v.handle);
            out.push_back(pl->seqendH);
        }
    }
    return out;
}

// Mixes the kinds of record that take handles in different ways: table entries, a block with an
// attribute definition, entities with sub-records, dimensions, an image and a hatch. A kind added
// to the writer should be added here too, or its numbering goes unchecked.
void fillHandleDrawing(WriterDocument& doc) {
    baseTables(doc);
    DRW_Layer layer;
    layer.name = "A";
    doc.layers.push_back(layer);
    DRW_Textstyle style;
    style.name = "TK_Text";
    doc.textStyles.push_back(style);
    DRW_LType dashed;
    dashed.name = "DASHED";
    dashed.path = {1.0, -0.5};
    doc.lineTypes.push_back(dashed);
    DRW_AppId app;
    app.name = "KVTA";
    doc.appIds.push_back(app);
    auto& block = doc.addBlock("SYM");
    auto attdef = std::make_shared<DRW_Attrib>();
    attdef->tag = "NO";
    attdef->text = "1";
    block.record.attdefs.push_back(attdef);
    auto circle = std::make_unique<DRW_Circle>();
    circle->radious = 1;
    doc.add(std::move(circle), true);
    auto insert = std::make_unique<DRW_Insert>();
    insert->name = "SYM";
    auto value = std::make_shared<DRW_Attrib>(*attdef);
    insert->attlist = {value, std::make_shared<DRW_Attrib>(*attdef)};
    doc.add(std::move(insert));
    auto poly = std::make_unique<DRW_Polyline>();
    poly->addVertex(DRW_Vertex(0, 0, 0, 0));
    poly->addVertex(DRW_Vertex(1, 0, 0, 0));
    doc.add(std::move(poly));
    // Dimensions and lines alternate, so a handle given to a dimension in one pass but not in the
    // other would shift the lines behind it and be noticed.
    for (int i = 0; i < 3; ++i) {
        auto dim = std::make_unique<DRW_DimAligned>();
        dim->setDef1Point(DRW_Coord(0, i));
        dim->setDef2Point(DRW_Coord(100, i));
        dim->setDefPoint(DRW_Coord(0, 50 + i));
        dim->setTextPoint(DRW_Coord(50, 50 + i));
        doc.add(std::move(dim));
        auto line = std::make_unique<DRW_Line>();
        line->secPoint = DRW_Coord(i, 1);
        doc.add(std::move(line));
    }
    auto image = std::make_unique<DRW_Image>();
    image->sizeu = 10;
    image->sizev = 10;
    DRW_Image* img = doc.add(std::move(image));
    // The path is tied to the image by the pointer that add returned, which stays valid as long as
    // the document holds the record.
    doc.imagePaths.emplace_back(img, "a.png");
    auto hatch = std::make_unique<DRW_Hatch>();
    auto loop = std::make_shared<DRW_HatchLoop>(2);
    auto pl = std::make_shared<DRW_LWPolyline>();
    pl->addVertex(DRW_Vertex2D(0, 0, 0));
    pl->addVertex(DRW_Vertex2D(10, 0, 0));
    pl->addVertex(DRW_Vertex2D(10, 10, 0));
    loop->objlist.push_back(pl);
    hatch->appendLoop(loop);
    doc.add(std::move(hatch));
}

TEST(DxfWriterChecks, PredictedHandlesAreTheWrittenOnesAndEachIsGivenOnce) {
    testsupport::TempDir dir;
    for (bool binary : {false, true}) {
        SCOPED_TRACE(binary ? "binary" : "text");
        WriterDocument doc;
        fillHandleDrawing(doc);
        const auto path = dir.path() / (binary ? "handles.bin.dxf" : "handles.dxf");

        dxfRW w(path.string().c_str());
        doc.writer = &w;
        std::map<std::string, duint32> records;
        // Must see the same document and the same version as the write that follows, since the
        // prediction is good for just that output. It stores the handles in the records, puts the
        // block record handles under their block names in the map and returns the seed.
        const duint32 seed = w.numberHandles(&doc, DRW::AC1021, &records);
        // Taken as a copy before writing, because write stores its handles in the same fields and
        // would hide a difference.
        const std::vector<duint32> predicted = recordHandles(doc);
        ASSERT_TRUE(w.write(&doc, DRW::AC1021, binary)) << w.lastError();
        doc.writer = nullptr;
        const std::vector<duint32> written = recordHandles(doc);
        EXPECT_EQ(predicted, written);
        EXPECT_EQ(records.at("SYM"), doc.blocks.front().record.recordHandle);

        // In the file, as ezdxf's tag reader sees it: $HANDSEED is the predicted seed, every
        // handle is given once and lies below it, and every predicted handle is there.
        const std::string script = R"(import sys
from ezdxf.lldxf.tagger import ascii_tags_loader, binary_tags_loader
data = open(sys.argv[1], "rb").read()
if data.startswith(b"AutoCAD Binary DXF"):
    tags = binary_tags_loader(data)
else:
    tags = ascii_tags_loader(open(sys.argv[1], encoding="utf-8"))
var = ""
for t in tags:
    if t.code == 9: var = t.value
    elif t.code == 5 and var == "$HANDSEED": print("seed", t.value); var = ""
    elif t.code in (5, 105): print(t.value)
)";
        // The script prints the seed on the first line, as the header precedes all other sections,
        // and then one handle per line. Clearing var after the seed keeps later groups 5 from
        // being taken for it. Group 105 is included because dimension styles carry their handle
        // there.
        std::string out;
        ASSERT_EQ(testsupport::runProgram({testsupport::debianPython(), "-c", script, path.string()}, &out), 0) << out;
        std::istringstream in(out);
        std::string seedLine;
        std::getline(in, seedLine);
        EXPECT_EQ(seedLine, "seed " + hex(seed));
        std::map<duint32, int> inFile;
        std::string h;
        while (std::getline(in, h)) {
            duint32 v = 0;
            std::from_chars(h.data(), h.data() + h.size(), v, 16);
            // $HANDSEED promises the next free handle, so a handle equal to it or above could be
            // given again by a program that extends the drawing.
            EXPECT_LT(v, seed) << h;
            // Counts while checking: the first sight of a handle gives 1, a repeated one gives 2
            // and fails.
            EXPECT_EQ(++inFile[v], 1) << "handle " << h << " given more than once";
        }
        for (duint32 p : predicted) {
            // Zero would mean that the numbering passed over the record.
            EXPECT_NE(p, 0u);
            EXPECT_EQ(inFile.count(p), 1u) << hex(p) << " predicted but not in the file";
        }
        EXPECT_EQ(ezdxfAudit(path).substr(0, 4), "0 0\n") << ezdxfAudit(path);
    }
}

}  // namespace
