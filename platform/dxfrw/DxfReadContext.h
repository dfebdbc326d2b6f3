// The state of one DXF read: the group stream, the text decoder and the receiver. Private to the
// reader; dxfRW::read creates one for the duration of the read.
#pragma once

#include <string>
#include <string_view>

#include "DRW_Base.h"
#include "DxfGroupReader.h"
#include "DxfTextDecoder.h"

class DRW_Interface;
class DRW_Entity;
class DRW_Header;
class DRW_TableEntry;
class DRW_Point;
class DRW_Insert;
class DRW_Attrib;
class DRW_Text;
class DRW_Hatch;
class dxfRW;

namespace dxfrw {

// What the group loop of an entity carries from one group to the next.
struct EntityGroupState {
    bool inReactors = false;   // inside a 102 "{..." group
    bool inXdata = false;      // after the first 1001
    bool ownerSeen = false;    // the first 330 is the owner; later ones belong elsewhere
};

class DxfReadContext {
public:
    DxfReadContext(std::string_view data, DRW_Interface& iface, dxfRW& owner);

    // Reads the whole file. Throws DxfReadError on a broken file.
    void run();
    // run() that refuses DWG data and turns every failure into *error; false on failure.
    bool runChecked(std::string* error);

    // Entity readers that dxfRW exposes by name; called with the entity's 0 group consumed.
    bool readMLine();
    bool readMLineStyle();

    std::string position() const { return groups_->position(); }

private:
    // ---- group access ----
    // The next group into g_; false at the end of the data.
    bool next() { return groups_->next(g_); }
    // The next group, which must exist.
    void need(const char* what);
    std::string text() const { return decoder_.decode(g_.text); }
    static duint32 handle(std::string_view hex);

    // ---- sections ----
    void readHeader();
    void readTables();
    void readTable(const std::string& table);
    void readBlocks();
    void readEntitiesSection();
    void readObjects();
    void skipSection();
    void skipRecord();

    // ---- entities ----
    // Reads the entity whose name was just read and hands it to the receiver; false when the
    // data ended inside it. Unknown names go to the reader hook or are skipped.
    bool readEntity(const std::string& name);
    // Applies the groups up to the next 0 group (handed back) to e: those the entity-specific
    // function takes first, then the common ones. False at the end of the data.
    template <typename F>
    bool readEntityGroups(DRW_Entity& e, F&& specific);
    void applyCommon(DRW_Entity& e, EntityGroupState& st);
    void applyXdata(std::vector<DRW_Variant>& xdata);
    static bool applyPoint(DRW_Point& p, const DxfGroup& g);
    bool applyText(DRW_Text& t, bool attribute);
    bool readInsert();
    bool readPolyline();
    bool readHatch();
    bool readDimension();
    bool readAttribute(DRW_Attrib& a, bool definition);
    // Ends a record whose data ended: false, the caller stops.
    bool readTableEntryGroups(DRW_TableEntry& e, const std::string& table, void* record);

    DRW_Interface& iface_;
    dxfRW& owner_;
    std::string_view data_;
    std::unique_ptr<DxfGroupReader> groups_;
    DxfTextDecoder decoder_;
    DxfGroup g_;
    DRW::Version version_ = DRW::UNKNOWNV;
    std::string versionName_;
    bool inBlock_ = false;
    bool headerSeen_ = false;
};

}  // namespace dxfrw
