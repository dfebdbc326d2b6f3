// The read side of dxfRW: the BLOCKS and ENTITIES sections and every entity record. Lists grow
// with the groups that actually arrive; the counts a file states (vertices, knots, loops, edges)
// are kept as values and never size anything.
#include <algorithm>
#include <cmath>

#include "DRW_Entities.h"
#include "DRW_Interface.h"
#include "DxfReadContext.h"
#include "dxfRW.h"

namespace dxfrw {

namespace {

// Builds block and entity records from their groups and delivers them to the receiver. The section
// loops read a record name and call readEntity, which picks the record type and runs
// readEntityGroups with a lambda for that type's codes; what the lambda refuses goes to
// applyCommon. A record is read from behind its own 0 group up to the next one, which is pushed
// back, so records chain without losing a group. A false result means that the data ended, and the
// section loop turns it into an error. Arc and insert angles become radians; text and dimension
// angles stay as stored.
constexpr double kDegToRad = 3.14159265358979323846 / 180.0;

// A point is spread over three codes ten apart: base 11 covers 11, 21 and 31, base 210 covers 210,
// 220 and 230. False leaves c untouched, which lets callers chain several points with || until one
// matches.
bool setCoord(DRW_Coord& c, int base, const DxfGroup& g) {
    if (g.code == base) c.x = g.real;
    else if (g.code == base + 10) c.y = g.real;
    else if (g.code == base + 20) c.z = g.real;
    else return false;
    return true;
}

}  // namespace

// The common loop under the entity readers. specific returns true for a group it has dealt with,
// including one it wants dropped. A true result means that the entity is complete and the next 0
// group was pushed back; after false the entity is only partly filled and must not be delivered.
template <typename F>
bool DxfReadContext::readEntityGroups(DRW_Entity& e, F&& specific) {
    EntityGroupState st;
    while (next()) {
        if (g_.code == 0) {
            groups_->pushBack();
            return true;
        }
        // Application groups are dropped before specific sees them, so a handle inside cannot pass
        // for one of the entity's own. The 0 test comes earlier still, so a group that is never
        // closed ends with its record.
        if (st.inReactors) {
            if (g_.code == 102 && g_.text.substr(0, 1) == "}") st.inReactors = false;
            continue;
        }
        if (g_.code == 102) {
            st.inReactors = g_.text.substr(0, 1) == "{";
            continue;
        }
        // Extended data stays away from specific and applyCommon altogether. Values before the
        // first 1001 belong to no application and are dropped.
        if (g_.code >= 1000) {
            if (g_.code == 1001) st.inXdata = true;
            if (st.inXdata) applyXdata(e.extData());
            continue;
        }
        // The entity's own meaning of a code wins over the common one: readMLineStyle takes 6 for
        // its element line type, so the common lineType is not set from it.
        if (!specific(g_)) applyCommon(e, st);
    }
    return false;
}

// Appends to the list in file order, for entities and table entries alike. Coordinates are the one
// case where several groups form one value: 1011 = 5, 1021 = 6, 1031 = 7 gives a single entry with
// code 1011 and the point (5, 6, 7).
void DxfReadContext::applyXdata(std::vector<DRW_Variant>& xdata) {
    const DxfGroup& g = g_;
    // The coordinate ranges are tested before the Double type, because their values are doubles
    // too and would otherwise become separate entries.
    if (g.code >= 1010 && g.code <= 1013) {
        xdata.emplace_back(g.code, DRW_Coord(g.real, 0.0, 0.0));
    } else if (g.code >= 1020 && g.code <= 1023) {
        // y and z are added only if the latest entry is a coordinate. Without a leading x they are
        // dropped rather than written into a variant that holds something else.
        if (!xdata.empty() && xdata.back().type == DRW_Variant::COORD) xdata.back().vdata.y = g.real;
    } else if (g.code >= 1030 && g.code <= 1033) {
        if (!xdata.empty() && xdata.back().type == DRW_Variant::COORD) xdata.back().vdata.z = g.real;
    } else if (g.type == GroupType::Double) {
        xdata.emplace_back(g.code, g.real);
    } else if (g.type == GroupType::String) {
        // 1005 is a handle and is stored as it stands; the other strings are decoded.
        xdata.emplace_back(g.code, g.code == 1005 ? std::string(g.text) : text());
    } else if (g.type == GroupType::Binary) {
        static const char* kHex = "0123456789ABCDEF";
        std::string hex;
        // Raw bytes become two hex digits each, so both forms of the file end as the same kind of
        // text: 0x3F gives "3F", as 63 >> 4 is 3 and 63 & 15 is 15. unsigned char matters here,
        // since a negative value would index in front of the digits.
        if (g.rawBinary) {
            for (unsigned char c : g.text) {
                hex += kHex[c >> 4];
                hex += kHex[c & 15];
            }
        } else {
            hex.assign(g.text);
        }
        xdata.emplace_back(g.code, hex);
    } else {
        xdata.emplace_back(g.code, static_cast<dint32>(g.asInt()));
    }
}

// Sees only the groups that the entity refused. Codes without a case are ignored, so an unfamiliar
// group does not fail the read. st comes from the group loop because the owner test has to
// remember earlier groups.
void DxfReadContext::applyCommon(DRW_Entity& e, EntityGroupState& st) {
    const DxfGroup& g = g_;
    switch (g.code) {
    case 5: e.handle = handle(g.text); break;
    case 330:
        if (!st.ownerSeen) e.parentHandle = handle(g.text);
        st.ownerSeen = true;
        break;
    case 67: e.space = g.asInt() == 1 ? DRW::PaperSpace : DRW::ModelSpace; break;
    case 8: e.layer = text(); break;
    case 6: e.lineType = text(); break;
    case 347: e.setMaterial(DRW_Name(g.text)); break;
    case 62: e.color = g.asInt(); break;
    case 370: e.lWeight = DRW_LW_Conv::dxfInt2lineWidth(g.asInt()); break;
    case 48: e.setLtypeScale(g.asDouble()); break;
    // The group states invisibility and the field visibility, so the sense is turned round: 0
    // gives true, any other value false.
    case 60: e.visible = g.asInt() == 0; break;
    case 420: e.setColor24(g.asInt()); break;
    case 430: e.setColorName(text()); break;
    case 440: e.setTransparency(g.asInt()); break;
    case 284: e.setShadow(g.asInt()); break;
    default: break;
    }
}

// Serves the entities that derive from DRW_Point and stands last in their chains. An entity that
// gives 10 to 39 or 210 to 230 another meaning has to test for it before calling this.
bool DxfReadContext::applyPoint(DRW_Point& p, const DxfGroup& g) {
    switch (g.code) {
    case 10: p.basePoint.x = g.real; return true;
    case 20: p.basePoint.y = g.real; return true;
    case 30: p.basePoint.z = g.real; return true;
    case 39: p.setThickness(g.real); return true;
    case 210: case 220: case 230: {
        // The direction is fetched, changed in one component and written back. The three groups
        // may therefore come in any order, and a missing one keeps its former value; a single one
        // is enough to mark the entity as extruded.
        DRW_Coord n = p.extPoint();
        (g.code == 210 ? n.x : g.code == 220 ? n.y : n.z) = g.real;
        p.setExtPoint(n);
        p.setHaveExtrusion(true);
        return true;
    }
    default: return false;
    }
}

// ------------------------------------------------------------------------------------- sections

void DxfReadContext::readBlocks() {
    // inBlock_ pairs the receiver calls: in a section read to its end, each addBlock gets one
    // endBlock before the next addBlock or the return. Without it a stray ENDBLK would close a
    // block that was never opened.
    for (;;) {
        need("inside the blocks");
        if (g_.code != 0) continue;
        if (g_.text == "ENDSEC") {
            // A last block without an ENDBLK is closed by the end of the section.
            if (inBlock_) iface_.endBlock();
            inBlock_ = false;
            return;
        }
        if (g_.text == "EOF") throw DxfReadError(position() + ": blocks not closed by ENDSEC");
        if (g_.text == "BLOCK") {
            // A block that was never closed ends where the next one starts.
            if (inBlock_) iface_.endBlock();
            DRW_Block block;
            // Group 2 wins over 3 in either order: 3 fills the name only while no 2 has come, and
            // a later 2 overwrites it.
            bool named = false;
            const bool complete = readEntityGroups(block, [&](const DxfGroup& g) {
                switch (g.code) {
                case 2: block.name = text(); named = true; return true;
                case 3: if (!named) block.name = text(); return true;
                case 1: block.xrefPath = text(); return true;
                case 70: block.flags = g.asInt(); return true;
                case 4: return true;  // description
                default: return applyPoint(block, g);
                }
            });
            if (!complete) throw DxfReadError(position() + ": file ends inside a block definition");
            iface_.addBlock(block);
            inBlock_ = true;
            continue;
        }
        if (g_.text == "ENDBLK") {
            skipRecord();
            if (inBlock_) iface_.endBlock();
            inBlock_ = false;
            continue;
        }
        // Copied because readEntity overwrites g_, while the error text still needs the name.
        const std::string name(g_.text);
        if (!readEntity(name)) throw DxfReadError(position() + ": file ends inside " + name);
    }
}

// Block contents and drawing entities pass through the same readEntity and the same add callbacks.
// A receiver tells them apart by the addBlock and endBlock calls around them.
void DxfReadContext::readEntitiesSection() {
    for (;;) {
        need("inside the entities");
        if (g_.code != 0) continue;
        if (g_.text == "ENDSEC") return;
        if (g_.text == "EOF") throw DxfReadError(position() + ": entities not closed by ENDSEC");
        const std::string name(g_.text);
        if (!readEntity(name)) throw DxfReadError(position() + ": file ends inside " + name);
    }
}

// ------------------------------------------------------------------------------------- entities

bool DxfReadContext::applyText(DRW_Text& t, bool attribute) {
    const DxfGroup& g = g_;
    switch (g.code) {
    case 11: t.secPoint.x = g.real; return true;
    case 21: t.secPoint.y = g.real; return true;
    case 31: t.secPoint.z = g.real; return true;
    case 40: t.height = g.real; return true;
    case 1: t.text = text(); return true;
    case 50: t.angle = g.real; return true;
    case 41: t.widthscale = g.real; return true;
    case 51: t.oblique = g.real; return true;
    case 7: t.style = text(); return true;
    case 71: t.textgen = g.asInt(); return true;
    // Clamped so that the cast stays within 0 to 5: 9 becomes 5 and -2 becomes 0.
    case 72: t.alignH = static_cast<DRW_Text::HAlign>(std::clamp(g.asInt(), 0, 5)); return true;
    case 73:
        if (attribute) return false;
        t.alignV = static_cast<DRW_Text::VAlign>(std::clamp(g.asInt(), 0, 3));
        return true;
    case 74:
        if (!attribute) return false;
        t.alignV = static_cast<DRW_Text::VAlign>(std::clamp(g.asInt(), 0, 3));
        return true;
    default: return applyPoint(t, g);
    }
}

// Fills the attribute but leaves delivery to the caller: readEntity passes one on through
// addAttrib, while readInsert adds it to the insert it follows.
bool DxfReadContext::readAttribute(DRW_Attrib& a, bool definition) {
    a.positionFinal = true;
    a.heightFinal = true;
    bool embedded = false;
    return readEntityGroups(a, [&](const DxfGroup& g) {
        // An embedded multi-line text (101) repeats codes of its own; it is not kept.
        if (g.code == 101) embedded = true;
        // From here on the rest of the record is swallowed, so a 10, 40 or 1 of the embedded text
        // cannot overwrite the attribute's own. Extended data still gets through, as
        // readEntityGroups takes it before this lambda.
        if (embedded) return true;
        switch (g.code) {
        case 2: a.tag = text(); return true;
        case 3:
            // In an ATTRIB the group is consumed and dropped; only a definition has a prompt.
            if (definition) a.prompt = text();
            return true;
        case 70: a.attflags = g.asInt(); return true;
        case 73: a.fieldLength = g.asInt(); return true;
        default: return applyText(a, true);
        }
    });
}

// True means that the stream stands at the next record, also when the name was skipped. A new kind
// goes before the final else and should call the receiver only after its groups were read to the
// end, so that a half-read record is not delivered.
bool DxfReadContext::readEntity(const std::string& name) {
    if (name == "LINE") {
        DRW_Line e;
        // setCoord tries 11, 21 and 31 for the second point first; applyPoint then takes 10, 20
        // and 30 for the base point.
        if (!readEntityGroups(e, [&](const DxfGroup& g) { return setCoord(e.secPoint, 11, g) || applyPoint(e, g); })) return false;
        iface_.addLine(e);
    } else if (name == "POINT") {
        DRW_Point e;
        if (!readEntityGroups(e, [&](const DxfGroup& g) { return applyPoint(e, g); })) return false;
        iface_.addPoint(e);
    } else if (name == "RAY" || name == "XLINE") {
        DRW_Xline x;
        DRW_Ray r;
        // Both objects exist and e refers to the one that is wanted, so one lambda fills either.
        // The cast gives the two branches the common type DRW_Line; without it the conditional
        // would have no single type to refer to.
        DRW_Line& e = name == "RAY" ? static_cast<DRW_Line&>(r) : x;
        if (!readEntityGroups(e, [&](const DxfGroup& g) { return setCoord(e.secPoint, 11, g) || applyPoint(e, g); })) return false;
        if (name == "RAY") iface_.addRay(r);
        else iface_.addXline(x);
    } else if (name == "CIRCLE" || name == "ARC") {
        DRW_Arc arc;
        DRW_Circle circle;
        DRW_Circle& e = name == "ARC" ? static_cast<DRW_Circle&>(arc) : circle;
        if (!readEntityGroups(e, [&](const DxfGroup& g) {
                switch (g.code) {
                case 40: e.radious = g.real; return true;
                // Written to arc whichever object e refers to. For a CIRCLE that object is not
                // delivered, so a stray 50 or 51 has no effect. 90 degrees becomes about 1.5708.
                case 50: arc.staangle = g.real * kDegToRad; return true;
                case 51: arc.endangle = g.real * kDegToRad; return true;
                default: return applyPoint(e, g);
                }
            }))
            return false;
        if (name == "ARC") iface_.addArc(arc);
        else iface_.addCircle(circle);
    } else if (name == "ELLIPSE") {
        DRW_Ellipse e;
        if (!readEntityGroups(e, [&](const DxfGroup& g) {
                switch (g.code) {
                // The ellipse's start and end are curve parameters in radians already, so they are
                // not converted as the arc's angles are.
                case 40: e.ratio = g.real; return true;
                case 41: e.staparam = g.real; return true;
                case 42: e.endparam = g.real; return true;
                default: return setCoord(e.secPoint, 11, g) || applyPoint(e, g);
                }
            }))
            return false;
        iface_.addEllipse(e);
    } else if (name == "TRACE" || name == "SOLID" || name == "3DFACE") {
        DRW_Trace trace;
        DRW_Solid solid;
        DRW_3Dface face;
        DRW_Trace& e = name == "TRACE" ? trace : name == "SOLID" ? static_cast<DRW_Trace&>(solid) : face;
        // Needed because a missing corner cannot be told from the coordinates: (0, 0, 0) is a
        // valid corner.
        bool haveFourth = false;
        if (!readEntityGroups(e, [&](const DxfGroup& g) {
                if (g.code == 70 && name == "3DFACE") {
                    face.invisibleflag = g.asInt();
                    return true;
                }
                if (setCoord(e.fourPoint, 13, g)) {
                    haveFourth = true;
                    return true;
                }
                return setCoord(e.secPoint, 11, g) || setCoord(e.thirdPoint, 12, g) || applyPoint(e, g);
            }))
            return false;
        // A three-cornered record repeats its third corner.
        if (!haveFourth) e.fourPoint = e.thirdPoint;
        if (name == "TRACE") iface_.addTrace(trace);
        else if (name == "SOLID") iface_.addSolid(solid);
        else iface_.add3dFace(face);
    } else if (name == "TEXT") {
        DRW_Text e;
        if (!readEntityGroups(e, [&](const DxfGroup&) { return applyText(e, false); })) return false;
        iface_.addText(e);
    } else if (name == "MTEXT") {
        DRW_MText e;
        std::string raw;   // chunks (3) and the last part (1) joined before decoding: a chunk
        std::string last;  // may end inside a multi-byte character or an escape
        bool embedded = false;
        if (!readEntityGroups(e, [&](const DxfGroup& g) {
                if (g.code == 101) embedded = true;
                if (embedded) return true;
                switch (g.code) {
                case 3: raw.append(g.text); return true;
                // Held apart from the chunks and added behind them at the end, so the order is
                // right even if 1 comes before a 3: chunks "ab" and "cd" with the last part "e"
                // give "abcde". A second 1 replaces the first.
                case 1: last.assign(g.text); return true;
                // Any of the three components marks the axis as given, so a direction of which
                // only y arrives counts too.
                case 11: e.secPoint.x = g.real; e.haveXAxis = true; return true;
                case 21: e.secPoint.y = g.real; e.haveXAxis = true; return true;
                case 31: e.secPoint.z = g.real; e.haveXAxis = true; return true;
                case 40: e.height = g.real; return true;
                case 41: e.widthscale = g.real; return true;
                case 44: e.interlin = g.real; return true;
                case 46: e.defHeight = g.real; return true;
                case 50: e.angle = g.real; return true;
                case 7: e.style = text(); return true;
                case 71: e.textgen = g.asInt(); return true;
                case 72: e.alignH = static_cast<DRW_Text::HAlign>(std::clamp(g.asInt(), 0, 5)); return true;
                case 73: e.alignV = static_cast<DRW_Text::VAlign>(std::clamp(g.asInt(), 0, 3)); return true;
                default: return applyPoint(e, g);
                }
            }))
            return false;
        e.text = decoder_.decode(raw + last);
        iface_.addMText(e);
    } else if (name == "LWPOLYLINE") {
        DRW_LWPolyline e;
        // The vertex that the following groups belong to. With 10 1.0, 20 2.0, 42 0.5, 10 3.0 the
        // first vertex is (1, 2) with bulge 0.5 and the last group opens the next one at x 3.
        // Vertex values before the first 10 are dropped.
        DRW_Vertex2D* v = nullptr;
        if (!readEntityGroups(e, [&](const DxfGroup& g) {
                switch (g.code) {
                case 10:
                    v = &e.addVertex();
                    v->x = g.real;
                    return true;
                case 20: if (v) v->y = g.real; return true;
                case 40: if (v) v->stawidth = g.real; return true;
                case 41: if (v) v->endwidth = g.real; return true;
                case 42: if (v) v->bulge = g.real; return true;
                case 90: e.vertexnum = g.asInt(); return true;
                case 70: e.flags = g.asInt(); return true;
                case 43: e.width = g.real; return true;
                case 38: e.elevation = g.real; return true;
                case 39: e.thickness = g.real; return true;
                case 91: return true;  // vertex identifier
                default: return setCoord(e.extPoint, 210, g);
                }
            }))
            return false;
        // Overwrites the stated count with the number of vertices that arrived, so the field and
        // the list agree for the receiver.
        e.vertexnum = static_cast<int>(e.vertlist.size());
        iface_.addLWPolyline(e);
    } else if (name == "POLYLINE") {
        return readPolyline();
    } else if (name == "SPLINE") {
        DRW_Spline e;
        DRW_Coord* control = nullptr;
        DRW_Coord* fit = nullptr;
        if (!readEntityGroups(e, [&](const DxfGroup& g) {
                switch (g.code) {
                case 210: e.normalVec.x = g.real; return true;
                case 220: e.normalVec.y = g.real; return true;
                case 230: e.normalVec.z = g.real; return true;
                case 70: e.flags = g.asInt(); return true;
                case 71: e.degree = g.asInt(); return true;
                case 72: e.nknots = g.asInt(); return true;
                case 73: e.ncontrol = g.asInt(); return true;
                case 74: e.nfit = g.asInt(); return true;
                case 42: e.tolknot = g.real; return true;
                case 43: e.tolcontrol = g.real; return true;
                case 44: e.tolfit = g.real; return true;
                case 40: e.knotslist.push_back(g.real); return true;
                case 41: e.weightlist.push_back(g.real); return true;
                // The list may move its elements as it grows, so the pointer is taken again after
                // each insertion; the one from before could be left dangling. The fit points below
                // work the same way.
                case 10: e.controllist.emplace_back(g.real, 0.0, 0.0); control = &e.controllist.back(); return true;
                case 20: if (control) control->y = g.real; return true;
                case 30: if (control) control->z = g.real; return true;
                case 11: e.fitlist.emplace_back(g.real, 0.0, 0.0); fit = &e.fitlist.back(); return true;
                case 21: if (fit) fit->y = g.real; return true;
                case 31: if (fit) fit->z = g.real; return true;
                default: return setCoord(e.tgStart, 12, g) || setCoord(e.tgEnd, 13, g);
                }
            }))
            return false;
        // The stated counts give way to the list sizes: with 72 saying 8 and six 40 groups read,
        // nknots ends as 6.
        e.nknots = static_cast<int>(e.knotslist.size());
        e.ncontrol = static_cast<int>(e.controllist.size());
        e.nfit = static_cast<int>(e.fitlist.size());
        iface_.addSpline(&e);
    } else if (name == "INSERT") {
        return readInsert();
    } else if (name == "ATTDEF" || name == "ATTRIB") {
        // Attribute definitions of a block, or an attribute that follows no insert.
        DRW_Attrib e;
        if (!readAttribute(e, name == "ATTDEF")) return false;
        iface_.addAttrib(e);
    } else if (name == "DIMENSION") {
        return readDimension();
    } else if (name == "LEADER") {
        DRW_Leader e;
        DRW_Coord* v = nullptr;
        if (!readEntityGroups(e, [&](const DxfGroup& g) {
                switch (g.code) {
                case 3: e.style = text(); return true;
                case 71: e.arrow = g.asInt(); return true;
                case 72: e.leadertype = g.asInt(); return true;
                case 73: e.flag = g.asInt(); return true;
                case 74: e.hookline = g.asInt(); return true;
                case 75: e.hookflag = g.asInt(); return true;
                case 40: e.textheight = g.real; return true;
                case 41: e.textwidth = g.real; return true;
                case 76: e.vertnum = g.asInt(); return true;
                case 77: e.coloruse = g.asInt(); return true;
                case 340: e.annotHandle = handle(g.text); return true;
                case 10: e.vertexlist.emplace_back(g.real, 0.0, 0.0); v = &e.vertexlist.back(); return true;
                case 20: if (v) v->y = g.real; return true;
                case 30: if (v) v->z = g.real; return true;
                default:
                    // The bases are one apart and the components ten, so no code fits two points:
                    // 221 is 211 + 10 and matches only horizdir.
                    return setCoord(e.extrusionPoint, 210, g) || setCoord(e.horizdir, 211, g) ||
                           setCoord(e.offsetblock, 212, g) || setCoord(e.offsettext, 213, g);
                }
            }))
            return false;
        e.vertnum = static_cast<int>(e.vertexlist.size());
        iface_.addLeader(&e);
    } else if (name == "HATCH") {
        return readHatch();
    } else if (name == "VIEWPORT") {
        DRW_Viewport e;
        if (!readEntityGroups(e, [&](const DxfGroup& g) {
                switch (g.code) {
                case 40: e.pswidth = g.real; return true;
                case 41: e.psheight = g.real; return true;
                case 68: e.vpstatus = g.asInt(); return true;
                case 69: e.vpID = g.asInt(); return true;
                // 12, 13 and 14 pair with 22, 23 and 24 as plain 2D values, while 16 and 17 below
                // are full points with a z.
                case 12: e.centerPX = g.real; return true;
                case 22: e.centerPY = g.real; return true;
                case 13: e.snapPX = g.real; return true;
                case 23: e.snapPY = g.real; return true;
                case 14: e.snapSpPX = g.real; return true;
                case 24: e.snapSpPY = g.real; return true;
                case 42: e.viewLength = g.real; return true;
                case 43: e.frontClip = g.real; return true;
                case 44: e.backClip = g.real; return true;
                case 45: e.viewHeight = g.real; return true;
                case 50: e.snapAngle = g.real; return true;
                case 51: e.twistAngle = g.real; return true;
                default: return setCoord(e.viewDir, 16, g) || setCoord(e.viewTarget, 17, g) || applyPoint(e, g);
                }
            }))
            return false;
        iface_.addViewport(e);
    } else if (name == "IMAGE") {
        DRW_Image e;
        if (!readEntityGroups(e, [&](const DxfGroup& g) {
                switch (g.code) {
                // Refers to the IMAGEDEF that readObjects delivers through linkImage. With OBJECTS
                // behind ENTITIES in the file, the receiver gets the image before the definition
                // it refers to.
                case 340: e.ref = handle(g.text); return true;
                case 13: e.sizeu = g.real; return true;
                case 23: e.sizev = g.real; return true;
                case 33: e.dz = g.real; return true;
                case 280: e.clip = g.asInt(); return true;
                case 281: e.brightness = g.asInt(); return true;
                case 282: e.contrast = g.asInt(); return true;
                case 283: e.fade = g.asInt(); return true;
                default: return setCoord(e.secPoint, 11, g) || setCoord(e.vVector, 12, g) || applyPoint(e, g);
                }
            }))
            return false;
        iface_.addImage(&e);
    } else if (name == "MLINE") {
        return readMLine();
    } else if (name == "SEQEND" || name == "VERTEX" || name == "ENDBLK") {
        // Out of place: nothing to deliver.
        skipRecord();
    } else {
        // The hook gets the stream itself, just behind the record's name. If it returns true it
        // must have left the next 0 group unread, or that record is lost. After false the rest is
        // skipped from wherever the hook stopped, so a hook that declines must not have consumed a
        // 0 group either.
        if (owner_.unknownEntityReader && owner_.unknownEntityReader(*groups_, name)) return true;
        skipRecord();
    }
    return true;
}

// Reached from readEntity and, during a read, through dxfRW::processMLine. Both enter behind the
// record's 0 group.
bool DxfReadContext::readMLine() {
    DRW_MLine e;
    const bool complete = readEntityGroups(e, [&](const DxfGroup& g) {
        switch (g.code) {
        case 2: e.style = text(); return true;
        case 340: e.styleHandle = handle(g.text); return true;
        case 40: e.scale = g.real; return true;
        case 70: e.justification = g.asInt(); return true;
        case 71: e.flags = g.asInt(); return true;
        case 72: e.vertexCount = g.asInt(); return true;
        case 73: e.elementCount = g.asInt(); return true;
        // Each x is kept twice: vertex holds the latest value and vertexX collects them all, so
        // after three vertices the list has three entries and vertex only the third. Direction and
        // miter work the same way. z has no list and is kept only as the latest value.
        case 11: e.vertex.x = g.real; e.vertexX.push_back(g.real); return true;
        case 21: e.vertex.y = g.real; e.vertexY.push_back(g.real); return true;
        case 31: e.vertex.z = g.real; return true;
        case 12: e.direction.x = g.real; e.directionX.push_back(g.real); return true;
        case 22: e.direction.y = g.real; e.directionY.push_back(g.real); return true;
        case 32: e.direction.z = g.real; return true;
        case 13: e.miter.x = g.real; e.miterX.push_back(g.real); return true;
        case 23: e.miter.y = g.real; e.miterY.push_back(g.real); return true;
        case 33: e.miter.z = g.real; return true;
        case 74: case 75: case 41: case 42: return true;  // element and fill parameters: not kept
        default: return applyPoint(e, g);
        }
    });
    // A record cut off by the end of the data is dropped; the caller sees the end.
    if (complete) iface_.addMLine(e);
    return true;
}

// The vertices are records of their own behind the POLYLINE, so this reads on past its own record
// and delivers when the run is over. If the data ends anywhere in between, the result is false and
// the whole polyline is dropped.
bool DxfReadContext::readPolyline() {
    DRW_Polyline e;
    if (!readEntityGroups(e, [&](const DxfGroup& g) {
            switch (g.code) {
            case 70: e.flags = g.asInt(); return true;
            case 40: e.defstawidth = g.real; return true;
            case 41: e.defendwidth = g.real; return true;
            case 71: e.vertexcount = g.asInt(); return true;
            case 72: e.facecount = g.asInt(); return true;
            case 73: e.smoothM = g.asInt(); return true;
            case 74: e.smoothN = g.asInt(); return true;
            case 75: e.curvetype = g.asInt(); return true;
            // The flag that vertices follow is not used; the loop below goes by the records that
            // actually come.
            case 66: return true;
            default: return applyPoint(e, g);
            }
        }))
        return false;
    for (;;) {
        if (!next()) return false;
        if (g_.code != 0) throw DxfReadError(position() + ": record expected");
        if (g_.text == "VERTEX") {
            // A new object for each record, so values that one vertex leaves out are not inherited
            // from the one before.
            DRW_Vertex v;
            if (!readEntityGroups(v, [&](const DxfGroup& g) {
                    switch (g.code) {
                    case 40: v.stawidth = g.real; return true;
                    case 41: v.endwidth = g.real; return true;
                    case 42: v.bulge = g.real; return true;
                    case 70: v.flags = g.asInt(); return true;
                    case 50: v.tgdir = g.real; return true;
                    case 71: v.vindex1 = g.asInt(); return true;
                    case 72: v.vindex2 = g.asInt(); return true;
                    case 73: v.vindex3 = g.asInt(); return true;
                    case 74: v.vindex4 = g.asInt(); return true;
                    case 91: v.identifier = g.asInt(); return true;
                    default: return applyPoint(v, g);
                    }
                }))
                return false;
            e.addVertex(v);
            continue;
        }
        if (g_.text == "SEQEND") {
            skipRecord();
        } else {
            groups_->pushBack();  // no SEQEND: the polyline ends before the next record
        }
        break;
    }
    iface_.addPolyline(e);
    return true;
}

// Works like readPolyline: attribute values are separate records behind the INSERT, and the insert
// is delivered only when they have all been gathered.
bool DxfReadContext::readInsert() {
    DRW_Insert e;
    if (!readEntityGroups(e, [&](const DxfGroup& g) {
            switch (g.code) {
            case 2: e.name = text(); return true;
            case 41: e.xscale = g.real; return true;
            case 42: e.yscale = g.real; return true;
            case 43: e.zscale = g.real; return true;
            case 50: e.angle = g.real * kDegToRad; return true;
            case 70: e.colcount = g.asInt(); return true;
            case 71: e.rowcount = g.asInt(); return true;
            case 44: e.colspace = g.real; return true;
            case 45: e.rowspace = g.real; return true;
            case 66: return true;
            default: return applyPoint(e, g);
            }
        }))
        return false;
    // The attributes that follow the insert are its values, up to the SEQEND.
    bool hadAttributes = false;
    for (;;) {
        // One record is read ahead even if the insert has no attributes, and pushed back when it
        // is something else. An insert at the very end of the data therefore gives false.
        if (!next()) return false;
        if (g_.code != 0) throw DxfReadError(position() + ": record expected");
        if (g_.text == "ATTRIB") {
            // Allocated one by one, because attlist holds the attributes by shared pointer beyond
            // this pass of the loop.
            auto a = std::make_shared<DRW_Attrib>();
            if (!readAttribute(*a, false)) return false;
            e.attlist.push_back(std::move(a));
            hadAttributes = true;
            continue;
        }
        // A SEQEND belongs to the insert only if attributes came before it. Otherwise it is pushed
        // back, and readEntity skips it as out of place.
        if (g_.text == "SEQEND" && hadAttributes) {
            skipRecord();
        } else {
            groups_->pushBack();
        }
        break;
    }
    iface_.addInsert(e);
    return true;
}

// All dimension kinds arrive under one name, with the kind in group 70, which may come after other
// groups. The fields are therefore collected in a plain DRW_Dimension, and the specific record is
// made once the type is known.
bool DxfReadContext::readDimension() {
    DRW_Dimension d;
    if (!readEntityGroups(d, [&](const DxfGroup& g) {
            switch (g.code) {
            case 2: d.name = text(); return true;
            case 3: d.style = text(); return true;
            case 1: d.text = text(); return true;
            case 70: d.type = g.asInt(); return true;
            case 71: d.align = g.asInt(); return true;
            case 72: d.linesty = g.asInt(); return true;
            case 41: d.linefactor = g.real; return true;
            case 53: d.rot = g.real; return true;
            case 51: d.hdir = g.real; return true;
            case 50: d.angle = g.real; return true;
            case 52: d.oblique = g.real; return true;
            case 40: d.length = g.real; return true;
            default:
                return setCoord(d.defPoint, 10, g) || setCoord(d.textPoint, 11, g) || setCoord(d.clonePoint, 12, g) ||
                       setCoord(d.def1, 13, g) || setCoord(d.def2, 14, g) || setCoord(d.circlePoint, 15, g) ||
                       setCoord(d.arcPoint, 16, g) || setCoord(d.extPoint, 210, g);
            }
        }))
        return false;
    // The kind's record has no fields of its own: copy the common part and set the kind.
    auto deliver = [&](auto record, DRW::ETYPE kind, auto add) {
        // The assignment goes through the base, as d has only the common part. The kind is set
        // after it, so that d's own eType cannot replace it. The record is a local of the lambda,
        // so the receiver's pointer is good only during the call.
        static_cast<DRW_Dimension&>(record) = d;
        record.eType = kind;
        (iface_.*add)(&record);
    };
    // The low three bits are the kind and the higher ones are flags: 33 is 32 + 1, an aligned
    // dimension, and 160 is 128 + 32, a linear one. The record's type field keeps the whole value.
    switch (d.type & 7) {
    case 0: deliver(DRW_DimLinear(), DRW::DIMLINEAR, &DRW_Interface::addDimLinear); break;
    case 1: deliver(DRW_DimAligned(), DRW::DIMALIGNED, &DRW_Interface::addDimAlign); break;
    case 2: deliver(DRW_DimAngular(), DRW::DIMANGULAR, &DRW_Interface::addDimAngular); break;
    case 3: deliver(DRW_DimDiametric(), DRW::DIMDIAMETRIC, &DRW_Interface::addDimDiametric); break;
    case 4: deliver(DRW_DimRadial(), DRW::DIMRADIAL, &DRW_Interface::addDimRadial); break;
    case 5: deliver(DRW_DimAngular3p(), DRW::DIMANGULAR3P, &DRW_Interface::addDimAngular3P); break;
    case 6: deliver(DRW_DimOrdinate(), DRW::DIMORDINATE, &DRW_Interface::addDimOrdinate); break;
    default: break;  // 7 is no kind
    }
    // Also true when no kind matched: the groups were read in full, so the section can go on.
    return true;
}

// The record has three stretches in which the same code means different things: general groups,
// the boundary from the first 92 on, then pattern and seed data from 75 or 76 on. loop and
// loopsDone tell the stretch, poly and edge the current owner within the boundary. A 10, for
// instance, can be the base point, a polyline vertex, a point of an edge or a seed.
bool DxfReadContext::readHatch() {
    DRW_Hatch e;
    std::shared_ptr<DRW_HatchLoop> loop;
    std::shared_ptr<DRW_LWPolyline> poly;   // the boundary of a polyline loop
    DRW_Vertex2D* vertex = nullptr;
    std::shared_ptr<DRW_Entity> edge;       // the edge being read
    int edgeKind = 0;
    bool fitCountSeen = false;
    DRW_Coord* control = nullptr;
    DRW_Coord* fit = nullptr;
    bool loopsDone = false;   // after the boundary: pattern data and seed points
    bool seeds = false;
    DRW_Coord* seed = nullptr;
    // From AC1024 on, a spline edge has a 97 of its own for its fit points. The test uses the
    // version from the header, so it needs HEADER to come before the hatch.
    const bool edgeFitData = version_ >= DRW::AC1024;

    // Lets go of the loop's parts, which live on in its objlist. vertex has to go together with
    // poly, so that a later 20 or 42 cannot change a vertex of the finished loop.
    auto endLoop = [&] {
        edge.reset();
        edgeKind = 0;
        poly.reset();
        vertex = nullptr;
    };
    if (!readEntityGroups(e, [&](const DxfGroup& g) {
            if (g.code == 91 && !loopsDone) {
                e.loopsnum = g.asInt();
                return true;
            }
            if (g.code == 92 && !loopsDone) {
                endLoop();
                // The loop joins the hatch at once and is filled afterwards through the shared
                // pointer. The bit with value 2 marks a polyline boundary: type 7 (4 + 2 + 1) has
                // it, type 5 (4 + 1) does not and is built from edges.
                loop = std::make_shared<DRW_HatchLoop>(g.asInt());
                e.appendLoop(loop);
                if (loop->type & 2) {
                    poly = std::make_shared<DRW_LWPolyline>();
                    loop->objlist.push_back(poly);
                }
                return true;
            }
            if (loop && !loopsDone) {
                if (g.code == 75 || g.code == 76) {
                    // There is no return in this branch: the 75 or 76 that ends the boundary goes
                    // on to the switch below, which stores its value. Releasing loop does not lose
                    // it, as the hatch holds it too.
                    loopsDone = true;
                    endLoop();
                    loop.reset();
                } else if (g.code == 97 && !(edgeKind == 4 && edgeFitData && !fitCountSeen)) {
                    // Count of source objects; the handles follow.
                    edge.reset();
                    // In an AC1027 file a spline edge meets 97 twice. The first is let through, as
                    // fitCountSeen is still false, and becomes nfit below; the second arrives here
                    // and closes the edge. Other edges, and splines of older versions, arrive here
                    // with the first.
                    edgeKind = 0;
                    return true;
                } else if (g.code == 330) {
                    // Within the boundary a 330 names a source object. The entity's owner comes
                    // before the first 92, while loop is still null, and so reaches applyCommon.
                    loop->handlelist.push_back(handle(g.text));
                    return true;
                } else if (poly) {
                    switch (g.code) {
                    // In a polyline loop 72 only announces bulges, which are taken from 42 as they
                    // come. In an edge loop the same code starts a new edge.
                    case 72: return true;  // has bulges
                    case 73: poly->flags = g.asInt() != 0 ? 1 : 0; return true;
                    case 93: loop->numedges = g.asInt(); return true;
                    case 10: vertex = &poly->addVertex(); vertex->x = g.real; return true;
                    case 20: if (vertex) vertex->y = g.real; return true;
                    case 42: if (vertex) vertex->bulge = g.real; return true;
                    // Other groups inside the loop stop here, so they cannot reach the switch for
                    // the hatch as a whole and change its fields.
                    default: return true;
                    }
                } else {
                    if (g.code == 93) {
                        loop->numedges = g.asInt();
                        return true;
                    }
                    if (g.code == 72) {
                        edgeKind = g.asInt();
                        fitCountSeen = false;
                        // Both may still point into the lists of the previous spline. Clearing
                        // them keeps a 20 or 21 that comes before the new edge's first point from
                        // altering the old one.
                        control = fit = nullptr;
                        switch (edgeKind) {
                        case 1: edge = std::make_shared<DRW_Line>(); break;
                        case 2: edge = std::make_shared<DRW_Arc>(); break;
                        case 3: edge = std::make_shared<DRW_Ellipse>(); break;
                        case 4: edge = std::make_shared<DRW_Spline>(); break;
                        default: edge.reset(); edgeKind = 0; break;
                        }
                        // Stored while still empty and filled by the following groups through
                        // edge. An unknown kind stores nothing, and its groups are swallowed until
                        // the next 72.
                        if (edge) loop->objlist.push_back(edge);
                        return true;
                    }
                    if (!edge) return true;
                    if (edgeKind == 1) {
                        auto& l = static_cast<DRW_Line&>(*edge);
                        // The result is not needed; || merely ends the search at the first match.
                        setCoord(l.basePoint, 10, g) || setCoord(l.secPoint, 11, g);
                    } else if (edgeKind == 2) {
                        auto& a = static_cast<DRW_Arc&>(*edge);
                        switch (g.code) {
                        case 10: a.basePoint.x = g.real; break;
                        case 20: a.basePoint.y = g.real; break;
                        case 40: a.radious = g.real; break;
                        case 50: a.staangle = g.real * kDegToRad; break;
                        case 51: a.endangle = g.real * kDegToRad; break;
                        case 73: a.isccw = g.asInt(); break;
                        default: break;
                        }
                    } else if (edgeKind == 3) {
                        auto& el = static_cast<DRW_Ellipse&>(*edge);
                        switch (g.code) {
                        case 10: el.basePoint.x = g.real; break;
                        case 20: el.basePoint.y = g.real; break;
                        case 11: el.secPoint.x = g.real; break;
                        case 21: el.secPoint.y = g.real; break;
                        case 40: el.ratio = g.real; break;
                        // An ellipse edge gives its limits in degrees, where the ELLIPSE entity
                        // gives radians, so only this one is converted: 180 becomes about 3.1416.
                        case 50: el.staparam = g.real * kDegToRad; break;
                        case 51: el.endparam = g.real * kDegToRad; break;
                        case 73: el.isccw = g.asInt(); break;
                        default: break;
                        }
                    } else if (edgeKind == 4) {
                        auto& s = static_cast<DRW_Spline&>(*edge);
                        switch (g.code) {
                        case 94: s.degree = g.asInt(); break;
                        // The edge sends rational and periodic as two separate switches. They are
                        // folded into the bits 4 and 2 that a SPLINE carries in its group 70, so
                        // with both set flags gains 6.
                        case 73: if (g.asInt()) s.flags |= 4; break;
                        case 74: if (g.asInt()) s.flags |= 2; break;
                        case 95: s.nknots = g.asInt(); break;
                        case 96: s.ncontrol = g.asInt(); break;
                        case 97: s.nfit = g.asInt(); fitCountSeen = true; break;
                        case 40: s.knotslist.push_back(g.real); break;
                        case 42: s.weightlist.push_back(g.real); break;
                        // Boundary edges are flat, so z stays 0 and no group is read for it. The
                        // pointer is renewed at each insertion, as the list may move.
                        case 10: s.controllist.emplace_back(g.real, 0.0, 0.0); control = &s.controllist.back(); break;
                        case 20: if (control) control->y = g.real; break;
                        case 11: s.fitlist.emplace_back(g.real, 0.0, 0.0); fit = &s.fitlist.back(); break;
                        case 21: if (fit) fit->y = g.real; break;
                        case 12: s.tgStart.x = g.real; break;
                        case 22: s.tgStart.y = g.real; break;
                        case 13: s.tgEnd.x = g.real; break;
                        case 23: s.tgEnd.y = g.real; break;
                        default: break;
                        }
                    }
                    return true;
                }
            }
            switch (g.code) {
            case 2: e.name = text(); return true;
            case 70: e.solid = g.asInt(); return true;
            case 71: e.associative = g.asInt(); return true;
            case 75: loopsDone = true; e.hstyle = g.asInt(); return true;
            case 76: loopsDone = true; e.hpattern = g.asInt(); return true;
            case 77: e.doubleflag = g.asInt(); return true;
            case 52: e.angle = g.real; return true;
            case 41: e.scale = g.real; return true;
            case 78: e.deflines = g.asInt(); return true;
            // Changes the meaning of 10 and 20: before it they are the hatch's base point, after
            // it each 10 starts a seed point.
            case 98: seeds = true; e.seednum = g.asInt(); return true;
            case 10:
                if (seeds) {
                    e.seedlist.emplace_back(g.real, 0.0, 0.0);
                    seed = &e.seedlist.back();
                } else {
                    e.basePoint.x = g.real;
                }
                return true;
            case 20:
                if (seeds) {
                    // A y that comes before the first seed's x has no point to go to and is
                    // dropped.
                    if (seed) seed->y = g.real;
                } else {
                    e.basePoint.y = g.real;
                }
                return true;
            case 30: e.basePoint.z = g.real; return true;
            // Pattern lines and gradient data are not kept.
            case 53: case 43: case 44: case 45: case 46: case 79: case 49: case 47: case 450: case 451: case 452:
            case 453: case 460: case 461: case 462: case 463: case 470: case 421: case 63:
                return true;
            default: {
                // Worked on as a copy and written back only on a match. Any other code returns
                // false and goes on to applyCommon, which is how layer, colour and handle are set.
                DRW_Coord n = e.extPoint();
                if (!setCoord(n, 210, g))
                    return false;
                e.setExtPoint(n);
                return true;
            }
            }
        }))
        return false;
    // Both counts now follow the lists: 98 saying 3 with only two points behind it gives seednum
    // 2.
    e.loopsnum = static_cast<int>(e.looplist.size());
    e.seednum = static_cast<int>(e.seedlist.size());
    // Runs after the whole record because edges are stored empty and filled later. update() is
    // called for loops built from edges; polyline loops are left as they were read.
    for (auto& l : e.looplist)
        if (!(l->type & 2)) l->update();
    iface_.addHatch(&e);
    return true;
}

// Reached from readObjects and, during a read, through dxfRW::processMLineStyle. The result is
// true even for a style cut off by the end of the data, which is not delivered; the caller's next
// read meets the end.
bool DxfReadContext::readMLineStyle() {
    DRW_MLineStyle style;
    const bool complete = readEntityGroups(style, [&](const DxfGroup& g) {
        switch (g.code) {
        case 2: style.name = text(); return true;
        case 70: style.flags = g.asInt(); return true;
        case 51: style.startAngle = g.asDouble(); return true;
        case 52: style.endAngle = g.asDouble(); return true;
        case 71: style.elementCount = g.asInt(); return true;
        case 49:
            // offsets gains one entry per element in file order, while lastOffset, like
            // elementLineType below, keeps only the value of the latest element.
            style.lastOffset = g.asDouble();
            style.offsets.push_back(style.lastOffset);
            return true;
        case 6: style.elementLineType = text(); return true;
        case 3: return true;  // description: not kept
        // Handle, owner and the other shared properties are left to applyCommon.
        default: return false;
        }
    });
    if (complete) iface_.addMLineStyle(style);
    return true;
}

}  // namespace dxfrw
