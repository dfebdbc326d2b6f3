// The read side of dxfRW: sections, header, tables and objects. Entities are in
// DxfReaderEntities.cpp. The whole file is read into memory first; every group is then checked
// against the bytes that are left, and nothing is sized by a count the file states.
#include "dxfRW.h"

#include <charconv>
#include <cstring>

#include "DRW_Entities.h"
#include "DRW_Header.h"
#include "DRW_Interface.h"
#include "DRW_Objects.h"
#include "DwgVersion.h"
#include "DxfReadContext.h"
#include "DxfReader.h"
#include "os/RegularFile.h"

namespace dxfrw {

namespace {

// Turns a DXF group stream into receiver calls, section by section, and turns read failures into
// an error text and a false result. runChecked guards run, whose loop picks a section reader by
// name; the readers pull groups into the shared g_ and push back the 0 group that starts the next
// record. The header sets the version and the decoder that later sections depend on. Table entries
// and objects are built as locals and delivered once all their groups have arrived. dxfRW::read
// wraps this around a file, readDxf around bytes in memory.
DRW::Version versionOf(std::string_view name) {
    struct Entry {
        std::string_view name;
        DRW::Version version;
    };
    static constexpr Entry kVersions[] = {
        {"AC1006", DRW::AC1006}, {"AC1009", DRW::AC1009}, {"AC1012", DRW::AC1012}, {"AC1014", DRW::AC1014},
        {"AC1015", DRW::AC1015}, {"AC1018", DRW::AC1018}, {"AC1021", DRW::AC1021}, {"AC1024", DRW::AC1024},
        {"AC1027", DRW::AC1027}, {"AC1032", DRW::AC1032},
    };
    for (const auto& e : kVersions)
        if (e.name == name) return e.version;
    // Names of equal length sort as text in the order of their numbers, so versions outside the
    // table are pulled to its nearest end: "AC1050" gives AC1032 and "AC1003" gives AC1006. A name
    // between two entries, such as "AC1010", passes both tests and ends as UNKNOWNV.
    if (name.size() == 6 && name.substr(0, 2) == "AC") {
        if (name < "AC1006") return DRW::AC1006;
        if (name > "AC1032") return DRW::AC1032;
    }
    return DRW::UNKNOWNV;
}

}  // namespace

// Keeps a view of the data and references to the receiver and the owner, so all three must outlive
// the context.
DxfReadContext::DxfReadContext(std::string_view data, DRW_Interface& iface, dxfRW& owner)
    : iface_(iface), owner_(owner), data_(data), groups_(DxfGroupReader::create(data)) {}

// For places where the data may not stop: the end becomes an exception that unwinds to runChecked.
// Loops that can cope with the end call next() themselves and return.
void DxfReadContext::need(const char* what) {
    if (!next()) throw DxfReadError(position() + ": file ends " + what);
}

// Reads hexadecimal text: " 1F" loses its blank and gives 31. from_chars accepts no leading blank,
// hence the trimming. Text that does not start with a hex digit, or a value too large for 64 bits,
// gives 0, so 0 also stands for an unreadable handle.
duint32 DxfReadContext::handle(std::string_view hex) {
    while (!hex.empty() && (hex.front() == ' ' || hex.front() == '\t')) hex.remove_prefix(1);
    while (!hex.empty() && (hex.back() == ' ' || hex.back() == '\r')) hex.remove_suffix(1);
    uint64_t v = 0;
    auto [end, ec] = std::from_chars(hex.data(), hex.data() + hex.size(), v, 16);
    if (ec != std::errc()) return 0;
    return static_cast<duint32>(v);
}

// Each pass consumes one whole section, since the section readers return only at their ENDSEC. The
// next group here must therefore be a 0 or a comment; anything else stops the read with the
// position.
void DxfReadContext::run() {
    bool sawEof = false;
    while (next()) {
        // Only comments standing between sections reach addComment. The pointer is to a temporary
        // string that is gone once the call returns.
        if (g_.code == 999) {
            iface_.addComment(text().c_str());
            continue;
        }
        if (g_.code != 0) throw DxfReadError(position() + ": section expected, group " + std::to_string(g_.code) + " found");
        if (g_.text == "EOF") {
            sawEof = true;
            // Reading stops at the marker, so whatever follows it is left unread.
            break;
        }
        if (g_.text != "SECTION") throw DxfReadError(position() + ": section expected, \"" + std::string(g_.text) + "\" found");
        need("after SECTION");
        if (g_.code != 2) throw DxfReadError(position() + ": section name expected");
        const std::string name(g_.text);
        if (name == "HEADER")
            readHeader();
        else if (name == "TABLES")
            readTables();
        else if (name == "BLOCKS")
            readBlocks();
        else if (name == "ENTITIES")
            readEntitiesSection();
        else if (name == "OBJECTS")
            readObjects();
        else
            skipSection();
    }
    // Data that runs out at a section boundary ends the loop as quietly as a finished file does;
    // the flag tells the two apart. By then the receiver has already been given the sections
    // before the cut.
    if (!sawEof) throw DxfReadError(position() + ": file ends before its end marker (0 EOF)");
}

// Success is read off the string: it is cleared first and each failure handled here writes to it,
// so error must not be null. Records delivered before a failure are not taken back. Exceptions
// other than the two caught here, for example from a receiver callback, pass on to the caller.
bool DxfReadContext::runChecked(std::string* error) {
    error->clear();
    // Tested before parsing, so that DWG data gets a message about its format instead of a group
    // error from run().
    if (auto dwg = dwgVersionOf(data_)) {
        *error = dwgRefusal(*dwg);
        return false;
    }
    try {
        run();
    } catch (const DxfReadError& e) {
        *error = e.what();
    } catch (const std::bad_alloc&) {
        *error = position() + ": out of memory";
    }
    return error->empty();
}

// A null error is allowed. The message then goes to a local string, because runChecked needs one
// to tell success from failure.
bool readDxf(std::string_view data, DRW_Interface& receiver, dxfRW& owner, std::string* error) {
    std::string local;
    DxfReadContext context(data, receiver, owner);
    return context.runChecked(error != nullptr ? error : &local);
}

// Only a 0 group can close the section; the text ENDSEC under another code is passed over as a
// value.
void DxfReadContext::skipSection() {
    for (;;) {
        need("inside a section");
        if (g_.code == 0 && g_.text == "ENDSEC") return;
        if (g_.code == 0 && g_.text == "EOF") throw DxfReadError(position() + ": section not closed by ENDSEC");
    }
}

// Called with the record's own 0 group consumed. The next 0 group is pushed back, so the caller's
// next read starts with it. The end of the data is silent here and left to the caller's next read.
void DxfReadContext::skipRecord() {
    while (next()) {
        if (g_.code == 0) {
            groups_->pushBack();
            return;
        }
    }
}

// ------------------------------------------------------------------------------------- header

void DxfReadContext::readHeader() {
    // Group 9 names a variable and the groups after it carry its value. A point spans up to three
    // groups, so it is held in coord until some other group shows that it is finished.
    DRW_Header header;
    std::string var;
    bool haveCoord = false;
    DRW_Coord coord;
    int coordCode = 10;
    // Delivers the pending point under the current name, so it must run before var changes. With 9
    // $EXTMIN, 10 1.0, 20 2.0, 30 0.0, the next 9 sends (1, 2, 0) with code 10. Resetting coord
    // keeps a following 2D point from inheriting this z.
    auto flushCoord = [&] {
        if (haveCoord && !var.empty()) header.addCoord(var, coord, coordCode);
        haveCoord = false;
        coord = DRW_Coord();
    };
    for (;;) {
        need("inside the header");
        if (g_.code == 0) {
            // The last variable may be a point with no group 9 behind it; without this flush it
            // would be lost.
            flushCoord();
            if (g_.text != "ENDSEC") throw DxfReadError(position() + ": header not closed by ENDSEC");
            break;
        }
        if (g_.code == 9) {
            flushCoord();
            var.assign(g_.text);
            continue;
        }
        // Values before the first group 9 have no name to be stored under.
        if (var.empty()) continue;
        if (g_.code >= 10 && g_.code <= 39 && g_.type == GroupType::Double) {
            // x (10..18), y (20..28) and z (30..38) of one point variable.
            if (g_.code < 20) {
                // A second x under the same name starts a new point, so the earlier one goes out
                // first, while coordCode is still its own.
                flushCoord();
                haveCoord = true;
                coordCode = g_.code;
                coord.x = g_.real;
            } else if (g_.code < 30) {
                haveCoord = true;
                coord.y = g_.real;
            } else {
                haveCoord = true;
                coord.z = g_.real;
            }
            continue;
        }
        flushCoord();
        switch (g_.type) {
        case GroupType::String:
        case GroupType::Binary: {
            // Codes in these ranges are passed on as stored, as handles are elsewhere in the
            // reader; other strings go through the decoder.
            const bool raw = g_.code == 5 || (g_.code >= 320 && g_.code <= 369) || (g_.code >= 390 && g_.code <= 399);
            std::string value = raw ? std::string(g_.text) : text();
            // Decoding depends on these two variables, so they take effect at once. Text read
            // after them uses the new setting; strings before them were decoded with the earlier
            // one.
            if (var == "$ACADVER") {
                versionName_ = value;
                version_ = versionOf(value);
                decoder_.setVersion(value);
                // A version that is not recognized is shown to the receiver as AC1021, while
                // version_ stays UNKNOWNV for the tests made later in the read.
                header.version = version_ == DRW::UNKNOWNV ? DRW::AC1021 : version_;
            } else if (var == "$DWGCODEPAGE") {
                decoder_.setCodePage(value);
            }
            header.addStr(var, value, g_.code);
            break;
        }
        case GroupType::Double: header.addDouble(var, g_.real, g_.code); break;
        default: header.addInt(var, g_.asInt(), g_.code); break;
        }
    }
    headerSeen_ = true;
    iface_.addHeader(&header);
}

// ------------------------------------------------------------------------------------- tables

void DxfReadContext::readTables() {
    for (;;) {
        need("inside the tables");
        // Also passes over the groups of a stray record, one by one, until the next 0 group.
        if (g_.code != 0) continue;
        if (g_.text == "ENDSEC") return;
        if (g_.text == "TABLE") {
            need("after TABLE");
            if (g_.code != 2) throw DxfReadError(position() + ": table name expected");
            readTable(std::string(g_.text));
            continue;
        }
        if (g_.text == "EOF") throw DxfReadError(position() + ": tables not closed by ENDSEC");
        // A stray record between tables: skip it.
    }
}

// Entered with the table's name consumed. Entries are sorted by their own record name, not by the
// table's, which serves only the error text. After ENDTAB its remaining groups are passed over, so
// readTables goes on at the next record.
void DxfReadContext::readTable(const std::string& table) {
    // The table's own groups (handle, owner, count) come first; the entries follow.
    skipRecord();
    for (;;) {
        need("inside a table");
        if (g_.code != 0) continue;
        // A copy, since reading the entry overwrites g_ while the kind is still needed.
        const std::string kind(g_.text);
        if (kind == "ENDTAB") {
            skipRecord();
            return;
        }
        if (kind == "ENDSEC" || kind == "EOF") throw DxfReadError(position() + ": table " + table + " not closed by ENDTAB");
        if (kind == "LTYPE") {
            DRW_LType e;
            // False means that the data ended inside the entry. It is dropped, and the need() in
            // readTables then raises the error. The other kinds follow the same pattern.
            if (!readTableEntryGroups(e, kind, &e)) return;
            // The elements that arrived outweigh the stated count: with 73 saying 4 but two 49
            // groups present, size becomes 2. Only a line type without elements keeps the stated
            // number.
            e.size = static_cast<int>(e.path.size()) > 0 ? static_cast<int>(e.path.size()) : e.size;
            iface_.addLType(e);
        } else if (kind == "LAYER") {
            DRW_Layer e;
            if (!readTableEntryGroups(e, kind, &e)) return;
            iface_.addLayer(e);
        } else if (kind == "STYLE") {
            DRW_Textstyle e;
            if (!readTableEntryGroups(e, kind, &e)) return;
            iface_.addTextStyle(e);
        } else if (kind == "DIMSTYLE") {
            DRW_Dimstyle e;
            if (!readTableEntryGroups(e, kind, &e)) return;
            iface_.addDimStyle(e);
        } else if (kind == "VPORT") {
            DRW_Vport e;
            if (!readTableEntryGroups(e, kind, &e)) return;
            iface_.addVport(e);
        } else if (kind == "APPID") {
            DRW_AppId e;
            if (!readTableEntryGroups(e, kind, &e)) return;
            iface_.addAppId(e);
        } else {
            // Entries that have no branch above, such as BLOCK_RECORD, are passed over.
            skipRecord();
        }
    }
}

// e and record are one object: e reaches the base fields, record is cast to the type that kind
// names. The caller must pass a matching pair, as a void pointer carries no type to check. True
// means that the entry is complete and the next 0 group was pushed back; false means that the data
// ended first.
bool DxfReadContext::readTableEntryGroups(DRW_TableEntry& e, const std::string& kind, void* record) {
    EntityGroupState st;
    while (next()) {
        const DxfGroup& g = g_;
        if (g.code == 0) {
            groups_->pushBack();
            return true;
        }
        // Groups between 102 "{..." and 102 "}" hold handles of other objects. Skipping them keeps
        // a 330 in there from being taken for the owner.
        if (st.inReactors) {
            if (g.code == 102 && g.text.substr(0, 1) == "}") st.inReactors = false;
            continue;
        }
        if (g.code == 102) {
            st.inReactors = g.text.substr(0, 1) == "{";
            continue;
        }
        if (g.code >= 1000) {
            // Not consumed here, so after a 1001 the value lands in fontFamily and in extData as
            // well.
            if (g.code == 1071 && kind == "STYLE") static_cast<DRW_Textstyle*>(record)->fontFamily = g.asInt();
            if (g.code == 1001) st.inXdata = true;
            // Extended data counts only once a 1001 has named its application; values before that
            // are dropped.
            if (st.inXdata) applyXdata(e.extData);
            continue;
        }
        // Handles: 105 in dimension styles (5 holds the arrow block name in old files), 5 elsewhere.
        if ((g.code == 5 && kind != "DIMSTYLE") || (g.code == 105 && kind == "DIMSTYLE")) {
            e.handle = handle(g.text);
            continue;
        }
        if (g.code == 330 && !st.ownerSeen) {
            e.parentHandle = handle(g.text);
            st.ownerSeen = true;
            if (kind != "DIMSTYLE") continue;
        }
        // Name and flags have the same codes in all entry kinds, so they are consumed here and the
        // switches below do not see 2 or 70.
        if (g.code == 2) {
            e.name = text();
            continue;
        }
        if (g.code == 70) {
            e.flags = g.asInt();
            continue;
        }
        if (kind == "LTYPE") {
            auto& lt = *static_cast<DRW_LType*>(record);
            switch (g.code) {
            case 3: lt.desc = text(); break;
            case 73: lt.size = g.asInt(); break;
            case 40: lt.length = g.asDouble(); break;
            // One group per element, kept in file order; readTable takes the final size from this
            // list.
            case 49: lt.path.push_back(g.asDouble()); break;
            default: break;
            }
        } else if (kind == "LAYER") {
            auto& la = *static_cast<DRW_Layer*>(record);
            switch (g.code) {
            case 6: la.lineType = text(); break;
            case 62: la.color = g.asInt(); break;
            case 420: la.color24 = g.asInt(); break;
            case 290: la.plotF = g.asInt() != 0; break;
            case 370: la.lWeight = DRW_LW_Conv::dxfInt2lineWidth(g.asInt()); break;
            // These handles stay hexadecimal text, unlike e.handle, which is converted to a
            // number.
            case 390: la.handlePlotS.assign(g.text); break;
            case 347: la.handleMaterialS.assign(g.text); break;
            default: break;
            }
        } else if (kind == "STYLE") {
            auto& ts = *static_cast<DRW_Textstyle*>(record);
            switch (g.code) {
            case 40: ts.height = g.asDouble(); break;
            case 41: ts.width = g.asDouble(); break;
            case 50: ts.oblique = g.asDouble(); break;
            case 71: ts.genFlag = g.asInt(); break;
            case 42: ts.lastHeight = g.asDouble(); break;
            case 3: ts.font = text(); break;
            case 4: ts.bigFont = text(); break;
            default: break;
            }
        } else if (kind == "DIMSTYLE") {
            auto& d = *static_cast<DRW_Dimstyle*>(record);
            // UNKNOWNV is tested on its own so that its place in the enum cannot make it count as
            // old. It applies to a file without a recognized $ACADVER, and to tables that come
            // before the header.
            const bool old = version_ != DRW::UNKNOWNV && version_ <= DRW::AC1009;
            switch (g.code) {
            case 3: d.dimpost = text(); break;
            case 4: d.dimapost = text(); break;
            // Taken as a block name in the old layout or when the version is unknown; in a newer
            // file the group is ignored.
            case 5: if (old || version_ == DRW::UNKNOWNV) d.dimblk = text(); break;
            case 6: d.dimblk1 = text(); break;
            case 7: d.dimblk2 = text(); break;
            // 340 to 344 are handles kept as text. 342 to 344 write the same fields as 5, 6 and 7
            // above, so a field may hold a block name or a handle, and the group that comes last
            // wins.
            case 340: d.dimtxsty.assign(g.text); break;
            case 341: d.dimldrblk.assign(g.text); break;
            case 342: d.dimblk.assign(g.text); break;
            case 343: d.dimblk1.assign(g.text); break;
            case 344: d.dimblk2.assign(g.text); break;
            case 40: d.dimscale = g.asDouble(); break;
            case 41: d.dimasz = g.asDouble(); break;
            case 42: d.dimexo = g.asDouble(); break;
            case 43: d.dimdli = g.asDouble(); break;
            case 44: d.dimexe = g.asDouble(); break;
            case 45: d.dimrnd = g.asDouble(); break;
            case 46: d.dimdle = g.asDouble(); break;
            case 47: d.dimtp = g.asDouble(); break;
            case 48: d.dimtm = g.asDouble(); break;
            case 49: d.dimfxl = g.asDouble(); break;
            case 140: d.dimtxt = g.asDouble(); break;
            case 141: d.dimcen = g.asDouble(); break;
            case 142: d.dimtsz = g.asDouble(); break;
            case 143: d.dimaltf = g.asDouble(); break;
            case 144: d.dimlfac = g.asDouble(); break;
            case 145: d.dimtvp = g.asDouble(); break;
            case 146: d.dimtfac = g.asDouble(); break;
            case 147: d.dimgap = g.asDouble(); break;
            case 148: d.dimaltrnd = g.asDouble(); break;
            case 71: d.dimtol = g.asInt(); break;
            case 72: d.dimlim = g.asInt(); break;
            case 73: d.dimtih = g.asInt(); break;
            case 74: d.dimtoh = g.asInt(); break;
            case 75: d.dimse1 = g.asInt(); break;
            case 76: d.dimse2 = g.asInt(); break;
            case 77: d.dimtad = g.asInt(); break;
            case 78: d.dimzin = g.asInt(); break;
            case 79: d.dimazin = g.asInt(); break;
            case 170: d.dimalt = g.asInt(); break;
            case 171: d.dimaltd = g.asInt(); break;
            case 172: d.dimtofl = g.asInt(); break;
            case 173: d.dimsah = g.asInt(); break;
            case 174: d.dimtix = g.asInt(); break;
            case 175: d.dimsoxd = g.asInt(); break;
            case 176: d.dimclrd = g.asInt(); break;
            case 177: d.dimclre = g.asInt(); break;
            case 178: d.dimclrt = g.asInt(); break;
            case 179: d.dimadec = g.asInt(); break;
            case 270: d.dimunit = g.asInt(); break;
            case 271: d.dimdec = g.asInt(); break;
            case 272: d.dimtdec = g.asInt(); break;
            case 273: d.dimaltu = g.asInt(); break;
            case 274: d.dimalttd = g.asInt(); break;
            case 275: d.dimaunit = g.asInt(); break;
            case 276: d.dimfrac = g.asInt(); break;
            case 277: d.dimlunit = g.asInt(); break;
            case 278: d.dimdsep = g.asInt(); break;
            case 279: d.dimtmove = g.asInt(); break;
            case 280: d.dimjust = g.asInt(); break;
            case 281: d.dimsd1 = g.asInt(); break;
            case 282: d.dimsd2 = g.asInt(); break;
            case 283: d.dimtolj = g.asInt(); break;
            case 284: d.dimtzin = g.asInt(); break;
            case 285: d.dimaltz = g.asInt(); break;
            case 286: d.dimaltttz = g.asInt(); break;
            case 287: d.dimfit = g.asInt(); break;
            case 288: d.dimupt = g.asInt(); break;
            case 289: d.dimatfit = g.asInt(); break;
            case 290: d.dimfxlon = g.asInt(); break;
            case 371: d.dimlwd = g.asInt(); break;
            case 372: d.dimlwe = g.asInt(); break;
            default: break;
            }
        } else if (kind == "VPORT") {
            auto& v = *static_cast<DRW_Vport*>(record);
            switch (g.code) {
            // Points arrive as separate groups ten codes apart, for example 16, 26 and 36 for
            // viewDir. A component that does not come keeps the record's default.
            case 10: v.lowerLeft.x = g.real; break;
            case 20: v.lowerLeft.y = g.real; break;
            case 11: v.UpperRight.x = g.real; break;
            case 21: v.UpperRight.y = g.real; break;
            case 12: v.center.x = g.real; break;
            case 22: v.center.y = g.real; break;
            case 13: v.snapBase.x = g.real; break;
            case 23: v.snapBase.y = g.real; break;
            case 14: v.snapSpacing.x = g.real; break;
            case 24: v.snapSpacing.y = g.real; break;
            case 15: v.gridSpacing.x = g.real; break;
            case 25: v.gridSpacing.y = g.real; break;
            case 16: v.viewDir.x = g.real; break;
            case 26: v.viewDir.y = g.real; break;
            case 36: v.viewDir.z = g.real; break;
            case 17: v.viewTarget.x = g.real; break;
            case 27: v.viewTarget.y = g.real; break;
            case 37: v.viewTarget.z = g.real; break;
            case 40: v.height = g.real; break;
            case 41: v.ratio = g.real; break;
            case 42: v.lensHeight = g.real; break;
            case 43: v.frontClip = g.real; break;
            case 44: v.backClip = g.real; break;
            case 50: v.snapAngle = g.real; break;
            case 51: v.twistAngle = g.real; break;
            case 71: v.viewMode = g.asInt(); break;
            case 72: v.circleZoom = g.asInt(); break;
            case 73: v.fastZoom = g.asInt(); break;
            case 74: v.ucsIcon = g.asInt(); break;
            case 75: v.snap = g.asInt(); break;
            case 76: v.grid = g.asInt(); break;
            case 77: v.snapStyle = g.asInt(); break;
            case 78: v.snapIsopair = g.asInt(); break;
            case 60: v.gridBehavior = g.asInt(); break;
            default: break;
            }
        }
    }
    return false;
}

// ------------------------------------------------------------------------------------- objects

void DxfReadContext::readObjects() {
    for (;;) {
        need("inside the objects");
        if (g_.code != 0) continue;
        if (g_.text == "ENDSEC") return;
        if (g_.text == "EOF") throw DxfReadError(position() + ": objects not closed by ENDSEC");
        if (g_.text == "MLINESTYLE") {
            // The result is not needed: if the data ended inside the style, the need() above
            // reports it.
            readMLineStyle();
        } else if (g_.text == "IMAGEDEF") {
            DRW_ImageDef def;
            EntityGroupState st;
            // Set only when the next record's 0 group is seen, so a definition cut off by the end
            // of the data is not delivered.
            bool complete = false;
            while (next()) {
                if (g_.code == 0) {
                    groups_->pushBack();
                    complete = true;
                    break;
                }
                switch (g_.code) {
                case 5: def.handle = handle(g_.text); break;
                case 330:
                    if (!st.ownerSeen) def.parentHandle = handle(g_.text);
                    st.ownerSeen = true;
                    break;
                case 1: def.name = text(); break;
                case 90: def.imgVersion = g_.asInt(); break;
                case 10: def.u = g_.asDouble(); break;
                case 20: def.v = g_.asDouble(); break;
                case 11: def.up = g_.asDouble(); break;
                case 21: def.vp = g_.asDouble(); break;
                case 280: def.loaded = g_.asInt(); break;
                case 281: def.resolution = g_.asInt(); break;
                default: break;
                }
            }
            if (complete) iface_.linkImage(&def);
        } else {
            skipRecord();
        }
    }
}

}  // namespace dxfrw

