// The reader that the program picks for ".dwg" files. No DWG decoder exists here: a ".dwg" file
// that really holds DXF (text or binary) is read as DXF; a real DWG drawing is refused with a
// message naming its release and version code.
#pragma once

#include <string>

#include "DRW_Base.h"

class DRW_Interface;

namespace DRW {

// Why a read failed. The reading stages of a real DWG reader keep their numbers so that callers
// written against them stay valid; this reader reports only the first four.
enum error {
    BAD_NONE = 0,
    BAD_UNKNOWN,
    BAD_OPEN,
    BAD_VERSION,              // a DWG drawing: cannot be read here
    BAD_READ_METADATA,
    BAD_READ_FILE_HEADER,
    BAD_READ_HEADER,
    BAD_READ_HANDLES,
    BAD_READ_CLASSES,
    BAD_READ_TABLES,
    BAD_READ_BLOCKS,
    BAD_READ_ENTITIES,
    BAD_READ_OBJECTS
};

}  // namespace DRW

class dwgR {
public:
    // name: UTF-8 path of the file.
    explicit dwgR(const char* name);

    // Reads the file into the receiver when it holds DXF. False with getError() BAD_OPEN when it
    // cannot be read, BAD_VERSION for a DWG drawing, BAD_UNKNOWN for broken DXF; lastError() says
    // which in words.
    bool read(DRW_Interface* interface_, bool ext);

    DRW::error getError() const { return error_; }
    const std::string& lastError() const { return message_; }
    // The version code of a refused DWG drawing ("AC1015"); empty otherwise.
    const std::string& version() const { return version_; }

private:
    std::string fileName_;
    DRW::error error_ = DRW::BAD_NONE;
    std::string message_;
    std::string version_;
};