// ------------------------------------------------------------------------------------- dxfRW

bool dxfRW::read(DRW_Interface* interface_, bool ext) {
    (void)ext;  // records carry the values as stored; no extrusion is applied
    // Cleared before the first check, so a message from an earlier read does not survive into this
    // one.
    error_.clear();
    if (interface_ == nullptr) {
        error_ = "no receiver for the drawing";
        return false;
    }
    // Must live as long as the context, which holds a view of this buffer and not a copy.
    std::string data;
    int why = 0;
    switch (os::readRegularFile(fileName_, data, &why)) {
    case os::ReadFileStatus::Ok:
        break;
    case os::ReadFileStatus::CannotOpen:
        error_ = "cannot open " + fileName_ + ": " + std::strerror(why);
        return false;
    case os::ReadFileStatus::NotRegular:
        error_ = "can't read file: " + std::string(std::strerror(why));
        return false;
    case os::ReadFileStatus::ShortRead:
        error_ = "cannot read " + fileName_;
        return false;
    }
    dxfrw::DxfReadContext context(data, *interface_, *this);
    // Lets the process functions reach the running context, for example from the reader hook. It
    // points to a local object, hence the reset after the run.
    readContext_ = &context;
    const bool ok = context.runChecked(&error_);
    readContext_ = nullptr;
    return ok;
}

// For code that runs inside read(), with the record's 0 group already consumed; with no read in
// progress the result is false. True does not prove a delivery, since readMLine also returns true
// for a record cut off by the end of the data.
bool dxfRW::processMLine() { return readContext_ != nullptr && readContext_->readMLine(); }

bool dxfRW::processMLineStyle() { return readContext_ != nullptr && readContext_->readMLineStyle(); }
